#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class AudioSource;
class CameraFollow;
class GameObject;
class Ragdoll;
class Rigidbody2D;
class Transform;

// Main-series level 1: two characters fall from the sky; time slows as the
// lead ragdoll's pelvis passes `startSlowing` and all but stops at
// `startSlowingfreeze`, where the first rope must be drawn. The script owns
// the level's time control until then.
class Level1C : public Component {
  public:
    Ref<CameraFollow> virtualCam;  // follows the fall; switched off near the bottom
    Ref<Transform> startSlowing, startSlowingfreeze, virtualCamOffPoint;
    float maxVelocityMag = 20;
    std::vector<Ref<Rigidbody2D>> rigids;
    std::vector<Ref<Ragdoll>> ragdolls;  // the first one leads
    std::vector<Ref<Rigidbody2D>> jewlery;
    Ref<GameObject> howto;
    Ref<AudioSource> boyScreamSound, girlScreamSound;
    // The costume parts of the Deadpool skin (CharSkinC); enabled for that skin.
    Ref<Component> girlsskin, boyskin;
    int physicFrameCount = 0;
    float disfrompoint1toPointFreez = 0;
    float temp = 0;
    // One-shot steps of this scene.
    bool onetime = true;   // the boy's scream as the slowdown begins
    bool onetime2 = true;  // phase 2: the slide to almost-freeze
    bool onetime3 = true;  // the drawing phase

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    // The lead ragdoll's pelvis height; false without one.
    bool LeadPelvisY(float& y) const;

  private:
    Sequence screamLoop(Ref<AudioSource> sound);
    Sequence playAfter(Ref<AudioSource> sound, float seconds);
    static void Restart(AudioSource* sound);
};

}  // namespace knot
