/*
 * Brings remote settings into the game through a chain of callbacks: dependency check, defaults,
 * fetch, activation, then DoAfterFetch, which stores the values and starts the update check. The
 * switches are static, so other code reads them without an instance, while the version texts
 * belong to the component. Each callback tests its Ref before touching the component, and the
 * built-in values stay in force until DoAfterFetch replaces them.
 */
#include "services/MyFireBaseRemoteStuff.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Application.h"
#include "engine/platform/Services.h"
#include "flow/GameManager.h"

namespace knot {
namespace {

// Static members outlive a run, so they are put back to the same values as in the header; a
// default changed in one place must be changed in the other.
StaticReset resetSwitches([] {
    MyFireBaseRemoteStuff::ShowAOAAfterSplash = true;
    MyFireBaseRemoteStuff::ShowAOAAfterPause = true;
    MyFireBaseRemoteStuff::ShowBannerInLevels = false;
    MyFireBaseRemoteStuff::DependencyCheckFinished = false;
});

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// Always in UTC, whatever the device's time zone: the clock's epoch gives "1970-01-01 00:00:00
// UTC".
std::string Stamp(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%d %H:%M:%S UTC");
    return out.str();
}

// Points into the map, so the result is good only while values lives; a missing key gives nullptr.
const ConfigValue* Find(const ConfigValues& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

// The main scene lives for the whole run: this object survives every level change there.
void MyFireBaseRemoteStuff::Start() {
    Instance = this;
    RemoteConfigService* service = Services::remoteConfig;
    if (Application::isEditor() && service) service->SetLogLevelDebug();
    // Set at once, without waiting for the real check, so it is true even when no fetch is run or
    // no service is connected.
    DependencyCheckFinished = true;
    if (fetchAtStart) InitializeFirebase();
}

void MyFireBaseRemoteStuff::InitializeFirebase() {
    RemoteConfigService* service = Services::remoteConfig;
    if (!service) return;
    Ref<MyFireBaseRemoteStuff> self = this;
    service->CheckDependencies([self, service](DependencyStatus status) {
        MyFireBaseRemoteStuff* me = self.get();
        if (!me) return;
        DependencyCheckFinished = true;
        me->dependencyStatus = status;
        if (status != DependencyStatus::Available) {
            Log::Error("Could not resolve all dependencies: ", ToString(status));
            return;
        }
        // These values repeat the defaults in the header, so the two lists need to change
        // together. The fetch starts only from the completion callback, once the defaults are in.
        service->SetDefaults({{me->showAOAAfterPauseName, ConfigValue::Bool(true)},
                              {me->showAOAAfterSplashName, ConfigValue::Bool(true)},
                              {me->newversionName, ConfigValue::String("1.0.22")},
                              {me->newVerTextInfoName, ConfigValue::String("New levels available.")},
                              {me->maxVerToUpdateName, ConfigValue::String("1.0.19")},
                              {me->showBannerInLevelName, ConfigValue::Bool(false)}},
                             [self] {
                                 MyFireBaseRemoteStuff* m = self.get();
                                 if (!m) return;
                                 Log::Info("RemoteConfig configured and ready!");
                                 m->isFirebaseInitialized = true;
                                 m->FetchDataAsync();
                             });
    });
}

void MyFireBaseRemoteStuff::FetchDataAsync() {
    RemoteConfigService* service = Services::remoteConfig;
    if (!service) return;
    Log::Info("Fetching data...");
    Ref<MyFireBaseRemoteStuff> self = this;
    service->Fetch(std::chrono::seconds(0), [self](FetchResult result) {
        if (MyFireBaseRemoteStuff* m = self.get()) m->FetchComplete(result);
    });
}

void MyFireBaseRemoteStuff::FetchComplete(FetchResult result) {
    RemoteConfigService* service = Services::remoteConfig;
    if (!service) return;
    if (result.canceled)
        Log::Info("Fetch canceled.");
    else if (result.faulted)
        Log::Info("Fetch encountered an error.");
    else
        Log::Info("Fetch completed successfully!");
    // The result passed in only chooses the log line above; what happens next follows the
    // service's own status.
    const ConfigInfo info = service->Info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            // Nothing is stored and no update check is started on this path.
            return;
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                Log::Info("Fetch throttled until ", Stamp(info.throttledEndTime));
            else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                Log::Info("Fetch failed for unknown reason");
            // A failed fetch still goes on with the values the service holds, so the update check
            // runs here as well.
            DoAfterFetch(service->AllValues());
            return;
        case LastFetchStatus::Success: {
            Ref<MyFireBaseRemoteStuff> self = this;
            // Fetched values are read only after activation, which puts them in force; info is
            // copied into the callback because this function may have returned by then.
            service->Activate([self, service, info] {
                MyFireBaseRemoteStuff* m = self.get();
                if (!m) return;
                Log::Info("Remote data loaded and ready (last fetch time ", Stamp(info.fetchTime), ").");
                m->DoAfterFetch(service->AllValues());
            });
            return;
        }
    }
}

void MyFireBaseRemoteStuff::StoreBool(const ConfigValues& values, const std::string& key, bool& target) {
    const ConfigValue* v = Find(values, key);
    // A missing key leaves the target alone and is not logged as an error.
    if (!v) return;
    // Tests whether a boolean could be read, not its value, so a remote false is stored as false.
    if (auto b = v->BooleanValue()) {
        target = *b;
        return;
    }
    Log::Error("remote value \"", key, "\" is not a boolean; keeping ", TrueFalse(target));
}

void MyFireBaseRemoteStuff::DoAfterFetch(const ConfigValues& values) {
    auto text = [&](const std::string& key) {
        const ConfigValue* v = Find(values, key);
        return v ? v->StringValue() : std::string();
    };
    auto boolText = [&](const std::string& key) {
        const ConfigValue* v = Find(values, key);
        auto b = v ? v->BooleanValue() : std::nullopt;
        return b ? TrueFalse(*b) : (v ? v->StringValue().c_str() : "");
    };
    Log::Info("aoa ad after pause:", boolText(showAOAAfterPauseName));
    Log::Info("aoa ad after splashscreen:", boolText(showAOAAfterSplashName));
    Log::Info("new ver:", text(newversionName));
    Log::Info("new ver info text:", text(newVerTextInfoName));
    Log::Info("max ver to update:", text(maxVerToUpdateName));
    Log::Info("show banner in level:", boolText(showBannerInLevelName));

    StoreBool(values, showAOAAfterPauseName, ShowAOAAfterPause);
    StoreBool(values, showAOAAfterSplashName, ShowAOAAfterSplash);
    StoreBool(values, showBannerInLevelName, ShowBannerInLevels);
    // Texts are taken as they come, unlike the switches, so a malformed version is noticed only by
    // the update check. A missing key keeps the earlier text.
    if (const ConfigValue* v = Find(values, newversionName)) Newversion = v->StringValue();
    if (const ConfigValue* v = Find(values, newVerTextInfoName)) NewVerTextInfo = v->StringValue();
    if (const ConfigValue* v = Find(values, maxVerToUpdateName)) MaxVerToUpdate = v->StringValue();
    // Comes last, so that the check starts after Newversion and MaxVerToUpdate hold the new texts.
    StartSequence(delayedCheckUpdates());
}

Sequence MyFireBaseRemoteStuff::delayedCheckUpdates() {
    // The fetch can finish before the game is ready, so this waits for both the manager and its
    // first frame. No suspension lies between the last test and the call below, so the manager
    // found here is the one used.
    while (!GameManager::Instance || !GameManager::Instance->FirstFramePassed)
        co_await NextFrame{};
    // The versions are remote text: a malformed one fails the rule, and the page is simply not offered.
    try {
        GameManager::Instance->CheckUpdates();
    } catch (const std::exception& e) {
        Log::Error("update check failed: ", e.what(), " (", newversionName, " \"", Newversion, "\", ",
                   maxVerToUpdateName, " \"", MaxVerToUpdate, "\", installed \"", Application::version(),
                   "\"); no update is offered");
    }
}

}  // namespace knot
