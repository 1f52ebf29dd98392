#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/SoundTypes.h"
#include "characters/DeathInfo.h"
#include "characters/Explosive.h"
#include "engine/core/GameObject.h"  // Explosive.h needs it whole
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody2D.h"
#include "flow/EnvC.h"
#include "rope/RopeTypes.h"

namespace knot::level {

// What a level file says, checked and with every default filled in. The
// builder turns it into scene objects; nothing in here touches the engine.
// Field names follow the components they end up in.

enum class ShapeKind { Box, Circle, Polygon, Capsule };
enum class Look { Boy, Girl, Demon };

struct Shape {
    ShapeKind kind = ShapeKind::Box;
    Vec2 size{1, 1};           // box and capsule
    float radius = 0.5f;       // circle
    std::vector<Vec2> points;  // polygon, local, counter-clockwise or not
    bool horizontal = false;   // capsule lying down
};

struct KnobDef {
    std::string id;
    Vec2 at;  // in the owner's frame
};

struct TrailDef {
    float time = 0.4f;
    float width = 0.25f;
    Color color{1, 1, 1, 0.6f};
    float maxSpeed_ = 10;
    float minTime = 0.05f;
};

struct MassCDef {
    float otherObj_OnRopeConnectMassCoe = 10;
};

struct BodyDef {
    Shape shape;
    RigidbodyType2D bodyType = RigidbodyType2D::Static;
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    float gravityScale = 1;
    float friction = 0.4f;
    float bounciness = 0;
    bool impassable = false;
    bool isTrigger = false;
    std::optional<Color> blockedColor;  // BlockRopeVisualM when set
    std::optional<MassCDef> massC;
    std::optional<TrailDef> trail;
    std::string look = "wood";  // wood, stone, metal, crate, ice, plain
    std::optional<Color> color;
    std::optional<SoundMaterials> sound;
    std::vector<KnobDef> knobs;
};

struct CharacterDef {
    Look look = Look::Boy;
    bool leftHandFree = true;
    bool rightHandFree = true;
    // Pose bends (FakeIKRotZ, degrees) by limb name; each turns the limbs below it too.
    std::map<std::string, float> pose;
    // Limbs held where they are built, upright (a weld to the world and a
    // frozen rotation), until a script lets go of them.
    std::vector<std::string> pinned;
};

struct NailDef {};

struct HingeDef {
    std::string body;
    std::string connectedBody;  // empty: pinned to the world
    Vec2 anchor;                // world point
    std::optional<Vec2> limits;
    bool showPivot = true;
};

struct KnobGroupDef {
    std::vector<std::string> knobs;
    std::vector<std::string> touch;  // bodies whose press offers the group
};

struct SpikesDef {
    int count = 5;
    bool canImpale = true;
    bool impaleSound = true;
    DeathTypes deathType = DeathTypes::Implaing;
};

struct FireDef {
    float width = 2;
    bool isOn = true;
    DeathTypes deathType = DeathTypes::Burning;
};

struct GlueDef {
    float width = 2;
    bool stickingSound = true;
};

struct ExplosiveDef {
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 2;
    bool explodeOnCollision = true;
    std::vector<std::string> noExplosionOnCollisionWithThese;
    float radius = 2;
    float ropePiecesPushExtraRadius = 3;
    float velocityAtNoDistance = 20;
    float minVelocityAtNoDistancePercent = 0.3f;
    float maxVelocityAtNoDistancePercent = 0.7f;
    ExplosionRopeCutTypes ropeCutType = ExplosionRopeCutTypes::CutAllNearPieces;
    bool timeSlowOnExplosion = true;
    float delayedAfterTimeSlow = 0.5f;
    float delayedExplosion = 0.02f;
    std::vector<KnobDef> knobs;
};

struct AttractorDef {
    float pullForce = 1;
    float maxPullForce = 5;
    bool isOn = true;  // off: pulls nothing until an action switches it on
};

struct DecorDef {
    Shape shape;
    Color color{1, 1, 1, 1};
    int order = -5;
    std::optional<Color> outline;
};

struct Entity {
    std::string id;
    std::string type;  // as written in the file
    std::string path;  // JSON pointer, for messages while building
    Vec2 position;
    float rotation = 0;  // degrees, counter-clockwise
    std::variant<BodyDef, CharacterDef, NailDef, HingeDef, KnobGroupDef, SpikesDef, FireDef, GlueDef,
                 ExplosiveDef, AttractorDef, DecorDef>
        def;
};

struct TipRope {
    std::string StartCon, EndCon;
};

struct PremadeRope {
    std::string StartCon, EndCon;
    int ExtraRopePieces = 0;
    std::string id;  // optional: how a tip cut names it
};

// A swipe of the tip across a ready-made rope.
struct TipCut {
    std::size_t rope = 0;  // index into RopeManager.premadeRopes
    float at = 0.5f;       // share of the rope's length from its StartCon
    float after = 0;       // game seconds of normal time before the swipe
};

struct CameraDef {
    float orthographicSize = 8;
    Vec2 position;
    std::optional<Color> backgroundColor;
};

struct LevelManagerDef {
    bool CanCut = false;
    float NormalTimeDurationAtLevelStart = 2;
    float LerpDurationToSuperSlowAtLevelStart = 1;
    float ExtraWaitBeforePlaying = 0;
    int MoneyReward = 100;
    int TipReward__ = 0;
    bool HasTip = true;
    float winLoseCheckDelay = 5.5f;
    bool AutoTimeSlow = true;
    std::vector<TipRope> TipRopes;
    std::vector<TipCut> TipCuts;
    bool ShowFailImage = false;
    float ExtraDelaysLikeDimedTutorials = 0;
    Vec2 gravity{0, -9.81f};
};

struct RopeManagerDef {
    int RopeCount = 1;
    float customRopePieceMass = -1;
    float customRopePieceLinearDrag = -1;
    float customRopeSpringPieceFreq = -1;
    float customLenOfEachLink = -1;
    int _customExtraRopePieces = 0;
    float speedAdjust = 0;
    float delayBeforeMaking = 0;
    std::vector<PremadeRope> premadeRopes;
    JointTypes JointType = JointTypes::Spring;
};

struct EnvDef {
    bool autoDemonWeather = true;
    WeatherTypes weatherType = WeatherTypes::Sunny;
    float couldsGenBottomY = 2;
    bool genClouds = true;
    bool bottomDanger = true;
    bool useCustomSpikesHellFire = false;
    HellFireState customHellFireState = HellFireState::Spikes;
};

struct LerpInfoDef {
    bool Active = false;
    float TimeScale = 0.2f;
    float Duration = 0.25f;
    float WaitAfter = 2.5f;
    float DelayedStartUnscaled = 0;
    float DelayedStartScaled = 0;
};

struct SlowMotionDef {
    LerpInfoDef lerpAfterAllRopeConnect;
    LerpInfoDef lerpAfterDelay;
};

// One thing a delayed action does to an entity of the level.
struct ActionDef {
    enum class Kind { Activate, Deactivate, Explode, SwitchOn, SwitchOff, MakeDynamic } kind;
    std::string target;
};

struct DelayedEventDef {
    float DelayScaledTime = 0;
    float DelayUnScaledTime = 0;
    std::vector<ActionDef> Action_;
};

// A level script (Level1C, Level3C, ...): its type and its settings, entity
// references kept as written ("boy", "boy.leftHand", "boy.Pelvis").
struct ScriptDef {
    std::string type;
    std::map<std::string, std::vector<std::string>> refs;
    std::map<std::string, float> numbers;
    std::map<std::string, Vec2> points;
    std::map<std::string, std::string> texts;
};

// ArrowPointer, HowTo or HowToRopeCount, with their settings.
struct TutorialDef {
    std::string id;
    std::string type;
    std::string target;  // ArrowPointer
    float topDownBorderMargin = 400;
    float sideBorderMargin = 200;
    std::string connectableStart;  // HowTo
    std::string connectableEnd;
    float durationOfMove = 1;
};

struct LevelData {
    std::string file;  // where it was read from, for messages
    std::string title;
    CameraDef camera;
    LevelManagerDef levelManager;
    RopeManagerDef ropeManager;
    EnvDef env;
    std::optional<SlowMotionDef> slowMotion;
    std::vector<DelayedEventDef> delayedActions;
    std::optional<ScriptDef> script;
    std::vector<TutorialDef> tutorials;
    std::vector<Entity> entities;
};

}  // namespace knot::level
