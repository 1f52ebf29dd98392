/*
 * Turns the data of a level file into live objects: camera, environment, entities, rope and level
 * managers, time components, pages, tutorials and script. BuildLevelScene loads the file and
 * passes it to BuildLevel, which runs one Builder; a failure on the way is logged and sends the
 * game back to the menu. The Builder records what it makes by id in a set of maps, and later steps
 * resolve their references there through Find, which throws on a miss. The order of the steps in
 * Build therefore matters. The level data is borrowed for the build, so the callbacks made here
 * capture copies.
 */
#include "content/level/LevelBuilder.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/Explosive.h"
#include "characters/Glue.h"
#include "characters/KillOnTriggerEnter2D.h"
#include "characters/ObjectPool.h"
#include "characters/Props.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "characters/Sharp.h"
#include "content/Environment.h"
#include "content/level/BuiltLevel.h"
#include "content/level/LevelFile.h"
#include "content/level/LevelKnobs.h"
#include "content/ui/LevelPages.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "rope/BlockRopeVisualM.h"
#include "rope/Connectable.h"
#include "rope/MassC.h"
#include "rope/Rope.h"
#include "rope/RopeManager.h"
#include "rope/RopeTemplates.h"

namespace knot::level {
namespace {

constexpr Color kInk{0.16f, 0.11f, 0.09f, 1};
// Base sorting order of the level's pictures. Marks on a body sit just above it, trails and the
// attractor's halo below it, the hinge bolt at +3 and its slot at +4, and the fail stamp far above
// at 90 and 91.
constexpr int kBodyOrder = 0;

// Alpha is kept, so the rim of translucent ice stays as translucent as its fill.
Color Darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// An unknown name falls through to the wood colour. BodyLooks compares the name itself, so such a
// body gets the colour but no grain.
Color LookColor(const std::string& look) {
    if (look == "stone") return {0.6f, 0.6f, 0.62f};
    if (look == "metal") return {0.5f, 0.58f, 0.66f};
    if (look == "crate") return {0.8f, 0.58f, 0.3f};
    if (look == "ice") return {0.72f, 0.9f, 0.98f, 0.9f};
    if (look == "plain") return {0.9f, 0.9f, 0.9f};
    return {0.68f, 0.45f, 0.24f};  // wood
}

Sprite SpriteOf(const Shape& s, float roundness) {
    switch (s.kind) {
        case ShapeKind::Circle:
            return Sprite::Circle(s.radius * 2);
        case ShapeKind::Polygon:
            return Sprite::Polygon(s.points);
        case ShapeKind::Capsule:
            return Sprite::Capsule(s.size);
        case ShapeKind::Box:
        default:
            // The corner radius is half the roundness, capped by the box so that it cannot exceed
            // half of the shorter side. A stone box of 2 x 1 gets min(0.25, 2, 1) * 0.5 = 0.125;
            // one only 0.1 high gets 0.05.
            return roundness > 0
                       ? Sprite::RoundedBox(s.size, std::min({roundness, s.size.x, s.size.y}) * 0.5f)
                       : Sprite::Box(s.size);
    }
}

SpriteRenderer* Picture(Transform& parent, const char* name, Sprite sprite, Color color, int order,
                        Vec2 at = {}, float rotation = 0) {
    return SpriteRenderer::CreateChild(parent, name, std::move(sprite), color, order, Vec3(at), rotation);
}

// Takes the same dimensions as SpriteOf, so picture and collider agree, except that a box collider
// keeps square corners where the picture is rounded. A polygon the engine refuses throws, and
// Build adds the file and the entity's path to the message.
Collider2D* AddCollider(GameObject& go, const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Circle: {
            auto* c = go.AddComponent<CircleCollider2D>();
            c->SetRadius(s.radius);
            return c;
        }
        case ShapeKind::Polygon: {
            auto* c = go.AddComponent<PolygonCollider2D>();
            if (!c->SetPoints(s.points))
                throw std::runtime_error("the polygon cannot be made into a collider");
            return c;
        }
        case ShapeKind::Capsule: {
            auto* c = go.AddComponent<CapsuleCollider2D>();
            c->SetSize(s.size);
            c->SetDirection(s.horizontal ? CapsuleDirection2D::Horizontal : CapsuleDirection2D::Vertical);
            return c;
        }
        case ShapeKind::Box:
        default: {
            auto* c = go.AddComponent<BoxCollider2D>();
            c->SetSize(s.size);
            return c;
        }
    }
}

// The body's look: its shape filled in the material's colour, with a rim and
// a few marks that tell the materials apart.
void BodyLooks(Transform& t, const BodyDef& b) {
    // A colour from the file wins over the material's. Rim and dark marks are derived from this
    // fill, so they follow a custom colour too.
    const Color fill = b.color.value_or(LookColor(b.look));
    const bool wood = b.look == "wood" || b.look == "crate";
    Sprite sprite = SpriteOf(b.shape, b.look == "stone" ? 0.25f : (wood ? 0.1f : 0.06f));
    Picture(t, "Look", sprite.WithOutline(0.05f, Darker(fill, 0.5f)), fill, kBodyOrder);
    // The marks below are laid out from the box size, which the other shapes do not share, so
    // those keep just fill and rim.
    if (b.shape.kind != ShapeKind::Box) return;
    const Vec2 s = b.shape.size;
    if (b.look == "wood") {
        // Grain along the long side.
        bool along = s.x >= s.y;
        // Two strokes at uneven heights, shifted slightly along the length so they do not line up.
        // On a 2 x 0.5 plank both are 1.4 long; the first sits at (-0.132, -0.11), the second at
        // (0.108, 0.09).
        for (float k : {-0.22f, 0.18f}) {
            Vec2 size = along ? Vec2{s.x * 0.7f, 0.025f} : Vec2{0.025f, s.y * 0.7f};
            Vec2 at = along ? Vec2{s.x * k * 0.3f, s.y * k} : Vec2{s.x * k, s.y * k * 0.3f};
            Picture(t, "Grain", Sprite::Capsule(size), Darker(fill, 0.78f), kBodyOrder + 1, at);
        }
    } else if (b.look == "crate") {
        // The brace follows the diagonal at 85% of its length, so its ends stay inside the frame's
        // corners. A 1 x 1 crate gives a length of about 1.2 at 45 degrees; 57.2958 converts
        // radians to degrees.
        float d = std::hypot(s.x, s.y) * 0.85f;
        float a = std::atan2(s.y, s.x) * 57.2958f;
        Picture(t, "Brace", Sprite::Box({d, 0.07f}), Darker(fill, 0.7f), kBodyOrder + 1, {}, a);
        // The fill is fully transparent so that the brace and the body's colour show through and
        // just the outline is seen.
        Picture(t, "Frame", Sprite::Box({s.x * 0.86f, s.y * 0.86f}).WithOutline(0.06f, Darker(fill, 0.6f)),
                {0, 0, 0, 0}, kBodyOrder + 1);
    } else if (b.look == "metal") {
        // One rivet per corner, 0.1 in from both edges: a 1 x 0.5 plate has them at (±0.4, ±0.15).
        // Small plates get none, because the offsets shrink towards zero and would pile the rivets
        // up in the middle.
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                if (s.x > 0.3f && s.y > 0.25f)
                    Picture(t, "Rivet", Sprite::Circle(0.07f), Darker(fill, 0.65f), kBodyOrder + 1,
                            {x * (s.x * 0.5f - 0.1f), y * (s.y * 0.5f - 0.1f)});
    } else if (b.look == "ice") {
        // The width has a floor of 0.04, the stroke's own height, so a very narrow block shows a
        // dot instead of a sliver.
        Picture(t, "Shine", Sprite::Capsule({std::max(0.04f, s.x * 0.5f), 0.04f}), {1, 1, 1, 0.7f},
                kBodyOrder + 1, {-s.x * 0.12f, s.y * 0.25f});
    } else if (b.look == "stone") {
        Picture(t, "Crack", Sprite::Box({0.03f, s.y * 0.5f}), Darker(fill, 0.7f), kBodyOrder + 1,
                {s.x * 0.18f, -s.y * 0.1f}, 18);
    }
}

// The object an id stands for; the checks of the file make a miss a bug of the builder.
template <class T>
T* Find(const std::map<std::string, T*>& map, const std::string& id, const char* what) {
    // Uses find instead of the index operator, which would quietly insert a null pointer for an
    // unknown id and move the failure to a later dereference.
    auto it = map.find(id);
    if (it == map.end()) throw std::runtime_error("\"" + id + "\" is not a " + what + " of this level");
    return it->second;
}

// Holds the state of one level build: construct it with the data, call Build once, and drop it.
// The maps hold plain pointers to objects of the scene and own nothing. The step that makes an
// object must register it before a step that refers to it runs.
class Builder {
  public:
    explicit Builder(const LevelData& d) : d_(d) {}

    LevelManager* Build() {
        LayerMask::SetLayerName(kBlockLayer, "Block");
        Camera* cam = MakeCamera();
        MakeEnvironment();
        // Entities are made in list order, so an entity that refers to another through Find, such
        // as a hinge to its bodies, must come after it. The catch adds file and entity path, which
        // the helpers below do not know.
        for (const Entity& e : d_.entities) {
            try {
                Make(e);
            } catch (const std::exception& ex) {
                throw std::runtime_error(d_.file + ": " + e.path + ": " + ex.what());
            }
        }
        // Groups wait for a second pass because they may name knobs and bodies that stand later in
        // the list.
        for (const Entity& e : d_.entities)
            if (auto* g = std::get_if<KnobGroupDef>(&e.def)) Group(e, *g);

        // The rope manager needs the complete knob and object maps, and the level manager needs
        // the rope manager, so neither can move above the entity passes.
        RopeManager* rm = MakeRopeManager();
        LevelManager* lm = MakeLevelManager(cam, rm);
        MakeTimeComponents();
        // The pages find the level's manager; the tutorials and scripts find the pages.
        BuildLevelPages();
        // The initialisers are positional and must follow the field order of BuiltLevel. The maps
        // are copied, and the empty one is the tutorials map, which has no entries at this point.
        BuiltLevel built{knobs_, bodies_, objects_, characters_, explosives_, fires_, {}, cam};
        try {
            BuildTutorialsAndScript(d_, built);
        } catch (const std::exception& ex) {
            throw std::runtime_error(d_.file + ": " + (d_.script ? "/script" : "/tutorials") + ": " +
                                     ex.what());
        }
        return lm;
    }

  private:
    Camera* MakeCamera() {
        GameObject* go = GameObject::Create("LevelCamera");
        go->transform().SetPosition({d_.camera.position.x, d_.camera.position.y, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = d_.camera.orthographicSize;
        // Without a colour in the file the camera keeps its own default.
        if (d_.camera.backgroundColor) cam->backgroundColor = *d_.camera.backgroundColor;
        return cam;
    }

    void MakeEnvironment() {
        EnvSettings env;
        env.weather = d_.env.weatherType;
        // The environment is centred on the camera, so moving the level's camera moves the scenery
        // with it.
        env.center = d_.camera.position;
        env.autoDemonWeather = d_.env.autoDemonWeather;
        env.genClouds = d_.env.genClouds;
        env.couldsGenBottomY = d_.env.couldsGenBottomY;
        env.bottomDanger = d_.env.bottomDanger;
        env.useCustomSpikesHellFire = d_.env.useCustomSpikesHellFire;
        env.customHellFireState = d_.env.customHellFireState;
        CreateEnvironment(env);
    }

    // Places the object before its caller adds components. That matters for knobs, whose world
    // positions are computed from this transform.
    GameObject* Root(const Entity& e, const char* fallbackName) {
        GameObject* go = GameObject::Create(e.id.empty() ? fallbackName : e.id);
        go->transform().SetPosition(Vec3(e.position));
        go->transform().SetRotationZ(e.rotation);
        return go;
    }

    void Knobs(const std::vector<KnobDef>& knobs, Rigidbody2D& rb, MassC* mass) {
        for (const KnobDef& k : knobs) {
            // Knob positions are given in the body's own space. For a body at (2, 1) turned by 90
            // degrees, a knob at (1, 0) ends up at (2, 2) in the world.
            Vec2 world = rb.transform().TransformPoint(Vec3(k.at)).xy();
            Connectable* con = RopeTemplates::CreateKnob(rb, world);
            con->gameObject().name = k.id;
            // The mass component hears about ropes through the knobs, so it has to exist before
            // they are made. Bodies without one, and explosives, pass null and get no listeners.
            if (mass) {
                con->OnConnect.AddListener(Ref<MassC>(mass), &MassC::OnConnectedToRope);
                con->OnDisconnect.AddListener(Ref<MassC>(mass), &MassC::OnDisconnectedFromRope);
            }
            // Knobs on bodies share this map with nails and free hands, so rope ends and groups
            // can name them all alike. A repeated id would replace the earlier entry.
            knobs_[k.id] = con;
            objects_[k.id] = &con->gameObject();
        }
    }

    void Make(const Entity& e) {
        // Overload resolution picks the MakeOne for the stored type. A new kind of entity needs
        // its own overload, or this line does not compile.
        std::visit([&](const auto& def) { MakeOne(e, def); }, e.def);
    }

    void MakeOne(const Entity& e, const BodyDef& b) {
        GameObject* go = Root(e, "Body");
        // This layer is the one MakeRopeManager puts into ImpassableLayers; the flag has no other
        // effect here.
        if (b.impassable) go->layer = kBlockLayer;
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetBodyType(b.bodyType);
        rb->SetMass(b.mass);
        rb->SetDrag(b.drag);
        rb->SetAngularDrag(b.angularDrag);
        rb->SetGravityScale(b.gravityScale);
        Collider2D* col = AddCollider(*go, b.shape);
        col->SetFriction(b.friction);
        col->SetBounciness(b.bounciness);
        col->SetIsTrigger(b.isTrigger);
        BodyLooks(go->transform(), b);
        if (b.blockedColor) {
            auto* block = go->AddComponent<BlockRopeVisualM>();
            block->blockedColor = *b.blockedColor;
            // Collects the renderers that exist at this moment, which are the ones from BodyLooks.
            // Moving this above BodyLooks would leave the list empty, and moving it below Knobs
            // could pull in the knobs' pictures.
            for (SpriteRenderer* s : go->GetComponentsInChildren<SpriteRenderer>(true))
                block->sps.push_back(s);
        }
        MassC* mass = nullptr;
        if (b.massC) {
            mass = go->AddComponent<MassC>();
            mass->massType = MassTypes::OtherObject;
            mass->otherObj_OnRopeConnectMassCoe = b.massC->otherObj_OnRopeConnectMassCoe;
            mass->otherObj_EffectedRigids = {rb};
        }
        if (b.trail) {
            auto* trail = go->AddComponent<TrailRenderer>();
            trail->time = b.trail->time;
            trail->startWidth = b.trail->width;
            trail->endWidth = 0;
            trail->startColor = b.trail->color;
            // The tail keeps the same red, green and blue with zero alpha, so the trail fades out
            // without shifting towards another colour.
            trail->endColor = {b.trail->color.r, b.trail->color.g, b.trail->color.b, 0};
            trail->sortingOrder = kBodyOrder - 1;
            auto* limiter = go->AddComponent<TrailLenLimiter>();
            limiter->owenerRigid = rb;
            limiter->trail = trail;
            limiter->maxSpeed_ = b.trail->maxSpeed_;
            limiter->minTime = b.trail->minTime;
        }
        if (b.sound) go->AddComponent<SoundOnCol>()->soundMat = *b.sound;
        Knobs(b.knobs, *rb, mass);
        bodies_[e.id] = rb;
        objects_[e.id] = go;
    }

    void MakeOne(const Entity& e, const CharacterDef& c) {
        CharacterTemplates::CharacterSetup setup;
        setup.look = c.look == Look::Girl    ? CharacterTemplates::Look::Girl
                     : c.look == Look::Demon ? CharacterTemplates::Look::Demon
                                             : CharacterTemplates::Look::Boy;
        setup.position = e.position;
        setup.leftHandFree = c.leftHandFree;
        setup.rightHandFree = c.rightHandFree;
        CharacterC* ch = CharacterTemplates::CreateCharacter(setup);
        GameObject& root = ch->gameObject();
        root.name = e.id;
        if (e.rotation != 0) root.transform().SetRotationZ(e.rotation);
        std::map<std::string, RagdollPart*> limbs;
        // Limbs are registered as "<character>.<limb>", for example "boy.Pelvis", so hinges,
        // groups and actions can name a single limb. The character's own id goes into the object
        // and character maps but not among the bodies, so a hinge has to name a limb.
        for (RagdollPart* p : root.GetComponentsInChildren<RagdollPart>(true)) {
            limbs[p->gameObject().name] = p;
            if (p->ThisRigid) bodies_[e.id + "." + p->gameObject().name] = p->ThisRigid.get();
            objects_[e.id + "." + p->gameObject().name] = &p->gameObject();
        }
        // A bend turns the limbs below the bent joint along with it.
        static const std::map<std::string, std::vector<std::string>> kBelow{
            {"UpperArmLeft", {"LowerArmLeft"}},
            {"UpperArmRight", {"LowerArmRight"}},
            {"UpperLegLeft", {"LowerLegLeft"}},
            {"UpperLegRight", {"LowerLegRight"}},
            {"Chest", {"Head", "UpperArmLeft", "LowerArmLeft", "UpperArmRight", "LowerArmRight"}},
        };
        for (auto& [name, angle] : c.pose) {
            auto it = limbs.find(name);
            if (it == limbs.end()) throw std::runtime_error("the character has no limb \"" + name + "\"");
            // The bent limb gets the angle and a list of the limbs that must turn with it. Bending
            // "Chest" carries head and both arms, forearms included, while bending "LowerArmLeft"
            // carries nothing. An unknown limb in the file throws, but a limb from the table that
            // this character lacks is passed over.
            it->second->FakeIKRotZ = angle;
            if (auto below = kBelow.find(name); below != kBelow.end())
                for (const std::string& child : below->second)
                    if (auto l = limbs.find(child); l != limbs.end())
                        it->second->childrensforFakeIKRot.push_back(l->second);
        }
        for (const std::string& name : c.pinned) {
            auto it = limbs.find(name);
            // A limb without a rigidbody cannot be pinned and fails the build just like a name
            // that does not exist.
            Rigidbody2D* rb = it == limbs.end() ? nullptr : it->second->ThisRigid.get();
            if (!rb) throw std::runtime_error("the character has no limb \"" + name + "\" to pin");
            rb->SetFreezeRotation(true);
            rb->gameObject().AddComponent<FixedJoint2D>();  // to the world, where it stands
        }
        for (bool left : {true, false}) {
            Connectable* hand = left ? ch->leftcon.get() : ch->rightcon.get();
            // A hand becomes a knob of the level when the file marks it free and the character has
            // a connector for it. A rope that names a hand not marked free therefore fails in
            // Find.
            if (!hand || !(left ? c.leftHandFree : c.rightHandFree)) continue;
            knobs_[HandKnobId(e.id, left)] = hand;
            objects_[HandKnobId(e.id, left)] = &hand->gameObject();
        }
        characters_[e.id] = ch;
        objects_[e.id] = &root;
    }

    void MakeOne(const Entity& e, const NailDef&) {
        Connectable* nail = RopeTemplates::CreateNail(e.position);
        nail->gameObject().name = e.id;
        knobs_[e.id] = nail;
        // The nail's rigidbody is registered too, so a hinge can use a nail as its body or
        // connected body.
        bodies_[e.id] = nail->OwenerRigid.get();
        objects_[e.id] = &nail->gameObject();
    }

    void MakeOne(const Entity& e, const HingeDef& h) {
        Rigidbody2D* body = Find(bodies_, h.body, "body");
        auto* hinge = body->gameObject().AddComponent<HingeJoint2D>();
        // The file gives the anchor in world coordinates, while the joint wants it in the body's
        // own space. The conversion uses the body's present pose, so the body must already stand
        // where it belongs.
        hinge->SetAnchor(body->transform().InverseTransformPoint(Vec3(h.anchor)).xy());
        if (!h.connectedBody.empty()) {
            hinge->SetConnectedBody(Find(bodies_, h.connectedBody, "body"));
        } else {
            // With no second body the other end is the world, so the world point goes in
            // unchanged. Automatic configuration is switched off first so that this explicit value
            // is the one that counts.
            hinge->SetAutoConfigureConnectedAnchor(false);
            hinge->SetConnectedAnchor(h.anchor);
        }
        if (h.limits) {
            hinge->SetUseLimits(true);
            hinge->SetLimits({h.limits->x, h.limits->y});
        }
        if (h.showPivot) {
            // The pin is a child of the body and so moves with it; its position is set in world
            // space, right on the anchor. A hinge without a visible pivot registers no object, so
            // its id cannot be the target of an action.
            GameObject* pin = GameObject::Create(e.id, &body->transform());
            pin->transform().SetPosition(Vec3(h.anchor));
            Picture(pin->transform(), "Bolt", Sprite::Circle(0.2f).WithOutline(0.035f, kInk),
                    {0.55f, 0.57f, 0.6f}, kBodyOrder + 3);
            Picture(pin->transform(), "Slot", Sprite::Box({0.12f, 0.03f}), kInk, kBodyOrder + 4, {}, 35);
            objects_[e.id] = pin;
        }
    }

    void MakeOne(const Entity&, const KnobGroupDef&) {}  // after every knob exists

    void Group(const Entity& e, const KnobGroupDef& g) {
        GameObject* go = GameObject::Create(e.id);
        auto* group = go->AddComponent<ConnectableGroup>();
        for (const std::string& k : g.knobs)
            group->Connectables.push_back(Find(knobs_, k, "knob"));
        for (const std::string& b : g.touch) {
            GameObject& body = Find(bodies_, b, "body")->gameObject();
            // One reference per body: a body that already offers its own knobs offers these as well.
            if (auto* ref = body.GetComponent<ConnectableGroupRef>(); ref && ref->ConnectableGroup_) {
                for (const std::string& k : g.knobs)
                    ref->ConnectableGroup_->Connectables.push_back(Find(knobs_, k, "knob"));
            } else {
                // A reference component that is present but has no group yet is reused, which
                // keeps it to one per body.
                if (!ref) ref = body.AddComponent<ConnectableGroupRef>();
                ref->ConnectableGroup_ = group;
            }
        }
        objects_[e.id] = go;
    }

    void MakeOne(const Entity& e, const SpikesDef& s) {
        Sharp* sharp = CharacterTemplates::CreateSpikes(e.position, s.count, s.canImpale);
        sharp->gameObject().name = e.id;
        sharp->transform().SetRotationZ(e.rotation);
        sharp->deathType = s.deathType;
        sharp->impaleSound = s.impaleSound;
        bodies_[e.id] = sharp->rigidthis.get();
        objects_[e.id] = &sharp->gameObject();
    }

    void MakeOne(const Entity& e, const FireDef& f) {
        // A fire is registered among fires and objects but not as a body. Switch actions look in
        // the fires map first and call SetOn instead of toggling the whole object.
        KillOnTriggerEnter2D* fire = CharacterTemplates::CreateFire(e.position, f.width);
        fire->gameObject().name = e.id;
        fire->transform().SetRotationZ(e.rotation);
        fire->SetOn(f.isOn);
        fire->deathType = f.deathType;
        fires_[e.id] = fire;
        objects_[e.id] = &fire->gameObject();
    }

    void MakeOne(const Entity& e, const GlueDef& g) {
        Glue* glue = CharacterTemplates::CreateGluePad(e.position, g.width);
        glue->gameObject().name = e.id;
        glue->transform().SetRotationZ(e.rotation);
        glue->stickingSound = g.stickingSound;
        bodies_[e.id] = glue->rigidthis.get();
        objects_[e.id] = &glue->gameObject();
    }

    void MakeOne(const Entity& e, const ExplosiveDef& x) {
        Explosive* bomb = CharacterTemplates::CreateBarrel(e.position);
        GameObject& go = bomb->gameObject();
        go.name = e.id;
        go.transform().SetRotationZ(e.rotation);
        auto* rb = go.GetComponent<Rigidbody2D>();
        // The template brings the rigidbody, and the file's type and mass replace whatever the
        // template set.
        rb->SetBodyType(x.bodyType);
        rb->SetMass(x.mass);
        bomb->explodeOnCollision = x.explodeOnCollision;
        bomb->radius = x.radius;
        bomb->ropePiecesPushExtraRadius = x.ropePiecesPushExtraRadius;
        bomb->velocityAtNoDistance = x.velocityAtNoDistance;
        bomb->minVelocityAtNoDistancePercent = x.minVelocityAtNoDistancePercent;
        bomb->maxVelocityAtNoDistancePercent = x.maxVelocityAtNoDistancePercent;
        bomb->ropeCutType = x.ropeCutType;
        bomb->timeSlowOnExplosion = x.timeSlowOnExplosion;
        bomb->delayedAfterTimeSlow = x.delayedAfterTimeSlow;
        bomb->delayedExplosion = x.delayedExplosion;
        // The ids listed here may belong to entities that are not made yet, so they are kept aside
        // and resolved in MakeRopeManager. The pointer refers into the level data, which outlives
        // the Builder.
        pendingNoExplosion_.push_back({bomb, &x.noExplosionOnCollisionWithThese});
        Knobs(x.knobs, *rb, nullptr);
        bodies_[e.id] = rb;
        explosives_[e.id] = bomb;
        objects_[e.id] = &go;
    }

    void MakeOne(const Entity& e, const AttractorDef& a) {
        GameObject* go = Root(e, "Attractor");
        auto* pull = go->AddComponent<GravitySource>();
        pull->pullForce = a.pullForce;
        pull->maxPullForce = a.maxPullForce;
        // A glowing core in rings that read as a pull towards the middle.
        Picture(go->transform(), "Halo", Sprite::Circle(1.6f), {0.55f, 0.35f, 0.95f, 0.18f}, kBodyOrder - 2);
        Picture(go->transform(), "Ring", Sprite::Circle(1.1f).WithOutline(0.05f, {0.62f, 0.45f, 1, 0.8f}),
                {0, 0, 0, 0}, kBodyOrder - 1);
        Picture(go->transform(), "Core", Sprite::Circle(0.5f).WithOutline(0.05f, {0.3f, 0.16f, 0.55f}),
                {0.75f, 0.6f, 1}, kBodyOrder + 1);
        Picture(go->transform(), "Eye", Sprite::Circle(0.18f), {1, 1, 1, 0.9f}, kBodyOrder + 2,
                {-0.07f, 0.07f});
        // Switched off, it waits hidden for "activate" or "switchOn": a pull that starts on would set
        // every body moving in the first step, before an action at 0 s could switch it off.
        if (!a.isOn) go->SetActive(false);
        // Registered even when it starts hidden, because an action finds its target through this
        // map and not by searching the scene.
        objects_[e.id] = go;
    }

    void MakeOne(const Entity& e, const DecorDef& d) {
        GameObject* go = Root(e, "Decor");
        auto* r = go->AddComponent<SpriteRenderer>();
        // Decoration has neither collider nor rigidbody, and zero roundness gives its boxes sharp
        // corners.
        Sprite s = SpriteOf(d.shape, 0);
        r->sprite = d.outline ? s.WithOutline(0.05f, *d.outline) : s;
        r->color = d.color;
        r->sortingOrder = d.order;
        objects_[e.id] = go;
    }

    RopeManager* MakeRopeManager() {
        const RopeManagerDef& m = d_.ropeManager;
        auto* rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
        const JointTypes joint = m.JointType;
        // The callback gets its own copy of the joint type and so does not depend on the level
        // data, which BuildLevelScene destroys once the level is built.
        rm->RopePrefab = RopeTemplates::RopePrefab([joint](Rope& r) { r.JointType = joint; });
        rm->RopeCount = m.RopeCount;
        rm->customRopePieceMass = m.customRopePieceMass;
        rm->customRopePieceLinearDrag = m.customRopePieceLinearDrag;
        rm->customRopeSpringPieceFreq = m.customRopeSpringPieceFreq;
        rm->customLenOfEachLink = m.customLenOfEachLink;
        rm->_customExtraRopePieces = m._customExtraRopePieces;
        rm->speedAdjust = m.speedAdjust;
        rm->delayBeforeMaking = m.delayBeforeMaking;
        // A mask with the single bit of the block layer, matching the layer that impassable bodies
        // were given.
        rm->ImpassableLayers = 1u << kBlockLayer;
        for (const PremadeRope& p : m.premadeRopes)
            rm->premadeRopes.push_back(
                {Find(knobs_, p.StartCon, "knob"), Find(knobs_, p.EndCon, "knob"), p.ExtraRopePieces});
        // Every entity exists by now, so the ids put aside by the explosives can be resolved. An
        // id that names nothing fails the build here.
        for (auto& [bomb, ids] : pendingNoExplosion_)
            for (const std::string& id : *ids)
                bomb->noExplosionOnCollisionWithThese.push_back(&Find(objects_, id, "object")->transform());
        return rm;
    }

    LevelManager* MakeLevelManager(Camera* cam, RopeManager* rm) {
        const LevelManagerDef& m = d_.levelManager;
        GameObject* go = GameObject::Create("LevelManager");
        auto* lm = go->AddComponent<LevelManager>();
        lm->Camera_ = cam;
        lm->CurrentRopeManager = rm;
        lm->CanCut = m.CanCut;
        lm->NormalTimeDurationAtLevelStart = m.NormalTimeDurationAtLevelStart;
        lm->LerpDurationToSuperSlowAtLevelStart = m.LerpDurationToSuperSlowAtLevelStart;
        lm->ExtraWaitBeforePlaying = m.ExtraWaitBeforePlaying;
        lm->MoneyReward = m.MoneyReward;
        lm->TipReward__ = m.TipReward__;
        lm->HasTip = m.HasTip;
        lm->winLoseCheckDelay = m.winLoseCheckDelay;
        lm->AutoTimeSlow = m.AutoTimeSlow;
        // Tip ropes are stored as pairs of knobs, not ids, so an unknown knob stops the build
        // instead of surfacing when the tip is shown.
        for (const TipRope& t : m.TipRopes)
            lm->TipRopes.push_back({Find(knobs_, t.StartCon, "knob"), Find(knobs_, t.EndCon, "knob")});
        // A cut names its rope by the rope's knobs: the rope itself is made only after the level starts.
        for (const TipCut& c : m.TipCuts) {
            // The index refers to the premade ropes in file order, and at() throws when it is out
            // of range, so a bad cut ends the build like an unknown id does.
            const PremadeRope& rope = d_.ropeManager.premadeRopes.at(c.rope);
            lm->TipCuts.push_back(
                {Find(knobs_, rope.StartCon, "knob"), Find(knobs_, rope.EndCon, "knob"), c.at, c.after});
        }
        lm->ShowFailImage = m.ShowFailImage;
        lm->FailImage = MakeFailStamp(cam);
        lm->ExtraDelaysLikeDimedTutorials = m.ExtraDelaysLikeDimedTutorials;
        lm->gravity = m.gravity;
        lm->ObjectPoolBlood = CharacterTemplates::CreateBloodPool(&go->transform());
        auto* ids = go->AddComponent<LevelKnobs>();
        // Keeps the file's ids next to the live objects, since the Builder's own maps go away with
        // it. Knobs arrive sorted by id because they come out of a map; ropes keep the order of
        // the file.
        for (const auto& [id, knob] : knobs_)
            ids->knobs.emplace_back(id, knob);
        for (const PremadeRope& p : d_.ropeManager.premadeRopes)
            ids->ropes.push_back({p.id, Find(knobs_, p.StartCon, "knob"), Find(knobs_, p.EndCon, "knob")});
        return lm;
    }

    // A red stamp over the middle of the view, shown on a loss.
    GameObject* MakeFailStamp(Camera* cam) {
        GameObject* go = GameObject::Create("FailImage");
        // Placed relative to the camera but at depth 0, as the camera itself stands at -10. For a
        // camera at (3, 2) the stamp goes to (3, 3.5), a little above the middle of the view.
        Vec3 at = cam->transform().position();
        go->transform().SetPosition({at.x, at.y + 1.5f, 0});
        go->transform().SetRotationZ(-12);
        const Color red{0.86f, 0.12f, 0.12f, 0.92f};
        Picture(go->transform(), "Ring", Sprite::Circle(3.2f).WithOutline(0.22f, red), {1, 1, 1, 0.15f}, 90);
        // Two bars of the same size at 45 and -45 degrees make the cross inside the ring, one
        // order above it so they cover its edge.
        Picture(go->transform(), "Bar", Sprite::RoundedBox({3.6f, 0.22f}, 0.1f), red, 91, {}, 45);
        Picture(go->transform(), "Bar", Sprite::RoundedBox({3.6f, 0.22f}, 0.1f), red, 91, {}, -45);
        return go;
    }

    void MakeTimeComponents() {
        if (d_.slowMotion) {
            auto* s = GameObject::Create("SlowMotionStuff")->AddComponent<SlowMotionStuff>();
            // The file's definition and the runtime type are separate structs, so a field added to
            // both must be copied here as well, or the file's value is lost.
            auto copy = [](const LerpInfoDef& from, LerpInfo& to) {
                to.Active = from.Active;
                to.TimeScale = from.TimeScale;
                to.Duration = from.Duration;
                to.WaitAfter = from.WaitAfter;
                to.DelayedStartUnscaled = from.DelayedStartUnscaled;
                to.DelayedStartScaled = from.DelayedStartScaled;
            };
            copy(d_.slowMotion->lerpAfterAllRopeConnect, s->lerpAfterAllRopeConnect);
            copy(d_.slowMotion->lerpAfterDelay, s->lerpAfterDelay);
        }
        // A level without delayed actions gets no DelayedAction object at all.
        if (d_.delayedActions.empty()) return;
        auto* delayed = GameObject::Create("DelayedAction")->AddComponent<DelayedAction>();
        for (const DelayedEventDef& def : d_.delayedActions) {
            DelayedEvents ev;
            ev.DelayScaledTime = def.DelayScaledTime;
            ev.DelayUnScaledTime = def.DelayUnScaledTime;
            // Listeners are added in file order, and one event may carry several actions that
            // share its two delays.
            for (const ActionDef& a : def.Action_)
                ev.Action_.AddListener(Action(a));
            delayed->delayedActions.push_back(std::move(ev));
        }
    }

    // What one entry does; bodies that slept on something now gone wake up after it.
    std::function<void()> Action(const ActionDef& a) {
        // The target is resolved now, while the level is being built, so a wrong id sends the game
        // to the menu at load and not in the middle of play.
        std::function<void()> act = ActionBody(a);
        return [act] {
            act();
            // Searches when the action runs, so bodies created after the build are included.
            // Static and kinematic bodies are left alone.
            for (Rigidbody2D* rb : FindObjectsOfType<Rigidbody2D>())
                if (rb->bodyType() == RigidbodyType2D::Dynamic) rb->WakeUp();
        };
    }

    std::function<void()> ActionBody(const ActionDef& a) {
        // Runs for all kinds of action, so the target must be a registered object even where a
        // more specific map is used below. The returned closures outlive the Builder, so they hold
        // references and check them again when they fire.
        Ref<GameObject> target = Find(objects_, a.target, "object");
        switch (a.kind) {
            case ActionDef::Kind::Explode: {
                // Exploding insists on an explosive and throws otherwise, whereas the switch and
                // dynamic actions accept a target that is not in their own map.
                Ref<Explosive> bomb = Find(explosives_, a.target, "explosive");
                return [bomb] {
                    if (Explosive* b = bomb.get()) b->Explode(0);
                };
            }
            case ActionDef::Kind::SwitchOn:
            case ActionDef::Kind::SwitchOff: {
                auto it = fires_.find(a.target);
                // An id that is no fire leaves this null, and the closure then switches the whole
                // object on or off. That is how a hidden attractor answers to "switchOn".
                Ref<KillOnTriggerEnter2D> fire = it == fires_.end() ? nullptr : it->second;
                const bool on = a.kind == ActionDef::Kind::SwitchOn;
                return [fire, target, on] {
                    if (KillOnTriggerEnter2D* f = fire.get())
                        f->SetOn(on);
                    else if (GameObject* go = target.get())
                        go->SetActive(on);
                };
            }
            case ActionDef::Kind::MakeDynamic: {
                auto it = bodies_.find(a.target);
                // A target without a rigidbody under its id gives a null reference, and the action
                // then changes nothing apart from the general wake-up in Action.
                Ref<Rigidbody2D> body = it == bodies_.end() ? nullptr : it->second;
                return [body] {
                    if (Rigidbody2D* b = body.get()) {
                        b->SetBodyType(RigidbodyType2D::Dynamic);
                        b->WakeUp();
                    }
                };
            }
            case ActionDef::Kind::Activate:
            case ActionDef::Kind::Deactivate:
            default: {
                // Kinds not listed above also end up here and act as a deactivation, so a new kind
                // needs its own case.
                const bool on = a.kind == ActionDef::Kind::Activate;
                return [target, on] {
                    if (GameObject* go = target.get()) go->SetActive(on);
                };
            }
        }
    }

    // Borrowed, not copied: the data must live until Build returns, and pendingNoExplosion_ points
    // into it as well.
    const LevelData& d_;
    std::map<std::string, Connectable*> knobs_;
    std::map<std::string, Rigidbody2D*> bodies_;
    std::map<std::string, GameObject*> objects_;
    std::map<std::string, CharacterC*> characters_;
    std::map<std::string, Explosive*> explosives_;
    std::map<std::string, KillOnTriggerEnter2D*> fires_;
    std::vector<std::pair<Explosive*, const std::vector<std::string>*>> pendingNoExplosion_;
};

// Takes the game back to the menu in place of a level that could not be built.
void FallBackToMenu(Scene& scene) {
    // Either manager may be absent: the failure can come before a level manager exists, and a game
    // without a GameManager has no menu to return to.
    GameManager* gm = GameManager::Instance.get();
    LevelManager* half = LevelManager::Instance.get();
    // A manager that woke before the failure is unloaded with its level by the exit.
    const bool exitUnloads = gm && half && half->gameObject().scene() == &scene;
    if (!exitUnloads) Engine::Current().sceneManager().UnloadSceneAsync(&scene);
    if (!gm) return;
    gm->ExitLevel();
    // Cleared after the exit has run, so the failed level is no longer named as the current one.
    GameManager::currentLevelSceneName.clear();
}

}  // namespace

LevelManager* BuildLevel(const LevelData& data) {
    // Declared before the Builder runs, so it spans the creation of every object of the level and
    // also closes when Build throws.
    Engine::ConstructionScope scope;
    return Builder(data).Build();
}

void BuildLevelScene(Scene& scene, const std::filesystem::path& file) {
    LevelData data;
    try {
        // Nothing has been made at this point, so a file that does not load leaves no objects of
        // the level behind.
        data = LoadLevelFile(file);
    } catch (const LevelFileError& e) {
        Log::Error("level ", e.what(), "; back to the menu");
        FallBackToMenu(scene);
        return;
    }
    try {
        // A throw from here can leave a half-built level in the scene; the fallback unloads the
        // scene as a whole, so the Builder needs no clean-up of its own. Catching std::exception
        // covers the Builder's runtime errors as well as the out-of-range index of a tip cut.
        BuildLevel(data);
    } catch (const std::exception& e) {
        Log::Error("level ", e.what(), "; back to the menu");
        FallBackToMenu(scene);
    }
}

}  // namespace knot::level
