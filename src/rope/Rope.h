#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "rope/RopeTypes.h"

namespace knot {

class Connectable;
class LineRenderer;
class Rigidbody2D;
class RopeManager;
class RopePiece;

// A chain of small jointed bodies laid between two knobs, jointed at each end
// to the knobs' owner bodies. It builds and weighs the chain, draws a line
// through it after all per-frame steps, and splits in two when cut.
class Rope : public Component {
  public:
    Ref<LineRenderer> lineRnderer;
    Prefab<RopePiece> ropePiecePrefab;
    float lengthOfEachLink = 0.2f;
    float massOfEachLink = 50;
    float dragOfEachLink = 2;
    float rigidAngDrag = 0.05f;
    float rope_BothSideToUnmovableObjMassCoe = 5;
    JointTypes JointType = JointTypes::Spring;
    float springJointFrequency = 40;
    Ref<RopeManager> RopeManager_;
    std::vector<Ref<RopePiece>> ropePieces;
    Ref<Connectable> startCon;
    Ref<Connectable> endCon;
    float CuttedRopeMassCoe = 0.05f;
    Vec3 pp;
    // More lines drawn through the same points (outline, highlight): the look.
    std::vector<Ref<LineRenderer>> lineLayers;

    // Builds the chain; a custom value of -1 keeps the template's. Returns
    // false, building nothing, when a knob or its owner body is missing.
    bool CreateNewRope(Connectable* start, Connectable* end, float customRopePieceMass_,
                       float customRopePieceLinearDrag_, float customRopeSpringPieceFreq_,
                       int extraropepieces, float lenOfEachLink_, float speedadjust);
    // Pieces for knobs `distance` apart: the nearest integer to distance over
    // the link length (halves to even) plus the extra pieces, at least one.
    static int PieceCount(float distance, float lengthOfEachLink, int extraropepieces);

    void MakeRopePiecesHeavy(Rigidbody2D* startOwener, Rigidbody2D* endOwener);
    void SetAllMass(float coe);
    void ResetAllMass();
    std::vector<Ref<RopePiece>>& GetAllPieces() { return ropePieces; }
    // Sets (does not add) every piece's velocity.
    void AddVelocity(Vec2 v);

    void attachStart(Connectable* startcon, RopePiece* piece);
    void attachEnd(Connectable* endcon_, float frequency, float lenOfEachLink, Rigidbody2D* lastLink);
    void ignoreCollisionsWith(const std::vector<Ref<RopePiece>>& rps, Transform* obj, bool ignore);
    // The same for everything the knob is tied to: its owner body and, on a
    // character's limb, that character's other limbs.
    void ignoreCollisionsWithKnob(const std::vector<Ref<RopePiece>>& rps, const Connectable* knob,
                                  bool ignore);

    // Removes the run of pieces spanned by `cuttedPieces` and splits the rope.
    // A failure stops the cut where it is and is logged; nothing is thrown.
    void Cut(const std::vector<Ref<RopePiece>>& cuttedPieces);
    // The run of this rope's pieces from the touched piece nearest the start
    // to the one nearest the end. Throws std::invalid_argument for an empty
    // list or a piece of another rope (Cut catches it).
    std::vector<Ref<RopePiece>> getaGoodCuttedPiecesList(
        const std::vector<Ref<RopePiece>>& cuttedPieces) const;
    void ThisIsSecondHalfOfaCuttedRope(Connectable* start, Connectable* end,
                                       std::vector<Ref<RopePiece>> ropePieces_, float customRopePieceMass_,
                                       RopeManager* ropemanager);

    void LateUpdate() override;

  private:
    void DrawLine();
    int IndexOf(const RopePiece* piece) const;
    void CutSteps(const std::vector<Ref<RopePiece>>& cuttedPieces, const char*& step);
    std::vector<Vec3> linePoints_;
};

}  // namespace knot
