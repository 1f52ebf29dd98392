/*
 * Checks how characters and props change colours, sprites and actions when the worn skin changes.
 * The components are built in code: Make fills in their fields before they wake, and they then
 * apply the current skin at the moments their flags select. After that, Wear changes the skin
 * through the manager, which passes it to the registered components within the call, so most
 * checks need no frame. The tests look at three shared renderers and at `calls`, the order in
 * which skin actions ran. Components made in a loop are destroyed at the end of each round, or
 * they would react to the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "skins/CharSkinC.h"
#include "skins/SkinC.h"
#include "skins/SkinManager.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// Pink, blue and grey are the built colours of the head, shirt and hat. Red and green come from
// skins, so either of them on those three means that a skin is applied.
constexpr Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kGrey{0.5f, 0.5f, 0.5f}, kPink{1, 0.6f, 0.7f};

// Chooses when a component applies the skin by itself: on being enabled, at its start, or at its
// first per-frame step. Several may be set together.
struct Moments {
    bool onEnable, onStart, onFirstFrame;
};

// Skin components built in code beside a manager that has no save files.
class SkinApply : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The manager has to exist before any component is made, since a component that wakes
        // without one is not registered.
        manager = GameObject::Create("Skins")->AddComponent<SkinManager>();
        head = Renderer("Head", kPink, Sprite::Circle(1));
        shirt = Renderer("Shirt", kBlue, Sprite::Box({1, 1}));
        hat = Renderer("Hat", kGrey, Sprite::Box({1, 0.3f}));
    }

    static SpriteRenderer* Renderer(const char* name, Color color, Sprite sprite) {
        auto* r = GameObject::Create(name)->AddComponent<SpriteRenderer>();
        r->color = color;
        r->sprite = std::move(sprite);
        return r;
    }
    void Wear(Skins s) { manager->SetCurrentSkinAndUse(s); }

    // A listener that notes `label` when the skin action runs.
    void Note(EventList<>& list, std::string label) {
        // The label is copied into the listener, which outlives this call.
        list.AddListener([this, label] { calls.push_back(label); });
    }
    CharSkinInfo Entry(Skins s, std::vector<CharSkinSprite> changes = {}, bool enabled = true) {
        CharSkinInfo info;
        info.Skin = s;
        info.Enabled = enabled;
        info.SpriteChanges = std::move(changes);
        // The action is noted for a disabled entry too, so one that ran by mistake would show up
        // in `calls`.
        Note(info.OnSkinChangeAction, ToString(s));
        return info;
    }
    // The layout fields are in place before the component wakes, as a scene has them.
    template <class T>
    T* Make(const std::function<void(T&)>& layout) {
        // Holds back the waking of the new component until the scope ends on return. The layout is
        // filled in by then, and callers get a component that has already woken and checked its
        // fields.
        Engine::ConstructionScope scope;
        T* c = GameObject::Create("Dressed")->AddComponent<T>();
        layout(*c);
        return c;
    }
    CharSkinC* Character(Moments m = {true, false, false}) {
        return Make<CharSkinC>([&](CharSkinC& c) {
            c.SetOnEnable = m.onEnable;
            c.SetOnstart = m.onStart;
            c.SetOnFirstFrame = m.onFirstFrame;
            // The default entry lists no sprite changes; the component works out the built look
            // itself. The two other skins overlap on the shirt alone: white also changes the head,
            // black also changes the hat's sprite but not its colour. A switch between them
            // therefore has to restore one renderer, repaint another and change a third.
            c.charSkinInfos.push_back(Entry(Skins::Default));
            c.charSkinInfos.push_back(
                Entry(Skins::WhiteCharacter,
                      {{head, true, Sprite::Box({2, 2}), true, kRed}, {shirt, false, {}, true, kRed}}));
            c.charSkinInfos.push_back(Entry(Skins::BlackCharacter, {{shirt, false, {}, true, kGreen},
                                                                    {hat, true, Sprite::Circle(2), false}}));
        });
    }
    // Comparing shapes is enough for the sprites here: the skins turn the round head into a box
    // and the square hat into a circle.
    void ExpectBuiltLook() const {
        EXPECT_EQ(head->color, kPink);
        EXPECT_EQ(head->sprite.shape, SpriteShape::Circle);
        EXPECT_EQ(shirt->color, kBlue);
        EXPECT_EQ(hat->sprite.shape, SpriteShape::Box);
        EXPECT_EQ(hat->color, kGrey);
    }

    SkinManager* manager = nullptr;
    SpriteRenderer *head = nullptr, *shirt = nullptr, *hat = nullptr;
    std::vector<std::string> calls;
};

// Whichever moment dresses the character first captures the look it was
// built with, so every skin can be taken off again; a renderer that the
// skin does not list shows its built look.
TEST_F(SkinApply, EverySkinComesOffAgainWhicheverMomentDressedFirst) {
    for (Moments m :
         {Moments{true, false, false}, Moments{false, true, false}, Moments{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "enable " << m.onEnable << " start " << m.onStart
                                        << " first frame " << m.onFirstFrame);
        // Worn before the character exists, so its very first application is already a foreign
        // skin. If the built look were captured after that, red would be taken for the head's own
        // colour.
        Wear(Skins::WhiteCharacter);
        CharSkinC* c = Character(m);
        // Gives the start and the first per-frame step time to happen; dressing on enable needs no
        // frame.
        Frames(2);
        EXPECT_EQ(head->color, kRed);
        EXPECT_EQ(head->sprite.shape, SpriteShape::Box);
        EXPECT_EQ(shirt->color, kRed);

        Wear(Skins::BlackCharacter);
        EXPECT_EQ(head->color, kPink) << "not listed for this skin";
        EXPECT_EQ(head->sprite.shape, SpriteShape::Circle);
        EXPECT_EQ(shirt->color, kGreen);
        EXPECT_EQ(hat->sprite.shape, SpriteShape::Circle);
        EXPECT_EQ(hat->color, kGrey) << "a sprite change only";

        Wear(Skins::Default);
        ExpectBuiltLook();
        DestroyImmediate(&c->gameObject());
    }
}

TEST_F(SkinApply, ASkinRunsTheDefaultActionFirstThenItsOwn) {
    Character();
    Frames(1);
    struct Step {
        Skins wear;
        std::vector<std::string> calls;
    };
    // The default entry's action runs once for whatever skin is put on, and the skin's own follows
    // it. Putting on the default runs it once, not twice.
    for (const Step& step :
         {Step{Skins::WhiteCharacter, {"Default", "WhiteCharacter"}},
          Step{Skins::BlackCharacter, {"Default", "BlackCharacter"}},
          Step{Skins::Deadpool, {"Default"}},  // no entry: the built look and the default action
          Step{Skins::Default, {"Default"}}}) {
        calls.clear();
        Wear(step.wear);
        EXPECT_EQ(calls, step.calls) << ToString(step.wear);
    }
    ExpectBuiltLook();
}

TEST_F(SkinApply, ADisabledEntryBehavesAsAMissingOne) {
    // Both rounds must end alike. If the disabled entry were used, "Deadpool" would appear in the
    // calls and the head would be a green box.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "disabled" : "missing");
        Wear(Skins::Default);
        CharSkinC* c = Make<CharSkinC>([&](CharSkinC& c) {
            c.charSkinInfos.push_back(Entry(Skins::Default));
            c.charSkinInfos.push_back(Entry(Skins::WhiteCharacter, {{head, false, {}, true, kRed}}));
            if (present)
                c.charSkinInfos.push_back(
                    Entry(Skins::Deadpool, {{head, true, Sprite::Box({3, 3}), true, kGreen}}, false));
        });
        Frames(1);
        // Turns the head red first, so that the built look found afterwards was really restored
        // and not just left untouched.
        Wear(Skins::WhiteCharacter);
        calls.clear();
        Wear(Skins::Deadpool);
        EXPECT_EQ(calls, std::vector<std::string>{"Default"});
        ExpectBuiltLook();
        DestroyImmediate(&c->gameObject());
    }
}

// A character applies at its first per-frame step only when nothing has
// dressed it yet; a prop applies at each moment it is set for.
TEST_F(SkinApply, TheMomentsOfTheFirstApplication) {
    struct Case {
        Moments moments;
        int character, prop;
    };
    // A prop applies once per flag, so its count is the number of flags set. A character counts
    // enable and start the same way, but the first frame adds one only if neither came before:
    // enable with first frame gives 1, where a prop gives 2.
    for (const Case& c : {Case{{true, false, false}, 1, 1}, Case{{true, false, true}, 1, 2},
                          Case{{false, true, true}, 1, 2}, Case{{true, true, false}, 2, 2},
                          Case{{false, false, true}, 1, 1}, Case{{false, false, false}, 0, 0}}) {
        const Moments m = c.moments;
        SCOPED_TRACE(testing::Message() << "enable " << m.onEnable << " start " << m.onStart
                                        << " first frame " << m.onFirstFrame);
        calls.clear();
        CharSkinC* character = Character(m);
        Frames(3);
        // The default skin is worn throughout, so one "Default" in the list stands for one
        // application.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Default"), c.character) << "character";

        calls.clear();
        SkinC* prop = Make<SkinC>([&](SkinC& p) {
            p.SetOnEnable = m.onEnable;
            p.SetOnstart = m.onStart;
            p.SetOnFirstFrame = m.onFirstFrame;
            p.OnSkinChangeActions.emplace_back();
            Note(p.OnSkinChangeActions.back().OnSkinChangeAction, "Default");
        });
        Frames(3);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Default"), c.prop) << "prop";
        // The element type is spelled out because the two pointers have different types, from
        // which a plain braced list could not deduce one.
        for (Component* done : std::initializer_list<Component*>{character, prop})
            DestroyImmediate(&done->gameObject());
    }
}

// A prop's group takes one colour per skin and gets back the colour its
// first renderer had; a group whose entries change no colour is never touched.
TEST_F(SkinApply, APropGroupTakesOneColourPerSkin) {
    for (bool changeColor : {true, false}) {
        SCOPED_TRACE(changeColor ? "colours" : "no colours");
        // Set again for each round: the first one leaves the hat blue, the colour of the group.
        shirt->color = kBlue;
        hat->color = kGrey;
        SkinC* prop = Make<SkinC>([&](SkinC& p) {
            p.spriteSkinInfo.SPs = {shirt, hat};
            p.spriteSkinInfo.ChangeInfos = {{Skins::WhiteCharacter, changeColor, kRed}};
        });
        Frames(1);
        Wear(Skins::WhiteCharacter);
        EXPECT_EQ(shirt->color, changeColor ? kRed : kBlue);
        EXPECT_EQ(hat->color, changeColor ? kRed : kGrey);
        Wear(Skins::Default);
        EXPECT_EQ(shirt->color, kBlue);
        // The hat was grey when built, but the group keeps a single colour, taken from the shirt.
        // Without colour changes nothing is written back and the hat stays grey.
        EXPECT_EQ(hat->color, changeColor ? kBlue : kGrey) << "the group's colour is its first renderer's";
        DestroyImmediate(&prop->gameObject());
    }
}

// A renderer destroyed with its object (a severed limb, a popped balloon) is
// passed over; the others are dressed as usual, and a group whose first
// renderer is gone before the capture takes its colour from the next.
TEST_F(SkinApply, ARendererThatIsGoneIsSkipped) {
    Character();
    SpriteRenderer* balloon = Renderer("Balloon", kRed, Sprite::Circle(1));
    SpriteRenderer* string = Renderer("String", kGrey, Sprite::Box({0.1f, 1}));
    SkinC* prop = Make<SkinC>([&](SkinC& p) {
        // Without this the prop would apply on being enabled and capture the balloon's red before
        // the balloon is destroyed; the string would then come back red, not grey.
        p.SetOnEnable = false;
        p.spriteSkinInfo.SPs = {balloon, string};
        p.spriteSkinInfo.ChangeInfos = {{Skins::BlackCharacter, true, kGreen}};
    });
    Frames(1);
    DestroyImmediate(&head->gameObject());
    DestroyImmediate(&balloon->gameObject());
    // Clears the test's own pointers to the destroyed renderers. The character's entries and the
    // prop's group still list them, which is the situation under test.
    head = balloon = nullptr;

    // This skin lists the head before the shirt, so a red shirt shows that the missing head did
    // not stop the rest.
    Wear(Skins::WhiteCharacter);
    EXPECT_EQ(shirt->color, kRed);
    Wear(Skins::BlackCharacter);
    EXPECT_EQ(shirt->color, kGreen);
    EXPECT_EQ(string->color, kGreen);
    Wear(Skins::Default);
    EXPECT_EQ(shirt->color, kBlue);
    EXPECT_EQ(string->color, kGrey) << "captured from the renderer left";
    DestroyImmediate(&prop->gameObject());
}

TEST_F(SkinApply, LayoutMistakesAreReportedAndTheComponentGoesOn) {
    struct Case {
        const char* what;
        std::function<void(CharSkinC&)> layout;
        std::vector<const char*> messages;
    };
    auto entry = [this](Skins s, std::vector<CharSkinSprite> changes = {}, bool enabled = true) {
        return Entry(s, std::move(changes), enabled);
    };
    // One mistake can break several rules. Without a default entry two separate checks complain,
    // and two default entries fail both the check for exactly one default and the check for
    // duplicates.
    std::vector<Case> cases{
        {"a good layout",
         [&](CharSkinC& c) {
             c.charSkinInfos = {entry(Skins::Default), entry(Skins::Deadpool)};
         },
         {}},
        {"no default",
         [&](CharSkinC& c) {
             c.charSkinInfos = {entry(Skins::WhiteCharacter, {{head, false, {}, true, kRed}})};
         },
         {"must enter a default skin", "must enter a default"}},
        {"default changes",
         [&](CharSkinC& c) {
             c.charSkinInfos = {entry(Skins::Default, {{head, false, {}, true, kRed}})};
         },
         {"must not enter a SpriteChanges for Default skin becasue they are added auto"}},
        {"default disabled",
         [&](CharSkinC& c) { c.charSkinInfos = {entry(Skins::Default, {}, false)}; },
         {"default must be enabled"}},
        {"two defaults",
         [&](CharSkinC& c) {
             c.charSkinInfos = {entry(Skins::Default), entry(Skins::Default)};
         },
         {"must enter a default", "no more than one charSkinInfos for each skin"}},
        {"a skin twice",
         [&](CharSkinC& c) {
             c.charSkinInfos = {entry(Skins::Default), entry(Skins::Deadpool), entry(Skins::Deadpool)};
         },
         {"no more than one charSkinInfos for each skin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        CharSkinC* character = Make<CharSkinC>(c.layout);
        // The messages are there as soon as the component has woken, before any frame. Comparing
        // the number as well catches an extra complaint that the row does not list.
        EXPECT_EQ(log.errors(), static_cast<int>(c.messages.size())) << log.text();
        for (const char* message : c.messages)
            EXPECT_TRUE(log.Contains(message)) << message;
        Frames(1);
        // Puts a skin on and takes it off again, to show that the component still handles changes
        // after the complaint.
        Wear(Skins::WhiteCharacter);
        Wear(Skins::Default);
        DestroyImmediate(&character->gameObject());
    }
    // The rows after "default changes" alter no renderer, so a head turned red by its forbidden
    // entry would still be red here.
    ExpectBuiltLook();

    LogCapture log;
    Make<SkinC>([&](SkinC& p) {
        // A prop with an action for another skin but none for the default, and with a colour given
        // for the default: one error for each.
        p.OnSkinChangeActions.emplace_back().Skin = Skins::Deadpool;
        p.spriteSkinInfo.ChangeInfos = {{Skins::Default, true, kRed}};
    });
    EXPECT_TRUE(log.Contains("Skin Action For Default Required!"));
    EXPECT_TRUE(log.Contains("Dont add Default Skin Values here!"));
    EXPECT_EQ(log.errors(), 2);
}

// As the scripted first level does for one skin: a character left disabled
// is dressed at the moment it is enabled, and from then on with every change.
TEST_F(SkinApply, ACharacterEnabledLateIsDressedThen) {
    CharSkinC* c = Make<CharSkinC>([&](CharSkinC& c) {
        // Disabled before it wakes, so the enable moment has not happened yet and comes with
        // SetEnabled(true) below.
        c.SetEnabled(false);
        c.charSkinInfos.push_back(Entry(Skins::Default));
        c.charSkinInfos.push_back(Entry(Skins::WhiteCharacter, {{head, false, {}, true, kRed}}));
    });
    Frames(2);
    Wear(Skins::WhiteCharacter);
    // The change of skin passed the character by: no renderer changed and no action ran, not even
    // the default one.
    EXPECT_EQ(head->color, kPink);
    EXPECT_TRUE(calls.empty());
    c->SetEnabled(true);
    // Checked without a frame in between: enabling applies the skin already worn, not just later
    // changes.
    EXPECT_EQ(head->color, kRed);
    Frames(1);
    Wear(Skins::Default);
    EXPECT_EQ(head->color, kPink);
}

TEST_F(SkinApply, WithoutAManagerNothingIsAppliedOrRegistered) {
    // The character below wakes, starts and runs its frames with no manager to ask for the current
    // skin or to register with.
    DestroyImmediate(&manager->gameObject());
    Character();
    Frames(2);
    EXPECT_TRUE(calls.empty());
    manager = GameObject::Create("LateSkins")->AddComponent<SkinManager>();
    Wear(Skins::WhiteCharacter);
    // A manager made later does not collect characters that are already there, so its change of
    // skin reaches none of them.
    EXPECT_TRUE(manager->allCharSkinC_Objects.empty());
    ExpectBuiltLook();
}

}  // namespace
}  // namespace knot::test
