#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Graphic;
class GameObject;

// One pointer as the interface sees it during a press.
struct PointerEventData {
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // since the last event
    bool dragging = false;
};

// What a component answers; the event goes to the first component up the
// hierarchy from the graphic hit that takes it.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// A press and release on the same receiver, with no drag taken by another in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    // At the press, before any drag: a scroll view stops gliding here.
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
};

// Routes the primary pointer to the interface each frame: a press goes to
// the topmost raycast target across every shown canvas (higher sort order
// first, then later drawn first), and its receivers get down, up, click and
// drag. A drag that starts on a receiver other than the pressed one cancels
// the click, so dragging a list does not press the button under the finger.
class EventSystem : public Component {
  public:
    static inline Ref<EventSystem> current;
    // Pixels the pointer must travel before a press becomes a drag, at 160 dpi.
    float pixelDragThreshold = 10;

    // Raycast targets under a screen point, topmost first.
    static std::vector<Graphic*> RaycastAll(Vec2 screen);
    static bool IsPointerOverGameObject(Vec2 screen) { return !RaycastAll(screen).empty(); }

    // The object of the press in progress, if any.
    GameObject* pressedObject() const;
    bool isDragging() const { return press_.dragging; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void Press(Vec2 pos);
    void Move(Vec2 pos);
    void Release(Vec2 pos);

    Ref<Component> down_, click_, drag_;
    bool pressing_ = false;
    bool eligibleForClick_ = false;
    PointerEventData press_;
};

}  // namespace knot
