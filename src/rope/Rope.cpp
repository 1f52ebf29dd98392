/*
 * Builds a rope as a chain of jointed pieces between two knobs, draws it as a line and splits it
 * when cut. Creation spaces the pieces, joins each to the one before, then ties the last to the
 * end knob's owner body. A cut removes a run of pieces: this rope keeps the start side, tied to a
 * new loose knob, and a second rope object takes over the rest. ropePieces runs from start knob to
 * end knob, and the joints, the cut and the drawing all rely on that order.
 */
#include "rope/Rope.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "flow/GameManager.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "rope/RopePiece.h"
#include "rope/RopeTemplates.h"

namespace knot {
namespace {

// Joint anchors are given in the owner body's local space, so the tie point follows the body as it
// moves and turns.
Vec2 LocalKnobPoint(const Connectable& con, const Rigidbody2D& owner) {
    return owner.transform().InverseTransformPoint(Vec3(con.position())).xy();
}

// What a rope tied to this knob must pass through: the knob's owner body and,
// for a knob on a limb, every limb of that character. Held only off the owner,
// a rope tied to a hand catches on the same arm, head and chest and shakes
// the hand at every step; other people still meet it.
std::vector<Transform*> TiedTo(const Connectable* knob) {
    // An empty list means there is nothing to pass through; callers loop over it without a check
    // of their own.
    std::vector<Transform*> out;
    Rigidbody2D* owner = knob ? knob->OwenerRigid.get() : nullptr;
    if (!owner) return out;
    out.push_back(&owner->transform());
    if (auto* part = owner->gameObject().GetComponent<RagdollPart>())
        if (CharacterC* ch = part->Character_.get())
            if (Ragdoll* ragdoll = ch->Ragdoll_.get())
                if (GameObject* body = ragdoll->bodyRoot.get()) out.push_back(&body->transform());
    return out;
}

}  // namespace

int Rope::PieceCount(float distance, float lengthOfEachLink, int extraropepieces) {
    double ratio = lengthOfEachLink > 0 ? static_cast<double>(distance) / lengthOfEachLink : 0;
    // A zero link length or a non-finite ratio counts as 0, so the result rests on the extra
    // pieces and the lower limit of 1.
    if (!std::isfinite(ratio)) ratio = 0;
    // Knob positions are floats: 0.7 / 0.2 comes out a hair below 3.5. A
    // ratio within 1e-4 of a value counts as that value before the halves go
    // to even.
    double snapped = std::round(ratio * 1e4) / 1e4;
    double m = std::nearbyint(snapped);  // the default rounding mode sends halves to even
    long long n = static_cast<long long>(m) + extraropepieces;
    // The end joint needs a piece to hold: knobs closer than half a link
    // still get one.
    return static_cast<int>(std::clamp<long long>(n, 1, 100000));
}

// Passing -1 for mass, drag, frequency or link length keeps the rope's own setting. A missing
// knob, owner body or piece template is refused before any field changes, so those failures leave
// the rope as it was.
bool Rope::CreateNewRope(Connectable* start, Connectable* end, float customRopePieceMass_,
                         float customRopePieceLinearDrag_, float customRopeSpringPieceFreq_,
                         int extraropepieces, float lenOfEachLink_, float speedadjust) {
    Rigidbody2D* startBody = start ? start->OwenerRigid.get() : nullptr;
    Rigidbody2D* endBody = end ? end->OwenerRigid.get() : nullptr;
    if (!startBody || !endBody) {
        Log::Error("Rope '", name(), "': a knob or its owner body is missing; no rope was built");
        return false;
    }
    if (!ropePiecePrefab) {
        Log::Error("Rope '", name(), "': no piece template; no rope was built");
        return false;
    }
    startCon = start;
    endCon = end;
    if (lenOfEachLink_ != -1) lengthOfEachLink = lenOfEachLink_;
    if (customRopePieceMass_ != -1) massOfEachLink = customRopePieceMass_;
    if (customRopePieceLinearDrag_ != -1) dragOfEachLink = customRopePieceLinearDrag_;
    if (customRopeSpringPieceFreq_ != -1) springJointFrequency = customRopeSpringPieceFreq_;
    ropePieces.clear();

    Vec2 S = start->position(), E = end->position();
    const int n = PieceCount(Vec2::Distance(S, E), lengthOfEachLink, extraropepieces);
    Vec2 vS = startBody->velocity(), vE = endBody->velocity();
    {
        // Bodies and joints of the whole chain come to life together at the
        // end, each joint finding the body before it already made.
        Engine::ConstructionScope scope;
        for (int k = 1; k <= n; ++k) {
            // Dividing by n + 1 leaves a gap at both knobs: three pieces stand at 0.25, 0.5 and
            // 0.75 of the way.
            float t = static_cast<float>(k) / static_cast<float>(n + 1);
            RopePiece* piece = ropePiecePrefab.Instantiate(Vec3(S + (E - S) * t), &transform());
            if (!piece) return false;
            ropePieces.push_back(piece);
            GameObject& go = piece->gameObject();
            go.name += "_" + std::to_string(k);
            go.layer = gameObject().layer;
            piece->ParentRope = this;
            Vec2 v;
            if (speedadjust != 0) {
                // A lone piece has no blend to make (zero over zero): it
                // takes the mean of the two bodies.
                if (n == 1) {
                    v = (vS + vE) * (0.5f * speedadjust);
                } else {
                    // The weights pass from the start body to the end body: for n = 3 they are 1
                    // and 0, then 0.5 and 0.5, then 0 and 1. Neighbouring pieces so begin with
                    // similar speeds, and the ends match the bodies they hang on.
                    float ws = static_cast<float>(n - k) / static_cast<float>(n - 1);
                    float we = static_cast<float>(k - 1) / static_cast<float>(n - 1);
                    v = (vS * ws + vE * we) * speedadjust;
                }
            }
            piece->Init(massOfEachLink, dragOfEachLink, rigidAngDrag, springJointFrequency, lengthOfEachLink,
                        v);
            // k counts from 1, so the piece before this one is at index k - 2; the first piece has
            // none and is tied to the start knob's owner instead.
            if (k == 1)
                attachStart(start, piece);
            else
                piece->SetConnectedBody(ropePieces[k - 2]->Rigid.get());
        }
        // Done for the whole chain, not just the end pieces, since a slack rope can fold back onto
        // the bodies that hold it.
        ignoreCollisionsWithKnob(ropePieces, end, true);
        ignoreCollisionsWithKnob(ropePieces, start, true);
        attachEnd(end, springJointFrequency, lengthOfEachLink, ropePieces.back()->Rigid.get());
        MakeRopePiecesHeavy(startBody, endBody);
    }
    return true;
}

// Applies only when neither end can move; with one movable owner the pieces keep their normal
// mass.
void Rope::MakeRopePiecesHeavy(Rigidbody2D* startOwener, Rigidbody2D* endOwener) {
    if (!startOwener || !endOwener) return;
    if (startOwener->bodyType() == RigidbodyType2D::Static &&
        endOwener->bodyType() == RigidbodyType2D::Static)
        SetAllMass(rope_BothSideToUnmovableObjMassCoe);
}

// Works from massOfEachLink, not from the current mass, so repeated calls replace the factor: 3
// and then 2 leaves twice the link mass, not six times.
void Rope::SetAllMass(float coe) {
    ResetAllMass();
    for (auto& p : ropePieces)
        if (RopePiece* piece = p.get())
            if (Rigidbody2D* rb = piece->Rigid.get()) rb->SetMass(massOfEachLink * coe);
}

void Rope::ResetAllMass() {
    for (auto& p : ropePieces)
        if (RopePiece* piece = p.get())
            if (Rigidbody2D* rb = piece->Rigid.get()) rb->SetMass(massOfEachLink);
}

// Sets the same velocity on each live piece, replacing what it had.
void Rope::AddVelocity(Vec2 v) {
    for (auto& p : ropePieces)
        if (RopePiece* piece = p.get())
            if (Rigidbody2D* rb = piece->Rigid.get()) rb->SetVelocity(v);
}

// The first piece's own joint does the holding: its centre is tied to the knob's point on the
// owner.
void Rope::attachStart(Connectable* startcon, RopePiece* piece) {
    Rigidbody2D* owner = startcon ? startcon->OwenerRigid.get() : nullptr;
    if (!owner || !piece) return;
    piece->SetConnectedBody(owner);
    piece->SetAnchors({0, 0}, LocalKnobPoint(*startcon, *owner));
}

// The end joint is a new component on the owner's object, not on the last piece, because each
// piece's own joint already holds the piece before it. It therefore depends on lastLink being a
// live body.
void Rope::attachEnd(Connectable* endcon_, float frequency, float lenOfEachLink, Rigidbody2D* lastLink) {
    Rigidbody2D* owner = endcon_ ? endcon_->OwenerRigid.get() : nullptr;
    if (!owner || !lastLink) return;
    GameObject& go = owner->gameObject();
    Vec2 anchor = LocalKnobPoint(*endcon_, *owner);
    // The hinge pins the last piece at the knob, while the spring keeps it one link length away
    // with the same frequency as the chain.
    if (JointType == JointTypes::Hinge) {
        auto* hinge = go.AddComponent<HingeJoint2D>();
        hinge->SetAutoConfigureConnectedAnchor(true);
        hinge->SetConnectedBody(lastLink);
        hinge->SetAnchor(anchor);
    } else {
        auto* spring = go.AddComponent<SpringJoint2D>();
        spring->SetFrequency(frequency);
        spring->SetAutoConfigureDistance(false);
        spring->SetDistance(lenOfEachLink);
        spring->SetAnchor(anchor);
        spring->SetConnectedBody(lastLink);
    }
}

void Rope::ignoreCollisionsWith(const std::vector<Ref<RopePiece>>& rps, Transform* obj, bool ignore) {
    if (!obj) return;
    // Gathered once and handed to each piece. Disabled colliders are left out, so one that is
    // enabled later is not covered by this call.
    std::vector<Collider2D*> colliders;
    for (Collider2D* c : obj->gameObject().GetComponentsInChildren<Collider2D>(false))
        if (c->enabled()) colliders.push_back(c);
    for (auto& p : rps)
        if (RopePiece* piece = p.get()) piece->IgnoreCollision(colliders, ignore);
}

void Rope::ignoreCollisionsWithKnob(const std::vector<Ref<RopePiece>>& rps, const Connectable* knob,
                                    bool ignore) {
    for (Transform* t : TiedTo(knob))
        ignoreCollisionsWith(rps, t, ignore);
}

// Gives the place in the chain counted from the start knob, or -1 for a piece of another rope.
int Rope::IndexOf(const RopePiece* piece) const {
    for (std::size_t i = 0; i < ropePieces.size(); ++i)
        if (ropePieces[i].get() == piece) return static_cast<int>(i);
    return -1;
}

// Widens the touched pieces to one unbroken run, in chain order: touching pieces 2 and 5 yields 2,
// 3, 4 and 5. An empty list or a foreign piece throws, which Cut turns into a log entry.
std::vector<Ref<RopePiece>> Rope::getaGoodCuttedPiecesList(
    const std::vector<Ref<RopePiece>>& cuttedPieces) const {
    if (cuttedPieces.empty()) throw std::invalid_argument("no piece to cut");
    int lo = static_cast<int>(ropePieces.size()), hi = -1;
    for (const auto& p : cuttedPieces) {
        int i = p ? IndexOf(p.get()) : -1;
        if (i < 0) throw std::invalid_argument("a touched piece does not belong to this rope");
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }
    return {ropePieces.begin() + lo, ropePieces.begin() + hi + 1};
}

// No exception leaves this method. CutSteps updates step through a reference, so the log names the
// stage that failed; stages already finished are not undone.
void Rope::Cut(const std::vector<Ref<RopePiece>>& cuttedPieces) {
    const char* step = "choosing the pieces";
    try {
        CutSteps(cuttedPieces, step);
    } catch (const std::exception& e) {
        Log::Error("Rope '", name(), "': the cut stopped while ", step, ": ", e.what());
    } catch (...) {
        Log::Error("Rope '", name(), "': the cut stopped while ", step, ": unknown failure");
    }
}

// Splits the chain around the run from i to j. With ten pieces and a run of 3 to 4, the first half
// is 0 to 2 and the second is 5 to 9.
void Rope::CutSteps(const std::vector<Ref<RopePiece>>& touched, const char*& step) {
    std::vector<Ref<RopePiece>> run = getaGoodCuttedPiecesList(touched);
    const int N = static_cast<int>(ropePieces.size());
    const int i = IndexOf(run.front().get());
    const int j = IndexOf(run.back().get());
    // Held here because endCon is about to be replaced by the loose knob, while the second half
    // still needs the original end.
    Ref<Connectable> farKnob = endCon;
    Ref<Connectable> startKnob = startCon;

    step = "restoring collisions with the owner bodies";
    // Must run while ropePieces still holds the whole chain. Each half later ignores just the
    // knobs it is tied to, so the start half can again bump into the body at the far end, and the
    // other way round.
    ignoreCollisionsWithKnob(ropePieces, startKnob.get(), false);
    ignoreCollisionsWithKnob(ropePieces, farKnob.get(), false);

    step = "splitting the chain";
    std::vector<Ref<RopePiece>> firstHalf(ropePieces.begin(), ropePieces.begin() + i);
    // With the first piece cut, nothing is left on the start side, so its knob is told that the
    // rope is gone. The far knob gets the same below when the last piece is cut.
    if (i == 0 && startCon) startCon->Disconnect({});
    std::vector<Ref<RopePiece>> secondHalf;
    if (j == N - 1) {
        if (farKnob) farKnob->Disconnect({});
    } else {
        secondHalf.assign(ropePieces.begin() + j + 1, ropePieces.end());
    }

    step = "removing the cut pieces";
    for (auto& p : run) {
        RopePiece* piece = p.get();
        if (!piece) continue;
        // Without a parent rope, a removed piece that is still hit this frame is passed over by
        // CutManager.
        piece->ParentRope.reset();
        // Off at once, so that its body and joints leave the world before
        // the next step; the object itself goes at the end of the frame.
        piece->gameObject().SetActive(false);
        Destroy(&piece->gameObject());
    }
    // This object lives on as the start side; an empty list here leads to its destruction in the
    // last step.
    ropePieces = firstHalf;

    GameManager* gm = GameManager::Instance.get();
    // The game manager's own loose knob template comes first, with the built-in one as the
    // fallback.
    Prefab<GameObject> looseKnob =
        gm && gm->EmptyConnectablePrefab ? gm->EmptyConnectablePrefab : RopeTemplates::LooseKnobPrefab();

    if (!ropePieces.empty()) {
        step = "tying a loose knob to the first half";
        RopePiece* last = ropePieces.back().get();
        if (!last) throw std::runtime_error("the last piece of the first half no longer exists");
        // The loose knob appears right at the last remaining piece, so the new end joint starts
        // with almost no distance to cover.
        GameObject* knobObject = looseKnob.Instantiate(last->transform().position());
        Connectable* knob = knobObject ? knobObject->GetComponentInChildren<Connectable>(true) : nullptr;
        if (!knob) throw std::runtime_error("the loose knob template has no Connectable");
        endCon = knob;
        // Tying it like any other knob marks it as used and runs its connect list.
        knob->Connect(this, {true});
        // The start knob's bodies were made solid to the whole chain above, so the remaining
        // pieces must be told to pass through them again.
        ignoreCollisionsWithKnob(ropePieces, startKnob.get(), true);
        ignoreCollisionsWithKnob(ropePieces, knob, true);
        attachEnd(knob, springJointFrequency, lengthOfEachLink, last->Rigid.get());
        // Replaces any earlier factor, including the one for ropes between two static bodies.
        SetAllMass(CuttedRopeMassCoe);
    }

    if (!secondHalf.empty()) {
        step = "making the second half";
        RopePiece* first = secondHalf.front().get();
        if (!first) throw std::runtime_error("the first piece of the second half no longer exists");
        GameObject* knobObject = looseKnob.Instantiate(first->transform().position());
        Connectable* knob = knobObject ? knobObject->GetComponentInChildren<Connectable>(true) : nullptr;
        if (!knob) throw std::runtime_error("the loose knob template has no Connectable");
        RopeManager* rm = RopeManager_.get();
        Prefab<Rope> ropeTemplate = rm && rm->RopePrefab ? rm->RopePrefab : RopeTemplates::RopePrefab();
        Rope* other = ropeTemplate.Instantiate();
        if (!other) throw std::runtime_error("the rope template made no rope");
        // The pieces carry this rope's joints; a template of another kind
        // (a rope made without a manager) would leave the half unheld.
        other->JointType = JointType;
        // The pieces are moved, not copied, so secondHalf is not to be read after this call.
        other->ThisIsSecondHalfOfaCuttedRope(knob, farKnob.get(), std::move(secondHalf), massOfEachLink, rm);
    }

    step = "finishing";
    if (ropePieces.empty())
        Destroy(&gameObject());
    else
        DrawLine();  // a swipe cuts after this rope may have drawn its frame
    // Reached only when the earlier steps did not throw, so a failed cut makes no sound.
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayRopeCut();
}

// Takes over pieces that are already jointed to each other, along with the far knob. The mass and
// the piece list are stored first because SetAllMass reads both.
void Rope::ThisIsSecondHalfOfaCuttedRope(Connectable* start, Connectable* end,
                                         std::vector<Ref<RopePiece>> ropePieces_, float customRopePieceMass_,
                                         RopeManager* ropemanager) {
    startCon = start;
    endCon = end;
    massOfEachLink = customRopePieceMass_;
    ropePieces = std::move(ropePieces_);
    RopeManager_ = ropemanager;
    if (start) start->Connect(this, {true});
    // The far knob was tied to the rope that was cut; connecting it again points it at this one.
    if (end) end->Connect(this, {true});
    SetAllMass(CuttedRopeMassCoe);
    for (auto& p : ropePieces)
        if (RopePiece* piece = p.get()) {
            // From here on a swipe across these pieces cuts this rope and not the one they came
            // from.
            piece->ParentRope = this;
            piece->transform().SetParent(&transform(), true);
        }
    ignoreCollisionsWithKnob(ropePieces, start, true);
    ignoreCollisionsWithKnob(ropePieces, end, true);
    // Only the start needs a new joint: the one made on the far knob's owner still holds the last
    // piece.
    if (!ropePieces.empty()) attachStart(start, ropePieces.front().get());
    // A rope made in a late step or a sequence gets its first late step next
    // frame: drawn now, the lower half does not blink out for a frame.
    DrawLine();
}

void Rope::LateUpdate() {
    DrawLine();
}

// Lays the line through start knob, pieces and end knob, so three live pieces give five points. If
// a knob, the line or the whole chain is missing it returns early and leaves the line untouched.
void Rope::DrawLine() {
    LineRenderer* line = lineRnderer.get();
    Connectable* s = startCon.get();
    Connectable* e = endCon.get();
    if (ropePieces.empty() || !s || !e || !line) return;
    line->SetEnabled(true);
    // Each point takes the rope's own depth, so knobs and pieces at other depths do not tilt the
    // line or change its layering.
    const float z = transform().position().z;
    linePoints_.clear();
    linePoints_.reserve(ropePieces.size() + 2);
    pp = s->transform().position();
    pp.z = z;
    linePoints_.push_back(pp);
    for (auto& p : ropePieces) {
        RopePiece* piece = p.get();
        if (!piece) continue;
        Rigidbody2D* rb = piece->Rigid.get();
        // Reads the physics body's position when there is a live one, and the transform otherwise.
        pp = rb && rb->body() ? Vec3(rb->position()) : piece->transform().position();
        pp.z = z;
        linePoints_.push_back(pp);
    }
    pp = e->transform().position();
    pp.z = z;
    linePoints_.push_back(pp);
    line->AssignPositions(linePoints_);
    // The extra layers get the same points as the main line, so they stay exactly on top of one
    // another.
    for (auto& layer : lineLayers)
        if (LineRenderer* l = layer.get()) {
            l->SetEnabled(true);
            l->AssignPositions(linePoints_);
        }
}

}  // namespace knot
