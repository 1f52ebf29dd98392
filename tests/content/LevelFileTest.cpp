/*
 * Feeds level descriptions in JSON to the parser, the scene builder and the build list, and checks
 * what comes out. The plain tests call ParseLevel or LoadLevelFile directly and look at the
 * returned data or at the LevelFileError. The LevelScene tests write their text to a temporary
 * "1-Probe.json", start an engine whose main scene leads into that level, and then look up the
 * built objects by the ids the text gave them. Boot has to come first in those tests, because the
 * lookups and Frames work on the running engine. The last test covers build.json, the list of
 * scenes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildInfo.h"
#include "characters/CharacterC.h"
#include "characters/Ragdoll.h"
#include "content/MainScene.h"
#include "content/Sounds.h"
#include "content/level/BuildList.h"
#include "content/level/LevelBuilder.h"
#include "content/level/LevelFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/FileIO.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "flow/scripts/Level1C.h"
#include "rope/BlockRopeVisualM.h"
#include "rope/Connectable.h"
#include "rope/MassC.h"
#include "rope/Rope.h"
#include "rope/RopeManager.h"
#include "rope/TipCutInfo.h"
#include "rope/TipPreviewCut.h"
#include "skins/CharSkinC.h"
#include "support/EngineFixture.h"
#include "ui/ArrowPointer.h"
#include "ui/HowTo.h"
#include "ui/UITip.h"

namespace knot {
namespace {

using level::LevelFileError;
using level::ParseLevel;

// A small valid level; the broken snippets below each change one thing in it.
const char* kLevel = R"({
  "LevelManager": {"TipRopes": [{"StartCon": "nail", "EndCon": "boy.rightHand"}]},
  "entities": [
    {"id": "nail", "type": "nail", "position": [0, 5]},
    {"id": "boy", "type": "character", "look": "boy", "position": [0, 3]}
  ]
})";

// A ready-made rope "tie", for the tip cuts below.
const std::string kPremade =
    R"("RopeManager": {"RopeCount": 1, "premadeRopes": [{"id": "tie", "StartCon": "nail", "EndCon": "boy.leftHand"}]}, )";

// Changes only the first occurrence. A snippet that is not in the text fails the test but still
// returns the text unchanged, so an edit to kLevel that breaks a case shows up here with the
// snippet that no longer matches.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// kLevel has no RopeManager or camera section and sets no winLoseCheckDelay, so the values checked
// after the entity count are the parser's defaults. The default RopeCount of 1 agrees with the
// single tip rope; the table of broken levels shows that a mismatch is refused.
TEST(LevelFile, TheSmallLevelIsValid) {
    level::LevelData d = ParseLevel(kLevel, "levels/1-Small.json");
    ASSERT_EQ(d.entities.size(), 2u);
    EXPECT_EQ(d.ropeManager.RopeCount, 1);
    EXPECT_EQ(d.levelManager.winLoseCheckDelay, 5.5f);
    EXPECT_EQ(d.camera.orthographicSize, 8);
}

TEST(LevelFile, NegativeExtraPiecesMakeShortRopes) {
    // kPremade ends in a comma and a space, so it can be put straight in front of the
    // "LevelManager" key and the text remains valid JSON.
    const std::string shortRopes =
        Replace(kPremade, "\"RopeCount\": 1,", "\"RopeCount\": 1, \"_customExtraRopePieces\": -6,");
    // The inner Replace adds the ready-made rope and the outer one edits it. The outer snippet can
    // only match that rope, since the tip rope of kLevel ends at boy.rightHand and not at
    // boy.leftHand.
    level::LevelData d = ParseLevel(
        Replace(Replace(kLevel, "\"LevelManager\"", shortRopes + "\"LevelManager\""),
                "\"EndCon\": \"boy.leftHand\"}", "\"EndCon\": \"boy.leftHand\", \"ExtraRopePieces\": -2}"),
        "levels/1-Small.json");
    // The level-wide number and the rope's own number are kept apart as -6 and -2; parsing neither
    // adds them together nor clamps them to zero.
    EXPECT_EQ(d.ropeManager._customExtraRopePieces, -6);
    ASSERT_EQ(d.ropeManager.premadeRopes.size(), 1u);
    EXPECT_EQ(d.ropeManager.premadeRopes[0].ExtraRopePieces, -2);
}

// One faulty level and the error it must give. Both where and reason are matched as parts of the
// real strings, so a case can leave out details such as the column number or the tail of a list of
// allowed values.
struct Broken {
    std::string text;
    std::string where;
    std::string reason;
};

// Runs every faulty text through the parser and checks three parts of the error: the file, the
// place as a path into the JSON, and the reason. A new rule in the parser should get its own row
// in the table.
TEST(LevelFile, ABrokenFileNamesTheFileThePathAndTheReason) {
    // Must stay letter for letter the same as the nail entry in kLevel, because Replace searches
    // for it. Cases that append an entity to it put the new one at index 1 and move the boy to
    // index 2, which is why their paths start with /entities/1.
    const std::string nail = R"({"id": "nail", "type": "nail", "position": [0, 5]})";
    // Similar inputs can fail at different stages. 1e999 does not fit a double, so it is refused
    // while reading the JSON and is reported at the root, while 1e9 is a proper number that
    // reaches the range check and is reported at /entities/0/position/1. In the same way a
    // misspelt knob of a known character gives "no knob", but a bare "boy" gives "is not a knob".
    const std::vector<Broken> cases{
        {"{\n  \"entities\": [\n    {\"id\": 1,,}\n  ]\n}", "at line 3, column", "not valid JSON"},
        {"[]", "/", "expected an object"},
        {Replace(kLevel, "[0, 5]", "[0, 1e999]"), "/", "not valid JSON"},
        {"{}", "/", "\"entities\" is missing"},
        {Replace(kLevel, "\"LevelManager\"", "\"LevelManger\""), "/LevelManger", "unknown key"},
        {Replace(kLevel, "\"position\": [0, 5]", "\"positon\": [0, 5]"), "/entities/0/positon",
         "unknown key"},
        {Replace(kLevel, "[0, 5]", "[0]"), "/entities/0/position", "expected a point"},
        {Replace(kLevel, "[0, 5]", "[0, \"up\"]"), "/entities/0/position/1", "expected a number"},
        {Replace(kLevel, "[0, 5]", "[0, 1e9]"), "/entities/0/position/1", "out of range"},
        {Replace(kLevel, "\"look\": \"boy\"", "\"look\": \"robot\""), "/entities/1/look", "expected one of"},
        {Replace(kLevel, "\"type\": \"nail\"", "\"type\": \"nial\""), "/entities/0/type",
         "unknown entity type"},
        {Replace(kLevel, "\"id\": \"boy\"", "\"id\": \"nail\""), "/entities/1/id", "used twice"},
        {Replace(kLevel, "\"id\": \"nail\"", "\"id\": \"a.b\""), "/entities/0/id", "must not contain '.'"},
        {Replace(kLevel, "boy.rightHand", "boy.rightHnd"), "/LevelManager/TipRopes/0/EndCon", "no knob"},
        {Replace(kLevel, "\"EndCon\": \"boy.rightHand\"", "\"EndCon\": \"boy\""),
         "/LevelManager/TipRopes/0/EndCon", "is not a knob"},
        {Replace(kLevel, "\"position\": [0, 3]}", "\"position\": [0, 3], \"rightHandFree\": false}"),
         "/LevelManager/TipRopes/0/EndCon", "no knob"},
        {Replace(kLevel, "\"LevelManager\": {", "\"RopeManager\": {\"RopeCount\": 2}, \"LevelManager\": {"),
         "/LevelManager/TipRopes", "1 tip ropes for RopeManager.RopeCount 2"},
        {Replace(
             kLevel, nail,
             nail +
                 R"(, {"id": "b", "type": "body", "shape": "polygon", "points": [[0,0],[1,0],[1,1],[0.9,0.2]]})"),
         "/entities/1/points", "convex"},
        {Replace(kLevel, nail, nail + R"(, {"id": "b", "type": "body", "shape": "box"})"), "/entities/1",
         "\"size\" is missing"},
        {Replace(
             kLevel, nail,
             nail + R"(, {"id": "b", "type": "body", "size": [1, 1], "knobs": [{"id": "k", "group": "g"}]})"),
         "/entities/1/knobs/0/group", "unknown key"},
        {Replace(kLevel, nail,
                 nail + R"(, {"id": "h", "type": "hinge", "body": "nowhere", "anchor": [0, 0]})"),
         "/entities/1/body", "no body with the id \"nowhere\""},
        {Replace(
             kLevel, nail,
             nail + R"(, {"id": "g", "type": "character", "look": "girl", "pinned": ["Pelvis", "Tail"]})"),
         "/entities/1/pinned/1", "no limb \"Tail\""},
        {Replace(kLevel, nail, nail + R"(, {"id": "b", "type": "body", "size": [1, 1], "MassC": {}})"),
         "/entities/1/MassC", "only a dynamic body"},
        {Replace(kLevel, "{\n  \"Level",
                 "{\n  \"RopeManager\": {\"customLenOfEachLink\": 0.001},\n  \"Level"),
         "/RopeManager/customLenOfEachLink", "use -1"},
        {Replace(kLevel, "{\n  \"Level", "{\n  \"script\": {\"type\": \"Level9C\"},\n  \"Level"),
         "/script/type", "unknown level script"},
        {Replace(kLevel, "{\n  \"Level",
                 "{\n  \"script\": {\"type\": \"LevelDemonC\", \"c1\": \"boy.Pelvis\"},\n  \"Level"),
         "/script/c1", "is not a knob"},
        {Replace(kLevel, "{\n  \"Level", "{\n  \"EnvC\": {\"weatherType\": \"Foggy\"},\n  \"Level"),
         "/EnvC/weatherType", "expected one of \"Sunny\""},
        {Replace(kLevel, "{\n  \"Level",
                 "{\n  \"DelayedAction\": [{\"Action_\": [{\"do\": \"explode\", \"target\": \"nail\"}]}],\n  "
                 "\"Level"),
         "/DelayedAction/0/Action_/0/target", "is not a explosive"},
        {Replace(kLevel, "\"LevelManager\": {",
                 "\"LevelManager\": {\"CanCut\": true, \"TipCuts\": [{\"rope\": \"nail\"}], "),
         "/LevelManager/TipCuts/0/rope",
         "no ready-made rope with the id \"nail\" (\"nail\" is not a ready-made rope)"},
        {Replace(kLevel, "\"LevelManager\": {",
                 "\"LevelManager\": {\"CanCut\": true, \"TipCuts\": [{\"rope\": 0}], "),
         "/LevelManager/TipCuts/0/rope", "no ready-made rope number 0 (the level has 0"},
        {Replace(kLevel, "\"LevelManager\": {",
                 "\"LevelManager\": {\"CanCut\": true, \"TipCuts\": [{\"rope\": 1.5}], "),
         "/LevelManager/TipCuts/0/rope", "expected the id of a ready-made rope or its place"},
        {Replace(kLevel, "\"LevelManager\": {",
                 kPremade + "\"LevelManager\": {\"TipCuts\": [{\"rope\": \"tie\"}], "),
         "/LevelManager/TipCuts/0", "needs LevelManager.CanCut true"},
        {Replace(
             kLevel, "\"LevelManager\": {",
             kPremade +
                 "\"LevelManager\": {\"CanCut\": true, \"TipCuts\": [{\"rope\": \"tie\"}, {\"rope\": 0}], "),
         "/LevelManager/TipCuts/1/rope", "cut by tip cut 0 already"},
        {Replace(
             kLevel, "\"LevelManager\": {",
             kPremade +
                 "\"LevelManager\": {\"CanCut\": true, \"TipCuts\": [{\"rope\": \"tie\", \"at\": 1.2}], "),
         "/LevelManager/TipCuts/0/at", "out of range [0, 1]"},
        {Replace(Replace(kLevel, "\"TipRopes\": [{\"StartCon\": \"nail\", \"EndCon\": \"boy.rightHand\"}]",
                         "\"CanCut\": true"),
                 "\"LevelManager\"",
                 Replace(kPremade, "\"RopeCount\": 1", "\"RopeCount\": 0") + "\"LevelManager\""),
         "/LevelManager", "at least one cut in TipCuts"},
        {Replace(
             kLevel, "\"LevelManager\"",
             Replace(kPremade, "\"RopeCount\": 1,", "\"RopeCount\": 1, \"_customExtraRopePieces\": -101,") +
                 "\"LevelManager\""),
         "/RopeManager/_customExtraRopePieces", "out of range [-100, 100]"},
        // The throw of an explosion divides by its radius.
        {Replace(kLevel, nail,
                 nail + R"(, {"id": "x", "type": "explosive", "ropePiecesPushExtraRadius": 0})"),
         "/entities/1/ropePiecesPushExtraRadius", "out of range [0.1, 50]"},
    };
    // A case that fails does not end the loop, so one run reports all the rows that are wrong.
    for (const Broken& c : cases) {
        try {
            // The parser gets the text itself; the file name is passed along for the message, and
            // no such file has to exist.
            ParseLevel(c.text, "content/levels/9-Broken.json");
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const LevelFileError& e) {
            const std::string message = e.what();
            EXPECT_EQ(e.file(), "content/levels/9-Broken.json");
            // A result of 0 from rfind with start position 0 means that the message begins with
            // this prefix, so the file name comes before the place and the reason.
            EXPECT_EQ(message.rfind("content/levels/9-Broken.json: ", 0), 0u) << message;
            EXPECT_NE(e.where().find(c.where), std::string::npos) << message << "\nexpected at " << c.where;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << message << "\nexpected " << c.reason;
        }
    }
}

// Nothing writes 3-Gone.json into the fresh directory, so the load has to fail. The failure must
// arrive as the same LevelFileError that a parse error gives, so that callers need only one
// handler.
TEST(LevelFile, AMissingFileIsAnErrorNamingIt) {
    test::TempDir dir;
    try {
        level::LoadLevelFile(dir.path() / "3-Gone.json");
        ADD_FAILURE() << "a missing file was read";
    } catch (const LevelFileError& e) {
        EXPECT_NE(std::string(e.what()).find("3-Gone.json"), std::string::npos) << e.what();
    }
}

// The real main scene and one level scene "1-Probe" read from a file.
class LevelScene : public ::testing::Test {
  protected:
    // Writes the level, starts the engine and runs it until the level is up. A failed ASSERT in
    // here returns from Boot alone and not from the test, so tests that need the level check
    // LevelManager::Instance again afterwards.
    void Boot(const std::string& text) {
        ASSERT_TRUE(WriteFileAtomically(data.path() / "1-Probe.json", text));
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        // The lambda below copies this path, because the level is built in a later frame, when the
        // local variables of Boot are gone.
        const auto file = data.path() / "1-Probe.json";
        engine->sceneManager().SetBuildList(
            {{"content/scenes/MainScene.json", BuildMainScene},
             {"content/levels/1-Probe.json", [file](Scene& s) { level::BuildLevelScene(s, file); }}});
        engine->sceneManager().LoadScene("MainScene");
        // Stops at the first frame that has a LevelManager. A level that cannot be built uses up
        // all 20 frames, after which the test goes on without one.
        for (int i = 0; i < 20 && !LevelManager::Instance; ++i)
            Frames(1);
    }
    // Shuts the engine down while the temporary directory it was given as its data directory still
    // exists.
    void TearDown() override { engine.reset(); }
    void Frames(int n) { engine->RunFrames(n, 1.0 / 60.0); }
    // Finds a knob by the name of its object, which is the id from the level text. The first match
    // wins, and an unknown name gives null, so a misspelt id makes the comparison fail or the
    // following dereference crash.
    static Connectable* Knob(const std::string& name) {
        for (Connectable* c : FindObjectsOfType<Connectable>(true))
            if (c->gameObject().name == name) return c;
        return nullptr;
    }
    static GameObject* Object(const std::string& name) {
        for (GameObject* go : Engine::Current().sceneManager().AllGameObjects())
            if (go->name == name) return go;
        return nullptr;
    }

    // Declared before the engine so that it is destroyed after it, since members are destroyed in
    // reverse order.
    test::TempDir data;
    std::unique_ptr<Engine> engine;
};

// Loads one level that uses most kinds of entity and section, with values picked to be
// recognisable, and follows each value to the component that should hold it.
TEST_F(LevelScene, AFileBecomesItsBodiesJointsKnobsRopesAndSettings) {
    Boot(R"({
      "camera": {"orthographicSize": 9, "position": [0.5, 1]},
      "LevelManager": {"CanCut": true, "MoneyReward": 150, "TipReward__": 1, "winLoseCheckDelay": 7,
                       "gravity": [0, -5], "ShowFailImage": true,
                       "TipRopes": [{"StartCon": "nail", "EndCon": "girl.rightHand"},
                                    {"StartCon": "plankEnd", "EndCon": "girl.leftHand"}]},
      "RopeManager": {"RopeCount": 2, "customLenOfEachLink": 0.25, "_customExtraRopePieces": 1,
                      "JointType": "Hinge",
                      "premadeRopes": [{"StartCon": "hook", "EndCon": "crateKnob", "ExtraRopePieces": 2}]},
      "EnvC": {"weatherType": "Snowy", "bottomDanger": false},
      "entities": [
        {"id": "nail", "type": "nail", "position": [-2, 6]},
        {"id": "hook", "type": "nail", "position": [2, 6]},
        {"id": "wall", "type": "body", "size": [1, 3], "position": [0, 0], "look": "stone", "impassable": true,
         "BlockRopeVisualM": {"blockedColor": "#ff0000"}},
        {"id": "plank", "type": "body", "size": [3, 0.3], "position": [-1, -3], "bodyType": "dynamic", "mass": 2,
         "knobs": [{"id": "plankEnd", "at": [1.4, 0]}]},
        {"id": "pivot", "type": "hinge", "body": "plank", "anchor": [-2.4, -3], "limits": [-30, 30]},
        {"id": "crate", "type": "body", "size": [0.8, 0.8], "position": [2, 3], "bodyType": "dynamic",
         "look": "crate", "MassC": {"otherObj_OnRopeConnectMassCoe": 4}, "knobs": [{"id": "crateKnob", "at": [0, 0.4]}]},
        {"id": "girl", "type": "character", "look": "girl", "position": [-2, 2]},
        {"id": "spikes", "type": "spikes", "count": 4, "position": [3, -6], "rotation": 90}
      ]
    })");
    LevelManager* lm = LevelManager::Instance.get();
    ASSERT_TRUE(lm) << "the level did not load";
    EXPECT_TRUE(lm->CanCut);
    EXPECT_EQ(lm->MoneyReward, 150);
    EXPECT_EQ(lm->TipReward__, 1);
    EXPECT_EQ(lm->winLoseCheckDelay, 7);
    EXPECT_TRUE(lm->ShowFailImage && lm->FailImage && lm->ObjectPoolBlood);
    EXPECT_EQ(Physics2D::Get().gravity().y, -5);
    ASSERT_TRUE(lm->Camera_);
    EXPECT_EQ(lm->Camera_->orthographicSize, 9);
    EXPECT_EQ(lm->Camera_->transform().position().xy(), (Vec2{0.5f, 1}));

    RopeManager* rm = lm->CurrentRopeManager.get();
    ASSERT_TRUE(rm);
    EXPECT_EQ(rm->RopeCount, 2);
    EXPECT_EQ(rm->customLenOfEachLink, 0.25f);
    EXPECT_EQ(rm->_customExtraRopePieces, 1);
    // The blocking layers are a bit mask, one bit for each layer number. The wall is marked
    // impassable and must lie on the layer whose bit is set here, as checked on its object further
    // down.
    EXPECT_EQ(rm->ImpassableLayers, 1u << level::kBlockLayer);
    ASSERT_EQ(lm->TipRopes.size(), 2u);
    // Ids in the text turn into references to the very objects that were built, so pointers are
    // compared here and not names.
    EXPECT_EQ(lm->TipRopes[0].StartCon.get(), Knob("nail"));
    auto* girl = Object("girl")->GetComponent<CharacterC>();
    // The hand called "girl.rightHand" in the text is the character's rightcon knob.
    EXPECT_EQ(lm->TipRopes[0].EndCon.get(), girl->rightcon.get());
    EXPECT_EQ(lm->TipRopes[1].StartCon.get(), Knob("plankEnd"));

    GameObject* wall = Object("wall");
    EXPECT_EQ(wall->layer, level::kBlockLayer);
    // The wall gives no bodyType, so a body is static unless the text says otherwise; the plank
    // and the crate ask for "dynamic".
    EXPECT_EQ(wall->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Static);
    ASSERT_TRUE(wall->GetComponent<BlockRopeVisualM>());
    EXPECT_EQ(wall->GetComponent<BlockRopeVisualM>()->blockedColor, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(wall->GetComponent<BlockRopeVisualM>()->sps.empty());

    GameObject* plank = Object("plank");
    EXPECT_EQ(plank->GetComponent<Rigidbody2D>()->mass(), 2);
    auto* hinge = plank->GetComponent<HingeJoint2D>();
    ASSERT_TRUE(hinge);
    // A hinge with no connected body holds the plank to the world. The plank is 3 wide and centred
    // at x -1, so it reaches from -2.5 to 0.5, and the anchor at -2.4 sits just inside its left
    // end.
    EXPECT_FALSE(hinge->connectedBody());
    // The "at" of a knob is measured from the centre of its body: the plank is at x -1 and the
    // knob at 1.4, which gives 0.4 in the world.
    EXPECT_NEAR(Knob("plankEnd")->position().x, 0.4f, 1e-4f);

    Connectable* crateKnob = Knob("crateKnob");
    ASSERT_TRUE(crateKnob);
    auto* mass = Object("crate")->GetComponent<MassC>();
    ASSERT_TRUE(mass);
    EXPECT_EQ(mass->otherObj_OnRopeConnectMassCoe, 4);
    EXPECT_EQ(Object("spikes")->transform().rotationZ(), 90);
    // With bottomDanger false the ground spikes are still built, but switched off.
    EXPECT_TRUE(Object("GroundSpikes") && !Object("GroundSpikes")->activeSelf());

    // The premade rope comes after its delay, with hinge links, and weighs the crate.
    Frames(3);
    // Just one rope exists although the level lists two tip ropes: those are only hints for the
    // player, and only premadeRopes are made at the start.
    std::vector<Rope*> ropes = FindObjectsOfType<Rope>();
    ASSERT_EQ(ropes.size(), 1u);
    EXPECT_EQ(ropes[0]->JointType, JointTypes::Hinge);
    EXPECT_EQ(ropes[0]->startCon.get(), Knob("hook"));
    EXPECT_EQ(ropes[0]->endCon.get(), crateKnob);
    EXPECT_TRUE(crateKnob->isConnected());
    // The text gives the crate no mass. Once the rope hangs on its knob it weighs 4, the
    // coefficient set in its MassC, so this also shows that the connection reached the component.
    EXPECT_FLOAT_EQ(Object("crate")->GetComponent<Rigidbody2D>()->mass(), 4);
}

// Checks that names in the script and tutorial sections end up as references to the right objects,
// even though both sections stand before the entities in the text.
TEST_F(LevelScene, TheScriptAndTheTutorialsGetTheirReferences) {
    Boot(R"({
      "LevelManager": {"AutoTimeSlow": false,
                       "TipRopes": [{"StartCon": "nail", "EndCon": "boy.rightHand"}]},
      "script": {"type": "Level1C", "startSlowing": [0, 2], "startSlowingfreeze": [0, -1],
                 "virtualCamOffPoint": [0, 0.5], "maxVelocityMag": 6, "ragdolls": ["boy"],
                 "rigids": ["boy", "crate"], "howto": "hand", "boyskin": "boy"},
      "tutorials": [{"id": "hand", "type": "HowTo", "connectableStart": "nail", "connectableEnd": "boy.rightHand"},
                    {"id": "arrow", "type": "ArrowPointer", "target": "crate"}],
      "entities": [
        {"id": "nail", "type": "nail", "position": [-2, 4]},
        {"id": "crate", "type": "body", "size": [1, 1], "position": [2, 12], "bodyType": "dynamic"},
        {"id": "boy", "type": "character", "look": "boy", "position": [0, 20]},
        {"id": "girl", "type": "character", "look": "girl", "position": [3, 0], "pinned": ["Pelvis"]}
      ]
    })");
    ASSERT_TRUE(LevelManager::Instance);
    auto* script = FindObjectOfType<Level1C>();
    ASSERT_TRUE(script);
    // Points such as startSlowing are plain coordinates in the text, but the script holds objects
    // placed there, hence the position read from each.
    EXPECT_EQ(script->startSlowing->position().y, 2);
    EXPECT_EQ(script->startSlowingfreeze->position().y, -1);
    EXPECT_EQ(script->maxVelocityMag, 6);
    auto* boy = Object("boy")->GetComponent<CharacterC>();
    ASSERT_EQ(script->ragdolls.size(), 1u);
    EXPECT_EQ(script->ragdolls[0].get(), boy->Ragdoll_.get());
    // The boy's eleven limbs and the crate.
    EXPECT_EQ(script->rigids.size(), 12u);
    // The boy keeps his own look: his skin is held back for the script to let on.
    auto* skin = Object("boy")->GetComponentInChildren<CharSkinC>(true);
    ASSERT_TRUE(skin);
    EXPECT_EQ(script->boyskin.get(), skin);
    EXPECT_FALSE(skin->enabled());
    auto* hand = FindObjectOfType<HowTo>(true);
    ASSERT_TRUE(hand);
    EXPECT_EQ(script->howto.get(), &hand->gameObject());
    // A tutorial points at the transform of the knob, not at the knob component.
    EXPECT_EQ(hand->connectableStart.get(), &Knob("nail")->transform());
    ASSERT_TRUE(script->virtualCam);
    // The camera follows the pelvis of the boy. The text names no camera target; it only lists him
    // under ragdolls.
    EXPECT_EQ(script->virtualCam->target.get(), &boy->Ragdoll_->Pelvis->transform());
    // The scream of the fall: the boy's own voice, silent until the script
    // plays it; no girl falls here, so none screams.
    AudioSource* scream = script->boyScreamSound.get();
    ASSERT_TRUE(scream);
    EXPECT_EQ(scream->clip, GetGameSounds().boyScream);
    EXPECT_FALSE(scream->playOnAwake);
    ASSERT_TRUE(scream->outputAudioMixerGroup);
    EXPECT_EQ(scream->outputAudioMixerGroup->name(), "SFX") << "at its own pitch, whatever the time scale";
    EXPECT_FALSE(script->girlScreamSound);
    // A pinned limb stays where it was built, upright, held to the world.
    Rigidbody2D* pelvis = Object("girl")->GetComponent<CharacterC>()->Ragdoll_->Pelvis.get();
    ASSERT_TRUE(pelvis);
    EXPECT_TRUE(pelvis->freezeRotation());
    auto* pin = pelvis->GetComponent<FixedJoint2D>();
    ASSERT_TRUE(pin);
    EXPECT_FALSE(pin->connectedBody());
    EXPECT_FALSE(boy->Ragdoll_->Pelvis->GetComponent<FixedJoint2D>());
    auto* arrow = FindObjectOfType<ArrowPointer>(true);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->target.get(), &Object("crate")->transform());
}

// Plays a level whose tip is a cut in place of a rope to draw: first the way into normal time,
// then the look and place of the slash, and last its removal once the rope is cut.
TEST_F(LevelScene, ACutOnlyLevelPlaysInNormalTimeAndItsTipSlashesTheRopeWhereToCut) {
    std::optional<std::string> text =
        ReadTextFile(std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/2-CutTheTie.json");
    ASSERT_TRUE(text);
    Boot(*text);
    LevelManager* lm = LevelManager::Instance.get();
    ASSERT_TRUE(lm);
    ASSERT_EQ(lm->TipCuts.size(), 1u);
    // A copy, so the checks after the cut do not depend on the list in the LevelManager.
    const TipCutInfo cut = lm->TipCuts[0];
    EXPECT_EQ(cut.StartCon.get(), Knob("nail"));
    EXPECT_EQ(cut.EndCon.get(), Object("demon")->GetComponent<CharacterC>()->leftHandCon.get());
    EXPECT_FLOAT_EQ(cut.at, 0.5f);
    EXPECT_FLOAT_EQ(cut.after, 0.3f);
    // Stands in for the player's first tap if the level is waiting for one; otherwise the level
    // has started by itself.
    if (lm->waitingForTap) lm->OnLevelStartStuff();

    // Nothing to draw: the drawing phase gives way to normal time as it begins.
    for (int i = 0; i < 600 && lm->LevelState() == LevelStates::StartingScene; ++i)
        Frames(1);
    EXPECT_EQ(lm->LevelState(), LevelStates::PlayingNormalTime);
    Frames(40);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 1.0f);

    // Gives the rope while it is in one piece. After the cut at the end of the test the same call
    // gives nothing.
    Rope* rope = cut.WholeRope();
    ASSERT_TRUE(rope);
    // The tip, as the tips page gives it.
    ASSERT_TRUE(UITip::Instance);
    // The tip is added before it is used, so the test does not depend on how many tips a new game
    // starts with.
    GameManager::Instance->AddTip();
    UITip::Instance->UseaTip();
    Frames(1);
    auto* slash = FindObjectOfType<TipPreviewCut>();
    ASSERT_TRUE(slash);
    LineRenderer* line = slash->lineRenderer.get();
    ASSERT_EQ(line->positionCount(), 2);
    // Filled by PointAlong with the place and direction of the rope at half its length, the same
    // 0.5 that the level gives as the cut's "at".
    RopePoint middle;
    ASSERT_TRUE(PointAlong(*rope, 0.5f, middle));
    const Vec2 a = line->GetPosition(0).xy(), b = line->GetPosition(1).xy();
    EXPECT_NEAR(Vec2::Distance((a + b) / 2, middle.position), 0, 0.05f);
    // The dot product of two unit vectors is 0 when they are at right angles, and 0.05 allows
    // about 3 degrees. The sign is dropped because either end of the slash may come first.
    EXPECT_NEAR(std::abs(Vec2::Dot((b - a).normalized(), middle.direction)), 0, 0.05f) << "across the rope";
    // The render system is added only here, where a picture is needed; the steps before it run
    // without one. The picture is also saved to the temporary directory, where it can be looked
    // at.
    const Bitmap shot = engine->AddSystem(std::make_unique<RenderSystem>()).CaptureNow();
    ASSERT_TRUE(shot.WritePng(std::filesystem::temp_directory_path() / "knot_tip_cut.png"));
    // The middle is half a slash length from each end, so 0.35 of the length lands between the
    // rope and the tip of the slash. On a slash 1 unit long that is 0.35 from the rope and 0.15
    // from the end.
    const Vec2 offRope = middle.position + (b - a) * 0.35f;  // on the slash, beside the rope
    const Color32 red = shot.AtScreen(Camera::main()->WorldToScreenPoint(Vec3(offRope)).xy());
    // Compares red with green and not with a fixed shade, so a white or grey pixel fails however
    // bright it is.
    EXPECT_GT(red.r, red.g + 100) << "the slash is red";

    // Cuts at the middle piece of the rope, which leaves it in two parts.
    rope->Cut({rope->ropePieces[rope->ropePieces.size() / 2]});
    Frames(1);
    EXPECT_FALSE(cut.WholeRope());
    EXPECT_EQ(line->positionCount(), 0) << "the slash goes with the rope it points at";
}

TEST_F(LevelScene, AnAttractorSwitchedOffPullsNothingUntilItsActionSwitchesItOn) {
    // The crate rests exactly on the floor: the floor's top is at -1.25 + 0.25 = -1, and the
    // crate's bottom is at -0.75 - 0.25 = -1. It therefore has no fall to make, and any sideways
    // motion comes from the attractor to its right. With no ropes and HasTip false the level needs
    // no tip ropes.
    Boot(R"({
      "LevelManager": {"HasTip": false, "winLoseCheckDelay": 30},
      "RopeManager": {"RopeCount": 0},
      "EnvC": {"bottomDanger": false},
      "DelayedAction": [{"DelayScaledTime": 0.5, "Action_": [{"do": "activate", "target": "pull"}]}],
      "entities": [
        {"id": "pull", "type": "attractor", "position": [3, 0], "pullForce": 10, "maxPullForce": 3, "isOn": false},
        {"id": "floor", "type": "body", "size": [6, 0.5], "position": [0, -1.25]},
        {"id": "crate", "type": "body", "size": [0.5, 0.5], "position": [-2, -0.75], "bodyType": "dynamic"}
      ]
    })");
    LevelManager* lm = LevelManager::Instance.get();
    ASSERT_TRUE(lm);
    if (lm->waitingForTap) lm->OnLevelStartStuff();
    GameObject* pull = Object("pull");
    ASSERT_TRUE(pull);
    Rigidbody2D* crate = Object("crate")->GetComponent<Rigidbody2D>();
    // 12 frames are 0.2 seconds, short of the 0.5 second delay of the action. The 60 frames
    // further down bring the total to 1.2 seconds, well past it.
    Frames(12);
    EXPECT_FALSE(pull->activeSelf()) << "off, and hidden with its rings";
    EXPECT_NEAR(crate->velocity().x, 0, 1e-3f) << "not a single step of pull before it is on";
    EXPECT_NEAR(crate->transform().position().x, -2, 1e-3f);
    Frames(60);
    EXPECT_TRUE(pull->activeSelf());
    // The crate started at x -2, so it must have moved more than half a unit towards the attractor
    // at x 3.
    EXPECT_GT(crate->transform().position().x, -1.5f) << "switched on, it draws the crate";
}

// A level that fails to parse while its scene is being built must leave nothing behind: no
// manager, scene, level name or characters, only the main scene and a line in the log.
TEST_F(LevelScene, ABrokenLevelGoesBackToTheMenuWithTheFileAndPlaceInTheLog) {
    // Created before Boot, because the error is logged while the level loads.
    LogCapture log;
    Boot(Replace(kLevel, "\"position\": [0, 3]", "\"position\": [0, 3], \"hands\": 2"));
    Frames(5);
    EXPECT_FALSE(LevelManager::Instance);
    EXPECT_FALSE(Engine::Current().sceneManager().GetSceneByName("1-Probe"));
    EXPECT_TRUE(Engine::Current().sceneManager().GetSceneByName("MainScene"));
    EXPECT_EQ(GameManager::currentLevelSceneName, "");
    // The base time scale must be back at the menu's value too, or the menu would run at the speed
    // of the failed level.
    EXPECT_EQ(TimeManager::Instance->GetBaseTimeScaleType(), TimeTypes::SlowA);
    EXPECT_TRUE(log.Contains("1-Probe.json: /entities/1/hands: unknown key \"hands\"")) << log.text();
    EXPECT_TRUE(FindObjectsOfType<CharacterC>(true).empty());

    // The menu still works: the next level load is a normal one.
    ASSERT_TRUE(WriteFileAtomically(data.path() / "1-Probe.json", kLevel));
    // The tag "1" finds the scene 1-Probe. Its builder reads the file at each load, so the
    // corrected text takes effect without a new build list.
    GameManager::Instance->LoadLevel("1");
    Frames(3);
    EXPECT_TRUE(LevelManager::Instance);
}

// The entries in build.json are numbered from 0 in the messages, so the second 1-One is /scenes/3
// and the number 7 is /scenes/6.
TEST(BuildList, KeepsTheGoodEntriesAndNamesTheBadOnes) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "levels");
    ASSERT_TRUE(WriteFileAtomically(dir.path() / "levels/1-One.json", kLevel));
    ASSERT_TRUE(WriteFileAtomically(dir.path() / "build.json", R"({"scenes": [
        "Splash", "MainScene", "levels/1-One.json", "levels/1-One.json", "../secret.json",
        "levels/NoTag.json", 7, "levels/2-Missing.json"]})"));
    LogCapture log;
    int splash = 0, main = 0;
    auto list = level::LoadBuildList(
        dir.path(), [&](Scene&) { ++splash; }, [&](Scene&) { ++main; });
    std::vector<std::string> names;
    for (auto& s : list)
        names.push_back(SceneManager::NameFromPath(s.path));
    // A faulty entry drops out and the rest keep their order. 2-Missing stays in the list although
    // its file does not exist: that is logged here, and only loading the scene would fail.
    EXPECT_EQ(names, (std::vector<std::string>{"Splash", "MainScene", "1-One", "2-Missing"}));
    const std::string file = (dir.path() / "build.json").string();
    EXPECT_TRUE(log.Contains(file + ": /scenes/3: the scene \"1-One\" is listed twice")) << log.text();
    EXPECT_TRUE(log.Contains(file + ": /scenes/4: \"../secret.json\" is not a level file")) << log.text();
    EXPECT_TRUE(log.Contains(file + ": /scenes/5: the scene name \"NoTag\"")) << log.text();
    EXPECT_TRUE(log.Contains(file + ": /scenes/6: expected a scene name")) << log.text();
    EXPECT_TRUE(log.Contains("2-Missing.json does not exist")) << log.text();

    // JSON that breaks off in the middle gives no entries at all, so the list falls back to two
    // scenes, the second of them MainScene, and the game can still reach its menu.
    ASSERT_TRUE(WriteFileAtomically(dir.path() / "build.json", "{\"scenes\": "));
    list = level::LoadBuildList(
        dir.path(), [](Scene&) {}, [](Scene&) {});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(SceneManager::NameFromPath(list[1].path), "MainScene");
}

}  // namespace
}  // namespace knot
