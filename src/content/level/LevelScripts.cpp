/*
 * Makes a level's tutorials and then, if the level asks for one, the script component that runs
 * its special behaviour. Both steps look ids up in the maps of BuiltLevel, so the characters,
 * bodies, knobs and objects have to be entered there before. ScriptBuilder chooses a method by the
 * script's type, creates the component on a new object and fills its fields from the definition's
 * refs, points, numbers and texts. A key left out gives an empty, null or default value, while an
 * id that is given but unknown throws std::runtime_error.
 */
#include <stdexcept>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "content/Sounds.h"
#include "content/level/BuiltLevel.h"
#include "content/level/LevelData.h"
#include "content/ui/Tutorials.h"
#include "content/ui/UiStyle.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/Image.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/Text.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/LevelManager.h"
#include "flow/scripts/Level1000C.h"
#include "flow/scripts/Level1002C.h"
#include "flow/scripts/Level1C.h"
#include "flow/scripts/Level3C.h"
#include "flow/scripts/Level4C.h"
#include "flow/scripts/LevelDemonC.h"
#include "flow/scripts/Mision1C.h"
#include "rope/Connectable.h"
#include "skins/CharSkinC.h"
#include "ui/ArrowPointer.h"
#include "ui/HowTo.h"
#include "ui/HowToRopeCount.h"

namespace knot::level {
namespace {

// Over the level and its knobs, under the interface.
constexpr int kSpotlightOrder = 80;

// For ids that have to exist: a miss throws, with the id and the kind in the message, such as
// "nailZ" is not a knob of this level. Callers with an optional id test for the empty string
// before they come here.
template <class T>
T* Find(const std::map<std::string, T*>& map, const std::string& id, const char* what) {
    auto it = map.find(id);
    if (it == map.end()) throw std::runtime_error("\"" + id + "\" is not a " + what + " of this level");
    return it->second;
}

// Keeps references to the level data and the built level, so both must outlive it. The constructor
// dereferences d.script, so the caller has to check first that a script is set.
class ScriptBuilder {
  public:
    ScriptBuilder(const LevelData& d, BuiltLevel& b) : d_(d), b_(b), s_(*d.script) {}

    // The type string also names the script's object, in Script(). An unknown type throws before
    // any script object is made. A new script needs a branch here, and a method of its own if it
    // has fields to fill.
    void Build() {
        const std::string& t = s_.type;
        if (t == "Level1C")
            Level1();
        else if (t == "Level3C")
            Level3();
        else if (t == "Level4C")
            Level4();
        else if (t == "Level1000C")
            Script<Level1000C>();
        else if (t == "Level1002C")
            Level1002();
        else if (t == "LevelDemonC")
            LevelDemon();
        else if (t == "Mision1C")
            Mision1();
        else
            throw std::runtime_error("no level script \"" + t + "\"");
    }

  private:
    // The component comes back with its own defaults in its fields; Level1 and Level4 pass those
    // to Number() as the fallback.
    template <class T>
    T* Script() {
        return GameObject::Create(s_.type)->AddComponent<T>();
    }
    // A missing key and an empty list both give "", which the callers read as "not set". Ids after
    // the first are ignored.
    std::string Ref1(const char* key) const {
        auto it = s_.refs.find(key);
        return it == s_.refs.end() || it->second.empty() ? std::string() : it->second.front();
    }
    std::vector<std::string> Refs(const char* key) const {
        auto it = s_.refs.find(key);
        return it == s_.refs.end() ? std::vector<std::string>{} : it->second;
    }
    // A key left out gives null, so the script must cope with that, but an id that is given must
    // be a knob of the level or Find throws. Limb works the same way on the level's objects.
    Connectable* Knob(const char* key) const {
        std::string id = Ref1(key);
        return id.empty() ? nullptr : Find(b_.knobs, id, "knob");
    }
    GameObject* Limb(const char* key) const {
        std::string id = Ref1(key);
        return id.empty() ? nullptr : Find(b_.objects, id, "character part");
    }
    // Turns a point into an object standing there, for scripts that hold a Transform rather than
    // coordinates. A key left out still makes a marker, at the default Vec2, so the script does
    // not get null.
    Transform* Marker(const char* key, const char* name) const {
        GameObject* go = GameObject::Create(name);
        auto it = s_.points.find(key);
        Vec2 at = it == s_.points.end() ? Vec2{} : it->second;
        go->transform().SetPosition(Vec3(at));
        return &go->transform();
    }
    // A number that is present wins even when it is 0; only a missing key takes the fallback.
    float Number(const char* key, float fallback) const {
        auto it = s_.numbers.find(key);
        return it == s_.numbers.end() ? fallback : it->second;
    }
    std::string TextOf(const char* key) const {
        auto it = s_.texts.find(key);
        return it == s_.texts.end() ? std::string() : it->second;
    }
    // Gives the object that carries the tutorial, whereas Level3 takes the component itself.
    GameObject* HowToObject() const {
        std::string id = Ref1("howto");
        if (id.empty()) return nullptr;
        return &Find(b_.tutorials, id, "tutorial")->gameObject();
    }

    // The ragdolls are filled in before the camera is set up, because the first one named is the
    // lead that the camera follows.
    void Level1() {
        auto* s = Script<Level1C>();
        s->startSlowing = Marker("startSlowing", "StartSlowing");
        s->startSlowingfreeze = Marker("startSlowingfreeze", "StartSlowingFreeze");
        s->virtualCamOffPoint = Marker("virtualCamOffPoint", "VirtualCamOff");
        s->maxVelocityMag = Number("maxVelocityMag", s->maxVelocityMag);
        for (const std::string& id : Refs("ragdolls"))
            s->ragdolls.push_back(Find(b_.characters, id, "character")->Ragdoll_);
        for (const std::string& id : Refs("rigids"))
            AddBodies(id, s->rigids);
        for (const std::string& id : Refs("jewlery"))
            AddBodies(id, s->jewlery);
        s->howto = HowToObject();
        // Only those who fall scream: a voice for each look among the ragdolls.
        if (Falls(Look::Boy))
            s->boyScreamSound = Voice(s->transform(), "BoyScream", GetGameSounds().boyScream);
        if (Falls(Look::Girl))
            s->girlScreamSound = Voice(s->transform(), "GirlScream", GetGameSounds().girlScream);
        s->girlsskin = HeldBackSkin("girlsskin");
        s->boyskin = HeldBackSkin("boyskin");
        // The level's own camera follows the lead character down until the
        // script lets go. (While the level is built the menu's camera may
        // still be the main one, or none is.)
        if (!s->ragdolls.empty() && s->ragdolls.front() && b_.camera) {
            auto* follow = b_.camera->gameObject().AddComponent<CameraFollow>();
            // Without a pelvis the follow component is still added and handed to the script, but
            // has no target and the camera stays where it was.
            if (Rigidbody2D* pelvis = s->ragdolls.front()->Pelvis.get()) {
                follow->target = &pelvis->transform();
                // The level opens on the fall, not on a glide up to it.
                Transform& t = b_.camera->transform();
                // Only the height is taken over: a camera at (0, 5, -10) and a pelvis at height 12
                // give (0, 12, -10). The sideways place and the depth stay as the level set them.
                t.SetPosition({t.position().x, pelvis->transform().position().y, t.position().z});
            }
            s->virtualCam = follow;
        }
    }

    // The look is read from the level's definitions, matched by id, and entities that are not
    // characters are passed over. If "ragdolls" names one character, whose look is Boy, only
    // boyScreamSound is made and girlScreamSound is left as it was.
    bool Falls(Look look) const {
        for (const std::string& id : Refs("ragdolls"))
            for (const Entity& e : d_.entities)
                if (const auto* c = std::get_if<CharacterDef>(&e.def); c && e.id == id && c->look == look)
                    return true;
        return false;
    }

    // A voice of the level, played only when the script says. It keeps its
    // own pitch: the scream that starts as the fall slows would otherwise sink
    // with the time scale into a rumble below hearing that only eats headroom.
    static AudioSource* Voice(Transform& parent, const char* name, const AudioClipPtr& clip) {
        auto* source = GameObject::Create(name, &parent)->AddComponent<AudioSource>();
        source->clip = clip;
        source->playOnAwake = false;
        source->outputAudioMixerGroup = AudioSystem::Get().mixer().FindGroup("SFX");
        return source;
    }

    // A character named here keeps its own look unless the script lets the
    // skin on: its skin component starts switched off.
    CharSkinC* HeldBackSkin(const char* key) const {
        std::string id = Ref1(key);
        if (id.empty()) return nullptr;
        CharSkinC* skin =
            Find(b_.characters, id, "character")->gameObject().GetComponentInChildren<CharSkinC>(true);
        // A character with no skin component gives null, just like a key left out; only an unknown
        // id throws.
        if (skin) skin->SetEnabled(false);
        return skin;
    }

    // The id is tried as a character first, which adds the bodies found in its object's hierarchy,
    // and only then as a single body, so a character hides a body of the same id. Nothing filters
    // repeats: an id listed twice puts its bodies in twice.
    void AddBodies(const std::string& id, std::vector<Ref<Rigidbody2D>>& out) const {
        if (auto it = b_.characters.find(id); it != b_.characters.end()) {
            for (Rigidbody2D* rb : it->second->gameObject().GetComponentsInChildren<Rigidbody2D>(true))
                out.push_back(rb);
            return;
        }
        out.push_back(Find(b_.bodies, id, "body"));
    }

    void Level3() {
        auto* s = Script<Level3C>();
        std::string id = Ref1("howto");
        if (!id.empty()) s->howto = Find(b_.tutorials, id, "tutorial");
    }

    void Level4() {
        auto* s = Script<Level4C>();
        // Null comes from a key left out or from an object without a RagdollPart; an unknown id
        // throws in Limb.
        auto part = [&](const char* key) -> RagdollPart* {
            GameObject* go = Limb(key);
            return go ? go->GetComponent<RagdollPart>() : nullptr;
        };
        s->rightfoot = part("rightfoot");
        s->leftfoot = part("leftfoot");
        s->pelvis = part("pelvis");
        s->topSurface = Knob("topSurface");
        s->f = Number("f", s->f);
    }

    // A circle of light that follows a character, and the dark around it.
    static GameObject* CircleMask(const char* name) {
        GameObject* go = GameObject::Create(name);
        auto* mask = go->AddComponent<SpriteMask>();
        mask->sprite = Sprite::Circle(3.0f);
        // The ring is a child of the mask's object, so the script moves both by moving one. It
        // uses the same circle size, 3, to lie on the edge of the hole, and sorts at 81, above the
        // dark sheet at 80.
        GameObject* ring = GameObject::Create("Ring", &go->transform());
        auto* r = ring->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Circle(3.0f).WithOutline(0.08f, {1, 0.9f, 0.55f, 0.9f});
        r->color = {0, 0, 0, 0};
        r->sortingOrder = kSpotlightOrder + 1;
        return go;
    }
    GameObject* BlackBack() const {
        GameObject* go = GameObject::Create("BlackBack");
        go->transform().SetPosition(Vec3(d_.camera.position));
        auto* r = go->AddComponent<SpriteRenderer>();
        // The orthographic size is half the view's height, so a size of 10 gives a sheet 22 units
        // square: the full height of 20 and one unit to spare at the top and bottom. It is placed
        // once, at the camera's position in the level data, and is not attached to the camera.
        float h = d_.camera.orthographicSize * 2 + 2;
        r->sprite = Sprite::Box({h, h});
        r->color = {0.02f, 0.01f, 0.04f, 0.82f};
        r->sortingOrder = kSpotlightOrder;
        // This is what cuts the circles out: the sheet is drawn only where no mask covers it, so
        // the scene inside CircleMask's circles stays clear.
        r->maskInteraction = MaskInteraction::VisibleOutsideMask;
        return go;
    }
    // A caption on its own interface page, shown and hidden by the script,
    // which puts its bottom edge where it points.
    static GameObject* Caption(const std::string& text) {
        GameObject* canvas = GameObject::Create("ScriptCaption");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>()->sortingOrder = 50;
        Text* t =
            ui::MakeText(canvas->transform(), "Caption", text, ui::TypeSize::Heading, ui::Palette::Paper,
                         {0.5f, 0.5f}, {0, 0}, {1000, 160}, TextAnchor::LowerCenter, FontStyle::Bold);
        // Moves the pivot to the middle of the bottom edge. With a centred pivot, a box 160 high
        // would hang 80 below the point the script gives.
        t->GetComponent<RectTransform>()->pivot = {0.5f, 0};
        return &t->gameObject();
    }

    void Level1002() {
        auto* s = Script<Level1002C>();
        s->demonCircleMask = CircleMask("DemonCircleMask");
        s->girlCircleMask = CircleMask("GirlCircleMask");
        s->demonPelvis = Limb("demonPelvis");
        s->girlPelvis = Limb("girlPelvis");
        s->blackBack = BlackBack();
        // The knobs come from a std::map, so they arrive sorted by id as text, "nail10" before
        // "nail2", and without their names.
        for (auto& [id, knob] : b_.knobs)
            s->c.push_back(knob);
    }

    void LevelDemon() {
        auto* s = Script<LevelDemonC>();
        std::string text = TextOf("text");
        // An empty text counts as none, so a level cannot blank the caption this way; Mision1
        // treats its notice alike.
        s->text = Caption(text.empty() ? "He must not survive!" : text);
        s->demonCircleMask = CircleMask("DemonCircleMask");
        s->demonPelvis = Limb("demonPelvis");
        s->blackBack = BlackBack();
        // Unlike Level1002, which takes all the knobs, this script gets up to three chosen by key,
        // and a key left out leaves its field null.
        s->c1 = Knob("c1");
        s->c2 = Knob("c2");
        s->c3 = Knob("c3");
    }

    // A notice card low in the view, above the bottom hazard, where it covers
    // neither the knobs nor the people; presses go through it to the level.
    static GameObject* Notice(const std::string& text) {
        GameObject* canvas = GameObject::Create("ScriptNotice");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>()->sortingOrder = 50;
        RectTransform* card = ui::MakeBox(canvas->transform(), "Notice", {0.5f, 0.5f}, {0, -600}, {880, 190});
        Image* panel = ui::MakePanel(card->transform(), "Panel", {880, 190});
        panel->raycastTarget = false;
        // The text box is smaller than the 880 by 190 panel, which leaves 30 units free at each
        // side and 10 above and below.
        ui::MakeText(panel->transform(), "Text", text, ui::TypeSize::Heading, ui::Palette::Ink, {0.5f, 0.5f},
                     {0, 0}, {820, 170}, TextAnchor::MiddleCenter, FontStyle::Bold);
        // The script gets the card, with the panel and text under it, and not the canvas that
        // holds it.
        return &card->gameObject();
    }

    void Mision1() {
        auto* s = Script<Mision1C>();
        std::string text = TextOf("content");
        s->content = Notice(text.empty() ? "A mission: harder, and worth more" : text);
    }

    const LevelData& d_;
    BuiltLevel& b_;
    const ScriptDef& s_;
};

}  // namespace

// Tutorials come first because a script's "howto" is looked up among them. A throw part of the way
// through leaves the objects already made in place; nothing here removes them.
void BuildTutorialsAndScript(const LevelData& data, BuiltLevel& built) {
    for (const TutorialDef& t : data.tutorials) {
        Component* made = nullptr;
        if (t.type == "HowTo") {
            made = CreateHowTo(Find(built.knobs, t.connectableStart, "knob"),
                               Find(built.knobs, t.connectableEnd, "knob"), t.durationOfMove);
        } else if (t.type == "ArrowPointer") {
            made = CreateArrowPointer(&Find(built.objects, t.target, "object")->transform(),
                                      t.topDownBorderMargin, t.sideBorderMargin);
        } else {
            // Takes every type other than the two above, so a new kind of tutorial needs its own
            // branch before this one.
            made = CreateHowToRopeCount();
        }
        if (!made) throw std::runtime_error("the tutorial \"" + t.id + "\" could not be made");
        // Entered under its id for the script to find. A second tutorial with the same id would
        // take the first one's place in the map, though both would have been made.
        built.tutorials[t.id] = made;
    }
    if (data.script) ScriptBuilder(data, built).Build();
}

}  // namespace knot::level
