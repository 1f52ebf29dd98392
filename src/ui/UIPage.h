#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class Canvas;
class CanvasGroup;

// One screen of the interface: a canvas (its enabled flag is the page's shown
// state) with a canvas group for the opacity and input of the whole page.
// Every page starts hidden; showing fades it in over `fadeDuration` seconds
// of unscaled time, hiding is immediate. While it is the top page (the last
// one shown that is still alive and shown) it answers the back key through
// `onPhysicalBackButtonPressed`, at most once per press across all pages.
//
// Build a page inside an Engine::ConstructionScope (see UiStyle's MakePage),
// so `canvas` and `canvasGroup` are set before Awake hides the page.
// Derived pages that override Awake, Update or ShowHide call the base first.
class UIPage : public Component {
  public:
    Ref<Canvas> canvas;
    Ref<CanvasGroup> canvasGroup;
    // 0: shown and hidden without touching the group's alpha.
    float fadeDuration = 0.1f;
    EventList<> onPhysicalBackButtonPressed;

    // Every show request, oldest first; the back key goes to the last entry
    // that is still alive and shown. Run-long, reset with each engine.
    static inline std::vector<Ref<UIPage>> LastShowenPages;
    // The frame in which a page last answered the back key.
    static inline float LastFrameEscapeButtonWasConsumed = -1;

    void Awake() override;
    void Update() override;
    virtual void ShowHide(bool show);

    bool IsShowen() const;
    void SetInteractable_BlockRayCast(bool interactable, bool blockraycast);

    // The page the back key goes to now, or null.
    static UIPage* TopPage();

  private:
    SequenceHandle fade_;
};

}  // namespace knot
