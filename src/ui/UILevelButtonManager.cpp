/*
 * Builds the buttons of both level lists, keeps their looks in step with the player's progress,
 * and shows or hides the lists. Awake creates the buttons; Start then takes each level's state
 * from the GameManager, hides both lists and sets the mission alarm. One vector holds the buttons
 * of both series, so refreshes and lookups match the prefix as well as the number. The lists are
 * pages of their own, which ShowHide makes follow this page. Update waits for the main list to be
 * seen once and then scrolls it to the last unlocked level.
 */
#include "ui/UILevelButtonManager.h"

#include <string>
#include <utility>

#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/ScrollRect.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "flow/GameManager.h"
#include "ui/UIBuyMission.h"
#include "ui/UILevelButton.h"

namespace knot {
namespace {

constexpr const char* kMissionButtonPressed = "MissionButtonPressed";

SoundManager* Sound() {
    return SoundManager::Instance.get();
}

}  // namespace

void UILevelButtonManager::Awake() {
    UIPage::Awake();
    Instance = this;
    addbuttons(0, lastLevelNumber, levelButtonsParent.get(), 4, horizentalLayoutPrefab, levelButtonPrefab);
    // Without a row template the mission buttons go straight under their parent, and the column
    // count of 1 plays no part.
    addbuttons(PrefixMissions, lastLevelNumberMissions, levelButtonsMissionParent.get(), 1, {},
               levelButtonPrefabMission);
}

void UILevelButtonManager::addbuttons(char16_t prefix, int levelcount, GameObject* parent, int colCount,
                                      const Prefab<HorizontalLayoutGroup>& hLayoutPrefab,
                                      const Prefab<UILevelButton>& buttonPrefab) {
    if (!parent || !buttonPrefab) {
        Log::Error("UILevelButtonManager '", name(), "': no ", prefix ? "mission" : "main-series",
                   " list or button template; that list stays empty");
        return;
    }
    Transform* row = nullptr;
    for (int i = 1; i <= levelcount; ++i) {
        // With four columns a row starts at i = 1, 5, 9 and so on; 103 levels make 26 rows, the
        // last with three buttons.
        if (hLayoutPrefab && (i - 1) % colCount == 0)
            if (HorizontalLayoutGroup* r = hLayoutPrefab.Instantiate(&parent->transform()))
                row = &r->transform();
        // If a row could not be made, its buttons join the row before it, or the parent when there
        // is no row yet.
        Transform* under = hLayoutPrefab && row ? row : &parent->transform();
        UILevelButton* b = buttonPrefab.Instantiate(under);
        if (!b) continue;
        allButtons.emplace_back(b);
        std::string n = "UILevelButton_";
        if (prefix != 0) n += static_cast<char>(prefix);
        b->gameObject().name = n + std::to_string(i);
        b->Init(i, prefix);
    }
}

void UILevelButtonManager::Start() {
    buttonsUpdate(0);
    buttonsUpdate(PrefixMissions);
    // Their own first frames may come before this one: give them the fresh looks.
    for (const Ref<UILevelButton>& b : allButtons)
        if (UILevelButton* button = b.get())
            if (auto* buy = button->GetComponentInParent<UIBuyMission>()) buy->Refresh();
    if (UIPage* p = uiPageLevels.get()) p->ShowHide(false);
    if (UIPage* p = uiPageLevelsMission.get()) p->ShowHide(false);
    // The alarm shows until ShowLevelsMission has stored this key.
    if (GameObject* alarm = alarmMission.get()) alarm->SetActive(!Prefs::HasKey(kMissionButtonPressed));
}

void UILevelButtonManager::Update() {
    UIPage::Update();
    if (onetime && uiPageLevels && uiPageLevels->IsShowen()) {
        // Cleared before the snap, so a snap that gives up early is not tried again on the next
        // frame.
        onetime = false;
        snapToLastUnlockedLevel();
    }
}

void UILevelButtonManager::ShowHide(bool show) {
    // Read before the base call changes it. Without it, a second hide in a row would find the
    // lists already hidden and record them as closed, and they would not come back.
    const bool wasShown = IsShowen();
    UIPage::ShowHide(show);
    // The lists belong to this page but are canvases of their own: they go
    // out of sight with it and come back with it, so the player returns from
    // a level to the list the level was picked from. Only their close button
    // closes them.
    for (auto [list, open] : {std::pair{uiPageLevels.get(), &levelsListOpen_},
                              std::pair{uiPageLevelsMission.get(), &missionListOpen_}}) {
        if (!list) continue;
        list->SetInteractable_BlockRayCast(show, show);
        // With the main list open, hiding the page stores true and hides the list; the next show
        // finds that true, clears it and opens the list again.
        if (!show && wasShown) {
            *open = list->IsShowen();
            list->ShowHide(false);
        } else if (show && !wasShown && *open) {
            *open = false;
            list->ShowHide(true);
        }
    }
}

int UILevelButtonManager::GetLevelCounts(char16_t prefix) const {
    if (prefix == 0) return lastLevelNumber;
    if (prefix == PrefixMissions) return lastLevelNumberMissions;
    return -1;
}

void UILevelButtonManager::UpdateLevelButtons() {
    buttonsUpdate(0);
    buttonsUpdate(PrefixMissions);
}

void UILevelButtonManager::buttonsUpdate(char16_t prefix) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    for (const Ref<UILevelButton>& ref : allButtons) {
        UILevelButton* b = ref.get();
        if (!b || b->LevelPrefix() != prefix) continue;
        // A finished level is shown open with all three stars, without asking whether it is
        // unlocked. An open, unfinished one gets 0 stars, which is what lets setStars_Glow turn
        // its glow on.
        if (gm->LevelHasFinished(b->LevelNum(), prefix))
            b->SetIsOn(true, 3);
        else
            b->SetIsOn(gm->IsLevelUnlocked(b->LevelNum(), prefix), 0);
    }
}

int UILevelButtonManager::GetMissionPrice(const std::string& name) const {
    // The first entry whose name matches exactly wins, so "M1" must be spelled just as LevelTag
    // builds it.
    for (const MissionPrice& p : missionPrices)
        if (p.Name == name) return p.Price;
    Log::Error("UILevelButtonManager: mission ", name, " has no price; it cannot be bought");
    return -1;
}

// Number and prefix must both match, since level 3 and mission M3 share the number 3. It reads
// allButtons, so it finds nothing before Awake has filled that.
UILevelButton* UILevelButtonManager::FindButton(int levelNum, char16_t prefix) const {
    for (const Ref<UILevelButton>& ref : allButtons)
        if (UILevelButton* b = ref.get(); b && b->LevelNum() == levelNum && b->LevelPrefix() == prefix)
            return b;
    return nullptr;
}

void UILevelButtonManager::ShowLevelsMain() {
    if (UIPage* p = uiPageLevels.get()) p->ShowHide(true);
    if (SoundManager* s = Sound()) s->PlayButtonClick1();
}

void UILevelButtonManager::ShowLevelsMission() {
    if (UIPage* p = uiPageLevelsMission.get()) p->ShowHide(true);
    if (SoundManager* s = Sound()) s->PlayButtonClick1();
    // Only the presence of the key is tested, here and in Start, so the stored value does not
    // matter.
    if (!Prefs::HasKey(kMissionButtonPressed)) {
        if (GameObject* alarm = alarmMission.get()) alarm->SetActive(false);
        Prefs::SetString(kMissionButtonPressed, "");
    }
}

// A list closed here is already hidden when the page next hides, so it is recorded as closed and
// stays closed on the way back.
void UILevelButtonManager::CloseAllLevelLists() {
    if (UIPage* p = uiPageLevels.get()) p->ShowHide(false);
    if (UIPage* p = uiPageLevelsMission.get()) p->ShowHide(false);
    if (SoundManager* s = Sound()) s->PlayButtonBack();
}

void UILevelButtonManager::snapToLastUnlockedLevel() {
    GameManager* gm = GameManager::Instance.get();
    int last = gm ? gm->GetLastUnlockedLevelNum(0) : -1;
    // With no unlocked level to go to, the list snaps to level 1.
    if (last == -1) last = 1;
    // No snap where LoadLevelButton lets any main-series level be played, locked or not.
    if ((gm && gm->CreativeVersion) || Application::isEditor()) return;
    ScrollRect* scroll = levelsScroll.get();
    UILevelButton* b = FindButton(last, 0);
    if (!scroll || !b) return;
    if (auto* rect = b->GetComponent<RectTransform>()) scrollRectSnapTo(*scroll, *rect);
}

void UILevelButtonManager::scrollRectSnapTo(ScrollRect& scroller, RectTransform& child) {
    // Brings the layout up to date first, because the offset below is measured from the child's
    // current position.
    Canvas::ForceUpdateCanvases();
    RectTransform* content = scroller.content.get();
    if (!content) return;
    // Move the content so the child lands on the view's origin (its pivot),
    // on the axes the view scrolls; the view clamps it to the ends.
    const Transform& view = scroller.transform();
    // The child's position as seen from the view's pivot. At equal scale, a child 300 units below
    // it gives b.y = -300, so p.y grows by 300 and the content moves up by that much.
    Vec3 b = view.InverseTransformPoint(child.transform().position());
    Vec2 p = content->anchoredPosition;
    if (scroller.horizontal) p.x -= b.x;
    if (scroller.vertical) p.y -= b.y;
    content->anchoredPosition = p;
    // Ends any scrolling still under way, which would carry the content off the position just set.
    scroller.StopMovement();
}

}  // namespace knot
