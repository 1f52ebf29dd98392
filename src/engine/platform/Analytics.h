#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace knot {

using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

// Where analytics events go. Calls are fire-and-forget: nothing is read back.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

// Where attribution events go; fire-and-forget as well.
class AttributionService {
  public:
    virtual ~AttributionService() = default;
    virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
};

// The game's door to the analytics service; events sent while none is
// connected are dropped.
class Analytics {
  public:
    static inline const std::string ParameterLevelName = "level_name";
    static inline const std::string ParameterItemName = "item_name";

    static void SetService(AnalyticsService* service) { service_ = service; }
    static AnalyticsService* service() { return service_; }
    static void LogEvent(const std::string& name, const AnalyticsParameters& parameters = {}) {
        if (service_) service_->LogEvent(name, parameters);
    }

  private:
    static inline AnalyticsService* service_ = nullptr;
};

// The game's door to the attribution service; dropped while none is connected.
class Attribution {
  public:
    static void SetService(AttributionService* service) { service_ = service; }
    static AttributionService* service() { return service_; }
    static void SendEvent(const std::string& name, const std::map<std::string, std::string>& values = {}) {
        if (service_) service_->SendEvent(name, values);
    }

  private:
    static inline AttributionService* service_ = nullptr;
};

}  // namespace knot
