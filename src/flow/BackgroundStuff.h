#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "flow/VelocityGen.h"

namespace knot {

class GameObject;

// The main menu's animated backdrop: a cloud field and a stream of objects
// thrown in from the right, the left and the top, each gone 3 s of game time
// later. The menu runs in slow motion, so the stream floats.
class BackgroundStuff : public Component {
  public:
    enum class sides : int { Right = 0, Left = 1, Top = 2 };

    std::vector<Prefab<VelocityGen>> Prefabs;
    Vec2 rightSpawnOffset{0, 0}, leftSpawnOffset{0, 0}, topSpawnOffset{0, 0};
    Vec3 rightside, leftside, topside;  // computed on the first frame
    Vec2 spawnDelayRange{0.5f, 1};
    float minVelocity = 2, maxVelocity = 6;
    float minAngVelocity = -180, maxAngVelocity = 180;
    Ref<GameObject> rain;
    float lastspawntime = 0;
    float currentdelay = 0;
    Color cloudColor = Color::White();

    void Awake() override;
    void Start() override;
    void Update() override;

    // Throws one object in from `side`; null without templates.
    VelocityGen* spawn(sides side);
};

}  // namespace knot
