#pragma once
#include <chrono>
#include <string>

namespace knot {

struct NotificationChannel {
    std::string id;
    std::string name;
    int importance = 3;  // the service's default level: above low (2), below high (4)
    std::string description;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::chrono::system_clock::time_point fireTime;
};

// The local-notification service.
class LocalNotificationService {
  public:
    virtual ~LocalNotificationService() = default;
    // Removes what the game has shown in the status bar; scheduled ones stay.
    virtual void CancelAllDisplayedNotifications() = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Answers the notification's id.
    virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
};

}  // namespace knot
