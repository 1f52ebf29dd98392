#pragma once
#include <map>
#include <string>

namespace knot {
class Camera;
class CharacterC;
class Component;
class Connectable;
class Explosive;
class GameObject;
class KillOnTriggerEnter2D;
class Rigidbody2D;
}  // namespace knot

namespace knot::level {

struct LevelData;

// What the builder made, by the ids of the file ("boy", "boy.leftHand",
// "boy.Pelvis", "crateKnob"), for the parts built after the entities.
struct BuiltLevel {
    std::map<std::string, Connectable*> knobs;
    std::map<std::string, Rigidbody2D*> bodies;
    std::map<std::string, GameObject*> objects;
    std::map<std::string, CharacterC*> characters;
    std::map<std::string, Explosive*> explosives;
    std::map<std::string, KillOnTriggerEnter2D*> fires;
    std::map<std::string, Component*> tutorials;
    Camera* camera = nullptr;  // the level's own camera
};

// The level's tutorial pieces (ArrowPointer, HowTo, HowToRopeCount), then
// its script with its references. Throws std::runtime_error naming what it
// cannot resolve.
void BuildTutorialsAndScript(const LevelData& data, BuiltLevel& built);

}  // namespace knot::level
