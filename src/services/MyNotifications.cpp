/*
 * Clears the displayed notifications and registers the channel at every start, then schedules a
 * fixed table of reminders if the preference key is absent.
 */
#include "services/MyNotifications.h"

#include <chrono>

#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"

namespace knot {
namespace {

constexpr const char* kChannel = "channel_id1";

struct Reminder {
    const char* title;
    const char* text;
    std::chrono::hours after;
};

constexpr Reminder kReminders[] = {
    {"a puzzle a day, keeps the demons at bay!", "People are FALLING!", std::chrono::hours(24)},
    {"Save Some People?", "in need of a rope", std::chrono::hours(24 * 4)},
    {"Only 4% of players can pass level 92!", "And yet it is soooo simple!", std::chrono::hours(24 * 7)},
    {"Help us please!", "......", std::chrono::hours(24 * 14)},
};

}  // namespace

void MyNotifications::Start() {
    LocalNotificationService* service = Services::notifications;
    if (!service) return;
    service->CancelAllDisplayedNotifications();
    service->RegisterNotificationChannel({kChannel, "Default Channel", 3, "Generic notifications"});
    // The key's presence marks the reminders as scheduled; without this test each start would send
    // the whole table again.
    if (Prefs::HasKey("Notifications")) return;
    // One clock reading serves the whole table, so the spacing is exact: the second reminder, at
    // 24 * 4 hours, falls three days after the first.
    const auto now = std::chrono::system_clock::now();
    for (const Reminder& r : kReminders)
        service->SendNotification({r.title, r.text, "icon_1", "icon_0", now + r.after}, kChannel);
    // Written after the loop. A start without a service has returned long before, so the key stays
    // absent and a later start can still schedule.
    Prefs::SetString("Notifications", "");
}

}  // namespace knot
