/*
 * Plays small levels under the level checker, then tests how its results are stored and gathered
 * from child processes. A builder, from a HangLevel or a level file, is wrapped by CodeGame into a
 * SceneRegistrar, which the check, play and survey calls run to get verdicts, problem lines and
 * logged errors. A result travels as one line of JSON, which the runner looks for in what a child
 * prints. Most expectations match only part of a message, through Mentions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BuildInfo.h"
#include "content/CodeLevels.h"
#include "content/LevelCheck.h"
#include "content/LevelCheckRunner.h"
#include "content/level/LevelBuilder.h"
#include "engine/physics/Rigidbody2D.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "util/ScratchFolder.h"

#include <filesystem>

namespace knot::test {
namespace {

// An empty `part` would be found in any line, so the tables' empty strings, which mean that no
// message is expected, are tested for before calling this.
bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A level is good when two plays agree with it: following the tips wins, and drawing nothing
// loses. The cases break one side at a time, apart from the broken scene, which fails both. 4-Safe
// has a floor, so the idle play wins and is at fault; 5-Short allows two ropes but has one tip, so
// the tips play ends still waiting for 1.
TEST(LevelCheck, JudgesEachLevelByItsTipsAndByDoingNothing) {
    struct Case {
        const char* level;
        SceneBuilder builder;
        bool tipsWin, idleLose;
        const char* tipsProblem;  // part of a problem line of the tips play, or ""
        const char* idleProblem;
    };
    const Case cases[] = {
        {"1-Launch", HangLevel{}.Builder(), true, true, "", ""},  // the level the game opens with, then again
        {"2-Hang", HangLevel{}.Builder(), true, true, "", ""},
        {"3-WrongTip", HangLevel{.ropeCount = 1, .tips = {{0, 1}}}.Builder(), false, true, "lost after", ""},
        {"4-Safe", HangLevel{.ropeCount = 1, .tips = {{0, 1}}, .floor = true}.Builder(), true, false, "",
         "won with no rope drawn"},
        {"5-Short", HangLevel{.ropeCount = 2, .tips = {{0, 2}}}.Builder(), false, true,
         "still waits for 1 rope(s)", ""},
        {"6-Broken", BrokenLevel(), false, false, "did not load", "did not load"},
        {"7-OffScreen", HangLevel{.leftNail = {-4, 3.6f}}.Builder(), false, true,
         "'nailLeft' is off the screen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Every case gets a game of its own that holds just this level, so no case depends on the
        // one before.
        LevelCheckResult r = CheckLevel(CodeGame({{c.level, c.builder}}), c.level);
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.tips.passed, c.tipsWin) << testing::PrintToString(r.tips.problems);
        EXPECT_EQ(r.idle.passed, c.idleLose) << testing::PrintToString(r.idle.problems);
        // Only the first character is tested: "" starts with the terminating null, so a case that
        // expects no message skips the search.
        if (*c.tipsProblem) {
            EXPECT_TRUE(Mentions(r.tips.problems, c.tipsProblem)) << testing::PrintToString(r.tips.problems);
        }
        if (*c.idleProblem) {
            EXPECT_TRUE(Mentions(r.idle.problems, c.idleProblem)) << testing::PrintToString(r.idle.problems);
        }
        EXPECT_EQ(r.passed(), c.tipsWin && c.idleLose);
    }
}

// Each rope is written as two knob ids with a dash between them, and either end may come first:
// the winning case has both "nailLeft-boy.leftHand" and "boy.rightHand-nailRight". Problem lines
// number the ropes from 1 and say which step failed: finding the knob, the press or the release.
TEST(LevelCheck, PlaysAChoiceOfRopesNamedByKnobId) {
    struct Case {
        const char* what;
        HangLevel level;
        std::vector<std::string> ropes;
        // Drawing all the ropes is not yet winning: with the nails tied together and the hands
        // tied together both ropes get drawn, and the level is still lost.
        bool won, allDrawn;
        const char* problem;  // part of a problem line, or ""
        bool logged;          // an error in the game's log too
    };
    // clang-format off
    const Case cases[] = {
        {"each hand to a nail", {}, {"nailLeft-boy.leftHand", "boy.rightHand-nailRight"}, true, true, "", false},
        {"the nails tied together", {}, {"nailLeft-nailRight", "boy.leftHand-boy.rightHand"}, false, true,
         "lost after", false},
        {"an unknown knob", {}, {"nailLeft-boy.leftHand", "nailRight-boy.rightHnd"}, false, false,
         "rope 2 (nailRight-boy.rightHnd): the level has no knob 'boy.rightHnd' (its knobs: nailLeft, "
         "nailRight, boy.leftHand, boy.rightHand)", true},
        {"one knob twice", {}, {"nailLeft-boy.leftHand", "nailLeft-boy.rightHand"}, false, false,
         "rope 2 (nailLeft-boy.rightHand): the press started no rope", false},
        {"more ropes than allowed", {.ropeCount = 1}, {"nailLeft-boy.leftHand", "nailRight-boy.rightHand"},
         false, false, "rope 2 (nailRight-boy.rightHand): the allowance is spent", false},
        {"a wall in the way", {.wallUnderLeftNail = true}, {"nailLeft-boy.leftHand", "nailRight-boy.rightHand"},
         false, false, "rope 1 (nailLeft-boy.leftHand): the release made no rope: the way is blocked by 'Wall'",
         false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneRegistrar game = CodeGame({{"2-Hang", c.level.Builder()}});
        const LevelPlay p =
            PlayLevel(game, "2-Hang", PlayPlan{.mode = AutoplayMode::Ropes, .ropes = c.ropes});
        EXPECT_EQ(p.passed, c.won) << testing::PrintToString(p.problems);
        EXPECT_EQ(p.allDrawn, c.allDrawn) << testing::PrintToString(p.problems);
        if (*c.problem) {
            EXPECT_TRUE(Mentions(p.problems, c.problem)) << testing::PrintToString(p.problems);
        }
        // Checked in both directions: the unknown knob must also reach the game's log, and no
        // other case may log that message.
        EXPECT_EQ(Mentions(p.errors, "has no knob"), c.logged) << testing::PrintToString(p.errors);
    }
}

// The survey lists the knobs that a press can really reach, and names each knob left out with the
// reason. A nail can drop out because a button covers it or because it lies off the screen, while
// the introduction case shows that knobs taken away at first are counted once they are given back.
TEST(LevelCheck, SurveysTheKnobsAPressCanStartFromOnceDrawingBegins) {
    struct Case {
        const char* what;
        HangLevel level;
        std::vector<std::string> knobs;
        const char* out;  // "id: why" of a knob left out, or ""
    };
    const Case cases[] = {
        {"all four", {}, {"nailLeft", "nailRight", "boy.leftHand", "boy.rightHand"}, ""},
        {"after an introduction gives the nails back",
         {.demonIntro = true},
         {"nailLeft", "nailRight", "boy.leftHand", "boy.rightHand"},
         ""},
        {"a button over a nail",
         {.buttonOverLeftNail = true},
         {"nailRight", "boy.leftHand", "boy.rightHand"},
         "nailLeft: the interface covers it ('Reset')"},
        {"a nail off the screen",
         {.leftNail = {-4.8f, 3.6f}},
         {"nailRight", "boy.leftHand", "boy.rightHand"},
         "nailLeft: it is off the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelSurvey s = SurveyLevel(CodeGame({{"2-Hang", c.level.Builder()}}), "2-Hang");
        EXPECT_TRUE(s.play.passed) << testing::PrintToString(s.play.problems);
        EXPECT_EQ(s.knobs.knobs, c.knobs);
        EXPECT_EQ(s.knobs.ropes, 2);
        // The tips are the same in every case, even where nailLeft cannot be pressed, so they must
        // not be filtered by the knobs found reachable.
        EXPECT_EQ(s.knobs.tips,
                  (std::vector<std::string>{"nailLeft-boy.leftHand", "nailRight-boy.rightHand"}));
        std::vector<std::string> out;
        for (const KnobSurvey::Out& o : s.knobs.out)
            out.push_back(o.id + ": " + o.why);
        // Whole lists are compared, so a second knob left out, or one left out where none should
        // be, fails too.
        EXPECT_EQ(out, *c.out ? std::vector<std::string>{c.out} : std::vector<std::string>{});
    }
}

TEST(LevelCheck, JitterPlaysMustAllWin) {
    // The 2 asks for two jittered plays on top of the tips and idle plays.
    LevelCheckResult r = CheckLevel(CodeGame({{"2-Hang", HangLevel{}.Builder()}}), "2-Hang", {}, 2, 5);
    ASSERT_EQ(r.jitter.size(), 2u);
    for (const LevelPlay& p : r.jitter)
        EXPECT_TRUE(p.passed) << testing::PrintToString(p.problems);
    EXPECT_TRUE(r.passed());
    // One jittered play is turned into a failure by hand while everything else stays won, which
    // shows that a single loss is enough to fail the level. The JSON must then carry both the
    // failure, as jitterWin false, and the number of plays.
    r.jitter[1].passed = false;
    EXPECT_FALSE(r.passed());
    const auto back = LevelCheckResult::FromJson(nlohmann::json::parse(r.ToJson().dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson()["jitterWin"], false);
    EXPECT_EQ(back->jitter.size(), 2u);
}

// Here the tips hold a cut instead of a rope to draw, so the swipe alone must decide between
// winning and losing.
TEST(LevelCheck, ACutOnlyLevelIsWonByTheTipsSwipeAndLostIdle) {
    const auto file = std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/2-CutTheTie.json";
    const SceneRegistrar game =
        CodeGame({{"2-CutTheTie", [file](Scene& s) { level::BuildLevelScene(s, file); }}});
    const LevelCheckResult r = CheckLevel(game, "2-CutTheTie", {}, 3, 11);
    EXPECT_TRUE(r.tips.passed) << testing::PrintToString(r.tips.problems);
    EXPECT_EQ(r.tips.verdict, GameStates::Win);
    // For the idle play, passed means that the level was lost, so it goes with the verdict Lose.
    EXPECT_TRUE(r.idle.passed) << testing::PrintToString(r.idle.problems);
    EXPECT_EQ(r.idle.verdict, GameStates::Lose);
    for (const LevelPlay& p : r.jitter)
        EXPECT_TRUE(p.passed) << testing::PrintToString(p.problems);
    ASSERT_EQ(r.jitter.size(), 3u);

    // The same level where a swipe cuts nothing: the tip play says which cut failed.
    const SceneRegistrar uncut = CodeGame({{"2-CutTheTie", [file](Scene& s) {
                                                level::BuildLevelScene(s, file);
                                                // The flag can only be changed after the build,
                                                // since the LevelManager does not exist before it.
                                                // The tips still ask for their cut, which now has no
                                                // effect.
                                                FindObjectOfType<LevelManager>()->CanCut = false;
                                            }}});
    const LevelPlay p = PlayLevel(uncut, "2-CutTheTie", AutoplayMode::Tips);
    EXPECT_FALSE(p.passed);
    EXPECT_TRUE(
        Mentions(p.problems, "tip cut 1 (the rope 'nail' to 'demon.leftHand'): the swipe cut nothing"))
        << testing::PrintToString(p.problems);
}

// The poses of the bodies of level `scene`, frame by frame from the frame
// it appears, in a run launched into `first` and played by its tips: when
// `first` is another level, it is won and left by next.
std::vector<Vec3> PosesOfLevel(const SceneRegistrar& game, const std::string& first,
                               const std::string& scene) {
    constexpr int kFrames = 4 * 60;
    // Each run has its own data folder and the same seed, so two runs start from the same state
    // and differ only in the level they are launched into.
    ScratchFolder data("knot-entry-test");
    Engine engine(EngineOptions{.dataDir = data.path(), .headless = true, .seed = 1, .logToFile = false});
    GameOptions options;
    options.level = GameManager::TagOf(first);
    options.tap = true;
    options.autoplay = AutoplayMode::Tips;
    // The registrar has to run before LoadScene, because it is what makes the scenes known to the
    // engine.
    game(engine, options);
    engine.sceneManager().LoadScene("MainScene");
    std::vector<Vec3> poses;
    const LevelManager* seen = nullptr;
    int recorded = 0, won = 0;
    // Gives up after 3600 frames, one minute of game time, if the 240 wanted frames have not been
    // recorded by then.
    for (int f = 0; f < 60 * 60 && recorded < kFrames; ++f) {
        engine.RunFrame(1.0 / 60);
        LevelManager* lm = LevelManager::Instance.get();
        GameManager* gm = GameManager::Instance.get();
        const Scene* level = lm ? lm->gameObject().scene() : nullptr;
        // Frames without both managers, or in which the LevelManager belongs to a scene other than
        // the current level, are skipped, as they show no settled level.
        if (!gm || !level || level->name() != GameManager::currentLevelSceneName) continue;
        // `won` keeps rising for as long as the win page stays up, and the comparison with 60 is
        // true on just one frame, so GoNextLevel is called once.
        if (level->name() != scene) {
            // A second after the win, as a player reads the win page.
            if (gm->GameState() == GameStates::Win && ++won == 60) gm->GoNextLevel();
            continue;
        }
        // A different LevelManager pointer marks a new load. Poses and count are dropped together,
        // so the 240 frames always come from one unbroken load.
        if (lm != seen) {
            // A fresh load of it (the launch's own, then the jump's): from its start again.
            seen = lm;
            poses.clear();
            recorded = 0;
        }
        // The poses go into one flat list, body after body and frame after frame: with 5 bodies,
        // 240 frames give 1200 entries. Bodies of other scenes are left out, since they would
        // shift the positions in the list.
        for (const Rigidbody2D* rb : FindObjectsOfType<Rigidbody2D>())
            if (rb->gameObject().scene() == level) poses.push_back(rb->transform().position());
        ++recorded;
    }
    EXPECT_EQ(recorded, kFrames) << "'" << scene << "' was not played for 4 s after '" << first << "'";
    return poses;
}

// A level plays as its check plays it whichever way it is entered: the same
// bodies in the same places at each frame of its first seconds, whatever the
// level before left in the physics world and on the fixed clock.
TEST(LevelCheck, ALevelEnteredByNextAfterAnotherPlaysAsAfterTheLaunch) {
    const auto file = std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/2-CutTheTie.json";
    const SceneRegistrar game =
        CodeGame({{"1-Hang", HangLevel{}.Builder()},
                  {"2-CutTheTie", [file](Scene& s) { level::BuildLevelScene(s, file); }}});
    // Launched straight into the level, this run never takes the branch that waits for a win; the
    // next one has to win 1-Hang first.
    const std::vector<Vec3> fresh = PosesOfLevel(game, "2-CutTheTie", "2-CutTheTie");
    const std::vector<Vec3> after = PosesOfLevel(game, "1-Hang", "2-CutTheTie");
    ASSERT_FALSE(fresh.empty());
    // The sizes must match before the comparison, because std::mismatch is given no end for
    // `after` and reads as many entries there as `fresh` has.
    ASSERT_EQ(fresh.size(), after.size());
    // The index of the first difference, or the full size when there is none. With 5 bodies
    // throughout, an index of 12 would mean the third body of the third frame.
    const auto first = std::mismatch(fresh.begin(), fresh.end(), after.begin()).first - fresh.begin();
    EXPECT_EQ(first, static_cast<std::ptrdiff_t>(fresh.size())) << "the first pose that differs: " << first;
}

TEST(LevelCheck, ListsTheLevelScenesOfTheBuildInOrder) {
    // Only names whose part before the dash holds a number count as levels, with or without a
    // letter in front: "2" and "M1" do, "X" does not, and "Credits" has no dash.
    SceneRegistrar game = CodeGame({{"2-Hang", HangLevel{}.Builder()},
                                    {"Credits", HangLevel{}.Builder()},
                                    {"M1-Mission", HangLevel{}.Builder()},
                                    {"X-NoNumber", HangLevel{}.Builder()}});
    EXPECT_EQ(LevelSceneNames(game), (std::vector<std::string>{"2-Hang", "M1-Mission"}));
    EXPECT_TRUE(LevelSceneNames(CodeGame({})).empty());
}

TEST(LevelCheck, ItsJsonLineReadsBack) {
    // Starts from a failed result and then marks the idle play as passed, so that the two verdicts
    // differ and would show up if they were swapped on the way through JSON.
    LevelCheckResult r = FailedCheck("12-Name", "the check crashed (signal 11)");
    r.tips.errors = {"scene '12-Name' failed to build"};
    r.tips.totalGameSeconds = 3.25;
    r.idle.passed = true;
    r.idle.verdict = GameStates::Lose;
    const nlohmann::ordered_json line = r.ToJson();
    EXPECT_EQ(line["level"], "12-Name");
    EXPECT_EQ(line["tipsWin"], false);
    EXPECT_EQ(line["idleLose"], true);
    EXPECT_EQ(line["gameSeconds"], 3.25);

    std::optional<LevelCheckResult> back = LevelCheckResult::FromJson(nlohmann::json::parse(line.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), line);
    // A line without a level, or with problems that are not a list, must come back as an empty
    // optional; an exception would fail the test here.
    EXPECT_FALSE(LevelCheckResult::FromJson(nlohmann::json::parse(R"({"tipsWin":true})")));
    EXPECT_FALSE(
        LevelCheckResult::FromJson(nlohmann::json::parse(R"({"level":"2-A","tips":{"problems":7}})")));
}

// Shell scripts stand in for the real check, one for each way a child can end. A result line
// counts even after log lines and even with exit status 1; a crash, a timeout, a silent exit or a
// result for another level becomes a failed result under the scene that was asked for.
TEST(LevelCheckRunner, EachLevelIsJudgedInItsOwnProcessWhateverBecomesOfIt) {
    // In 4-Crash, $$ is the shell's own process id, so the shell itself dies of the signal. In
    // 5-Hang, exec replaces the shell with sleep, so ending the child ends the sleep too, with no
    // process left behind.
    const std::map<std::string, std::string> scripts = {
        {"2-Fine",
         R"(echo 'a log line'; echo '{"level":"2-Fine","tipsWin":true,"idleLose":true,"gameSeconds":7}')"},
        {"3-Fails", R"(echo '{"level":"3-Fails","tipsWin":false,"idleLose":true,"gameSeconds":2}'; exit 1)"},
        {"4-Crash", "echo 'segfault ahead' >&2; kill -SEGV $$"},
        {"5-Hang", "exec sleep 30"},
        {"6-Mute", "echo 'no level file' >&2; exit 3"},
        {"7-Other", R"(echo '{"level":"9-Else","tipsWin":true,"idleLose":true}')"},
    };
    std::vector<std::string> scenes;
    for (const auto& [scene, script] : scripts)
        scenes.push_back(scene);
    // Holds `scripts` by reference, so the map has to outlive the run.
    auto command = [&](const std::string& scene) {
        return std::vector<std::string>{"/bin/sh", "-c", scripts.at(scene)};
    };
    // 2.5 is the time limit in seconds for a child, well short of the 30 s that 5-Hang would
    // sleep.
    auto results = RunChecksInChildren(scenes, command, 3, 2.5);
    ASSERT_EQ(results.size(), scripts.size());

    struct Expect {
        const char* scene;
        bool tips, idle;
        const char* problem;
        const char* error;
    };
    // What a child writes to stderr is kept among the errors, apart from the runner's own account
    // of how it ended, which goes into the problems.
    const Expect expects[] = {
        {"2-Fine", true, true, "", ""},
        {"3-Fails", false, true, "", ""},
        {"4-Crash", false, false, "crashed (signal 11)", "segfault ahead"},
        {"5-Hang", false, false, "took more than 2.5 s", ""},
        {"6-Mute", false, false, "ended with status 3 and no result", "no level file"},
        {"7-Other", false, false, "no result", ""},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.scene);
        const LevelCheckResult& r = results.at(e.scene);
        EXPECT_EQ(r.level, e.scene);
        EXPECT_EQ(r.tips.passed, e.tips);
        EXPECT_EQ(r.idle.passed, e.idle);
        if (*e.problem) {
            EXPECT_TRUE(Mentions(r.tips.problems, e.problem)) << testing::PrintToString(r.tips.problems);
        }
        if (*e.error) {
            EXPECT_TRUE(Mentions(r.tips.errors, e.error)) << testing::PrintToString(r.tips.errors);
        }
    }
    EXPECT_EQ(results.at("2-Fine").ToJson()["gameSeconds"], 7);

    // A program that cannot be started must still leave an entry for its scene, a failed one; at()
    // would throw if it were absent.
    auto missing = RunChecksInChildren(
        {"2-Fine"}, [](const std::string&) { return std::vector<std::string>{"/no/such/program"}; }, 1, 5);
    EXPECT_FALSE(missing.at("2-Fine").passed());
}

}  // namespace
}  // namespace knot::test
