/*
 * Feeds level JSON, solver result lines and hand-made rows to the catalogue functions and compares
 * the counts, labels, error texts and Markdown that come back. No level is played here. Level text
 * is parsed into LevelData, from which knobs and mechanics are read; solve lines are parsed one by
 * one and then from a file; the table test skips the parsing and fills the structs itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildInfo.h"
#include "content/LevelCatalogue.h"
#include "content/level/LevelFile.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// A level file with these entities and top-level sections, no tip to keep it short.
level::LevelData Level(const std::string& entities, const std::string& more = "") {
    // `entities` is a comma-separated run of objects and `more` a run of whole "key": value pairs,
    // neither with a comma at its ends, since the commas around them are added here. With `more`
    // empty the text reads {"LevelManager": {"HasTip": false}, "entities": [...]}; otherwise
    // `more` sits between the two sections.
    const std::string text = R"({"LevelManager": {"HasTip": false)" +
                             std::string(more.empty() ? "}" : "}, ") + more + R"(, "entities": [)" +
                             entities + "]}";
    return level::ParseLevel(text, "test.json");
}

TEST(Catalogue, ReadsKnobsAndMechanicsFromTheFile) {
    struct Case {
        const char* name;
        std::string entities, more;
        int knobs;
        std::vector<std::string> mechanics;
    };
    const std::string boy = R"({"id": "boy", "type": "character", "look": "boy"})";
    const std::string nail = R"({"id": "n", "type": "nail", "position": [0, 4]})";
    // A character brings two knobs, its hands, and a nail one, so a boy under a nail gives 3. With
    // one hand held, the boy gives 1, the girl 2 and the crate's own knobs 2, in all 5. The
    // ready-made rope takes 2 of the 4 that the boy and two nails have, which leaves 2.
    const Case cases[] = {
        {"a boy under a nail", boy + "," + nail, "", 3, {"nails"}},
        {"a held hand offers no knob; a body's knobs do",
         R"({"id": "boy", "type": "character", "look": "boy", "leftHandFree": false},
            {"id": "girl", "type": "character", "look": "girl", "position": [2, 0]},
            {"id": "crate", "type": "body", "bodyType": "dynamic", "position": [0, 3], "size": [1, 1],
             "knobs": [{"id": "k1", "at": [0, 0.5]}, {"id": "k2", "at": [0, -0.5]}]})",
         "",
         5,
         {"2 people", "body knobs", "moving bodies"}},
        {"a demon turns the weather to hell; a static barrel cutting the nearest piece, on a delay",
         R"({"id": "d", "type": "character", "look": "demon"},
            {"id": "b", "type": "explosive", "bodyType": "static", "ropeCutType": "CutOnlyNearestPiece",
             "position": [2, 2], "knobs": [{"id": "bk", "at": [0, 0]}]})",
         R"("DelayedAction": [{"DelayScaledTime": 1, "Action_": [{"do": "explode", "target": "b"}]}])",
         3,
         {"demon", "barrels (static, cutting the nearest piece)", "delayed actions (explode)",
          "hell weather"}},
        {"a demon's level may keep its own weather",
         R"({"id": "d", "type": "character", "look": "demon"})",
         R"("EnvC": {"autoDemonWeather": false, "weatherType": "Snowy"})",
         2,
         {"demon", "snow"}},
        {"ready-made and stiff ropes, and a script; the two knobs a ready-made rope holds take no other",
         boy + "," + nail + R"(, {"id": "m", "type": "nail", "position": [1, 4]})",
         R"("RopeManager": {"RopeCount": 1, "JointType": "Hinge",
                            "premadeRopes": [{"StartCon": "n", "EndCon": "boy.leftHand"}]},
            "script": {"type": "Level1000C"})",
         2,
         {"nails", "ready-made ropes", "stiff ropes", "script Level1000C"}},
        {"slides only when one is switched on",
         boy,
         R"("SlowMotionStuff": {"lerpAfterDelay": {"Active": true}, "lerpAfterAllRopeConnect": {}})",
         2,
         {"slides"}},
        {"an inactive slide is none",
         boy,
         R"("SlowMotionStuff": {"lerpAfterDelay": {"Active": false}})",
         2,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level::LevelData d;
        // A case whose text the parser refuses is reported under its own name, and the remaining
        // cases still run.
        try {
            d = Level(c.entities, c.more);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(CountKnobs(d), c.knobs);
        // The whole list is compared, so an extra label or another order fails as well as a
        // missing one.
        EXPECT_EQ(Mechanics(d), c.mechanics);
    }
    // Cutting and gravity come from the level's own settings.
    const level::LevelData cut = level::ParseLevel(
        R"({"LevelManager": {"HasTip": false, "CanCut": true, "gravity": [0, -5]},
            "entities": [{"id": "boy", "type": "character", "look": "boy"}]})",
        "cut.json");
    // This level is written out in full because Level() fills the LevelManager section itself, and
    // both settings belong in that section.
    EXPECT_EQ(Mechanics(cut), (std::vector<std::string>{"cutting", "other gravity"}));
}

TEST(Catalogue, ReadsSolveLinesAndNamesTheBadOnes) {
    // The share is won over tried, rounded to three places: 12 / 105 = 0.114. The null band has to
    // read back as no band at all, not as 0.
    const std::string good =
        R"({"level":"3-TwoRopes","tag":"3","knobs":6,"ropes":2,"choices":105,"tried":105,"won":12,"share":0.114,)"
        R"("winners":[],"tipWins":true,"band":null,"overBand":false})";
    struct Case {
        std::string line;
        bool ok;
        const char* error;  // part of the reason
    };
    // Each refused line after the plain text one breaks a single rule: a missing share, a count
    // given as a string, 3 wins out of 2 tried, and a share of 1.5 although its counts agree.
    const Case cases[] = {
        {good, true, ""},
        {"not json", false, "not a JSON object"},
        {R"({"level":"3-A","choices":1,"tried":1,"won":1,"tipWins":true})", false, "\"share\""},
        {R"({"level":"3-A","choices":"1","tried":1,"won":1,"share":1,"tipWins":true})", false, "\"choices\""},
        {R"({"level":"3-A","choices":4,"tried":2,"won":3,"share":0.5,"tipWins":true})", false,
         "do not add up"},
        {R"({"level":"3-A","choices":4,"tried":4,"won":2,"share":1.5,"tipWins":true})", false,
         "between 0 and 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto s = ParseSolveLine(c.line, error);
        EXPECT_EQ(s.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    const SolveLine s = *ParseSolveLine(good, error);
    EXPECT_EQ(s.level, "3-TwoRopes");
    EXPECT_EQ(s.won, 12);
    EXPECT_EQ(s.tried, 105);
    EXPECT_DOUBLE_EQ(s.share, 0.114);
    EXPECT_FALSE(s.band);

    // A file of a few runs' lines, a blank one and a broken one among them.
    const auto file = std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/solve-lines.jsonl";
    std::vector<std::string> errors;
    const auto lines = ReadSolveFile(file, errors);
    // A broken line costs only itself: it is reported with the file and its line number while the
    // other lines are still read. The blank line leaves neither an entry nor an error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], file.string() + ": line 5: not a JSON object");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.at("3-TwoRopes").won, 40);  // the later run's line
    EXPECT_TRUE(lines.at("6-SpikeLedge").overBand);
    EXPECT_EQ(lines.at("6-SpikeLedge").band, 0.25);
    EXPECT_EQ(lines.at("M1-TheBridge").tried, 500);

    TempDir dir;
    // `errors` still holds the broken line's message when it is passed in again, so the check
    // looks at the last entry.
    ReadSolveFile(dir.path() / "missing.jsonl", errors);
    EXPECT_EQ(errors.back(), (dir.path() / "missing.jsonl").string() + ": cannot be read");
}

TEST(Catalogue, TableShowsTheShareOrADash) {
    // A bar would end the Markdown cell, so the one in this title must come out as a space: "him |
    // high" becomes "him   high", with three spaces.
    CatalogueRow solved{
        {"6-Ledge", "6", "6-Ledge.json"}, "Hang him | high", 1, 4, {"nails", "spikes"}, 120, 1, ""};
    CatalogueRow unsolved{{"7-Pit", "7", "7-Pit.json"}, "7-Pit", 2, 7, {}, 100, 0, ""};
    CatalogueRow broken{{"8-Bad", "8", "8-Bad.json"},   "8-Bad", 0, 0, {}, 0, 0,
                        "8-Bad.json: /: not valid JSON"};
    // 2 wins of 6 tried print as "33 % (2/6)", the band of 0.25 as "over its 25 %", and the false
    // tipWins as "tip loses".
    SolveLine line{"6-Ledge", 6, 6, 2, 1.0 / 3, false, 0.25, true};
    const std::string table = CatalogueMarkdown({solved, unsolved, broken}, {{"6-Ledge", line}});
    EXPECT_NE(table.find("| 6 | Hang him   high | 1 | 4 | nails, spikes | 120 | 1 | 33 % (2/6), over its 25 "
                         "%, tip loses |"),
              std::string::npos)
        << table;
    // A dash stands both for an empty list of mechanics and for a level with no solve line.
    EXPECT_NE(table.find("| 7 | 7-Pit | 2 | 7 | - | 100 | 0 | - |"), std::string::npos) << table;
    // A row with an error leaves its number cells blank instead of printing zeros, and gives the
    // reason in the mechanics column.
    EXPECT_NE(
        table.find("| 8 | 8-Bad | | | the file cannot be read: 8-Bad.json: /: not valid JSON | | | - |"),
        std::string::npos)
        << table;
}

}  // namespace
}  // namespace knot::test
