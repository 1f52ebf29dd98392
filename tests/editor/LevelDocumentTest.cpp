/*
 * Pins down how the editor's document turns level text into an editable tree and back again. Most
 * tests parse a text, edit it through entities or section keys, and compare Text() as a string, so
 * layout and number spelling matter as much as values. Undo is judged the same way: it must bring
 * back the exact starting text and clear modified(). The rest cover the position given in syntax
 * errors, string escapes, number formatting and the folding done by UseHouseLayout().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/level/BuildList.h"
#include "content/level/LevelFile.h"
#include "editor/LevelDocument.h"
#include "engine/platform/FileIO.h"

using knot::editor::LayoutJson;
using knot::editor::LevelDocument;

namespace {

// Spellings such as 4.0 and 1e0 would turn into 4 and 1 if numbers were merely read and printed
// again. Comparing with this text after an undo therefore shows that untouched values keep their
// source form. The nail is entity 0 and the girl entity 1, and one rope matches the one tip rope.
const char* kLevel = R"({
  "title": "Small",
  "LevelManager": {
    "CanCut": true,
    "TipRopes": [{"StartCon": "nail", "EndCon": "girl.rightHand"}]
  },
  "RopeManager": {"RopeCount": 1},
  "entities": [
    {"id": "nail", "type": "nail", "position": [0, 4.0]},
    {"id": "girl", "type": "character", "look": "girl", "position": [0.25, 1e0]}
  ]
}
)";

LevelDocument Doc(const char* text = kLevel) {
    std::string error;
    auto d = LevelDocument::FromText(text, &error);
    EXPECT_TRUE(d) << error;
    return *d;
}

}  // namespace

// Designers review level files as diffs: opened and saved untouched, every
// committed level must come back byte for byte.
TEST(LevelDocument, EveryCommittedLevelSavesBackByteForByte) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(knot::level::ContentDir() / "levels")) {
        if (entry.path().extension() != ".json") continue;
        std::string text = knot::ReadTextFile(entry.path()).value();
        std::string error;
        auto doc = LevelDocument::FromText(text, &error);
        ASSERT_TRUE(doc) << entry.path() << ": " << error;
        // Compared inside EXPECT_TRUE so that a failure prints the hint below and not two whole
        // level files.
        EXPECT_TRUE(doc->Text() == text)
            << entry.path() << " is not in the editor's layout: knot-levels format fixes it";
        EXPECT_FALSE(doc->modified());
        ++seen;
    }
    // Guards against a folder with few or no levels in it, where the loop would pass without
    // having checked much.
    EXPECT_GT(seen, 20);
}

TEST(LevelDocument, EditsTouchOnlyTheirLineAndUndoToTheOriginal) {
    LevelDocument d = Doc();
    int girl = d.IndexOf("girl");
    ASSERT_EQ(girl, 1);

    // The y value is written as -0.3 in the text below, so the later move to -0.3 finds nothing to
    // change.
    EXPECT_TRUE(d.MoveEntity(girl, 1.2, -0.30000001));
    // Angles wrap to one turn: 370 is stored as 10.
    EXPECT_TRUE(d.RotateEntity(girl, 370));
    EXPECT_TRUE(d.SetSectionKey("RopeManager", "RopeCount", LayoutJson::Number(2)));
    // The level has no EnvC section yet. Setting a key creates it, and the text check below
    // expects it just before the entities.
    EXPECT_TRUE(d.SetSectionKey("EnvC", "weatherType", LayoutJson::String("Snowy")));
    int spikes = d.AddEntity("spikes", 0, -4);
    EXPECT_FALSE(d.MoveEntity(girl, 1.2, -0.3));  // no change, no undo step

    std::string edited = d.Text();
    EXPECT_NE(
        edited.find(
            R"({"id": "girl", "type": "character", "look": "girl", "position": [1.2, -0.3], "rotation": 10})"),
        std::string::npos)
        << edited;
    EXPECT_NE(edited.find(R"("RopeManager": {"RopeCount": 2},)"), std::string::npos) << edited;
    EXPECT_NE(edited.find("  \"EnvC\": {\"weatherType\": \"Snowy\"},\n  \"entities\""), std::string::npos)
        << edited;
    EXPECT_EQ(d.EntityId(spikes), "spikes");
    EXPECT_EQ(d.FreshId("spikes"), "spikes2");
    EXPECT_TRUE(d.modified());
    // Two ropes but one tip rope: the loader's complaint names the key.
    auto problem = d.Problem("edited.json");
    ASSERT_TRUE(problem);
    // rfind with position 0 matches only at the start of the string, so the message has to begin
    // with the key's path.
    EXPECT_EQ(problem->rfind("/LevelManager/TipRopes: ", 0), 0u) << *problem;

    int steps = 0;
    while (d.Undo())
        ++steps;
    // One step each for the move, the rotation, the rope count, the weather and the added spikes.
    // The move that changed nothing adds none.
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(d.Text(), kLevel);
    EXPECT_FALSE(d.modified());
    while (d.Redo()) {
    }
    EXPECT_EQ(d.Text(), edited);
}

TEST(LevelDocument, ADragIsOneUndoStepAndRemovingASectionsLastKeyDropsIt) {
    LevelDocument d = Doc();
    // Without the group each of the ten moves would be an undo step of its own. With it, the first
    // Undo below brings back the removed section, the second takes back the whole drag, and the
    // third finds nothing left.
    d.BeginGroup();
    for (int k = 1; k <= 10; ++k)
        d.MoveEntity(0, 0.1 * k, 4);
    d.EndGroup();
    EXPECT_TRUE(d.SetSectionKey("RopeManager", "RopeCount", std::nullopt));
    EXPECT_EQ(d.root().Find("RopeManager"), nullptr);
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Text(), kLevel);
    EXPECT_FALSE(d.Undo());
}

TEST(LevelDocument, SyntaxErrorsNameTheLineAndColumn) {
    // Lines and columns count from 1. The repeated key is reported at column 16, after its value
    // has been read, and the open string at column 20, one past its last character. In 01 the
    // error is the 1 at column 8, since a JSON number may not go on after a leading zero.
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"{\n  \"title\": \"x\",\n  \"entities\": [}\n", "line 3, column 16"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 16"},
        {"{\"a\": \"unterminated", "line 1, column 20"},
        {"[1, 2]", "a level file holds one JSON object"},
        {"{\"a\": 01}", "line 1, column 8"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LevelDocument::FromText(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
    }
    // The brackets are never closed either, so the expected message also shows that the depth
    // limit stops the parser before it reaches the end of the text.
    std::string deep(200, '[');
    std::string error;
    EXPECT_FALSE(LevelDocument::FromText("{\"a\": " + deep, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(LevelDocument, ABlankLevelLoadsAndStringsKeepTheirEscapes) {
    LevelDocument blank = LevelDocument::Blank();
    EXPECT_NO_THROW(knot::level::ParseLevel(blank.Text(), "new.json"));
    // A new level counts as unsaved from the start, although nobody has edited it.
    EXPECT_TRUE(blank.modified());

    LevelDocument d = Doc();
    // An empty section name addresses the keys at the top level of the file.
    d.SetSectionKey("", "title", LayoutJson::String("Say \"hi\"\\ \xC3\xA9\n"));
    auto again = LevelDocument::FromText(d.Text(), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root().Find("title")->AsString(), "Say \"hi\"\\ \xC3\xA9\n");
    EXPECT_EQ(LayoutJson::Raw(LayoutJson::Kind::String, "\"\\u00e9\\ud83d\\ude00\"").AsString(),
              "\xC3\xA9\xF0\x9F\x98\x80");
    // The value rounds to zero and must lose its minus sign too, or the file would hold -0.
    EXPECT_EQ(knot::editor::FormatNumber(-0.0001), "0");
    EXPECT_EQ(knot::editor::FormatNumber(2.50), "2.5");
    EXPECT_EQ(knot::editor::SnapToGrid(1.2649), 1.3);
}

// A file written by a tool, one value a line, comes out in the house layout;
// and the house layout is a fixed point.
TEST(LevelDocument, TheHouseLayoutFoldsWhatFitsAndKeepsTheRest) {
    const char* expanded =
        "{\n  \"title\": \"t\",\n  \"RopeManager\": {\n    \"RopeCount\": 1\n  },\n"
        "  \"LevelManager\": {\n    \"TipRopes\": [\n      {\n        \"StartCon\": \"nail\",\n"
        "        \"EndCon\": \"girl.rightHand\"\n      }\n    ],\n"
        "    \"winLoseCheckDelay\": 7,\n    \"NormalTimeDurationAtLevelStart\": 1,\n"
        "    \"LerpDurationToSuperSlowAtLevelStart\": 1\n  },\n  \"entities\": [\n    {\n"
        "      \"id\": \"nail\",\n      \"type\": \"nail\",\n      \"position\": [\n        0,\n"
        "        4\n      ]\n    }\n  ]\n}\n";
    // RopeManager and the entity fit on one line and fold. LevelManager as a whole stays open with
    // one key a line, while the TipRopes list inside it folds.
    const char* house =
        "{\n  \"title\": \"t\",\n  \"RopeManager\": {\"RopeCount\": 1},\n  \"LevelManager\": {\n"
        "    \"TipRopes\": [{\"StartCon\": \"nail\", \"EndCon\": \"girl.rightHand\"}],\n"
        "    \"winLoseCheckDelay\": 7,\n    \"NormalTimeDurationAtLevelStart\": 1,\n"
        "    \"LerpDurationToSuperSlowAtLevelStart\": 1\n  },\n  \"entities\": [\n"
        "    {\"id\": \"nail\", \"type\": \"nail\", \"position\": [0, 4]}\n  ]\n}\n";
    LevelDocument d = Doc(expanded);
    d.UseHouseLayout();
    EXPECT_EQ(d.Text(), house);
    LevelDocument again = Doc(house);
    again.UseHouseLayout();
    EXPECT_EQ(again.Text(), house);
}
