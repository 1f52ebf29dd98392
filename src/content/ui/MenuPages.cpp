/*
 * Builds the menu's user interface in code: the top bar, the home screen with its level and
 * mission lists, the settings, the loading and update screens and the small message pop-ups.
 * BuildMenuPages is the entry point; it calls one builder per page, stores the results on
 * UIMainMenuManager and gathers the pages under one root. The builders lay out objects, hand
 * pointers to their parts to logic components such as UILevelButtonManager, and connect clicks to
 * those components. Order matters where one page needs another: the "not enough coins" pop-up
 * comes before the top bar, and the settings come before the home screen. The level rows, level
 * buttons and mission cards are factories wrapped in Prefab, so the manager can make as many as it
 * needs.
 */
#include "content/ui/MenuPages.h"

#include <string>

#include "content/MenuBackdrop.h"
#include "content/Sounds.h"
#include "content/level/BuildList.h"
#include "content/ui/UiStyle.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gui/RectMask2D.h"
#include "engine/gui/ScrollRect.h"
#include "engine/gui/Slider.h"
#include "engine/render/QualitySettings.h"
#include "flow/GameManager.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIBuyMission.h"
#include "ui/UIGameUpdate.h"
#include "ui/UIGlobal.h"
#include "ui/UILevelButton.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "ui/UIMenuHome.h"
#include "ui/UIMotion.h"
#include "ui/UISettings.h"
#include "util/Diagnostics.h"
#include "util/Utility.h"

namespace knot {
namespace {

using namespace ui;

// Anchors are fractions of the parent with y pointing up, so offsets from kTop are negative to go
// down and offsets from kBottom are positive to go up.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
// The top bar's see-through night blue, under what stands on the drifting clouds.
constexpr Color kBarTab{0.08f, 0.10f, 0.22f, 0.55f};

// Every page with its back key wired to closing it.
template <class T = UIPage>
T* ClosablePage(const std::string& name, int order, float fade = 0.12f) {
    T* page = MakePage<T>(name, order, fade);
    // The listener holds a Ref and tests it before use, so a back key press does nothing once the
    // page is gone. The other click handlers follow the same pattern.
    page->onPhysicalBackButtonPressed.AddListener([p = Ref<T>(page)] {
        if (p) p->ShowHide(false);
    });
    return page;
}

// A round close button at a panel's top-right corner.
StyledButton CornerClose(Image& panel, std::function<void()> onClick) {
    // The button is 120 wide and its centre lies 30 in from the corner, so it sticks out 30 past
    // the panel's top and right edges.
    return MakeIconButton(panel.transform(), "Close", Icon::Close, {1, 1}, {-30, -30}, Palette::Red,
                          std::move(onClick), 120);
}

// A small pop-up: a title, a line of text and one button that closes it.
UIPage* MessagePage(const std::string& name, const std::string& title, const std::string& body, Icon icon,
                    Color iconColor, const std::string& buttonLabel = "OK") {
    UIPage* page = ClosablePage(name, Order::Message);
    MakeScrim(page->transform());
    Image* panel = MakePanel(page->transform(), "Panel", {840, 700});
    // Centred on the panel's top edge, so half of the badge stands above the panel and 85 units
    // reach into it. The title's offset of 110 clears that half.
    auto* badge = MakeBox(panel->transform(), "Badge", kTop, {0, 0}, {170, 170});
    AddImage(*badge, iconColor, 85)->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    MakeIcon(badge->transform(), "Icon", icon, kCentre, {}, {90, 90}, Palette::White, iconColor);
    MakeTitle(panel->transform(), title, 110, Palette::Ink)->fontSize = TypeSize::Heading;
    MakeText(panel->transform(), "Body", body, TypeSize::Body, Palette::InkSoft, kCentre, {0, 0}, {720, 200});
    MakeButton(panel->transform(), "OkButton", buttonLabel, kBottom, {0, 130}, {420, 140}, Palette::Green,
               [p = Ref<UIPage>(page)] {
                   if (p) p->ShowHide(false);
               });
    return page;
}

// The pop-up is built by the caller and only linked here, so it has to exist before the top bar is
// made.
UIGlobal* TopBar(UIPage* notEnoughMoney) {
    auto* bar = MakePage<UIGlobal>("uiGlobal", Order::TopBar, 0.15f);
    // Offsets go to the centre of a box, so each is written as margin plus half the size. With a
    // width of 300 and a height of 110, the pill's right edge ends 40 from the screen's edge and
    // its top sits at SafeTop.
    auto* pill = MakeBox(bar->transform(), "Coins", {1, 1}, {-40 - 150, -Metrics::SafeTop - 55}, {300, 110});
    AddImage(*pill, kBarTab, 55)->raycastTarget = false;
    MakeCoin(pill->transform(), "Coin", {0, 0.5f}, {55, 0}, 96);
    Text* count = MakeText(pill->transform(), "Count", "0", 60, Palette::White, {1, 0.5f}, {-30 - 110, 0},
                           {220, 90}, TextAnchor::MiddleRight, FontStyle::Bold);
    // The counter sits on the same object as the text it writes to, and the counting sound is
    // added there too. UIGlobal gets the counter rather than the text, so the amount is changed
    // through it.
    auto* counter = count->gameObject().AddComponent<TextBoxLerpValue>();
    counter->textbox = count;
    counter->onlyPlaySoundInLevel = true;
    counter->lerpSound = AddCountingSound(count->gameObject());
    bar->moneyTopBarText = counter;
    // In the strip between the corner buttons, clear of the lists and the banner.
    // The clouds drift under it, white on white: a tab like the coin pill's
    // keeps it readable, sized to the text it will hold.
    const Vec2 at{-40, -Metrics::SafeTop - 55};
    auto* tab = MakeBox(bar->transform(), "VersionTab", kTop, at, {300, 56});
    AddImage(*tab, kBarTab, 28)->raycastTarget = false;
    bar->versiontext = MakeText(bar->transform(), "Version", UIGlobal::VersionText(), TypeSize::Small,
                                Palette::White, kTop, at, {380, 50}, TextAnchor::MiddleCenter);
    // Leaves 22 units on each side of the text: a version string 200 wide gives a tab of 244. If
    // the text measures 0, the tab keeps its width of 300.
    if (const float w = bar->versiontext->PreferredSize().x; w > 0) tab->sizeDelta.x = w + 44;
    bar->messageNotEnoughMoney = notEnoughMoney;
    return bar;
}

// A level button: a raised square with the number, three stars along its
// bottom edge once finished, a lock while locked and a soft glow while it
// is the one to play.
struct LevelButtonLook {
    // The default size is what MakeLevelRow's width and height are worked out from; change them
    // together.
    Vec2 size{200, 212};
    Color on = Palette::Blue;
    bool lockShowsNumber = false;  // missions keep their number on the locked face
    float numberSize = 84;
};

// Makes a complete button with its own listeners on each call, so it can serve as the factory for
// the level grid and also supply the badge of a mission card. The parts are handed to
// UILevelButton, whose on and off events then switch the look between open and locked.
UILevelButton* MakeLevelButton(const LevelButtonLook& look) {
    Engine::ConstructionScope scope;
    GameObject* holder = GameObject::Create("UILevelButton");
    auto* rect = holder->AddComponent<RectTransform>();
    rect->sizeDelta = look.size;

    // 36 larger than the button both ways and raised by 4, so the glow shows 18 at each side, 22
    // above and 14 below.
    auto* glowBox = MakeBox(holder->transform(), "Glow", kCentre, {0, 4}, look.size + Vec2{36, 36});
    Image* glowImage = AddImage(*glowBox, Palette::Glow, 50);
    // Decoration must not take pointer hits, or it would catch presses around the button. The
    // stars are set the same way.
    glowImage->raycastTarget = false;
    auto* pulse = glowBox->gameObject().AddComponent<UIPulse>();
    pulse->graphic = glowImage;

    StyledButton b = MakeButton(holder->transform(), "Button", "", kCentre, {}, look.size, look.on);
    b.label->fontSize = look.numberSize;

    // Two locked layouts: with the number shown, a small lock sits at 44 above the centre and the
    // number moves down to -22; otherwise a large lock takes the centre and the number is hidden
    // by a clear colour.
    auto* lock =
        MakeIcon(b.face->transform(), "Lock", Icon::Lock, kCentre, {0, look.lockShowsNumber ? 44.0f : 0.0f},
                 look.lockShowsNumber ? Vec2{56, 56} : Vec2{86, 86}, Palette::LockedInk, Palette::Locked);
    if (look.lockShowsNumber) b.label->rectTransform()->anchoredPosition.y = -22;

    // Centred 6 below the button's bottom edge, so the stars straddle that edge. The middle star
    // is larger and 10 higher than its neighbours, which gives the row a slight arch.
    auto* stars = MakeBox(holder->transform(), "Stars", kBottom, {0, -6}, {look.size.x, 70});
    auto star = [&](const char* name, float x, float y, float s) {
        auto* box = MakeBox(stars->transform(), name, kCentre, {x, y}, {s, s});
        Image* im = AddImage(*box, Palette::Gold);
        im->sprite = StarSprite().WithOutline(5, Palette::GoldDeep);
        im->raycastTarget = false;
        return im;
    };

    auto* button = holder->AddComponent<UILevelButton>();
    button->ButtonMainImage = b.face;
    // Both states share one sprite, because open and locked differ by colour and not by shape.
    button->mainIsOnSprite = b.face->sprite;
    button->mainIsOffSprite = b.face->sprite;
    button->mainIsOnColor = look.on;
    button->mainIsOffColor = Palette::Locked;
    button->leveltext = b.label;
    button->levelNumtextIsOnColor = Palette::White;
    // A clear colour hides the number without switching the label off, so it reappears when the
    // colour changes to the open one.
    button->levelNumtextIsOffColor = look.lockShowsNumber ? Palette::LockedInk : Color::Clear();
    button->star1 = star("Star1", -58, 0, 58);
    button->star2 = star("Star2", 0, 10, 70);
    button->star3 = star("Star3", 58, 0, 58);
    button->starParent = &stars->gameObject();
    button->glow = &glowBox->gameObject();
    button->showGlow = true;
    // A locked level is grey with a lock; opening it takes the lock off.
    Ref<GameObject> lockRef = &lock->gameObject();
    // UILevelButton is given the face but not the lip, so the listeners below have to recolour the
    // lip themselves to keep it matching the face.
    Ref<Image> lip = b.lip;
    Color onLip = Palette::Lip(look.on);
    // The event lists need one entry before index 0 can be used. MakeMissionButton relies on these
    // same entries for its own listeners.
    button->onIsOn.resize(1);
    button->onIsOff.resize(1);
    button->onIsOn[0].AddListener([lockRef, lip, onLip] {
        if (lockRef) lockRef->SetActive(false);
        if (lip) lip->color = onLip;
    });
    button->onIsOff[0].AddListener([lockRef, lip] {
        if (lockRef) lockRef->SetActive(true);
        if (lip) lip->color = Palette::Lip(Palette::Locked);
    });
    // The template's own state: locked, no stars, no glow.
    b.face->color = Palette::Locked;
    b.lip->color = Palette::Lip(Palette::Locked);
    b.label->color = button->levelNumtextIsOffColor;
    // Matches the locked state set on the colours above, so a fresh button looks consistent before
    // any on or off event has fired.
    stars->gameObject().SetActive(false);
    glowBox->gameObject().SetActive(false);
    b.button->onClick.AddListener([r = Ref<UILevelButton>(button)] {
        if (r) r->LoadLevelButton();
    });
    return button;
}

// A page-sized card below the top bar with a title and a close button.
Image* ListCard(UIPage& page, const std::string& title, const std::string& subtitle,
                std::function<void()> onClose) {
    MakeScrim(page.transform(), {0.05f, 0.07f, 0.16f, 0.35f});
    // The insets run left, right, top, bottom. The coin pill ends 110 below SafeTop, so a top
    // inset of SafeTop + 150 leaves a gap of 40 under it.
    auto* area = MakeFill(page.transform(), "Area", {40, 40, Metrics::SafeTop + 150, 60});
    Image* card = AddImage(*area, Palette::Paper);
    card->sprite = RoundedSprite(Metrics::Radius + 8, Metrics::Outline, Palette::Ink);
    MakeTitle(area->transform(), title, 40);
    if (!subtitle.empty())
        MakeText(area->transform(), "Subtitle", subtitle, TypeSize::Small, Palette::InkSoft, {0.5f, 1},
                 {0, -170}, {860, 60});
    // The callback is moved from here, so it must not be used after this call.
    CornerClose(*card, std::move(onClose));
    return card;
}

// A scroll view filling `card` below its title, with a vertical list as content.
RectTransform* ScrollList(Image& card, float top, float spacing, ScrollRect** outScroll) {
    // `top` is the space kept free for the card's heading. `outScroll` is written without a check
    // and must point to a valid variable.
    auto* view = MakeFill(card.transform(), "Viewport", {24, 24, top, 30});
    // Clips the rows to the viewport, so they do not run over the title while scrolling.
    view->gameObject().AddComponent<RectMask2D>();
    // Invisible but hit by the pointer, so a drag between buttons still scrolls.
    AddImage(*view, Color::Clear());
    // Stretched across the viewport's width and pinned at its top edge with the pivot there too,
    // so added height extends the list downwards and the first row stays in place.
    auto* content = MakeBox(view->transform(), "Content", {0, 1}, {1, 1}, {}, {0, 0}, {0.5f, 1});
    auto* column = content->gameObject().AddComponent<VerticalLayoutGroup>();
    column->spacing = spacing;
    // Left, right, top, bottom: 30 above the first row and 50 below the last, so neither ends up
    // tight against the clipped edge.
    column->padding = {0, 0, 30, 50};
    column->childAlignment = TextAnchor::UpperCenter;
    content->gameObject().AddComponent<ContentSizeFitter>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = true;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Elastic;
    *outScroll = scroll;
    return content;
}

HorizontalLayoutGroup* MakeLevelRow() {
    Engine::ConstructionScope scope;
    auto* row = GameObject::Create("Row");
    auto* rect = row->AddComponent<RectTransform>();
    // Four buttons of 200 with three gaps of 30 make 890. The height is the top padding of 12, the
    // button's 212 and the bottom padding of 46, which makes 270; the lower padding leaves room
    // for the stars that hang below a button.
    rect->sizeDelta = {4 * 200 + 3 * 30, 270};
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 30;
    layout->padding = {0, 0, 12, 46};
    // Left alignment keeps a short last row in line with the columns above: a lone fifth button
    // stands under the first one and not in the middle.
    layout->childAlignment = TextAnchor::UpperLeft;
    return layout;
}

// A mission's card: its badge (the level button), its name, the price, and
// one action button that buys it, or plays it once owned.
UILevelButton* MakeMissionButton() {
    // Returns the badge, not the card. The card is the badge's parent, so code that needs the
    // whole row has to go up one level.
    Engine::ConstructionScope scope;
    GameObject* card = GameObject::Create("MissionCard");
    auto* rect = card->AddComponent<RectTransform>();
    rect->sizeDelta = {920, 230};
    // Lets the pointer through to the viewport's image, so a drag that starts on an empty part of
    // the card can still scroll the list.
    AddImage(*MakeFill(card->transform(), "Back"), Palette::PaperShade, 34)->raycastTarget = false;

    LevelButtonLook look;
    look.size = {170, 182};
    look.on = Palette::Purple;
    look.lockShowsNumber = true;
    look.numberSize = 76;
    UILevelButton* badge = MakeLevelButton(look);
    // MakeLevelButton creates its button without a parent, so it is attached here. Passing false
    // keeps its local placement, and the anchors are then moved from the default to the card's
    // left edge.
    badge->transform().SetParent(&card->transform(), false);
    auto* badgeRect = badge->GetComponent<RectTransform>();
    badgeRect->anchorMin = badgeRect->anchorMax = {0, 0.5f};
    // Half of the badge's 170 plus a margin of 40, so it covers 40 to 210 across the card. The
    // texts run from 250 to 590 and the action button from 640 to 880, which keeps the three
    // columns apart on a card 920 wide.
    badgeRect->anchoredPosition = {40 + 85, 4};
    badge->showGlow = false;

    Text* name = MakeText(card->transform(), "Name", "Mission", TypeSize::Heading, Palette::Ink, {0, 0.5f},
                          {250 + 170, 40}, {340, 80}, TextAnchor::MiddleLeft, FontStyle::Bold);
    // Shares its place with the "Unlocked" text below. The `show` lambda switches one off whenever
    // it switches the other on, so they do not overlap.
    auto* priceRow = MakeBox(card->transform(), "Price", {0, 0.5f}, {250 + 170, -42}, {340, 70});
    MakeCoin(priceRow->transform(), "Coin", {0, 0.5f}, {30, 0}, 60);
    Text* price = MakeText(priceRow->transform(), "Amount", "0", TypeSize::Heading * 0.85f, Palette::GoldDeep,
                           {0, 0.5f}, {80 + 130, 0}, {260, 70}, TextAnchor::MiddleLeft, FontStyle::Bold);
    Text* owned = MakeText(card->transform(), "Owned", "Unlocked", TypeSize::Body, Palette::Green, {0, 0.5f},
                           {250 + 170, -42}, {340, 70}, TextAnchor::MiddleLeft, FontStyle::Bold);

    StyledButton action = MakeButton(card->transform(), "Action", "BUY", {1, 0.5f}, {-40 - 120, 0},
                                     {240, 140}, Palette::Orange);
    // Receives the action button's face and lip along with the price text, so the purchase logic
    // can restyle the button. It also gets the badge, which ties the price to a level.
    auto* buy = card->AddComponent<UIBuyMission>();
    buy->priceText = price;
    buy->playBtnBackground = action.face;
    buy->playBtnLip = action.lip;
    buy->levelbutton = badge;
    buy->ownedColor = Palette::Green;
    // Whether to play or buy is decided at the moment of the press from the badge's state. The
    // same listener therefore serves before and after a purchase and does not need replacing.
    action.button->onClick.AddListener([buy = Ref<UIBuyMission>(buy), badge = Ref<UILevelButton>(badge)] {
        if (!buy || !badge) return;
        if (badge->isOn)
            badge->LoadLevelButton();
        else
            buy->OnClickBuy();
    });

    // The card follows its badge: a name, the price or "Unlocked", BUY or PLAY.
    Ref<Text> nameRef = name, label = action.label;
    Ref<GameObject> priceRef = &priceRow->gameObject(), ownedRef = &owned->gameObject();
    Ref<UILevelButton> badgeRef = badge;
    // Captures its Refs by value, because it is copied into two listeners that outlive this
    // function.
    auto show = [=](bool isOn) {
        // The number is read when an event fires, so the badge must know its level by then. Until
        // the first event the card reads plain "Mission".
        if (nameRef && badgeRef) nameRef->text = "Mission " + std::to_string(badgeRef->LevelNum());
        if (label) label->text = isOn ? "PLAY" : "BUY";
        if (priceRef) priceRef->SetActive(!isOn);
        if (ownedRef) ownedRef->SetActive(isOn);
    };
    // Added next to the badge's own listeners on the same entry, so one event updates both the
    // lock and the card's texts.
    badge->onIsOn[0].AddListener([show] { show(true); });
    badge->onIsOff[0].AddListener([show] { show(false); });
    // The starting state is locked: the price and BUY are visible, and "Unlocked" is off.
    owned->gameObject().SetActive(false);
    return badge;
}

// Builds the home screen and its two list pages. The settings page must already exist, since its
// address is stored in UIMenuHome.
UILevelButtonManager* LevelSelect(UIMainMenuManager& menu, UIPage& settings) {
    Engine::ConstructionScope scope;
    auto* home = MakePage<UILevelButtonManager>("uiLevels", Order::Menu, 0.15f);

    // The name of the game on a ribbon, high on the screen.
    MakeLogo(home->transform(), kTop, {0, -Metrics::SafeTop - 330});
    auto* tagline = MakeBox(home->transform(), "Tagline", kTop, {0, -Metrics::SafeTop - 570}, {760, 84});
    AddImage(*tagline, {0.08f, 0.10f, 0.22f, 0.40f}, 42)->raycastTarget = false;
    MakeText(tagline->transform(), "Text", "Draw ropes. Save everyone.", TypeSize::Body, Palette::White,
             kCentre, {0, 2}, {740, 70}, TextAnchor::MiddleCenter, FontStyle::Bold);

    // Two components share the home object. UIMenuHome handles play, settings and the shop, while
    // UILevelButtonManager opens and closes the level and mission lists.
    auto* homeLogic = home->gameObject().AddComponent<UIMenuHome>();
    homeLogic->settingsPage = &settings;
    Ref<UIMenuHome> homeRef = homeLogic;
    Ref<UILevelButtonManager> self = home;

    StyledButton play = MakeIconLabelButton(home->transform(), "PlayButton", Icon::Play, "PLAY", kCentre,
                                            {0, -40}, {680, 230}, Palette::Green, [homeRef] {
                                                if (homeRef) homeRef->PlayNext();
                                            });
    play.label->fontSize = TypeSize::Title;
    // Raised so that the "Level" line fits under the word PLAY on the same button face.
    play.label->rectTransform()->anchoredPosition.y = 22;
    Text* playLevel = MakeText(play.face->transform(), "Level", "Level 1", TypeSize::Body, {1, 1, 1, 0.9f},
                               kCentre, {70, -52}, {460, 60});
    homeLogic->playLevelText = playLevel;

    // The two tiles are 330 wide and centred at -175 and 175. That leaves 20 between them and
    // spans 680 in all, the same width as the play and shop buttons.
    MakeTileButton(home->transform(), "LevelsButton", Icon::Levels, "LEVELS", kCentre, {-175, -345},
                   {330, 230}, Palette::Blue, [self] {
                       if (self) self->ShowLevelsMain();
                   });
    StyledButton missions = MakeTileButton(home->transform(), "MissionsButton", Icon::Star, "MISSIONS",
                                           kCentre, {175, -345}, {330, 230}, Palette::Purple, [self] {
                                               if (self) self->ShowLevelsMission();
                                           });
    // Parented to the missions button, so the mark moves with it and hangs on its top-right
    // corner. It ignores the pointer and so does not block presses on the tile.
    auto* alarm = MakeBox(missions.rect->transform(), "Alarm", {1, 1}, {-12, -12}, {70, 70});
    Image* alarmDot = AddImage(*alarm, Palette::Red);
    alarmDot->sprite = Sprite::Circle(1).WithOutline(5, Palette::White);
    alarmDot->raycastTarget = false;
    MakeText(alarm->transform(), "Mark", "!", 50, Palette::White, kCentre, {0, 2}, {60, 60},
             TextAnchor::MiddleCenter, FontStyle::Bold);
    alarm->gameObject().AddComponent<UIPulse>()->scale = 0.12f;
    home->alarmMission = &alarm->gameObject();

    // Settings in the corner across from the coins; the shop gets a row of its own.
    MakeIconButton(
        home->transform(), "SettingsButton", Icon::Settings, {0, 1}, {40 + 65, -Metrics::SafeTop - 62},
        Palette::Blue,
        [homeRef] {
            if (homeRef) homeRef->ShowSettings();
        },
        130);
    StyledButton shop = MakeIconLabelButton(home->transform(), "ShopButton", Icon::Shop, "SKINS", kCentre,
                                            {0, -560}, {680, 170}, Palette::Orange, [homeRef] {
                                                if (homeRef) homeRef->OpenShop();
                                            });
    homeLogic->shopButton = &shop.rect->gameObject();
    // Hidden from the start; UIMenuHome holds the object through `shopButton`, which is the handle
    // for turning the row on.
    shop.rect->gameObject().SetActive(false);

    // The main series: a scrolling grid of rows of four.
    UIPage* mainList = MakePage("uiPageLevels", Order::List, 0.12f);
    Image* mainCard = ListCard(*mainList, "Levels", "", [self] {
        if (self) self->CloseAllLevelLists();
    });
    // A developer aid: only the editor and the creative version keep it.
    StyledButton openAll = MakeButton(
        mainCard->transform(), "UnlockAllLevels", "OPEN ALL", {0, 1}, {150, -75}, {230, 96}, Palette::Orange,
        [] {
            // The manager is looked up when the button is pressed, and the press does nothing if
            // there is none.
            if (GameManager* gm = GameManager::Instance.get()) gm->unlockAllLevels();
        },
        TypeSize::Small);
    openAll.rect->gameObject().AddComponent<HideIfNotEditor>();
    ScrollRect* scroll = nullptr;
    // No extra spacing is needed between rows, since their own padding provides it: 46 below one
    // row and 12 above the next put 58 between the buttons.
    RectTransform* grid = ScrollList(*mainCard, 170, 0, &scroll);
    home->levelsScroll = scroll;
    home->uiPageLevels = mainList;
    home->levelButtonsParent = &grid->gameObject();
    home->levelButtonPrefab = Prefab<UILevelButton>([] { return MakeLevelButton({}); });
    home->horizentalLayoutPrefab = Prefab<HorizontalLayoutGroup>(MakeLevelRow);

    // The missions: one card each, bought with coins.
    UIPage* missionList = MakePage("uiPageLevelsMission", Order::List, 0.12f);
    Image* missionCard =
        ListCard(*missionList, "Missions", "Special levels. Unlock them with coins.", [self] {
            if (self) self->CloseAllLevelLists();
        });
    ScrollRect* missionScroll = nullptr;
    // Starts lower than the main list because this card has a subtitle. That line is 60 tall and
    // centred at -170, so it ends at 200 and a top of 230 leaves 30 clear.
    RectTransform* missionColumn = ScrollList(*missionCard, 230, 30, &missionScroll);
    home->uiPageLevelsMission = missionList;
    home->levelButtonsMissionParent = &missionColumn->gameObject();
    home->levelButtonPrefabMission = Prefab<UILevelButton>(MakeMissionButton);
    // Prices are listed by hand, whereas the last mission number below is taken from the build's
    // scenes. Adding a mission scene does not add a price here.
    home->missionPrices = {{"M1", 500}, {"M2", 750}, {"M3", 1000}, {"M4", 1500}, {"M5", 2000}};
    // No mission is sold that the build cannot play.
    const level::SeriesLengths lengths =
        level::SeriesLengthsOf(Utility::GetAllSceneNames(), static_cast<char>(home->PrefixMissions));
    // Caps the missions at what the scene list contains, for example 3 when it holds three. If
    // none are found, the manager's own default stays in place.
    if (lengths.missions > 0) home->lastLevelNumberMissions = lengths.missions;

    for (UIPage* list : {mainList, missionList})
        list->onPhysicalBackButtonPressed.AddListener([self] {
            if (self) self->CloseAllLevelLists();
        });
    (void)menu;
    return home;
}

// One row of the settings: an icon, a name and a slider.
Slider* SettingRow(Transform& panel, const std::string& name, Icon icon, float y, float min, float max,
                   float value, bool whole) {
    // Builds the row's widgets and sets the starting value. Reacting to changes is left to the
    // caller, which adds its listener to the returned slider.
    auto* row = MakeBox(panel, name + "Row", kTop, {0, y}, {780, 150});
    auto* badge = MakeBox(row->transform(), "Badge", {0, 0.5f}, {50, 0}, {100, 100});
    AddImage(*badge, Palette::Blue, 50)->sprite =
        Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    MakeIcon(badge->transform(), "Icon", icon, kCentre, {}, {56, 56}, Palette::White, Palette::Blue);
    MakeText(row->transform(), "Name", name, TypeSize::Body, Palette::Ink, {0, 0.5f}, {130 + 150, 38},
             {300, 60}, TextAnchor::MiddleLeft, FontStyle::Bold);

    // Stretched across the row with its width cut by 130 and its centre moved 65 to the right. On
    // a row of 780 it runs from 130 to 780, which puts its left end in line with the name above
    // it.
    auto* track = MakeBox(row->transform(), "Track", {0, 0.5f}, {1, 0.5f}, {65, -30}, {-130, 44});
    Image* trackImage = AddImage(*track, Palette::PaperShade);
    trackImage->sprite = RoundedSprite(22, 5, Palette::Ink);
    auto* fillArea = MakeFill(track->transform(), "FillArea", {5, 5, 5, 5});
    // Starts with no width of its own; as the slider's fillRect it is stretched to match the
    // value.
    auto* fill = MakeBox(fillArea->transform(), "Fill", {0, 0}, {0, 1}, {}, {});
    AddImage(*fill, Palette::Blue, 17)->raycastTarget = false;
    // Inset by 24 at each end to limit the knob's travel. The knob is 76 wide, so at either
    // extreme it overhangs the track by 14 instead of by half its width.
    auto* handleArea = MakeFill(track->transform(), "HandleArea", {24, 24, 0, 0});
    // Stretched to the track's height of 44 plus 32, which makes 76 and equals its width, so the
    // knob stays round. Changing the track's height means changing the 32 too.
    auto* handle = MakeBox(handleArea->transform(), "Handle", {0, 0}, {0, 1}, {}, {76, 32});
    Image* knob = AddImage(*handle, Palette::White);
    knob->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);

    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->targetGraphic = knob;
    slider->minValue = min;
    slider->maxValue = max;
    slider->wholeNumbers = whole;
    // Set after the range and the whole-number flag so the value is taken against this row's
    // limits, and without notifying, because this is setup and not a change by the player.
    slider->SetValueWithoutNotify(value);
    return slider;
}

UISettings* SettingsPage() {
    Engine::ConstructionScope scope;
    auto* page = ClosablePage<UISettings>("uiSettings", Order::Popup);
    MakeScrim(page->transform());
    Image* panel = MakePanel(page->transform(), "Panel", {920, 1100}, {0, -20});
    MakeTitle(panel->transform(), "Settings", 50);
    Ref<UISettings> self = page;
    CornerClose(*panel, [self] {
        if (self) self->ShowHide(false);
    });

    // Highest quality index plus one. With three names the slider below runs from 0 to 2 in whole
    // steps; with none, the max() keeps its upper end at 0 and not at -1.
    const int qualityCount = static_cast<int>(QualitySettings::names().size());
    page->sfxSlider = SettingRow(panel->transform(), "Sound", Icon::Sound, -260, 0, 1, 1, false);
    page->musicSlider = SettingRow(panel->transform(), "Music", Icon::Music, -440, 0, 1, 0.8f, false);
    page->qualitySlider = SettingRow(panel->transform(), "Quality", Icon::Settings, -620, 0,
                                     static_cast<float>(std::max(0, qualityCount - 1)),
                                     static_cast<float>(QualitySettings::GetQualityLevel()), true);
    // The range starts at 0.4, so the slider cannot take the brightness down to zero.
    page->brightnessslider = SettingRow(panel->transform(), "Brightness", Icon::Sun, -800, 0.4f, 1, 1, false);
    // A child of the quality slider, raised 68 above the track's middle and flush with its right
    // end, so it shares the line with the row's name. It starts empty and is filled through
    // `qualityNameText`.
    page->qualityNameText =
        MakeText(page->qualitySlider->transform(), "QualityName", "", TypeSize::Small, Palette::InkSoft,
                 {1, 0.5f}, {-140, 68}, {280, 50}, TextAnchor::MiddleRight, FontStyle::Bold);

    // Connected after the rows have been given their starting values, so building the page does
    // not call these handlers.
    page->sfxSlider->onValueChanged.AddListener([self](float v) {
        if (self) self->SFXSliderValueChange(v);
    });
    page->musicSlider->onValueChanged.AddListener([self](float v) {
        if (self) self->MusicSliderValueChange(v);
    });
    page->qualitySlider->onValueChanged.AddListener([self](float v) {
        if (self) self->QualitySliderValueChange(v);
    });
    page->brightnessslider->onValueChanged.AddListener([self](float v) {
        if (self) self->BrightnessSliderValueChange(v);
    });

    MakeButton(
        panel->transform(), "PrivacyPolicy", "Privacy policy", kBottom, {0, 110}, {520, 120}, Palette::Blue,
        [self] {
            if (self) self->OpenPrivacyPolicy();
        },
        TypeSize::Body);
    return page;
}

// Made without a fade and without a back key listener, so it appears at once and the back key is
// not wired to close it. The sky fills the page behind the spinner.
UIPage* LoadingPage() {
    UIPage* page = MakePage("uiLoading", Order::Loading, 0);
    MakeSky(page->transform());
    MakeSpinner(page->transform(), kCentre, {0, 60}, 180);
    MakeText(page->transform(), "Label", "Loading...", TypeSize::Heading, Palette::White, kCentre, {0, -120},
             {700, 90}, TextAnchor::MiddleCenter, FontStyle::Bold);
    return page;
}

// Offers the update, with a "Later" button that closes the page. The page keeps pointers to the
// info text, the button and the spinner so its logic can change them during an update.
UIGameUpdate* UpdatePage() {
    Engine::ConstructionScope scope;
    auto* page = ClosablePage<UIGameUpdate>("uiGameupdate", Order::Popup);
    MakeScrim(page->transform());
    Image* panel = MakePanel(page->transform(), "Panel", {860, 900});
    auto* badge = MakeBox(panel->transform(), "Badge", kTop, {0, 0}, {190, 190});
    AddImage(*badge, Palette::Green, 95)->sprite =
        Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    MakeIcon(badge->transform(), "Icon", Icon::Star, kCentre, {}, {110, 110}, Palette::White, Palette::Green);
    MakeTitle(panel->transform(), "New version!", 130)->fontSize = TypeSize::Heading;
    page->updatetextinfo = MakeText(panel->transform(), "Info", "", TypeSize::Body, Palette::InkSoft, kCentre,
                                    {0, 40}, {720, 220});
    Ref<UIGameUpdate> self = page;
    StyledButton update = MakeButton(panel->transform(), "UpdateButton", "UPDATE", kBottom, {0, 250},
                                     {520, 160}, Palette::Green, [self] {
                                         if (self) self->UpdateGameButton();
                                     });
    page->updateButton = update.button;
    MakeButton(
        panel->transform(), "Later", "Later", kBottom, {0, 100}, {320, 110}, Palette::Locked,
        [self] {
            if (self) self->ShowHide(false);
        },
        TypeSize::Body);
    // Placed inside the update button at its right end, so progress shows on the button that was
    // pressed.
    page->loading = MakeSpinner(update.face->transform(), {1, 0.5f}, {-60, 0}, 70);

    // The failure message is a page of its own, reached through this field. BuildMenuPages later
    // moves it under the common root like the others.
    page->uigameupdateMassage =
        MessagePage("uigameupdateMassage", "Update failed",
                    "The update could not be finished. Please try again later.", Icon::Close, Palette::Red);
    return page;
}

}  // namespace

// Returns the menu manager with its page fields filled in. Pages that others depend on are kept in
// local variables first.
UIMainMenuManager* BuildMenuPages() {
    Engine::ConstructionScope scope;
    GameObject* root = GameObject::Create("MenuPages");
    auto* menu = root->AddComponent<UIMainMenuManager>();
    menu->backgroundstuffPrefab = Prefab<GameObject>(CreateMenuBackdrop);

    UIPage* notEnough =
        MessagePage("messageNotEnoughMoney", "Not enough coins",
                    "Win levels to earn more coins, then come back.", Icon::Coin, Palette::Gold);
    UISettings* settings = SettingsPage();
    menu->uiGlobal = TopBar(notEnough);
    menu->uiLevels = LevelSelect(*menu, *settings);
    menu->uiLoading = LoadingPage();
    menu->uiNoRewardAdMassage = MessagePage(
        "uiNoRewardAdMassage", "No video right now",
        "There is no video to watch at the moment. Please try again soon.", Icon::Video, Palette::Purple);
    menu->uiGameupdate = UpdatePage();
    // Every page under one object, so the hierarchy reads like the menu.
    auto* levels = static_cast<UILevelButtonManager*>(menu->uiLevels.get());
    auto* update = static_cast<UIGameUpdate*>(menu->uiGameupdate.get());
    // Lists the pages by hand, including the two lists and the failure message that are reachable
    // only through other pages. A newly added page has to be entered here as well, or it stays
    // outside the root.
    for (const Ref<UIPage>& page :
         {Ref<UIPage>(notEnough), Ref<UIPage>(settings), menu->uiGlobal, menu->uiLevels, levels->uiPageLevels,
          levels->uiPageLevelsMission, menu->uiLoading, menu->uiNoRewardAdMassage, menu->uiGameupdate,
          update->uigameupdateMassage})
        page->transform().SetParent(&root->transform(), false);
    return menu;
}

}  // namespace knot
