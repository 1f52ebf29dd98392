/*
 * Builds ragdoll characters and level hazards wholly in code: objects, physics bodies, joints,
 * pictures and the references between components. A character is made by one Builder, which adds
 * the root components first, then the limbs from the pelvis outward, and last switches off
 * collisions among the body's own colliders and hands the limb bodies to the mass component.
 * CreateCharacter then passes the result to an optional dresser, a hook kept between calls.
 * Spikes, glue, fire and barrels are built independently of the Builder, and each function returns
 * the component that drives the hazard. Fireballs and blood are wrapped as prefabs around a lambda
 * that assembles the object.
 */
#include "characters/CharacterTemplates.h"

#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/Explosive.h"
#include "characters/EyeTarget.h"
#include "characters/FaceManager.h"
#include "characters/FireBall.h"
#include "characters/Glue.h"
#include "characters/Health.h"
#include "characters/KillOnTriggerEnter2D.h"
#include "characters/ObjectPool.h"
#include "characters/Props.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "characters/Sharp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "rope/Connectable.h"
#include "rope/MassC.h"
#include "rope/RopeTemplates.h"
#include "rope/RopeTypes.h"

namespace knot::CharacterTemplates {
namespace {

// Null means characters stay exactly as the Builder made them.
Dresser dresser_ = nullptr;
// Clears the hook when the static reset runs, so a dresser set earlier does not carry over.
StaticReset resetDresser([] { dresser_ = nullptr; });

// Ink is both the default outline colour in Picture and the fill of drawn strokes such as brows
// and dead eyes.
constexpr Color kInk{0.13f, 0.09f, 0.1f, 1};
constexpr float kLine = 0.028f;

// Sorting orders, back to front.
constexpr int kLegOrder = 4;
// The gaps between these values are used up by offsets. The head at 11, for instance, puts hair at
// 12 and a ponytail at 10, and a belt at chest + 1 = 8 still lies under the arms at 9. Check the
// offsets before moving a value.
constexpr int kPelvisOrder = 6;
constexpr int kChestOrder = 7;
constexpr int kArmOrder = 9;
constexpr int kHeadOrder = 11;
constexpr int kFaceOrder = 13;
// Hazards count upward from here, so their front pieces reach into the range of the limbs: the
// fire's logs use 2 + 7 = 9, level with the arms and in front of legs and chest.
constexpr int kHazardOrder = 2;

}  // namespace

// The rows are filled by position, so their order must follow the fields of Palette. An unknown
// look falls through to the boy's colours.
Palette PaletteOf(Look look) {
    switch (look) {
        case Look::Girl:
            return {{1.0f, 0.84f, 0.7f},  {0.95f, 0.36f, 0.55f}, {1.0f, 0.84f, 0.7f},
                    {0.55f, 0.16f, 0.3f}, {0.98f, 0.62f, 0.2f},  {1, 1, 1},
                    {0.16f, 0.1f, 0.08f}, {0.5f, 0.1f, 0.12f}};
        case Look::Demon:
            return {{0.86f, 0.2f, 0.17f},  {0.38f, 0.2f, 0.44f}, {0.26f, 0.14f, 0.3f},  {0.12f, 0.07f, 0.1f},
                    {0.98f, 0.92f, 0.78f}, {1.0f, 0.88f, 0.2f},  {0.12f, 0.04f, 0.04f}, {0.3f, 0.02f, 0.04f}};
        case Look::Boy:
        default:
            return {{1.0f, 0.82f, 0.66f}, {0.2f, 0.52f, 0.92f},  {0.2f, 0.24f, 0.42f},
                    {0.3f, 0.18f, 0.1f},  {0.42f, 0.24f, 0.12f}, {1, 1, 1},
                    {0.16f, 0.1f, 0.08f}, {0.5f, 0.1f, 0.12f}};
    }
}

// The points are in the head's local frame, because HeadTop places the shape without an offset.
// The first eight run over the crown from x = -0.27 to 0.28, and the last five come back as a
// jagged fringe.
std::vector<Vec2> BoyHairOutline() {
    // A cap of hair over the brow.
    return {{-0.27f, 0.02f}, {-0.25f, 0.14f}, {-0.17f, 0.24f}, {-0.05f, 0.29f}, {0.08f, 0.29f},
            {0.2f, 0.24f},   {0.27f, 0.13f},  {0.28f, 0.02f},  {0.2f, 0.1f},    {0.1f, 0.07f},
            {0.02f, 0.12f},  {-0.08f, 0.08f}, {-0.18f, 0.12f}};
}

namespace {

// Hangs a picture on its own child object, so it follows the parent's movement and rotation
// without touching physics. The returned renderer's transform can serve as the parent of finer
// details, as the face does with pupils and fangs.
SpriteRenderer* Picture(Transform& parent, const char* name, Sprite sprite, Color color, int order,
                        Vec2 at = {}, float rotation = 0, bool outline = true) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(Vec3(at));
    go->transform().SetLocalRotationZ(rotation);
    auto* r = go->AddComponent<SpriteRenderer>();
    // Small details pass false for the outline: a line of 0.028 would swamp a shape such as the
    // eye's glint, which is only 0.025 across.
    r->sprite = outline ? sprite.WithOutline(kLine, kInk) : std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

// Scales the colour channels and keeps alpha, so a factor below 1 darkens without making the
// picture more transparent. A red of 0.85 at 0.6 becomes 0.51. Nothing is clamped, so factors
// above 1 can leave the 0 to 1 range.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Sets up a single short spurt of droplets, shared by severed limbs and the pooled blood, which
// differ only in colour and count arguments.
ParticleSystem* Spray(GameObject* go, Color color, int count) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 1;
    ps->emissionRate = 0;
    // With the steady rate at zero and looping off, this burst at time zero is the sole source of
    // particles.
    ps->bursts = {{0, count}};
    ps->startLifetime = {0.35f, 0.7f};
    ps->startSpeed = {1.5f, 3.2f};
    ps->startSize = {0.05f, 0.11f};
    ps->startColor = ps->startColorMax = color;
    ps->gravityModifier = 1;
    ps->shapeAngle = 22;
    ps->endSizeFactor = 0.4f;
    // Gives 15, in front of the eyes and mouths at 13.
    ps->sortingOrder = kFaceOrder + 2;
    return ps;
}

// Handles to one freshly made limb, passed by reference between the Builder's steps. It owns
// nothing, so copying it is cheap and dropping it destroys nothing.
struct Limb {
    GameObject* go = nullptr;
    RagdollPart* part = nullptr;
    Rigidbody2D* rb = nullptr;
};

// Good for one character: Build fills the members as it goes and the helpers read them, so no
// helper may run before Build has set root_, character_ and body_. A second Build on the same
// object would still hold the first body's colliders.
class Builder {
  public:
    explicit Builder(const CharacterSetup& setup) : setup_(setup), pal_(PaletteOf(setup.look)) {}
    CharacterC* Build();

  private:
    Limb NewLimb(const char* name, Vec2 center, float mass);
    Limb CapsuleLimb(const char* name, Vec2 center, Vec2 size, float mass, Color color, int order);
    void Hinge(const Limb& limb, const Limb& parent, Vec2 pivot, float min, float max);
    void Severable(const Limb& limb, Vec2 woundLocal);
    void Face(const Limb& head);
    void HeadTop(const Limb& head);
    void Hand(const Limb& forearm, bool left, float handY);
    GameObject* HeldObject(Transform& hand, bool left);
    bool bad() const { return setup_.look == Look::Demon; }

    // Held by reference, so the setup must outlive the builder. CreateCharacter uses both within a
    // single call.
    const CharacterSetup& setup_;
    Palette pal_;
    // The root carries the character-wide components, while body_ below it is the parent of the
    // limbs and defines the frame their positions are given in.
    GameObject* root_ = nullptr;
    GameObject* body_ = nullptr;
    CharacterC* character_ = nullptr;
    // Collects the limb colliders that must ignore one another at the end of Build. The eye
    // target's trigger circle is deliberately not among them.
    std::vector<Collider2D*> colliders_;
};

// Makes the parts common to every limb: body, ragdoll part, impale handling and impact sound. It
// adds no collider and no picture; the caller must supply both and push the collider to
// colliders_.
Limb Builder::NewLimb(const char* name, Vec2 center, float mass) {
    Limb limb;
    limb.go = GameObject::Create(name, &body_->transform());
    limb.go->layer = kCharacterLayer;
    // The position must be set before Hinge is called, because the hinge anchor is worked out from
    // where the limb stands at that moment.
    limb.go->transform().SetLocalPosition(Vec3(center));
    limb.rb = limb.go->AddComponent<Rigidbody2D>();
    limb.rb->SetMass(mass);
    limb.rb->SetDrag(0.05f);
    // A little spin damping lets a hanging body come to rest instead of shivering.
    limb.rb->SetAngularDrag(0.8f);
    limb.part = limb.go->AddComponent<RagdollPart>();
    limb.part->ThisRigid = limb.rb;
    limb.part->Character_ = character_;
    auto* impalable = limb.go->AddComponent<Impalable>();
    // Every limb reports to the same character, so impaling a foot or the head arrives at the one
    // OnImpaled handler.
    impalable->onImpale.AddListener(Ref<CharacterC>(character_), &CharacterC::OnImpaled);
    auto* sound = limb.go->AddComponent<SoundOnCol>();
    sound->soundMat = SoundMaterials::RagdollPart;
    sound->RagdollPartCharacter = character_;
    return limb;
}

// The same size feeds the collider and the picture, so what the player sees matches what collides,
// apart from the outline.
Limb Builder::CapsuleLimb(const char* name, Vec2 center, Vec2 size, float mass, Color color, int order) {
    Limb limb = NewLimb(name, center, mass);
    auto* cap = limb.go->AddComponent<CapsuleCollider2D>();
    cap->SetSize(size);
    cap->SetFriction(0.6f);
    colliders_.push_back(cap);
    Picture(limb.go->transform(), "Look", Sprite::Capsule(size), color, order);
    return limb;
}

// Ties a limb to its parent body at a pivot, with the swing limited to a range in degrees. Both
// limbs must already stand in their build pose.
void Builder::Hinge(const Limb& limb, const Limb& parent, Vec2 pivot, float min, float max) {
    auto* hinge = limb.go->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(parent.rb);
    // The pivot is given in the character's frame, like the limb positions.
    Vec3 world = body_->transform().TransformPoint(Vec3(pivot));
    // Going through world space cancels the character's own position and leaves the pivot relative
    // to the limb. The chest at y = 0.33 with a pivot at 0.1 gets an anchor of -0.23, near its
    // lower end.
    hinge->SetAnchor(limb.go->transform().InverseTransformPoint(world).xy());
    hinge->SetUseLimits(true);
    hinge->SetLimits({min, max});
    limb.part->HingeJoint = hinge;
}

// Marks a limb as one that can come off and prepares the blood for it. The wound is given in the
// limb's own frame, close to the end that joins the parent: 0.16 on an upper arm whose half length
// is 0.18.
void Builder::Severable(const Limb& limb, Vec2 woundLocal) {
    limb.part->CanBeSeparated = true;
    ParticleSystem* blood =
        Spray(GameObject::Create("SeveredBlood", &limb.go->transform()), {0.62f, 0.02f, 0.05f, 1}, 10);
    blood->transform().SetLocalPosition(Vec3(woundLocal));
    // The spurt belongs to the moment of severing, so its object starts inactive and the ragdoll
    // part keeps the reference.
    blood->gameObject().SetActive(false);
    limb.part->SeveredBlood = blood;
}

// Adds pictures only, so hair and horns never change how the head collides. Order head - 1 puts a
// piece behind the skull, head + 1 in front of it. A new look needs its own case here, or its head
// stays bare.
void Builder::HeadTop(const Limb& head) {
    Transform& t = head.go->transform();
    switch (setup_.look) {
        case Look::Boy: {
            Picture(t, "Hair", Sprite::Polygon(BoyHairOutline()), pal_.hair, kHeadOrder + 1);
            break;
        }
        case Look::Girl: {
            // A high ponytail behind the head and bangs in front.
            Picture(t, "Ponytail", Sprite::Capsule({0.2f, 0.46f}), Shade(pal_.hair, 0.92f), kHeadOrder - 1,
                    {0.25f, 0.08f}, -28);
            // Two steps above the head, so it lies over the bangs, which use one step.
            Picture(t, "Bow", Sprite::Circle(0.13f), {0.95f, 0.25f, 0.45f}, kHeadOrder + 2, {0.18f, 0.24f});
            std::vector<Vec2> bangs{{-0.29f, -0.06f}, {-0.28f, 0.12f}, {-0.19f, 0.25f}, {-0.04f, 0.3f},
                                    {0.1f, 0.3f},     {0.23f, 0.23f},  {0.29f, 0.1f},   {0.29f, -0.06f},
                                    {0.22f, 0.07f},   {0.1f, 0.11f},   {-0.04f, 0.09f}, {-0.2f, 0.12f},
                                    {-0.24f, 0.02f}};
            Picture(t, "Hair", Sprite::Polygon(bangs), pal_.hair, kHeadOrder + 1);
            break;
        }
        case Look::Demon: {
            std::vector<Vec2> horn{{-0.06f, 0}, {0.06f, 0}, {0.02f, 0.2f}, {-0.05f, 0.26f}};
            // Horns and ears are named by the viewer's side: this one sits at x = -0.17, while the
            // face and the limbs call negative x the character's right.
            Picture(t, "HornLeft", Sprite::Polygon(horn), pal_.hair, kHeadOrder - 1, {-0.17f, 0.17f}, 25);
            // The left horn mirrored in x, with the last two points swapped so that the outline
            // still runs in the same direction.
            std::vector<Vec2> hornR{{-0.06f, 0}, {0.06f, 0}, {0.05f, 0.26f}, {-0.02f, 0.2f}};
            Picture(t, "HornRight", Sprite::Polygon(hornR), pal_.hair, kHeadOrder - 1, {0.17f, 0.17f}, -25);
            std::vector<Vec2> ear{{0, 0.06f}, {0.16f, 0.1f}, {0, -0.06f}};
            Picture(t, "EarRight", Sprite::Polygon(ear), pal_.skin, kHeadOrder - 1, {0.22f, 0.02f});
            std::vector<Vec2> earL{{0, 0.06f}, {-0.16f, 0.1f}, {0, -0.06f}};
            Picture(t, "EarLeft", Sprite::Polygon(earL), pal_.skin, kHeadOrder - 1, {-0.22f, 0.02f});
            break;
        }
    }
}

// Draws every expression up front and stores the objects in FaceManager, so changing expression is
// a matter of switching objects on and off. FaceManager must already be on the root.
void Builder::Face(const Limb& head) {
    Transform& t = head.go->transform();
    auto* face = root_->GetComponent<FaceManager>();
    const float eyeY = 0.04f, eyeX = 0.105f;
    const float eyeD = bad() ? 0.14f : 0.165f;
    // Builds one eye in its living and dead form and writes the results through the reference
    // arguments into the matching FaceManager fields.
    auto eye = [&](const char* name, float x, Ref<GameObject>& alive, Ref<Transform>& pupil,
                   Ref<GameObject>& dead) {
        Sprite white = bad() ? Sprite::Capsule({eyeD * 1.2f, eyeD * 0.8f}) : Sprite::Circle(eyeD);
        // A demon's narrow eyes tilt in mirrored fashion because the angle depends on x: -0.105
        // gives +12.6 degrees and 0.105 gives -12.6.
        SpriteRenderer* e =
            Picture(t, name, white, pal_.eyeWhite, kFaceOrder, {x, eyeY}, bad() ? -x * 120 : 0);
        alive = &e->gameObject();
        Sprite p = bad() ? Sprite::Capsule({0.04f, 0.09f}) : Sprite::Circle(0.09f);
        // The pupil hangs on the white and the glint on the pupil, so moving the pupil's transform
        // carries the glint along.
        SpriteRenderer* pr = Picture(e->transform(), "Pupil", p, pal_.pupil, kFaceOrder + 1, {}, 0, false);
        Picture(pr->transform(), "Glint", Sprite::Circle(0.025f), {1, 1, 1, 0.95f}, kFaceOrder + 2,
                {0.014f, 0.016f}, 0, false);
        pupil = &pr->transform();
        // The crossed strokes hang on the head beside the living eye, not inside it, so one can be
        // shown while the other is switched off. They start hidden.
        GameObject* x1 = GameObject::Create("DeadEye", &t);
        x1->transform().SetLocalPosition({x, eyeY, 0});
        Picture(x1->transform(), "Stroke", Sprite::Capsule({0.15f, 0.04f}), kInk, kFaceOrder, {}, 45, false);
        Picture(x1->transform(), "Stroke", Sprite::Capsule({0.15f, 0.04f}), kInk, kFaceOrder, {}, -45, false);
        x1->SetActive(false);
        dead = x1;
    };
    // Negative x is the character's own right, which appears on the left of the screen.
    eye("EyeRight", -eyeX, face->aliveEyeRight, face->rightPupil, face->deadEyeRight);
    eye("EyeLeft", eyeX, face->aliveEyeLeft, face->leftPupil, face->deadEyeLeft);
    if (!bad()) {
        Picture(t, "CheekRight", Sprite::Circle(0.08f), {1, 0.45f, 0.45f, 0.35f}, kFaceOrder,
                {-0.17f, -0.08f}, 0, false);
        Picture(t, "CheekLeft", Sprite::Circle(0.08f), {1, 0.45f, 0.45f, 0.35f}, kFaceOrder, {0.17f, -0.08f},
                0, false);
    } else {
        // The opposite angles lower the inner ends of the brows, giving a scowl. They are drawn
        // above the pupils and glints.
        Picture(t, "BrowRight", Sprite::Capsule({0.15f, 0.035f}), kInk, kFaceOrder + 3, {-0.1f, 0.12f}, -22,
                false);
        Picture(t, "BrowLeft", Sprite::Capsule({0.15f, 0.035f}), kInk, kFaceOrder + 3, {0.1f, 0.12f}, 22,
                false);
    }

    // Shared anchor of the four mouths. The empty "Mouth" transform made in Build uses the same
    // point, so move both together.
    const Vec2 m{0, -0.12f};
    // Happy: a wide grin.
    std::vector<Vec2> grin{{-0.1f, 0.02f},  {0.1f, 0.02f},    {0.08f, -0.04f},
                           {0.03f, -0.07f}, {-0.03f, -0.07f}, {-0.08f, -0.04f}};
    SpriteRenderer* happy = Picture(t, "MouthHappy", Sprite::Polygon(grin), pal_.mouth, kFaceOrder, m);
    if (bad()) {
        std::vector<Vec2> fang{{-0.02f, 0}, {0.02f, 0}, {0, -0.035f}};
        Picture(happy->transform(), "Fang", Sprite::Polygon(fang), {1, 1, 1}, kFaceOrder + 1,
                {-0.05f, 0.015f}, 0, false);
        Picture(happy->transform(), "Fang", Sprite::Polygon(fang), {1, 1, 1}, kFaceOrder + 1, {0.05f, 0.015f},
                0, false);
    }
    // Scared: a small open "o".
    SpriteRenderer* scared = Picture(t, "MouthScared", Sprite::Capsule({0.08f, 0.1f}), pal_.mouth, kFaceOrder,
                                     m + Vec2{0, -0.01f});
    // Pressure: teeth clenched.
    SpriteRenderer* pressure =
        Picture(t, "MouthPressure", Sprite::RoundedBox({0.17f, 0.06f}, 0.025f), {1, 1, 1}, kFaceOrder, m);
    Picture(pressure->transform(), "Gap", Sprite::Box({0.15f, 0.012f}), kInk, kFaceOrder + 1, {}, 0, false);
    // Dead: a slack line with the tongue out.
    SpriteRenderer* dead =
        Picture(t, "MouthDead", Sprite::Capsule({0.15f, 0.03f}), kInk, kFaceOrder, m, -6, false);
    // One step behind the line of the lips, so the tongue seems to hang out from under it.
    Picture(dead->transform(), "Tongue", Sprite::Capsule({0.05f, 0.07f}), {0.95f, 0.45f, 0.5f},
            kFaceOrder - 1, {0.03f, -0.025f});
    face->mouthHappy = &happy->gameObject();
    face->mouthScared = &scared->gameObject();
    face->mouthPressure = &pressure->gameObject();
    face->mouthDead = &dead->gameObject();
    // Scared is the expression a character starts with; a demon grins instead.
    happy->gameObject().SetActive(false);
    pressure->gameObject().SetActive(false);
    dead->gameObject().SetActive(false);
    if (bad()) {
        happy->gameObject().SetActive(true);
        scared->gameObject().SetActive(false);
        // Set together with the mouth objects above, so the stored expression agrees with the one
        // on show.
        face->Expresion = FaceExp::Happy;
    }
}

// Made for both hands whether or not they are free, since ApplyHands later decides what is
// visible. It consists of pictures alone, with no body or collider, so it adds no weight and
// cannot bump into anything. The origin is the centre of the hand.
GameObject* Builder::HeldObject(Transform& hand, bool left) {
    GameObject* held = GameObject::Create("ObjInHand", &hand);
    Transform& h = held->transform();
    if (bad()) {
        // A pitchfork held upright, leaning out past the shoulder.
        h.SetLocalRotationZ(left ? -14.0f : 14.0f);
        // The shaft is 1.5 long and centred at 0.3, so it ends at 1.05, and the fork starting at
        // 1.02 overlaps it slightly and leaves no gap.
        Picture(h, "Shaft", Sprite::Capsule({0.06f, 1.5f}), {0.45f, 0.27f, 0.14f}, kArmOrder + 2, {0, 0.3f});
        // One closed outline with three tines; the middle one reaches 0.26 and the outer two 0.22.
        std::vector<Vec2> fork{{-0.15f, 0},      {0.15f, 0},      {0.15f, 0.22f},  {0.1f, 0.22f},
                               {0.1f, 0.06f},    {0.025f, 0.06f}, {0.025f, 0.26f}, {-0.025f, 0.26f},
                               {-0.025f, 0.06f}, {-0.1f, 0.06f},  {-0.1f, 0.22f},  {-0.15f, 0.22f}};
        Picture(h, "Fork", Sprite::Polygon(fork), {0.62f, 0.64f, 0.7f}, kArmOrder + 2, {0, 1.02f});
    } else if (setup_.look == Look::Girl) {
        // A handbag hanging from the closed hand.
        Picture(h, "Strap", Sprite::Capsule({0.16f, 0.16f}).WithOutline(0.03f, {0.42f, 0.14f, 0.5f}),
                {0, 0, 0, 0}, kArmOrder - 1, {0, -0.1f}, 0, false);
        // The bag's top edge is at -0.12 and the strap's loop reaches down to about -0.18, so the
        // two join.
        Picture(h, "Bag", Sprite::RoundedBox({0.26f, 0.2f}, 0.05f), {0.62f, 0.3f, 0.75f}, kArmOrder - 1,
                {0, -0.22f});
        Picture(h, "Clasp", Sprite::Circle(0.05f), {1, 0.85f, 0.3f}, kArmOrder, {0, -0.17f});
    } else {
        // A balloon on a string.
        Picture(h, "String", Sprite::Box({0.012f, 0.75f}), kInk, kArmOrder - 1, {0, 0.37f}, 0, false);
        Picture(h, "Balloon", Sprite::Capsule({0.34f, 0.42f}),
                left ? Color{0.95f, 0.25f, 0.25f} : Color{0.3f, 0.8f, 0.45f}, kArmOrder - 1, {0, 0.92f});
        Picture(h, "Shine", Sprite::Capsule({0.06f, 0.12f}), {1, 1, 1, 0.7f}, kArmOrder, {-0.07f, 1.0f}, 20,
                false);
    }
    return held;
}

// Finishes a forearm with a palm collider, the open and closed hand pictures, the held object and
// the rope knob, then stores them in the character's fields for that side. MassC is looked up on
// the root, so it must have been added before.
void Builder::Hand(const Limb& forearm, bool left, float handY) {
    Transform& t = forearm.go->transform();
    // The palm goes on the forearm's own object, so arm and hand move as one body. Its radius of
    // 0.085 is half the open hand's width of 0.17.
    auto* palm = forearm.go->AddComponent<CircleCollider2D>();
    palm->SetRadius(0.085f);
    palm->SetOffset({0, handY});
    colliders_.push_back(palm);
    GameObject* hand = GameObject::Create(left ? "LeftHand" : "RightHand", &t);
    hand->transform().SetLocalPosition({0, handY, 0});
    Color skin = pal_.skin;
    SpriteRenderer* open = Picture(hand->transform(), "OpenHand", Sprite::Circle(0.17f), skin, kArmOrder + 1);
    // Arms hang at the sides, so a thumb at the inner edge lies at negative x for the left hand
    // and positive x for the right.
    Picture(open->transform(), "Thumb", Sprite::Capsule({0.06f, 0.1f}), skin, kArmOrder,
            {left ? -0.07f : 0.07f, 0.02f}, left ? 30.0f : -30.0f);
    SpriteRenderer* closed =
        Picture(hand->transform(), "ClosedHand", Sprite::Circle(0.15f), Shade(skin, 0.95f), kArmOrder + 1);
    Picture(closed->transform(), "Knuckles", Sprite::Capsule({0.1f, 0.022f}), Shade(skin, 0.7f),
            kArmOrder + 2, {0, 0.02f}, 0, false);
    GameObject* held = HeldObject(hand->transform(), left);
    // The knob is placed by a world position, unlike the other parts of the hand, which use the
    // local handY.
    Connectable* knob = RopeTemplates::CreateKnob(*forearm.rb, t.TransformPoint({0, handY, 0}).xy());
    if (auto* mass = root_->GetComponent<MassC>()) {
        // Both hands report to the same MassC, so it hears of a rope joining or leaving at either
        // one.
        knob->OnConnect.AddListener(Ref<MassC>(mass), &MassC::OnConnectedToRope);
        knob->OnDisconnect.AddListener(Ref<MassC>(mass), &MassC::OnDisconnectedFromRope);
    }
    if (left) {
        character_->leftOpenHand = &open->gameObject();
        character_->leftclosedHand = &closed->gameObject();
        character_->leftObjInHand = held;
        // The same knob is stored in two fields per side; keep them equal if it is ever replaced.
        character_->leftcon = knob;
        character_->leftHandCon = knob;
    } else {
        character_->RightOpenHand = &open->gameObject();
        character_->rightCloseHand = &closed->gameObject();
        character_->rightObjInHand = held;
        character_->rightcon = knob;
        character_->rightHandCon = knob;
    }
}

// Assembles the whole character at the requested position and returns its main component. The
// order matters: a limb must exist before anything hinges to it, and the collision and mass steps
// at the end need the complete body.
CharacterC* Builder::Build() {
    Engine::ConstructionScope scope;
    // Indexed by the numeric value of Look, so the names must stay in the order of the enum, and a
    // new look needs an entry or the read goes past the array.
    const char* names[] = {"Boy", "Girl", "Demon"};
    root_ = GameObject::Create(names[static_cast<int>(setup_.look)]);
    root_->transform().SetPosition(Vec3(setup_.position));
    // These components come before the limbs because NewLimb stores the character, Face fetches
    // FaceManager and Hand fetches MassC.
    auto* health = root_->AddComponent<Health>();
    character_ = root_->AddComponent<CharacterC>();
    auto* face = root_->AddComponent<FaceManager>();
    auto* ragdoll = root_->AddComponent<Ragdoll>();
    auto* mass = root_->AddComponent<MassC>();
    // True for demons as well, so this flag alone does not identify a boy.
    character_->IsBoy = setup_.look != Look::Girl;
    character_->IsBadGuy = bad();
    character_->Health_ = health;
    character_->faceManager = face;
    character_->Ragdoll_ = ragdoll;
    character_->MassC_ = mass;
    character_->leftHandFree = setup_.leftHandFree;
    character_->rightHandFree = setup_.rightHandFree;
    // Carries a death from the health component to the character's own handler.
    health->OnDie.AddListener(Ref<CharacterC>(character_), &CharacterC::OnDie);
    health->body = &root_->transform();
    if (bad()) health->bloodColor = {0.35f, 0.05f, 0.3f, 1};

    body_ = GameObject::Create("Body", &root_->transform());
    ragdoll->bodyRoot = body_;
    const bool girl = setup_.look == Look::Girl;

    // Pelvis at the origin; the rest stacked on it. x < 0 is the character's right.
    Limb pelvis = NewLimb("Pelvis", {0, 0}, 1.0f);
    {
        // Made by hand instead of through CapsuleLimb because this capsule lies on its side and is
        // drawn as a rounded box.
        auto* box = pelvis.go->AddComponent<CapsuleCollider2D>();
        box->SetSize({0.36f, 0.22f});
        box->SetDirection(CapsuleDirection2D::Horizontal);
        colliders_.push_back(box);
        Picture(pelvis.go->transform(), "Look", Sprite::RoundedBox({0.36f, 0.24f}, 0.09f), pal_.pants,
                kPelvisOrder);
    }
    ragdoll->Pelvis = pelvis.rb;
    face->pelvis = &pelvis.go->transform();

    // Spans y from 0.07 to 0.59 and so overlaps the pelvis, whose top is at 0.11. The pivot at 0.1
    // falls inside both, which keeps the waist closed when it bends.
    Limb chest = CapsuleLimb("Chest", {0, 0.33f}, {0.38f, 0.52f}, 1.0f, pal_.shirt, kChestOrder);
    Hinge(chest, pelvis, {0, 0.1f}, -25, 25);
    if (girl) {
        // The dress flares over the hips.
        std::vector<Vec2> skirt{{-0.16f, 0.08f}, {0.16f, 0.08f}, {0.27f, -0.3f}, {-0.27f, -0.3f}};
        Picture(chest.go->transform(), "Skirt", Sprite::Polygon(skirt), pal_.shirt, kChestOrder, {0, -0.2f});
        Picture(chest.go->transform(), "Belt", Sprite::Box({0.33f, 0.05f}), Shade(pal_.shirt, 0.75f),
                kChestOrder + 1, {0, -0.13f}, 0, false);
    } else if (bad()) {
        std::vector<Vec2> collar{{-0.16f, 0.2f}, {0.16f, 0.2f}, {0, 0.04f}};
        Picture(chest.go->transform(), "Collar", Sprite::Polygon(collar), pal_.skin, kChestOrder + 1, {});
    } else {
        Picture(chest.go->transform(), "Stripe", Sprite::Box({0.34f, 0.07f}), {1, 1, 1, 0.85f},
                kChestOrder + 1, {0, 0.02f}, 0, false);
    }

    Limb head = NewLimb("Head", {0, 0.88f}, 0.6f);
    {
        auto* circle = head.go->AddComponent<CircleCollider2D>();
        circle->SetRadius(0.28f);
        colliders_.push_back(circle);
        Picture(head.go->transform(), "Neck", Sprite::Capsule({0.13f, 0.2f}), Shade(pal_.skin, 0.9f),
                kHeadOrder - 2, {0, -0.27f});
        Picture(head.go->transform(), "Look", Sprite::Circle(0.58f), pal_.skin, kHeadOrder);
    }
    // The neck pivot sits exactly on the lower rim of the head's circle, 0.88 - 0.28 = 0.6, so the
    // head rocks on its base instead of spinning about its centre.
    Hinge(head, chest, {0, 0.6f}, -40, 40);
    HeadTop(head);
    Face(head);
    // What other faces look at: a circle on its own layer, found through the head's body.
    auto* eyes = head.go->AddComponent<EyeTarget>();
    eyes->owener = root_;
    // Demons are given twice the importance of other characters as something to look at.
    eyes->importance = bad() ? 2 : 1;
    eyes->range = 6;
    character_->EyeTarget_ = eyes;
    // A separate object is needed because a layer applies to the whole object, and the head itself
    // must stay on the character layer. As a trigger, the circle pushes nothing.
    GameObject* sight = GameObject::Create("EyeTargetArea", &head.go->transform());
    sight->layer = kEyeTargetLayer;
    auto* sightCircle = sight->AddComponent<CircleCollider2D>();
    sightCircle->SetRadius(0.2f);
    sightCircle->SetIsTrigger(true);
    GameObject* mouth = GameObject::Create("Mouth", &head.go->transform());
    mouth->transform().SetLocalPosition({0, -0.12f, 0});
    character_->mouth = &mouth->transform();

    // Arms hang from the shoulders; the hands sit at the ends of the forearms.
    const float shoulderY = 0.53f, sx = 0.245f;
    // Each pass builds one arm and one leg: -1 is the character's right, +1 the left, and
    // multiplying x by side mirrors the positions.
    for (int side = -1; side <= 1; side += 2) {
        bool left = side > 0;
        float x = sx * side;
        // Neighbouring capsules overlap at the joints. The upper arm spans 0.19 to 0.55 around a
        // shoulder at 0.53, and the forearm reaches up to 0.24, just over the elbow pivot at 0.23.
        Limb upper = CapsuleLimb(left ? "UpperArmLeft" : "UpperArmRight", {x, shoulderY - 0.16f},
                                 {0.13f, 0.36f}, 0.3f, pal_.shirt, kArmOrder);
        // Raised sideways up over the head, barely across the chest.
        Hinge(upper, chest, {x, shoulderY}, left ? -35.0f : -175.0f, left ? 175.0f : 35.0f);
        Limb lower = CapsuleLimb(left ? "LowerArmLeft" : "LowerArmRight", {x, shoulderY - 0.45f},
                                 {0.12f, 0.32f}, 0.3f, pal_.skin, kArmOrder);
        // Limits for the right side are those of the left negated and swapped: -10 to 145 becomes
        // -145 to 10. Keep to this when changing a joint, or the two sides bend differently.
        Hinge(lower, upper, {x, shoulderY - 0.3f}, left ? -10.0f : -145.0f, left ? 145.0f : 10.0f);
        // Only arms and legs are marked this way; the head, chest and pelvis stay joined.
        Severable(upper, {0, 0.16f});
        Severable(lower, {0, 0.14f});
        // The forearm is 0.32 long, so -0.17 puts the hand's centre just past its lower end at
        // -0.16.
        Hand(lower, left, -0.17f);

        Limb thigh = CapsuleLimb(left ? "UpperLegLeft" : "UpperLegRight", {0.1f * side, -0.27f},
                                 {0.16f, 0.42f}, 0.45f, pal_.pants, kLegOrder);
        Hinge(thigh, pelvis, {0.1f * side, -0.08f}, left ? -20.0f : -75.0f, left ? 75.0f : 20.0f);
        Limb shin = CapsuleLimb(left ? "LowerLegLeft" : "LowerLegRight", {0.1f * side, -0.64f}, {0.15f, 0.4f},
                                0.4f, girl ? pal_.skin : pal_.pants, kLegOrder);
        // Knees bend the opposite way from the hips: the left thigh swings mainly to positive
        // angles, up to 75, the left shin mainly to negative ones, down to -110.
        Hinge(shin, thigh, {0.1f * side, -0.46f}, left ? -110.0f : -10.0f, left ? 10.0f : 110.0f);
        Picture(shin.go->transform(), "Shoe", Sprite::RoundedBox({0.2f, 0.11f}, 0.05f), pal_.shoes,
                kLegOrder + 1, {0.03f * side, -0.17f});
        Severable(thigh, {0, 0.18f});
        Severable(shin, {0, 0.17f});
    }
    if (bad()) {
        // A devil's tail from the back of the pelvis. It keeps to the line of
        // the spine, chest to pelvis, rather than to the pelvis alone; the
        // look is turned a quarter so that it stands out behind when upright.
        GameObject* tailRoot = GameObject::Create("Tail", &pelvis.go->transform());
        auto* aim = tailRoot->AddComponent<TailDirection>();
        aim->jointA = &chest.go->transform();
        aim->jointB = &pelvis.go->transform();
        GameObject* tail = GameObject::Create("TailLook", &tailRoot->transform());
        // The quarter turn sits on its own child, apart from the object that carries
        // TailDirection.
        tail->transform().SetLocalRotationZ(90);
        std::vector<Vec2> t{{0, 0.03f},     {0.18f, -0.04f}, {0.33f, 0.05f}, {0.4f, 0.22f},
                            {0.36f, 0.24f}, {0.29f, 0.1f},   {0.17f, 0.03f}, {0, 0.09f}};
        Picture(tail->transform(), "Look", Sprite::Polygon(t), pal_.skin, kPelvisOrder - 2, {0.1f, -0.06f});
        std::vector<Vec2> tip{{-0.09f, 0}, {0.09f, 0}, {0, 0.16f}};
        // The tip's base lies midway between the two end points of the tail outline. With the
        // tail's offset these are (0.5, 0.16) and (0.46, 0.18), giving (0.48, 0.17).
        Picture(tail->transform(), "Tip", Sprite::Polygon(tip), pal_.skin, kPelvisOrder - 2, {0.48f, 0.17f},
                -20);
        // Set for demons alone, as they are the ones that shoot.
        character_->fireballPrefab = FireBallPrefab();
    }

    // Limbs of one body never push each other; the hinges hold them together.
    Physics2D& physics = Physics2D::Get();
    // Visits each pair once; 13 colliders make 78 pairs. A limb collider missing from the list
    // would keep shoving the rest of its own body, against the pull of the hinges.
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        for (std::size_t j = i + 1; j < colliders_.size(); ++j)
            physics.IgnoreCollision(*colliders_[i], *colliders_[j]);

    // Gathered from the hierarchy, so this must run after the last limb is made. Pelvis, chest,
    // head and four limbs per side give 11 bodies.
    std::vector<Ref<Rigidbody2D>> all;
    for (RagdollPart* p : body_->GetComponentsInChildren<RagdollPart>(true))
        all.push_back(p->ThisRigid);
    mass->massType = MassTypes::Ragdoll;
    mass->ragdoll = ragdoll;
    mass->ragdoll_effectedLimbs = all;
    return character_;
}

}  // namespace

// Entry point for making a character. The Builder is temporary, but the objects it creates live on
// after it is gone.
CharacterC* CreateCharacter(const CharacterSetup& setup) {
    // This outer scope also covers the dresser, so its changes fall within the same construction
    // as the limbs.
    Engine::ConstructionScope scope;
    Builder b(setup);
    CharacterC* character = b.Build();
    // Runs last, when limbs, hands and references are all in place for the dresser to use.
    if (dresser_) dresser_(*character, setup);
    return character;
}

// Replaces an earlier dresser and affects only characters created afterwards. Null turns dressing
// off.
void SetDresser(Dresser dresser) {
    dresser_ = dresser;
}

// The lambda captures nothing, so the prefab depends on no state from the time it was made.
Prefab<FireBall> FireBallPrefab() {
    return Prefab<FireBall>([] {
        GameObject* go = GameObject::Create("FireBall");
        auto* rb = go->AddComponent<Rigidbody2D>();
        // A kinematic body ignores gravity and is not pushed by contacts, so the ball moves only
        // as it is told to.
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        auto* circle = go->AddComponent<CircleCollider2D>();
        // The radius matches the flame picture, 0.32 across; the wider glow of 0.5 is for show and
        // does not hit.
        circle->SetRadius(0.16f);
        circle->SetIsTrigger(true);
        auto* ball = go->AddComponent<FireBall>();
        auto* trail = go->AddComponent<TrailRenderer>();
        trail->time = 0.35f;
        trail->startWidth = 0.3f;
        trail->endWidth = 0;
        trail->startColor = {1, 0.55f, 0.1f, 0.9f};
        trail->endColor = {1, 0.2f, 0.05f, 0};
        trail->minVertexDistance = 0.05f;
        // The trail at 40 lies behind the ball's own layers at 41 to 43, and all of them are in
        // front of characters and hazards.
        trail->sortingOrder = 40;
        auto* limiter = go->AddComponent<TrailLenLimiter>();
        limiter->owenerRigid = rb;
        limiter->trail = trail;
        Picture(go->transform(), "Glow", Sprite::Circle(0.5f), {1, 0.45f, 0.05f, 0.3f}, 41, {}, 0, false);
        Picture(go->transform(), "Flame", Sprite::Circle(0.32f), {1, 0.45f, 0.08f}, 42, {}, 0, false);
        Picture(go->transform(), "Core", Sprite::Circle(0.18f), {1, 0.92f, 0.45f}, 43, {0.02f, 0.02f}, 0,
                false);
        return ball;
    });
}

// The same spurt as on a severed limb with 14 drops instead of 10, but its object is left active.
Prefab<GameObject> BloodPrefab() {
    return Prefab<GameObject>([] {
        GameObject* go = GameObject::Create("Blood");
        Spray(go, {0.62f, 0.02f, 0.05f, 1}, 14);
        return go;
    });
}

ObjectPool* CreateBloodPool(Transform* parent, int startCount) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("BloodPool", parent);
    auto* pool = go->AddComponent<ObjectPool>();
    pool->ThePrefab = BloodPrefab();
    pool->StartCount = startCount;
    // The pool's own object is given as the parent for pooled blood, which keeps the instances
    // together under one node.
    pool->PoolParentTransform = &go->transform();
    return pool;
}

// Makes a fixed row of spikes centred on the position, which is the middle of the base. The count
// must be at least 1, since the width of the tips box is the row's width less 0.04.
Sharp* CreateSpikes(Vec2 position, int count, bool canImpale) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Spikes");
    go->transform().SetPosition(Vec3(position));
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Static);
    const float w = 0.3f, h = 0.42f, baseH = 0.14f;
    const float width = w * static_cast<float>(count);
    auto* base = go->AddComponent<BoxCollider2D>();
    base->SetSize({width, baseH});
    auto* tips = go->AddComponent<BoxCollider2D>();
    tips->SetSize({width - 0.04f, h * 0.6f});
    // The box covers y from about 0.09 to 0.34, clear of the base's top at 0.07 and short of the
    // drawn points at 0.49. A body therefore sinks visibly into the spikes before touching them.
    tips->SetOffset({0, baseH * 0.5f + h * 0.35f});
    auto* sharp = go->AddComponent<Sharp>();
    // Only the tips are listed as sharp; the base is an ordinary solid box on the same body.
    sharp->sharpColliders = {tips};
    sharp->canImpale = canImpale;
    sharp->rigidthis = rb;
    Transform& t = go->transform();
    for (int i = 0; i < count; ++i) {
        // Centres each spike in its own 0.3 wide slot. Three spikes stand at -0.3, 0 and 0.3.
        float x = -width * 0.5f + w * (static_cast<float>(i) + 0.5f);
        std::vector<Vec2> spike{{-w * 0.46f, 0}, {w * 0.46f, 0}, {0, h}};
        Picture(t, "Spike", Sprite::Polygon(spike), {0.72f, 0.75f, 0.8f}, kHazardOrder, {x, baseH * 0.5f});
        std::vector<Vec2> shine{{-w * 0.05f, 0.02f}, {w * 0.12f, 0.02f}, {0, h * 0.88f}};
        Picture(t, "Shine", Sprite::Polygon(shine), {1, 1, 1, 0.6f}, kHazardOrder + 1,
                {x - w * 0.12f, baseH * 0.5f}, 0, false);
    }
    // Drawn in front of the spikes and their shine, so it hides their lower edges.
    Picture(t, "Base", Sprite::RoundedBox({width + 0.06f, baseH}, 0.04f), {0.3f, 0.31f, 0.36f},
            kHazardOrder + 2);
    return sharp;
}

// Makes a fixed sticky pad. Offsets along the pad scale with its width, while the blobs and drips
// keep their size.
Glue* CreateGluePad(Vec2 position, float width) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Glue");
    go->transform().SetPosition(Vec3(position));
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Static);
    auto* pad = go->AddComponent<BoxCollider2D>();
    pad->SetSize({width, 0.2f});
    auto* glue = go->AddComponent<Glue>();
    glue->stickyColliders = {pad};
    glue->rigidthis = rb;
    Transform& t = go->transform();
    constexpr Color goo{0.45f, 0.85f, 0.2f};
    Picture(t, "Tray", Sprite::RoundedBox({width + 0.08f, 0.16f}, 0.05f), {0.35f, 0.3f, 0.28f}, kHazardOrder,
            {0, -0.06f});
    // The goo is drawn up to y = 0.15 but the solid pad ends at 0.1, so whatever lands appears
    // slightly sunk in.
    Picture(t, "Goo", Sprite::RoundedBox({width, 0.24f}, 0.1f), goo, kHazardOrder + 1, {0, 0.03f});
    for (float x : {-0.32f, 0.02f, 0.3f}) {
        float dx = x * width;
        // Exact comparison works here because x is copied from the very same literal in the list.
        // It picks out the middle blob to be larger.
        Picture(t, "Blob", Sprite::Circle(x == 0.02f ? 0.26f : 0.2f), goo, kHazardOrder + 1, {dx, 0.13f});
    }
    Picture(t, "Drip", Sprite::Capsule({0.09f, 0.26f}), goo, kHazardOrder + 1, {-0.18f * width, -0.15f});
    Picture(t, "Drip", Sprite::Capsule({0.07f, 0.18f}), goo, kHazardOrder + 1, {0.22f * width, -0.12f});
    Picture(t, "Shine", Sprite::Capsule({width * 0.45f, 0.04f}), {1, 1, 1, 0.55f}, kHazardOrder + 2,
            {-0.1f * width, 0.08f}, 0, false);
    return glue;
}

// Makes a fire that is burning from the start. The position is ground level: the trigger zone is
// 0.8 high and raised by 0.4, so it begins there and extends upward.
KillOnTriggerEnter2D* CreateFire(Vec2 position, float width) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Fire");
    go->transform().SetPosition(Vec3(position));
    auto* zone = go->AddComponent<BoxCollider2D>();
    zone->SetSize({width, 0.8f});
    zone->SetOffset({0, 0.4f});
    zone->SetIsTrigger(true);
    auto* kill = go->AddComponent<KillOnTriggerEnter2D>();
    kill->isOn = true;
    Transform& t = go->transform();
    // Flames and embers in one group, hidden while the fire is off; the logs stay.
    GameObject* flames = GameObject::Create("Flames", &t);
    kill->flames = flames;
    Transform& ft = flames->transform();
    // One flame for each 0.28 of width, rounded down, but at least two. A width of 1 gives 3, and
    // a width of 0.3 gives 2 instead of 1.
    int n = std::max(2, static_cast<int>(width / 0.28f));
    for (int layer = 0; layer < 3; ++layer) {
        static constexpr Color kFlame[3] = {{0.92f, 0.2f, 0.06f}, {1, 0.55f, 0.08f}, {1, 0.88f, 0.35f}};
        // Layers shrink to 1, 0.72 and 0.44 while their sorting order rises, so the small bright
        // flames sit inside the large red ones. Only the rear layer is outlined.
        float scale = 1.0f - 0.28f * static_cast<float>(layer);
        for (int i = 0; i < n; ++i) {
            float x = -width * 0.5f + width * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            // Varies the heights in a fixed pattern, so a fire looks the same each time. In the
            // rear layer the first three flames get 0.75, 1 and about 0.92.
            float tall = (0.75f + 0.25f * static_cast<float>((i * 7 + layer * 3) % 4) / 3.0f) * scale;
            // A quarter wider than the slot at full scale, so neighbouring flames overlap in the
            // rear layer.
            float fw = width / static_cast<float>(n) * 1.25f * scale;
            std::vector<Vec2> flame{{-fw * 0.5f, 0.05f},        {-fw * 0.45f, 0.25f * tall},
                                    {-fw * 0.15f, 0.6f * tall}, {fw * 0.05f, 0.95f * tall},
                                    {fw * 0.2f, 0.55f * tall},  {fw * 0.48f, 0.28f * tall},
                                    {fw * 0.5f, 0.05f},         {0, -0.04f}};
            Picture(ft, "Flame", Sprite::Polygon(flame), kFlame[layer], kHazardOrder + 3 + layer, {x, 0.02f},
                    0, layer == 0);
        }
    }
    // A child of the flames group, so switching that object off takes the embers with it.
    GameObject* embers = GameObject::Create("Embers", &ft);
    embers->transform().SetLocalPosition({0, 0.3f, 0});
    auto* ps = embers->AddComponent<ParticleSystem>();
    ps->emissionRate = 14;
    ps->startLifetime = {0.5f, 1.0f};
    ps->startSpeed = {0.6f, 1.4f};
    ps->startSize = {0.04f, 0.08f};
    ps->startColor = {1, 0.8f, 0.2f};
    ps->startColorMax = {1, 0.4f, 0.05f};
    ps->shapeAngle = 18;
    ps->shapeRadius = width * 0.3f;
    ps->endAlphaFactor = 0;
    ps->sortingOrder = kHazardOrder + 6;
    for (int i = 0; i < 3; ++i) {
        float x = -width * 0.35f + width * 0.35f * static_cast<float>(i);
        // Attached to the fire itself and not to the flames group. The order of 9 is in front of
        // flames and embers, and the outer logs tilt 12 degrees in opposite directions.
        Picture(t, "Log", Sprite::RoundedBox({0.44f, 0.12f}, 0.05f), {0.45f, 0.26f, 0.13f}, kHazardOrder + 7,
                {x, -0.02f}, i == 1 ? 0.0f : (i == 0 ? 12.0f : -12.0f));
    }
    return kill;
}

// Makes a movable barrel with its blast prepared as an inactive child, handed to Explosive by
// reference.
Explosive* CreateBarrel(Vec2 position) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create("Barrel");
    go->transform().SetPosition(Vec3(position));
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetMass(2);
    auto* box = go->AddComponent<BoxCollider2D>();
    const Vec2 size{0.56f, 0.76f};
    box->SetSize(size);
    auto* bomb = go->AddComponent<Explosive>();
    Transform& t = go->transform();
    constexpr Color red{0.85f, 0.16f, 0.12f};
    Picture(t, "Drum", Sprite::RoundedBox(size, 0.1f), red, kHazardOrder + 4);
    // The sizes are centred on the barrel, so the bands lie at equal distances above and below the
    // middle.
    for (float y : {-0.22f, 0.22f})
        Picture(t, "Band", Sprite::Box({size.x, 0.06f}), Shade(red, 0.6f), kHazardOrder + 5, {0, y}, 0,
                false);
    Picture(t, "Shine", Sprite::Capsule({0.07f, 0.5f}), {1, 1, 1, 0.35f}, kHazardOrder + 5, {-0.17f, 0}, 0,
            false);
    std::vector<Vec2> sign{{-0.15f, -0.12f}, {0.15f, -0.12f}, {0, 0.14f}};
    Picture(t, "Sign", Sprite::Polygon(sign), {1, 0.85f, 0.15f}, kHazardOrder + 6, {0, 0});
    Picture(t, "Mark", Sprite::Capsule({0.04f, 0.1f}), kInk, kHazardOrder + 7, {0, 0.01f}, 0, false);
    Picture(t, "Dot", Sprite::Circle(0.04f), kInk, kHazardOrder + 7, {0, -0.07f}, 0, false);

    // The blast: a flash, fire and smoke, left behind when the barrel goes.
    GameObject* fx = GameObject::Create("Explosion", &t);
    // Sets up one layer of the blast as a single burst. The wide angle throws particles all
    // around, and they grow to 1.8 times their size while fading out. Order 45 is in front of even
    // the fireballs.
    auto burst = [&](const char* name, Color a, Color b, Range speed, Range size, Range life, int count) {
        GameObject* g = GameObject::Create(name, &fx->transform());
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->loop = false;
        ps->duration = 1.5f;
        ps->emissionRate = 0;
        ps->bursts = {{0, count}};
        ps->startSpeed = speed;
        ps->startSize = size;
        ps->startLifetime = life;
        ps->startColor = a;
        ps->startColorMax = b;
        ps->shapeAngle = 180;
        ps->endSizeFactor = 1.8f;
        ps->endAlphaFactor = 0;
        ps->sortingOrder = 45;
    };
    // The three bursts start together but end in turn: the flash within 0.18, the fire within 0.5
    // and the smoke within 1.2, all inside the duration of 1.5.
    burst("Smoke", {0.3f, 0.28f, 0.28f, 0.8f}, {0.5f, 0.48f, 0.46f, 0.7f}, {0.5f, 1.6f}, {0.3f, 0.6f},
          {0.7f, 1.2f}, 14);
    burst("Fire", {1, 0.35f, 0.05f}, {1, 0.75f, 0.15f}, {2, 5}, {0.2f, 0.45f}, {0.25f, 0.5f}, 26);
    burst("Flash", {1, 0.95f, 0.7f}, {1, 1, 0.9f}, {0.2f, 0.6f}, {0.9f, 1.3f}, {0.12f, 0.18f}, 3);
    // Keeps the bursts from playing while the barrel is intact.
    fx->SetActive(false);
    bomb->particleExplosion = fx;
    return bomb;
}

}  // namespace knot::CharacterTemplates
