/*
 * Records a played level to a file, plays the file again and compares the two runs, then feeds
 * ReadReplay old, cut-short and damaged files. A recording goes in the order Open, frames and
 * pauses, Close, and its header carries what the second run has to start from. ReadReplay turns
 * the text into steps or an error, and PlayReplay runs those steps in an engine of its own.
 * Differing content or version and a cut-short end give warnings, with which the replay still
 * plays; damage gives an error.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "content/CodeLevels.h"
#include "content/Replay.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderSystem.h"
#include "util/ScratchFolder.h"

namespace knot::test {
namespace {

// Every body by name with its position and rotation as bits: equal means bit for bit.
std::vector<std::string> Bodies() {
    // Decimal text could round two different floats to the same digits, so the raw bits are
    // written. The list keeps the order in which the bodies are found, so a changed order counts
    // as a difference too. Call it while the engine of the run still exists.
    std::vector<std::string> out;
    for (const Rigidbody2D* b : FindObjectsOfType<Rigidbody2D>()) {
        const Vec2 p = b->position();
        out.push_back(b->gameObject().name + " " + std::to_string(std::bit_cast<std::uint32_t>(p.x)) + " " +
                      std::to_string(std::bit_cast<std::uint32_t>(p.y)) + " " +
                      std::to_string(std::bit_cast<std::uint32_t>(b->rotation())));
    }
    return out;
}

void Write(const std::filesystem::path& file, const std::string& text) {
    // Binary mode keeps the line ends as given on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before it is read.
    std::ofstream(file, std::ios::binary) << text;
}

std::filesystem::path Content() {
    return std::filesystem::path(build::kSourceDir) / "content";
}

const GameRegistrar kGame = CodeGame({{"2-Hang", HangLevel{}.Builder()}});

TEST(Replay, ARecordedPlayRunsAgainToTheSameVerdictAndTheSameBodiesBitForBit) {
    ScratchFolder folder("replay-test");
    const auto file = folder.path() / "play.replay";
    std::vector<std::string> recordedBodies;
    std::vector<ReplayVerdict> recordedVerdicts;
    {
        ScratchFolder data("replay-test-data");
        Write(data.path() / "prefs.json", "{}");  // progress the replay must start from too
        Engine engine(EngineOptions{.dataDir = data.path(), .seed = 77, .logToFile = false});
        GameOptions options{.level = "2", .tap = true, .autoplay = AutoplayMode::Tips};
        StartGame(engine, kGame, options).drawEveryFrame = false;
        // Seed, level and tap must repeat what the engine and the game were started with, since
        // the replay has only this header to go by. The data snapshot is taken before the first
        // frame, so it holds the state from which the recorded play began.
        ReplayHeader header{.version = Application::version(),
                            .content = ContentHash(Content()),
                            .seed = 77,
                            .level = "2",
                            .tap = true,
                            .data = SnapshotData(data.path())};
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, header, error)) << error;
        // Uneven steps, as a window gives them, and a stay in the background.
        for (int i = 0; i < 900; ++i) {
            // Steps of 1/30, 1/60 and 1/60 s in turn make 1/15 s for three frames, so the 900
            // frames are 20 s of play.
            recorder.RunFrame(engine, i % 3 == 0 ? 1.0 / 30 : 1.0 / 60);
            if (i == 200) {
                // The recorder is told of each change just before the engine is, so the file keeps
                // the same order: pause, 2.5 s away, resume.
                recorder.Paused(true);
                engine.SetApplicationPaused(true);
                recorder.Background(2.5);
                engine.AdvanceRealtime(2.5);
                recorder.Paused(false);
                engine.SetApplicationPaused(false);
            }
        }
        // Close and Bodies both need the running engine, so they come before the scope ends; the
        // copied lists outlive it.
        recorder.Close(engine);
        recordedBodies = Bodies();
        recordedVerdicts = recorder.verdicts();
    }
    ASSERT_FALSE(recordedVerdicts.empty());
    EXPECT_EQ(recordedVerdicts.front().verdict, "Win") << "the autoplay drew the tip rope";

    std::string error;
    const auto replay = ReadReplay(file, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_TRUE(replay->ended);
    EXPECT_EQ(replay->header.data.count("prefs.json"), 1u);
    std::vector<std::string> playedBodies;
    // No autoplay in the replay: its strokes come from the file, as a player's would.
    const ReplayOutcome played =
        PlayReplay(*replay, kGame, Content(), [&](Engine&) { playedBodies = Bodies(); });
    EXPECT_EQ(played.error, "");
    EXPECT_TRUE(played.warnings.empty()) << testing::PrintToString(played.warnings);
    EXPECT_EQ(played.verdicts, recordedVerdicts);
    EXPECT_EQ(played.verdicts.front().frame, recordedVerdicts.front().frame);
    // This compares with the bodies stored in the file. The check on playedBodies below compares
    // with what the test itself read from the first engine, without relying on the recorder.
    EXPECT_EQ(played.bodies, replay->bodies);
    ASSERT_FALSE(playedBodies.empty());
    EXPECT_EQ(playedBodies, recordedBodies);
}

TEST(Replay, OtherContentOrAnotherVersionWarnsAndACutShortRecordingStillPlays) {
    ScratchFolder folder("replay-test");
    const auto file = folder.path() / "old.replay";
    Write(file,
          "{\"replay\":1,\"version\":\"0.0.1\",\"content\":\"0123456789abcdef\",\"seed\":5}\n"
          "{\"dt\":0.016,\"size\":[540,960],\"in\":[[\"d\",10,20],[\"kd\",0],[\"td\",5.5,6,1]]}\n"
          "{\"pause\":true}\n{\"background\":1.5}\n{\"pause\":false}\n"
          "{\"dt\":0.02");  // the run crashed while writing this line
    std::string error;
    const auto replay = ReadReplay(file, error);
    ASSERT_TRUE(replay) << error;
    // Four whole lines follow the header: a frame, a pause, a background stay and a resume. The
    // broken fifth is dropped without failing the read.
    ASSERT_EQ(replay->steps.size(), 4u);
    EXPECT_EQ(replay->steps[0].events.size(), 3u);
    EXPECT_EQ(replay->steps[0].events[2].fingerId, 1);
    const auto warnings = ReplayWarnings(*replay, Content());
    const std::string all = testing::PrintToString(warnings);
    EXPECT_NE(all.find("recorded with other content"), std::string::npos) << all;
    EXPECT_NE(all.find("recorded by version 0.0.1"), std::string::npos) << all;
    EXPECT_NE(all.find("stops mid-way"), std::string::npos) << all;
    const ReplayOutcome played = PlayReplay(*replay, kGame, Content());
    EXPECT_EQ(played.error, "");
    // Only the step with a dt is a frame; the pauses and the background stay do not count.
    EXPECT_EQ(played.frames, 1);
}

TEST(Replay, ADamagedFileIsAClearErrorNamingTheFileAndTheLine) {
    ScratchFolder folder("replay-test");
    const std::string header = "{\"replay\":1,\"version\":\"1\",\"content\":\"x\",\"seed\":5}\n";
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "empty, not a replay"},
        {"not JSON", "\x89PNG\r\n\x1a\n...\n{}", "line 1: not a JSON object"},
        {"no format", "{\"seed\":1}\n", "line 1: not a replay"},
        {"a later format", "{\"replay\":9,\"seed\":1}\n", "line 1: format 9, this build reads format 1"},
        {"no seed", "{\"replay\":1}\n", "line 1: a field of the wrong kind"},
        {"an unknown event", header + "{\"dt\":0.1,\"in\":[[\"zz\",1,2]]}\n", "line 2: an input event"},
        {"a key out of range", header + "{\"dt\":0.1,\"in\":[[\"kd\",99]]}\n", "line 2: an input event"},
        {"a negative step", header + "{\"dt\":-1}\n", "line 2: a frame's time step is out of range"},
        {"a huge size", header + "{\"dt\":0.1,\"size\":[0,99999]}\n", "line 2: a size out of range"},
        {"garbage mid-file", header + "{\"dt\":0.1}\nnot json\n{\"dt\":0.1}\n", "line 3: not a JSON object"},
        {"a line after the end", header + "{\"end\":1}\n{\"dt\":0.1}\n", "line 3: a line after the end"},
        {"bad data", "{\"replay\":1,\"seed\":1,\"data\":{\"prefs.json\":\"!!\"}}\n", "is not base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder.path() / "bad.replay";
        Write(file, c.text);
        // Fresh for each case, so no text of an earlier failure can satisfy the checks.
        std::string error;
        EXPECT_FALSE(ReadReplay(file, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(ReadReplay(folder.path() / "missing.replay", error));
    EXPECT_NE(error.find("missing.replay: cannot be read"), std::string::npos) << error;

    // A data file's name from the file never leaves the scratch folder it is written to.
    Write(folder.path() / "escape.replay",
          "{\"replay\":1,\"seed\":1,\"data\":{\"../outside.json\":\"e30=\"}}\n");
    const auto escape = ReadReplay(folder.path() / "escape.replay", error);
    // Reading succeeds, because ReadReplay does not judge the names of data files; the refusal
    // comes from PlayReplay.
    ASSERT_TRUE(escape) << error;
    const ReplayOutcome played = PlayReplay(*escape, kGame, Content());
    EXPECT_NE(played.error.find("'../outside.json' leaves the data folder"), std::string::npos)
        << played.error;
}

}  // namespace
}  // namespace knot::test
