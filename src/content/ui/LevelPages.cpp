/*
 * Builds the pages that lie over a level: the HUD with its tap-to-start cover and tip hint, the
 * tips page and the win screen. BuildLevelPages makes the tips page first, because the HUD's tip
 * button captures it, and then hands the HUD to the scene's LevelManager. The builders lay out
 * objects in code, store the parts a page needs in its fields and leave behaviour to the page's
 * own methods, called from listeners. Listeners test a captured Ref, or look up the GameManager
 * when pressed, so a missing target makes the press do nothing.
 */
#include "content/ui/LevelPages.h"

#include <string>

#include "content/ui/LevelPieces.h"
#include "content/ui/UiStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/Slider.h"
#include "engine/render/ParticleSystem.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopeTemplates.h"
#include "rope/TipPreviewCut.h"
#include "rope/TipPreviewLineRope.h"
#include "ui/ButtonPulse.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIGameHud.h"
#include "ui/UITip.h"
#include "ui/UIWinLose.h"
#include "util/Diagnostics.h"

namespace knot {

using namespace ui;

namespace {

// The HUD's buttons sit on the level's sky and take its tint, so their lip
// is a shade of whatever is under them rather than a colour of its own.
constexpr Color kHudLip{0, 0, 0, 0.28f};
// Positions count upwards from the anchor, so a button anchored to the top edge is placed at
// -kHudTop.
constexpr float kHudTop = Metrics::SafeTop + 96;  // centre of the top row, from the top edge

// The returned parts (rect, face, icon, lip) are what the builders copy into the HUD's fields, so
// the page can hide or recolour a button later.
StyledButton HudButton(Transform& parent, const std::string& name, Icon icon, Vec2 anchor, Vec2 position,
                       Color face, std::function<void()> onClick) {
    StyledButton b = MakeIconButton(parent, name, icon, anchor, position, face, std::move(onClick), 150);
    b.lip->color = kHudLip;
    return b;
}

// Also false when the object itself is on but one of its parents is off, so a button inside a
// hidden container counts as not on screen. An unset reference gives false as well.
bool Active(const Ref<GameObject>& go) {
    return go && go->activeInHierarchy();
}

// Walks the objects of the scene under construction, in list order, and returns the first T it
// meets. Gives null when no scene is being built or when no T has been added yet, so the wanted
// object must be created before this is called.
template <class T>
T* FindInSceneBeingBuilt() {
    Scene* scene = Engine::Current().sceneManager().creationScene();
    if (!scene) return nullptr;
    for (const auto& go : scene->objects())
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

// Order of creation is order of drawing here: scrim, title, full-screen button, then the exit
// button last, so that a tap on the exit reaches it and does not start the level.
void BuildTapToStart(UIGameHud& hud, Transform& root) {
    Ref<UIGameHud> self = &hud;
    auto* panel = MakeFill(root, "TapToStart");
    hud.tapTostartContainer = &panel->gameObject();
    // Keeps the level's knobs out of reach until the tap.
    MakeScrim(panel->transform(), {0.05f, 0.07f, 0.16f, 0.38f});

    // Read once, while the page is built. A name without a tag gives an empty title instead of a
    // bare "Level ".
    const std::string tag = GameManager::TagOf(GameManager::currentLevelSceneName);
    MakeText(panel->transform(), "Level", tag.empty() ? "" : "Level " + tag, TypeSize::Display,
             Palette::White, {0.5f, 1}, {0, -270}, {1000, 170}, TextAnchor::MiddleCenter, FontStyle::Bold);

    // The whole screen is the start button; the pill only says so.
    auto* start = MakeFill(panel->transform(), "TapToStartButton");
    hud.tapToStartButton = &start->gameObject();
    // Fully transparent, yet a raycast target: without an image to hit, the button would get no
    // taps.
    AddImage(*start, {0, 0, 0, 0})->raycastTarget = true;
    auto* button = start->gameObject().AddComponent<Button>();
    button->onClick.AddListener([self] {
        if (self) self->OnLevelStartStuff();
    });
    auto* pill = MakeBox(start->transform(), "Pill", {0.5f, 0.5f}, {0, -420}, {720, 170});
    AddImage(*pill, Palette::Green, 85)->sprite =
        Sprite::Capsule({1, 1}).WithOutline(Metrics::Outline, Palette::Ink);
    pill->gameObject().AddComponent<ButtonPulse>();
    MakeIcon(pill->transform(), "Icon", Icon::Play, {0, 0.5f}, {110, 0}, {80, 80});
    auto* label = MakeText(pill->transform(), "Label", "TAP TO START", TypeSize::Button, Palette::White,
                           {0.5f, 0.5f}, {50, 0}, {560, 120}, TextAnchor::MiddleCenter, FontStyle::Bold);
    label->raycastTarget = false;
    // The start button, the exit button and the panel are switched off one by one. Turning on the
    // panel alone shows just the scrim and the title; the two buttons must be turned on through
    // their own fields.
    start->gameObject().SetActive(false);

    auto exit =
        HudButton(panel->transform(), "Exit", Icon::Home, {0, 1}, {110, -kHudTop}, Palette::Blue, [self] {
            if (self) self->ButtonBack();
        });
    hud.tapToStartexitButton = &exit.rect->gameObject();
    exit.rect->gameObject().SetActive(false);
    panel->gameObject().SetActive(false);
}

// Places the hint's parts by offsets from the tip button's anchored position. This works because
// they use the button's anchor, {1, 1}, and share its parent; if the button moves to another
// corner, the anchors here must follow. For a button at x -115 the bubble's centre lands at x
// -315.
void BuildTipHint(UIGameHud& hud, Transform& holder, RectTransform& tipButton) {
    auto* hint = MakeFill(holder, "TipHowTo");
    hud.TipHowTo = &hint->gameObject();
    const Vec2 at = tipButton.anchoredPosition;
    auto* halo = MakeBox(hint->transform(), "Halo", {1, 1}, at + Vec2{0, -4}, {230, 230});
    AddImage(*halo, Palette::Glow)->sprite = Sprite::Circle(1);
    halo->gameObject().AddComponent<ButtonPulse>()->amplitude = 0.1f;

    // Measured from the button's centre, the pointer spans -127 to -173 and the bubble's top edge
    // is at -170, so the two overlap by 3 units. Move one and the other must move too, along with
    // the strip that covers their seam.
    auto* pointer = MakeBox(hint->transform(), "Pointer", {1, 1}, at + Vec2{0, -150}, {70, 46});
    AddImage(*pointer, Palette::Paper)->sprite = Sprite::Polygon({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}})
                                                     .WithOutline(Metrics::Outline, Palette::Ink);
    auto* bubble = MakeBox(hint->transform(), "Bubble", {1, 1}, at + Vec2{-200, -250}, {560, 160});
    AddImage(*bubble, Palette::Paper)->sprite = RoundedSprite(40, Metrics::Outline, Palette::Ink);
    MakeText(bubble->transform(), "Text", "Stuck? Try a tip!", TypeSize::Body, Palette::Ink, {0.5f, 0.5f}, {},
             {520, 130}, TextAnchor::MiddleCenter, FontStyle::Bold);
    // Hides the pointer's base line where it meets the bubble.
    auto* join = MakeBox(hint->transform(), "Join", {1, 1}, at + Vec2{0, -172}, {56, 12});
    AddImage(*join, Palette::Paper);
    hint->gameObject().SetActive(false);
}

// The creative version's switches, for filming a level: apart from the HUD
// they hide, so the HUD can always be brought back.
void BuildCreativeButtons(UIGameHud& hud, Transform& root) {
    Ref<UIGameHud> self = &hud;
    auto* column = MakeBox(root, "CreativeButtons", {0, 0.5f}, {120, -260}, {200, 560});
    // Pairs a button's look with the HUD method it calls, so a new switch is one more row in the
    // table below.
    struct Switch {
        const char* name;
        const char* label;
        Color face;
        void (UIGameHud::*toggle)();
    };
    const Switch switches[] = {
        {"ToggleHud", "HUD", Palette::Blue, &UIGameHud::ToggleShowGameHud},
        {"ToggleGreenScreen", "GREEN", Palette::Green, &UIGameHud::ToggleGreenScreen},
        {"ToggleHellFire", "FIRE", Palette::Red, &UIGameHud::ToggleHellFire},
        {"ChangeSkin", "SKIN", Palette::Orange, &UIGameHud::ChangeSkin},
    };
    // Steps of 140 give centres at 210, 70, -70 and -210: four buttons of 110 with gaps of 30,
    // centred in the 560-high column. A fifth row would need a new start value and a taller
    // column.
    float y = 210;
    for (const Switch& s : switches) {
        // The method pointer is copied into the lambda, since the table is a local that is gone by
        // the time a button is pressed.
        MakeButton(
            column->transform(), s.name, s.label, {0.5f, 0.5f}, {0, y}, {190, 110}, s.face,
            [self, toggle = s.toggle] {
                if (UIGameHud* h = self.get()) (h->*toggle)();
            },
            TypeSize::Small);
        y -= 140;
    }
}

}  // namespace

// Fills a page with three layers under its root: the play HUD, the tap-to-start cover and, in the
// creative version, the extra switches. The tips argument may be null; the tip button then does
// nothing when pressed.
UIGameHud* BuildGameHud(UITip* tips) {
    Engine::ConstructionScope scope;
    auto* hud = MakePage<UIGameHud>("GameHud", Order::Hud, 0);
    Ref<UIGameHud> self = hud;
    Ref<UITip> tipsPage = tips;
    Transform& root = hud->transform();
    hud->onPhysicalBackButtonPressed.AddListener([self] {
        // Only where a way out is on screen: the first level keeps the player in.
        if (!self) return;
        // Either home button is enough: the HUD's own during play, or the one on the tap-to-start
        // cover before it. With both hidden, the back button is ignored.
        if (Active(self->backButton) || Active(self->tapToStartexitButton)) self->ButtonBack();
    });

    auto* holder = MakeFill(root, "GameHudStuff");
    hud->gameHud = &holder->gameObject();
    Transform& h = holder->transform();

    auto back = HudButton(h, "Back", Icon::Home, {0, 1}, {115, -kHudTop}, Palette::Blue, [self] {
        if (self) self->ButtonBack();
    });
    hud->backButton = &back.rect->gameObject();
    hud->backButtonImage = back.face;
    auto reset = HudButton(h, "Reset", Icon::Reset, {0, 1}, {285, -kHudTop}, Palette::Blue, [self] {
        if (self) self->ButtonReset();
    });
    hud->resetButton = &reset.rect->gameObject();
    hud->resetButtonImage = reset.face;

    RopeCounter counter = MakeRopeCounter(h, {0.5f, 1}, {0, -kHudTop});
    hud->ropesCount = counter.number;
    hud->ropeIcon = counter.icon;
    hud->ropeCount = counter.caption;

    // The first hint's backdrop: below the tip button so the button stays lit;
    // a tap anywhere else puts it away.
    auto* dim = MakeFill(h, "TipHowToDimed");
    // The home and reset buttons and the rope counter were made earlier, so they lie beneath this
    // backdrop. While it shows, a tap on them closes the hint instead of leaving or resetting the
    // level.
    AddImage(*dim, Palette::Scrim)->raycastTarget = true;
    dim->gameObject().AddComponent<Button>()->onClick.AddListener([self] {
        if (self) self->ShowTipHowTo(false);
    });
    hud->tipHowToDimed = &dim->gameObject();
    dim->gameObject().SetActive(false);

    auto tip = HudButton(h, "Tip", Icon::Tip, {1, 1}, {-115, -kHudTop}, Palette::Purple, [tipsPage] {
        if (tipsPage) tipsPage->ShowHide(true);
    });
    hud->tipButton = &tip.rect->gameObject();
    hud->tipButtonImage = tip.face;
    // Gathers the white pieces of the three icons into buttonIcons, inactive ones included. Pieces
    // in another colour, such as cut-outs in the face's colour, are left out. The test is an exact
    // match, so it has to run while the icons still have the colours they were built with.
    for (const StyledButton* b : {&back, &reset, &tip})
        if (b->icon)
            for (Image* piece : b->icon->gameObject().GetComponentsInChildren<Image>(true))
                if (piece->color == Palette::White) hud->buttonIcons.emplace_back(piece);
    // Made after the tip button, the hint would be drawn over it. Taking the button's sibling
    // index swaps them: with the button at 6 and the hint at 7, the hint goes to 6 and the button
    // to 7. Both remain above the backdrop, which was created before them.
    BuildTipHint(*hud, h, *tip.rect);
    // The halo goes behind the button it circles.
    hud->TipHowTo->transform().SetSiblingIndex(tip.rect->transform().GetSiblingIndex());

    // Added to the root after the HUD's holder, so while shown the cover lies over the HUD's
    // buttons and takes their taps.
    BuildTapToStart(*hud, root);
    // Checked once, at build time: changing CreativeVersion later neither adds nor removes the
    // switches. They come last under the root, so they stay reachable above the tap-to-start
    // cover.
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->CreativeVersion)
        BuildCreativeButtons(*hud, root);
    return hud;
}

// Lays out the popup that offers a tip. The close button and the physical back button share one
// lambda, so both ways out behave the same, while USE A TIP spends the tip before it closes the
// page.
UITip* BuildTipsPage() {
    Engine::ConstructionScope scope;
    auto* page = MakePage<UITip>("Tips", Order::Popup, 0.12f);
    Ref<UITip> self = page;
    auto close = [self] {
        if (self) self->ShowHide(false);
    };
    page->onPhysicalBackButtonPressed.AddListener(close);
    page->TipPreviewLineRopePrefab =
        Prefab<TipPreviewLineRope>([] { return RopeTemplates::CreateTipLine({}); });
    page->TipPreviewCutPrefab = Prefab<TipPreviewCut>([] { return RopeTemplates::CreateTipCut({}); });
    page->UsedButtonColor = Palette::Locked;

    Transform& root = page->transform();
    MakeScrim(root);
    Image* panel = MakePanel(root, "Panel", {880, 1120}, {0, 20});
    Transform& p = panel->transform();
    MakeTitle(p, "Tips");
    MakeIconButton(p, "Close", Icon::Close, {1, 1}, {-30, -30}, Palette::Red, close, 120);

    auto* disc = MakeBox(p, "Bulb", {0.5f, 1}, {0, -345}, {250, 250});
    AddImage(*disc, Palette::Purple)->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    MakeIcon(disc->transform(), "Icon", Icon::Tip, {0.5f, 0.5f}, {}, {170, 170}, Palette::White,
             Palette::Purple);
    // A child of the disc, anchored to its top right corner, so it moves with the bulb. It shows
    // "0" until a count is written through tipCountText.
    auto* badge = MakeBox(disc->transform(), "Count", {1, 1}, {-20, -20}, {120, 120});
    AddImage(*badge, Palette::Gold)->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    page->tipCountText =
        MakeText(badge->transform(), "Number", "0", TypeSize::Heading, Palette::Ink, {0.5f, 0.5f}, {0, 2},
                 {130, 100}, TextAnchor::MiddleCenter, FontStyle::Bold);

    MakeText(p, "About", "A tip shows the ropes that solve this level, and it stays yours for good.",
             TypeSize::Body, Palette::InkSoft, {0.5f, 0.5f}, {0, -22}, {740, 170}, TextAnchor::MiddleCenter)
        ->balanceLines = true;

    auto use = MakeIconLabelButton(p, "Use", Icon::Tip, "USE A TIP", {0.5f, 0}, {0, 340}, {660, 170},
                                   Palette::Purple, [self] {
                                       if (!self) return;
                                       self->UseaTip();
                                       // The hint is drawn over the level: get out of its way.
                                       self->ShowHide(false);
                                   });
    // When this page is built on its own, buttonImage is the face of the USE A TIP button.
    // BuildLevelPages later points it at the HUD's tip button instead; buttonUse keeps pointing
    // here.
    page->buttonUse = use.button;
    page->buttonImage = use.face;
    MakeIconLabelButton(p, "WatchAd", Icon::Video, "FREE TIP", {0.5f, 0}, {0, 145}, {660, 170},
                        Palette::Orange, [self] {
                            if (self) self->WatchAdForTip();
                        });
    return page;
}

// Phase 1, phase 2 and the ribbon are siblings under the root, so either phase can be switched off
// without taking the title along. Both phases are left active here; winPhase1 and winPhase2 are
// the handles for choosing between them.
UIWinLose* BuildWinScreen() {
    Engine::ConstructionScope scope;
    auto* page = MakePage<UIWinLose>("WinScreen", Order::Popup, 0.15f);
    Ref<UIWinLose> self = page;
    page->confettiPrefab = ConfettiPrefab();
    // Does the same as the home button on the card: back on this page leaves the level rather than
    // closing the page.
    page->onPhysicalBackButtonPressed.AddListener([] {
        if (GameManager* gm = GameManager::Instance.get()) gm->ExitLevel();
    });
    Transform& root = page->transform();

    // Phase 1 keeps the level in view behind the confetti.
    auto* phase1 = MakeFill(root, "Phase1");
    MakeScrim(phase1->transform(), {0.05f, 0.07f, 0.16f, 0.22f});
    page->winPhase1 = &phase1->gameObject();
    auto* phase2 = MakeFill(root, "Phase2");
    page->winPhase2 = &phase2->gameObject();
    MakeScrim(phase2->transform());

    // The card of rewards and what to do next.
    // The card, the ribbon over it and its stars fit the reference height
    // below the HUD's rope counter; the canvas is never shorter than that.
    Image* card = MakePanel(phase2->transform(), "Card", {880, 1160}, {0, -190});
    Transform& c = card->transform();
    MakeText(c, "Rewards", "REWARDS", TypeSize::Small, Palette::InkSoft, {0.5f, 1}, {0, -150}, {600, 60},
             TextAnchor::MiddleCenter, FontStyle::Bold);
    // A column, so that the coins stand in the middle when no tip is won.
    auto* rewards = MakeBox(c, "RewardRows", {0.5f, 0.5f}, {0, 235}, {700, 320});
    auto* column = rewards->gameObject().AddComponent<VerticalLayoutGroup>();
    // Two rows of 150 and this gap make 320, exactly the height of the box. A taller row or a
    // wider gap needs a taller box.
    column->spacing = 20;
    column->childAlignment = TextAnchor::MiddleCenter;
    // The position is left empty because the layout group places the rows.
    RewardRow money = MakeRewardRow(rewards->transform(), "Coins", Icon::Coin, {});
    page->moneyContainer = &money.row->gameObject();
    page->moneyText = money.counter;
    RewardRow tips = MakeRewardRow(rewards->transform(), "Tips", Icon::Tip, {});
    page->tipContainer = &tips.row->gameObject();
    page->tipText = tips.counter;

    auto x3 = MakeIconLabelButton(c, "X3", Icon::Video, "+300", {0.5f, 0.5f}, {0, -40}, {700, 170},
                                  Palette::Orange, [self] {
                                      if (self) self->WatchAdForX2();
                                  });
    page->x2Button = &x3.rect->gameObject();
    page->x2TextBox = x3.label;
    auto* badge = MakeBox(x3.rect->transform(), "Badge", {1, 1}, {-10, -6}, {130, 130});
    AddImage(*badge, Palette::Red)->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    MakeText(badge->transform(), "Text", "x3", TypeSize::Heading, Palette::White, {0.5f, 0.5f}, {0, 4},
             {130, 100}, TextAnchor::MiddleCenter, FontStyle::Bold);

    auto next = MakeIconLabelButton(c, "Next", Icon::Next, "NEXT", {0.5f, 0.5f}, {0, -250}, {620, 170},
                                    Palette::Green, [] {
                                        if (GameManager* gm = GameManager::Instance.get()) gm->GoNextLevel();
                                    });
    // The pulse sits on the button's root, so face and label swell together. The button starts
    // hidden and is shown through buttonNext.
    next.rect->gameObject().AddComponent<ButtonPulse>();
    page->buttonNext = &next.rect->gameObject();
    next.rect->gameObject().SetActive(false);

    // A row, so that home and retry stay centred when the shop is not offered.
    auto* buttons = MakeBox(c, "Buttons", {0.5f, 0}, {0, 120}, {660, Metrics::IconButton});
    auto* row = buttons->gameObject().AddComponent<HorizontalLayoutGroup>();
    // Keeps the centres 220 apart whatever the icon button's size, because the gap is 220 less one
    // button's width. Three buttons stand at -220, 0 and 220; without the shop the other two stand
    // at -110 and 110.
    row->spacing = 220 - Metrics::IconButton;
    row->childAlignment = TextAnchor::MiddleCenter;
    Transform& b = buttons->transform();
    auto home = MakeIconButton(b, "Menu", Icon::Home, {}, {}, Palette::Blue, [] {
        if (GameManager* gm = GameManager::Instance.get()) gm->ExitLevel();
    });
    page->alarm = &MakeAlarmMark(*home.rect)->gameObject();
    MakeIconButton(b, "Retry", Icon::Reset, {}, {}, Palette::Blue, [] {
        if (GameManager* gm = GameManager::Instance.get()) gm->ResetLevel();
    });
    auto shop = MakeIconButton(b, "Shop", Icon::Shop, {}, {}, Palette::Orange, [self] {
        if (self) self->SkinShopButton();
    });
    page->shopButton = &shop.rect->gameObject();
    // The mark is a child of the shop button, so hiding the button hides its mark too, whatever
    // state the mark is in.
    page->shopalarm = &MakeAlarmMark(*shop.rect)->gameObject();

    // The title ribbon and the stars stand over both phases.
    Ribbon ribbon = MakeRibbon(root, {0, 430});
    page->levelCompletetext = ribbon.title;

    // Confetti comes from the bottom corners, aimed in across the screen.
    auto* left = MakeBox(root, "ConfettiLeft", {0, 0}, {40, 260}, {10, 10});
    left->transform().SetLocalRotationZ(-24);
    page->confetiLeftPos = &left->transform();
    auto* right = MakeBox(root, "ConfettiRight", {1, 0}, {-40, 260}, {10, 10});
    right->transform().SetLocalRotationZ(24);
    page->confetiRightPos = &right->transform();

    // Needs the finished win screen: its RATE button calls back into that page, and its slider is
    // stored in the page's rateMeSlider.
    page->uiRateMePage = BuildRateRequest(*page);
    return page;
}

// The first colour's system sits on the root object and the other four on children of it.
// Returning the first system therefore gives a handle to the whole burst: moving or turning it
// carries the rest along.
Prefab<ParticleSystem> ConfettiPrefab() {
    return Prefab<ParticleSystem>([] {
        constexpr Color kColours[] = {Palette::Red, Palette::Gold, Palette::Blue, Palette::Green,
                                      Palette::Purple};
        auto* root = GameObject::Create("Confetti");
        // The longest-lived piece lasts 3.4 seconds from a burst at time 0, which leaves 1.6
        // seconds to spare. If startLifetime grows, this must grow with it, or pieces vanish in
        // mid-air.
        root->AddComponent<DieAfterDelay>()->LifeTime = 5;
        ParticleSystem* first = nullptr;
        for (const Color& colour : kColours) {
            GameObject* go = first ? GameObject::Create("Colour", &root->transform()) : root;
            auto* ps = go->AddComponent<ParticleSystem>();
            ps->playOnAwake = false;
            ps->loop = false;
            ps->duration = 1;
            // No steady stream: the 22 pieces come out together at time 0, which makes 110 over
            // the five colours.
            ps->emissionRate = 0;
            ps->bursts = {{0, 22}};
            ps->startLifetime = {2.2f, 3.4f};
            ps->startSpeed = {7, 14};
            ps->startSize = {0.14f, 0.26f};
            ps->startColor = colour;
            // Pieces vary between the plain colour and the same colour mixed 35% towards white.
            ps->startColorMax = Color::Lerp(colour, Palette::White, 0.35f);
            ps->gravityModifier = 0.9f;
            ps->shapeAngle = 16;
            ps->endSizeFactor = 0.6f;
            ps->endAlphaFactor = 0.2f;
            ps->sortingOrder = 500;
            if (!first) first = ps;
        }
        return first;
    });
}

void BuildLevelPages() {
    Engine::ConstructionScope scope;
    UITip* tips = BuildTipsPage();
    UIGameHud* hud = BuildGameHud(tips);
    // The used look belongs on the tip button the player sees during play.
    tips->buttonImage = hud->tipButtonImage;
    // Taken now, while the face still has the colour it was built with, so that it matches the
    // image set just above. Read after the used look was applied, it would store the wrong colour
    // to go back to.
    if (Image* face = hud->tipButtonImage.get()) tips->originalButtonColor = face->color;
    BuildWinScreen();
    // The LevelManager has to be in the scene already. If it is not, the pages still exist and the
    // error is logged, but no LevelManager gets the HUD.
    if (LevelManager* level = FindInSceneBeingBuilt<LevelManager>())
        level->gamehud = hud;
    else
        Log::Error("BuildLevelPages: the level scene has no LevelManager yet; its HUD will not be driven");
}

}  // namespace knot
