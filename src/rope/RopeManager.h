#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Sequence.h"
#include "rope/RopeTypes.h"

namespace knot {

class Connectable;
class GameObject;
class Rope;

// The level's rope drawing: a press on a free knob starts a rope, the release
// over another free knob that a straight line reaches ends it, within the
// level's allowance. Also builds the level's premade ropes after a delay.
class RopeManager : public Component {
  public:
    static inline Ref<RopeManager> Instance;

    int RopeCount = 1;
    Prefab<Rope> RopePrefab;
    float customRopePieceMass = -1;
    float customRopePieceLinearDrag = -1;
    float customRopeSpringPieceFreq = -1;
    float customLenOfEachLink = -1;
    int _customExtraRopePieces = 0;
    float speedAdjust = 0;
    Ref<Connectable> startConnectable;
    Ref<Connectable> endConnectable;
    std::uint32_t ImpassableLayers = 0;
    float delayBeforeMaking = 0;
    std::vector<RopePreMade> premadeRopes;
    std::vector<Ref<Connectable>> tempCon11;

    bool IsDrawing() const { return static_cast<bool>(startConnectable); }

    // Builds one rope between two knobs and ties both; null when a knob is
    // missing or the template builds nothing (the allowance is then kept).
    Rope* createRope(Connectable* startcon, Connectable* endcon, bool ispremade, int extraRopepieces);

    // The free, active knobs under the pointer, nearest first (stable).
    static std::vector<Connectable*> GetConnectablesOrderByNearest(const Connectable* excludethis);
    static std::vector<Connectable*> GetConnectablesOrderByNearest(Vec2 pointer,
                                                                   const Connectable* excludethis);
    static Connectable* GetNearestClearPathCon(const Connectable* startcon, std::uint32_t impassableLayers_);
    static bool IsPathClear(std::uint32_t impassableLayers, const Connectable* startCon,
                            const Connectable* endCon);
    static std::vector<GameObject*> GetPathBlocks(std::uint32_t impassableLayers, Vec2 startPos, Vec2 endPos,
                                                  const Connectable* exclude);

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Sequence makePremadeRopes();
};

}  // namespace knot
