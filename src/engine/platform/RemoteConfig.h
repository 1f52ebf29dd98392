#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace knot {

// The service's dependency check result: 0 available, 7 unavailable for another reason.
enum class DependencyStatus {
    Available = 0,
    Disabled = 1,
    Invalid = 2,
    MissingDependency = 3,
    NoPermission = 4,
    UpdateRequired = 5,
    Updating = 6,
    Other = 7
};
const char* ToString(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct FetchResult {
    bool canceled = false;
    bool faulted = false;
};

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttledEndTime{};
    std::chrono::system_clock::time_point fetchTime{};
};

// A value as the service holds it: text, read as the type its user wants.
// Remote values are outside input: a reading that does not fit says so.
struct ConfigValue {
    std::string text;
    bool isBoolean = false;  // a JSON boolean, as opposed to a string that may read as one

    static ConfigValue Bool(bool b) { return {b ? "true" : "false", true}; }
    static ConfigValue String(std::string s) { return {std::move(s), false}; }
    // "true" and "false" only; anything else is no boolean.
    std::optional<bool> BooleanValue() const;
    const std::string& StringValue() const { return text; }
};

using ConfigValues = std::map<std::string, ConfigValue>;

// The remote-configuration service. Continuations run on the main thread.
class RemoteConfigService {
  public:
    virtual ~RemoteConfigService() = default;
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetLogLevelDebug() = 0;
    virtual void SetDefaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                             std::function<void()> done) = 0;
    virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchResult)> done) = 0;
    virtual ConfigInfo Info() const = 0;
    virtual void Activate(std::function<void()> done) = 0;
    // The active values over the defaults.
    virtual ConfigValues AllValues() const = 0;
};

}  // namespace knot
