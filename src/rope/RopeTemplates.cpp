/*
 * Builds in code the objects the rope system works with: templates for pieces, ropes and loose
 * knobs, and ready-made knobs, nails, the drag overlay and tip lines. The prefab functions return
 * a recipe that builds a new object whenever it runs, while the Create and Build functions make
 * theirs at once. Each wires the references its components expect, so the other classes find their
 * bodies, colliders and lines already set. Sorting orders are offsets from shared base values,
 * which keeps the layers of one object in a fixed stack.
 */
#include "rope/RopeTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "rope/Connectable.h"
#include "rope/CutManager.h"
#include "rope/KnobMask.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"
#include "rope/RopePreviewManager.h"
#include "rope/RopeStrands.h"
#include "rope/TipPreviewCut.h"
#include "rope/TipPreviewLineRope.h"

namespace knot::RopeTemplates {
namespace {

constexpr Color kRopeCore{0.80f, 0.61f, 0.38f, 1};
constexpr Color kRopeRim{0.36f, 0.22f, 0.11f, 1};
constexpr Color kRopeShine{0.97f, 0.86f, 0.64f, 0.75f};
constexpr float kRopeWidth = 0.085f;
constexpr float kKnobDiameter = 0.26f;
// Used for trigger circles, so a larger value widens the touch area of knobs and nails without
// making bodies bump into them.
constexpr float kTouchRadius = 0.3f;

LineRenderer* AddLine(GameObject& go, float width, Color color, int order) {
    auto* line = go.AddComponent<LineRenderer>();
    // Smoothing is on by default for ropes; the straight guide and tip lines switch it off after
    // this call.
    line->smooth = true;
    line->startWidth = line->endWidth = width;
    line->startColor = line->endColor = color;
    line->numCapVertices = 4;
    line->sortingOrder = order;
    return line;
}

SpriteRenderer* AddPicture(Transform& parent, const char* name, Sprite sprite, Color color, int order,
                           MaskInteraction mask = MaskInteraction::None) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition({0, 0, 0});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    r->maskInteraction = mask;
    return r;
}

// The knob's pictures: a peg that always shows under the rope's knot, the
// marker shown while the level waits for ropes, and a halo that lights up
// against the knob mask while a rope is dragged.
void AddKnobLooks(Connectable& con) {
    // From back to front the stack is halo, peg, marker, dot. The dot is a child of the marker, so
    // hiding the marker hides both.
    Transform& t = con.transform();
    AddPicture(t, "Peg", Sprite::Circle(0.11f).WithOutline(0.025f, {0.2f, 0.14f, 0.08f}),
               {0.45f, 0.3f, 0.17f}, kKnobOrder - 1);
    SpriteRenderer* marker =
        AddPicture(t, "KnobMarker", Sprite::Circle(kKnobDiameter).WithOutline(0.04f, {0.22f, 0.17f, 0.12f}),
                   {0.98f, 0.94f, 0.84f}, kKnobOrder);
    AddPicture(marker->transform(), "KnobDot", Sprite::Circle(0.09f), {0.55f, 0.38f, 0.2f}, kKnobOrder + 1);
    SpriteRenderer* halo = AddPicture(
        t, "KnobHalo", Sprite::Circle(kKnobDiameter * 1.9f).WithOutline(0.05f, {1, 0.85f, 0.3f, 0.9f}),
        {1, 0.95f, 0.6f, 0.35f}, kKnobOrder - 2, MaskInteraction::VisibleInsideMask);
    // The marker and halo are handed to the knob to be shown and hidden; the peg is not, which is
    // why it stays visible.
    con.knob = &marker->gameObject();
    con.knobmask = &halo->gameObject();
}

}  // namespace

Prefab<RopePiece> RopePiecePrefab(std::function<void(RopePiece&)> configure) {
    // configure is copied into the recipe and runs last for each piece, so it can override
    // anything set here. No joint is added: RopePiece::Init does that, once the parent rope's
    // joint type is known.
    return Prefab<RopePiece>([configure] {
        GameObject* go = GameObject::Create("RopePiece");
        go->layer = kRopeLayer;
        auto* piece = go->AddComponent<RopePiece>();
        auto* rb = go->AddComponent<Rigidbody2D>();
        auto* capsule = go->AddComponent<CapsuleCollider2D>();
        // Round: spring links turn freely, so the shape must not care how.
        capsule->SetSize({0.1f, 0.1f});
        auto* edge = go->AddComponent<EdgeCollider2D>();
        // A starting shape of non-zero length, as Box2D needs; RopePiece::Update later stretches
        // the edge to the connected body.
        edge->SetPoints({{0, 0}, {0, 0.2f}});
        piece->Rigid = rb;
        piece->capsuleCollider_ = capsule;
        piece->edgeCollider = edge;
        if (configure) configure(*piece);
        return piece;
    });
}

Prefab<Rope> RopePrefab(std::function<void(Rope&)> configure) {
    // The piece recipe is made once and captured, so all ropes from this prefab share it.
    Prefab<RopePiece> piece = RopePiecePrefab();
    return Prefab<Rope>([configure, piece] {
        GameObject* go = GameObject::Create("Rope");
        go->layer = kRopeLayer;
        auto* rope = go->AddComponent<Rope>();
        rope->ropePiecePrefab = piece;
        // The rim is 0.12 wide under a core of 0.085, so 0.0175 shows as an outline on each side.
        // The shine, about 0.019 wide, lies on top of the core.
        LineRenderer* rim = AddLine(*go, kRopeWidth + 0.035f, kRopeRim, kRopeOrder);
        LineRenderer* core = AddLine(*go, kRopeWidth, kRopeCore, kRopeOrder + 1);
        LineRenderer* shine = AddLine(*go, kRopeWidth * 0.22f, kRopeShine, kRopeOrder + 2);
        auto* strands = go->AddComponent<RopeStrands>();
        // The strands follow the core line, whose width also sets the length of their strokes.
        strands->source = core;
        strands->sortingOrder = kRopeOrder + 3;
        rope->lineRnderer = core;
        rope->lineLayers = {rim, shine};
        for (LineRenderer* l : {rim, core, shine})
            l->SetEnabled(false);  // until the chain exists
        if (configure) configure(*rope);
        return rope;
    });
}

Prefab<GameObject> LooseKnobPrefab() {
    return Prefab<GameObject>([] {
        GameObject* go = GameObject::Create("LooseKnob");
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetMass(2.5f);
        rb->SetDrag(2);
        auto* circle = go->AddComponent<CircleCollider2D>();
        circle->SetRadius(0.05f);
        auto* con = go->AddComponent<Connectable>();
        // A loose knob is its own owner, so a rope end tied to it hangs on this small body. Its
        // circle is not a trigger, unlike those of knobs and nails, and its radius matches the
        // round rope pieces.
        con->OwenerRigid = rb;
        con->circleCollider = circle;
        // A frayed tuft where the rope was cut.
        AddPicture(go->transform(), "Tuft", Sprite::Circle(0.1f).WithOutline(0.02f, kRopeRim), kRopeCore,
                   kRopeOrder + 4);
        return go;
    });
}

Connectable* CreateKnob(Rigidbody2D& owner, Vec2 worldPos) {
    GameObject& body = owner.gameObject();
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Knob", &body.transform());
    // The knob is placed in world space but takes its body's depth; as a child it then moves with
    // the body.
    go->transform().SetPosition({worldPos.x, worldPos.y, body.transform().position().z});
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetRadius(kTouchRadius);
    circle->SetIsTrigger(true);
    auto* con = go->AddComponent<Connectable>();
    con->OwenerRigid = &owner;
    con->circleCollider = circle;
    AddKnobLooks(*con);
    // Knobs on one body share one group: a second call for the same owner reuses it and leaves two
    // entries. The reference on the body lets RopeManager reach all of them from a touch anywhere
    // on that body.
    auto* group = body.GetComponent<ConnectableGroup>();
    if (!group) group = body.AddComponent<ConnectableGroup>();
    group->Connectables.push_back(con);
    auto* ref = body.GetComponent<ConnectableGroupRef>();
    if (!ref) ref = body.AddComponent<ConnectableGroupRef>();
    ref->ConnectableGroup_ = group;
    return con;
}

Connectable* CreateNail(Vec2 worldPos, Transform* parent) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Nail", parent);
    go->transform().SetPosition(Vec3(worldPos));
    // The nail carries its own static body, so a rope tied to it has a fixed end. It gets no
    // group, and is found through its trigger circle alone. Path checks leave triggers out, so the
    // nail as built here doesn't block other ropes.
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Static);
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetRadius(kTouchRadius);
    circle->SetIsTrigger(true);
    auto* con = go->AddComponent<Connectable>();
    con->OwenerRigid = rb;
    con->circleCollider = circle;
    AddKnobLooks(*con);
    return con;
}

RopePreviewManager* BuildRopeOverlay(Transform* parent, int dashes) {
    Engine::ConstructionScope scope;
    GameObject* root = GameObject::Create("RopeOverlay", parent);
    auto* preview = root->AddComponent<RopePreviewManager>();
    // This line sits on the root, not under the guide, so it is hidden by having no points, not by
    // switching an object off.
    preview->toConLine = AddLine(*root, 0.05f, {1, 1, 1, 0.9f}, kPreviewOrder + 1);
    preview->toConLine->smooth = false;
    GameObject* guide = GameObject::Create("Guide", &root->transform());
    // Dashes are added in order from the start knob to the pointer, and DrawLines relies on that
    // order to place them and spread the red. A count of zero gives a guide with no dashes.
    for (int i = 0; i < dashes; ++i) {
        GameObject* d = GameObject::Create("Dash_" + std::to_string(i + 1), &guide->transform());
        // Each dash tapers towards the pointer: a row of dashes that reads as a direction.
        LineRenderer* dash = AddLine(*d, 0.075f, RopePreviewManager::kClearColor, kPreviewOrder);
        dash->endWidth = 0.02f;
        dash->smooth = false;
        dash->numCapVertices = 3;
        preview->toMouseLines.push_back(dash);
    }
    preview->toMouseLineParent = &guide->transform();
    // Just the guide is switched off; the preview component is on the root, so its Update keeps
    // running and can switch the guide on again.
    guide->SetActive(false);

    GameObject* maskObject = GameObject::Create("KnobMask", &root->transform());
    auto* mask = maskObject->AddComponent<SpriteMask>();
    mask->sprite = Sprite::Box({1, 1});
    auto* knobMask = maskObject->AddComponent<KnobMask>();
    knobMask->sm = mask;

    root->AddComponent<CutManager>();
    return preview;
}

TipPreviewLineRope* CreateTipLine(const TipRopeInfo& tip, Transform* parent) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("TipLine", parent);
    auto* tipLine = go->AddComponent<TipPreviewLineRope>();
    LineRenderer* line = AddLine(*go, 0.06f, {1, 0.84f, 0.3f, 1}, kPreviewOrder - 1);
    line->smooth = false;
    // The line is assigned before Init runs, so it is there if Init needs it.
    tipLine->lineRenderer = line;
    tipLine->Init(tip);
    return tipLine;
}

TipPreviewCut* CreateTipCut(const TipCutInfo& cut, Transform* parent) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("TipCut", parent);
    auto* tipCut = go->AddComponent<TipPreviewCut>();
    // One order below the dashes, like the rope tip, so the player's own guide is drawn over the
    // hint.
    LineRenderer* line = AddLine(*go, 0.09f, {0.86f, 0.12f, 0.12f, 1}, kPreviewOrder - 1);
    line->smooth = false;
    tipCut->lineRenderer = line;
    tipCut->Init(cut);
    return tipCut;
}

}  // namespace knot::RopeTemplates
