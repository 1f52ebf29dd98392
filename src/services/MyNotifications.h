#pragma once
#include "engine/core/Component.h"

namespace knot {

// Reminders for lapsed players, scheduled once per installation; also clears
// whatever the game still shows in the status bar at start.
class MyNotifications : public Component {
  public:
    void Start() override;
};

}  // namespace knot
