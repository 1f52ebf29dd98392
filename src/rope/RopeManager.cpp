/*
 * Turns a press and a release of the pointer into a rope between two knobs, and builds the premade
 * ropes through the same createRope. Update keeps the knob chosen at the press in
 * startConnectable; at the release it goes through the knobs nearest the pointer and takes the
 * first with a clear straight path. createRope builds the chain before it ties the knobs or spends
 * the allowance. The static queries also serve the preview, so a change to them alters both the
 * guide and the rope that results.
 */
#include "rope/RopeManager.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Input.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeInput.h"
#include "rope/RopePreviewManager.h"
#include "util/Utility.h"
#include "util/UtilityPhysics.h"

namespace knot {
namespace {

template <class T>
void PushUnique(std::vector<T*>& list, T* item) {
    // Nulls and repeats are dropped and first-seen order is kept, which later decides between
    // knobs at equal distance.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

GameObject* OwnerObject(const Connectable* con) {
    Rigidbody2D* rb = con ? con->OwenerRigid.get() : nullptr;
    return rb ? &rb->gameObject() : nullptr;
}

// The impassable hits of a straight segment, in order from its start.
std::vector<RaycastHit2D> SegmentHits(std::uint32_t layers, Vec2 from, Vec2 to) {
    // Triggers are left out, so the trigger circles of knobs don't count as obstacles. The flag
    // sits on the shared physics object and is not put back after the cast.
    Physics2D& physics = Physics2D::Get();
    physics.queriesHitTriggers = false;
    return physics.RaycastAll(from, to - from, Vec2::Distance(from, to), layers);
}

}  // namespace

void RopeManager::Awake() {
    Instance = this;
    // Ropes are made as children: at the origin their local points are world points.
    transform().SetPosition({0, 0, 0});
}

void RopeManager::Start() {
    StartSequence(makePremadeRopes());
}

Sequence RopeManager::makePremadeRopes() {
    co_await WaitForSeconds(delayBeforeMaking);
    // The loop walks its own copy, so a change to premadeRopes while ropes are being built can't
    // upset the iteration.
    std::vector<RopePreMade> list = premadeRopes;
    for (const RopePreMade& p : list)
        createRope(p.StartCon.get(), p.EndCon.get(), true, p.ExtraRopePieces);
}

Rope* RopeManager::createRope(Connectable* startcon, Connectable* endcon, bool ispremade,
                              int extraRopepieces) {
    if (!startcon || !endcon || !startcon->OwenerRigid || !endcon->OwenerRigid) {
        Log::Error("RopeManager '", name(), "': a rope needs two knobs on bodies; none was made");
        return nullptr;
    }
    if (!RopePrefab) {
        Log::Error("RopeManager '", name(), "': no rope template; no rope was made");
        return nullptr;
    }
    Rope* rope = RopePrefab.Instantiate(&transform());
    if (!rope) return nullptr;
    rope->RopeManager_ = this;
    // A failed build is destroyed here, before the allowance is touched or either knob is tied.
    if (!rope->CreateNewRope(startcon, endcon, customRopePieceMass, customRopePieceLinearDrag,
                             customRopeSpringPieceFreq, extraRopepieces, customLenOfEachLink, speedAdjust)) {
        Destroy(&rope->gameObject());
        return nullptr;
    }
    // Premade ropes cost nothing; a drawn rope takes one from the allowance.
    if (!ispremade) --RopeCount;
    startcon->Connect(rope, {false});
    endcon->Connect(rope, {false});
    return rope;
}

std::vector<Connectable*> RopeManager::GetConnectablesOrderByNearest(const Connectable* excludethis) {
    return GetConnectablesOrderByNearest(Utility::GetInputMousePosWorldPos(), excludethis);
}

std::vector<Connectable*> RopeManager::GetConnectablesOrderByNearest(Vec2 p, const Connectable* excludethis) {
    // A knob can be found in two ways: the pointer is on the knob itself, or on a body whose group
    // lists it. Touching a body therefore offers all the knobs in its group, even those away from
    // the pointer.
    std::vector<ConnectableGroup*> groups;
    for (ConnectableGroupRef* ref : Utility::RayCastOnTouch2D<ConnectableGroupRef>(p, kAllLayers, true))
        PushUnique(groups, ref->ConnectableGroup_.get());
    std::vector<Connectable*> found;
    for (Connectable* c : Utility::RayCastOnTouch2D<Connectable>(p, kAllLayers, true))
        PushUnique(found, c);
    for (ConnectableGroup* g : groups)
        for (auto& c : g->Connectables)
            PushUnique(found, c.get());
    // Filtering comes after merging because a group's list can hold inactive or used-up knobs.
    std::erase_if(found, [](Connectable* c) { return !c->gameObject().activeInHierarchy() || c->UsedUp; });
    // Squared distances give the same order without a root: with the pointer at (0,0), a knob at
    // (3,4) scores 25 and comes before one at (0,6), which scores 36.
    std::stable_sort(found.begin(), found.end(), [p](Connectable* a, Connectable* b) {
        return (a->position() - p).sqrMagnitude() < (b->position() - p).sqrMagnitude();
    });
    if (excludethis) std::erase(found, excludethis);
    return found;
}

Connectable* RopeManager::GetNearestClearPathCon(const Connectable* startcon,
                                                 std::uint32_t impassableLayers_) {
    if (!startcon) return nullptr;
    // Nearest means nearest to the pointer, not to startcon; a blocked candidate is passed over
    // for the next one.
    for (Connectable* c : GetConnectablesOrderByNearest(startcon))
        if (IsPathClear(impassableLayers_, startcon, c)) return c;
    return nullptr;
}

bool RopeManager::IsPathClear(std::uint32_t impassableLayers, const Connectable* startCon,
                              const Connectable* endCon) {
    if (!startCon || !endCon) return false;
    GameObject* startBody = OwnerObject(startCon);
    GameObject* endBody = OwnerObject(endCon);
    // Hits come in order from the start, so the first body that isn't the start's owner decides.
    // Start, crate, end gives false at the crate; start, end, crate gives true, since the crate
    // lies beyond the goal. No hits at all also means clear.
    for (const RaycastHit2D& hit : SegmentHits(impassableLayers, startCon->position(), endCon->position())) {
        GameObject* hitObject = &hit.transform->gameObject();
        if (hitObject == endBody) return true;
        if (hitObject != startBody) return false;
    }
    return true;
}

std::vector<GameObject*> RopeManager::GetPathBlocks(std::uint32_t impassableLayers, Vec2 startPos,
                                                    Vec2 endPos, const Connectable* exclude) {
    // Without an exclude, or when it has no owner body, nothing is skipped.
    GameObject* skip = exclude ? OwnerObject(exclude) : nullptr;
    std::vector<GameObject*> out;
    for (const RaycastHit2D& hit : SegmentHits(impassableLayers, startPos, endPos)) {
        GameObject* hitObject = &hit.transform->gameObject();
        if (skip && hitObject == skip) continue;
        out.push_back(hitObject);
    }
    return out;
}

void RopeManager::Update() {
    LevelManager* lm = LevelManager::Instance.get();
    // Input is handled by the current level's manager alone, and just while the level is in its
    // super slow state.
    if (!lm || lm->CurrentRopeManager.get() != this) return;
    if (lm->LevelState() != LevelStates::PlayingSuperSlowTime) return;
    SoundManager* sound = SoundManager::Instance.get();

    if (Input::GetMouseButtonDown(0) && RopeCount > 0 && !RopeInput::PointerOverUI()) {
        std::vector<Connectable*> candidates = GetConnectablesOrderByNearest(nullptr);
        tempCon11.assign(candidates.begin(), candidates.end());
        if (candidates.empty()) {
            startConnectable.reset();
        } else {
            startConnectable = candidates.front();
            if (sound) sound->PlayRopeConnectStart();
            // A tap (press and release in one frame) has no drag to show; the
            // preview may have looked for this frame's release already and
            // would keep the guide up until the next one.
            if (RopePreviewManager* preview = RopePreviewManager::Instance.get();
                preview && Input::GetMouseButton(0))
                preview->startCon = startConnectable;
        }
    }

    // This is tested in the same pass as the press, so a tap within one frame runs both halves.
    if (!Input::GetMouseButtonUp(0)) return;
    if (Connectable* start = startConnectable.get()) {
        endConnectable = GetNearestClearPathCon(start, ImpassableLayers);
        if (Connectable* end = endConnectable.get()) {
            createRope(start, end, false, _customExtraRopePieces);
            if (sound) sound->PlayRopeConnectEnd();
            // With an allowance of 1, a successful createRope brings it to 0 and the level moves
            // on to normal time.
            if (RopeCount == 0) lm->PlayingInNormalTime();
        } else if (sound) {
            sound->PlayRopeCanceled();
        }
    }
    // Every handled release clears both ends, whether or not a rope was made, so IsDrawing turns
    // false and the next press starts afresh.
    startConnectable.reset();
    endConnectable.reset();
}

}  // namespace knot
