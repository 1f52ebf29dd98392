#include "ui/UIPage.h"

#include <algorithm>

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasGroup.h"
#include "engine/platform/Input.h"
#include "util/BlimvoTween.h"

namespace knot {

static StaticReset resetPages([] {
    UIPage::LastShowenPages.clear();
    UIPage::LastFrameEscapeButtonWasConsumed = -1;
});

void UIPage::Awake() {
    if (fadeDuration != 0)
        if (CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
    if (Canvas* c = canvas.get()) c->SetEnabled(false);
}

bool UIPage::IsShowen() const {
    Canvas* c = canvas.get();
    return c && c->enabled();
}

void UIPage::ShowHide(bool show) {
    if (show) {
        // An older entry of the same page can never be the top page while
        // this newer one exists, and dead pages are skipped anyway: dropping
        // both keeps the list as long as the number of live pages.
        std::erase_if(LastShowenPages, [this](const Ref<UIPage>& p) { return !p || p.get() == this; });
        LastShowenPages.emplace_back(this);
    }
    Canvas* c = canvas.get();
    if (!c || c->enabled() == show) return;
    c->SetEnabled(show);
    if (fadeDuration == 0) return;
    CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    if (fade_) StopSequence(fade_);
    fade_ = {};
    if (!show) {
        group->alpha = 0;
        return;
    }
    if (isActiveAndEnabled()) {
        fade_ = StartSequence(
            BlimvoTween::LerpCanvasGroupAlphaToOne(Ref<CanvasGroup>(group), fadeDuration, false));
    } else {
        // A page on an inactive object cannot run its fade; show it as it ends.
        group->alpha = 1;
        group->interactable = true;
    }
}

void UIPage::SetInteractable_BlockRayCast(bool interactable, bool blockraycast) {
    if (CanvasGroup* g = canvasGroup.get()) {
        g->interactable = interactable;
        g->blocksRaycasts = blockraycast;
    }
}

UIPage* UIPage::TopPage() {
    for (auto it = LastShowenPages.rbegin(); it != LastShowenPages.rend(); ++it)
        if (UIPage* p = it->get(); p && p->IsShowen()) return p;
    return nullptr;
}

void UIPage::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape) || !IsShowen()) return;
    if (!LastShowenPages.empty() && TopPage() != this) return;
    const float frame = static_cast<float>(Time::frameCount);
    if (LastFrameEscapeButtonWasConsumed >= frame) return;
    LastFrameEscapeButtonWasConsumed = frame;
    onPhysicalBackButtonPressed.Invoke();
}

}  // namespace knot
