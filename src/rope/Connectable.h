#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "rope/RopeTypes.h"

namespace knot {

class CircleCollider2D;
class GameObject;
class Rigidbody2D;

// A knob on a body: a point where one end of a rope can be tied. Each knob
// takes one rope per level; its marker shows only while the level waits for
// ropes. Bodies learn of connections through the two event lists.
class Connectable : public Component {
  public:
    Ref<Rigidbody2D> OwenerRigid;
    Ref<CircleCollider2D> circleCollider;
    EventList<RopeConnectInfo> OnConnect;
    EventList<RopeDisconnectInfo> OnDisconnect;
    Ref<GameObject> knob;
    Ref<GameObject> knobmask;
    bool UsedUp = false;
    Ref<Rope> connectedRope;
    bool firsttime = true;

    void Connect(Rope* rope, RopeConnectInfo rc);
    void Disconnect(RopeDisconnectInfo rd);
    // A destroyed rope counts as none, although the field keeps pointing at it.
    bool isConnected() const { return static_cast<bool>(connectedRope); }
    void showVisuals(bool show);

    // The knob's world position.
    Vec2 position() const;

    void Awake() override;
    void Update() override;
};

// Several knobs that a press on one body offers together.
class ConnectableGroup : public Component {
  public:
    std::vector<Ref<Connectable>> Connectables;
};

// On a touchable body: a press on it offers the knobs of the group.
class ConnectableGroupRef : public Component {
  public:
    Ref<ConnectableGroup> ConnectableGroup_;
};

}  // namespace knot
