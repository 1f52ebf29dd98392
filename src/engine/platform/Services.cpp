/*
 * Gives the service enums printable names and turns the deployment's JSON settings into typed
 * values. Load reads a file and hands its text to Parse, which starts from the structs' default
 * values and overwrites one member at a time through Section, ReadFormat, ReadSecret and Read, so
 * a bad entry costs only itself. The result is returned by value: the static members of Services
 * stay as they are until a caller copies the settings over. DisconnectAll puts those shared
 * members back to null and empty.
 */
#include "engine/platform/Services.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/AdService.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/InAppUpdate.h"
#include "engine/platform/RemoteConfig.h"

namespace knot {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when one is added; a value outside the list falls through to "Unknown". The names are string
// literals: they live as long as the program and must not be freed.
const char* ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::Timeout:
            return "Timeout";
        case AdErrorCode::InternalError:
            return "InternalError";
        case AdErrorCode::NotReady:
            return "NotReady";
        case AdErrorCode::DisplayFailed:
            return "DisplayFailed";
    }
    return "Unknown";
}

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
        case AdFormat::Banner:
            return "Banner";
    }
    return "Unknown";
}

// Only Background is tested, so whatever else the enum may hold reads as "Foreground"; a third
// state would need its own branch.
const char* ToString(AppState state) {
    return state == AppState::Background ? "Background" : "Foreground";
}

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::Disabled:
            return "Disabled";
        case DependencyStatus::Invalid:
            return "Invalid";
        case DependencyStatus::MissingDependency:
            return "MissingDependency";
        case DependencyStatus::NoPermission:
            return "NoPermission";
        case DependencyStatus::UpdateRequired:
            return "UpdateRequired";
        case DependencyStatus::Updating:
            return "Updating";
        case DependencyStatus::Other:
            return "Other";
    }
    return "Unknown";
}

// "Unknown" is both a real status and the answer for a value outside the list, so the text alone
// cannot tell the two apart.
const char* ToString(AppUpdateStatus status) {
    switch (status) {
        case AppUpdateStatus::Unknown:
            return "Unknown";
        case AppUpdateStatus::Pending:
            return "Pending";
        case AppUpdateStatus::Downloading:
            return "Downloading";
        case AppUpdateStatus::Downloaded:
            return "Downloaded";
        case AppUpdateStatus::Installing:
            return "Installing";
        case AppUpdateStatus::Installed:
            return "Installed";
        case AppUpdateStatus::Failed:
            return "Failed";
        case AppUpdateStatus::Canceled:
            return "Canceled";
    }
    return "Unknown";
}

const char* ToString(AppUpdateErrorCode code) {
    switch (code) {
        case AppUpdateErrorCode::NoError:
            return "NoError";
        case AppUpdateErrorCode::Unknown:
            return "Unknown";
        case AppUpdateErrorCode::ApiNotAvailable:
            return "ApiNotAvailable";
        case AppUpdateErrorCode::InvalidRequest:
            return "InvalidRequest";
        case AppUpdateErrorCode::UpdateUnavailable:
            return "UpdateUnavailable";
        case AppUpdateErrorCode::UpdateNotAllowed:
            return "UpdateNotAllowed";
        case AppUpdateErrorCode::DownloadNotPresent:
            return "DownloadNotPresent";
        case AppUpdateErrorCode::UpdateInProgress:
            return "UpdateInProgress";
        case AppUpdateErrorCode::InternalError:
            return "InternalError";
        case AppUpdateErrorCode::UserCanceled:
            return "UserCanceled";
        case AppUpdateErrorCode::UpdateFailed:
            return "UpdateFailed";
        case AppUpdateErrorCode::AppNotOwned:
            return "AppNotOwned";
    }
    return "Unknown";
}

// The match is exact and case-sensitive: "True", "1" or " true" give nullopt. The caller can thus
// tell a value that is no boolean from a real false.
std::optional<bool> ConfigValue::BooleanValue() const {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// Clears pointers only and deletes nothing, as the services belong to others. Code that reads
// these members afterwards must be ready for null.
void Services::DisconnectAll() {
    ads = nullptr;
    appOpenAds = nullptr;
    remoteConfig = nullptr;
    inAppUpdate = nullptr;
    notifications = nullptr;
    deployment = {};
    links = {};
}

namespace {

using nlohmann::json;

// Reads one member into `out` when present and of the right type; a wrong
// type is logged by key (never by value: some values are secrets).
template <class T>
void Read(const json& object, const char* key, T& out, const std::string& where) {
    // A missing key returns without a log line, since leaving a setting out is the normal way to
    // keep its default.
    auto it = object.find(key);
    if (it == object.end()) return;
    try {
        // The conversion finishes before the assignment, so a throw leaves `out` with its earlier
        // value. Any JSON number converts to an int field, with the fraction cut off: 2.9 is read
        // as 2, while the string "2" throws.
        out = it->get<T>();
    } catch (const json::exception&) {
        Log::Error(where, ": \"", key, "\" has the wrong type; keeping ", key, "'s default");
    }
}

// Goes through a plain string so that Read's handling of wrong types applies here too. A missing,
// mistyped or empty value leaves `out` untouched.
void ReadSecret(const json& object, const char* key, DeploymentSecret& out, const std::string& where) {
    std::string value;
    Read(object, key, value, where);
    if (!value.empty()) out = DeploymentSecret(std::move(value));
}

// Each member is read on its own, so an object with only "displayFails" keeps the default number
// of load failures.
void ReadFormat(const json& ads, const char* key, SimulatedFormat& out, const std::string& where) {
    auto it = ads.find(key);
    if (it == ads.end()) return;
    if (!it->is_object()) {
        Log::Error(where, ": \"", key, "\" should be an object");
        return;
    }
    // Names the format in later log lines: with the source "services.json" and the key "rewarded"
    // they begin "services.json rewarded".
    const std::string inner = where + " " + key;
    Read(*it, "loadFailures", out.loadFailures, inner);
    Read(*it, "displayFails", out.displayFails, inner);
}

// The member `key` when it is an object; a member of another kind is named in the log.
const json* Section(const json& doc, const char* key, const std::string& where) {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_object()) {
        Log::Error(where, ": \"", key, "\" should be an object; its settings keep their defaults");
        return nullptr;
    }
    // Points into `doc` and copies nothing, so it is valid only while that document lives
    // unchanged. Parse keeps its document alive until the last section is read.
    return &*it;
}

}  // namespace

ServicesSettings ServicesSettings::Parse(const std::string& text, const std::string& sourceName) {
    ServicesSettings s;
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches.
    json doc = json::parse(text, nullptr, false);
    // Valid JSON is not enough: `[1]` parses, but the sections are looked up by name and so need
    // an object at the top.
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error(sourceName, ": not a JSON object; the services run on their defaults");
        return s;
    }
    // The three sections are independent; one that is absent or of the wrong kind does not keep
    // the next from being read.
    if (const json* d = Section(doc, "deployment", sourceName)) {
        ReadSecret(*d, "sdkKey", s.deployment.sdkKey, sourceName);
        ReadSecret(*d, "interstitialUnitId", s.deployment.interstitialUnitId, sourceName);
        ReadSecret(*d, "rewardedUnitId", s.deployment.rewardedUnitId, sourceName);
        ReadSecret(*d, "bannerUnitId", s.deployment.bannerUnitId, sourceName);
        ReadSecret(*d, "appOpenUnitId", s.deployment.appOpenUnitId, sourceName);
    }
    if (const json* a = Section(doc, "ads", sourceName)) {
        const json& ads = *a;
        ReadFormat(ads, "interstitial", s.ads.interstitial, sourceName);
        ReadFormat(ads, "rewarded", s.ads.rewarded, sourceName);
        ReadFormat(ads, "banner", s.ads.banner, sourceName);
        ReadFormat(ads, "appOpen", s.ads.appOpen, sourceName);
        Read(ads, "rewardAmount", s.ads.rewardAmount, sourceName);
        Read(ads, "rewardLabel", s.ads.rewardLabel, sourceName);
        Read(ads, "loadSeconds", s.ads.loadSeconds, sourceName);
        Read(ads, "countdownSeconds", s.ads.countdownSeconds, sourceName);
        Read(ads, "closeAutomatically", s.ads.closeAutomatically, sourceName);
    }
    if (const json* l = Section(doc, "links", sourceName)) {
        Read(*l, "storePage", s.links.storePage, sourceName);
        Read(*l, "privacyPolicy", s.links.privacyPolicy, sourceName);
    }
    return s;
}

ServicesSettings ServicesSettings::Load(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code, exists() reports false instead of throwing, so a path that cannot be
    // examined counts as missing. That case is quiet, whereas a file that exists but cannot be
    // read is logged below.
    if (file.empty() || !std::filesystem::exists(file, ec)) return {};
    std::string error;
    auto text = ReadTextFile(file, &error);
    if (!text) {
        Log::Error("cannot read ", file.string(), ": ", error, "; the services run on their defaults");
        return {};
    }
    return Parse(*text, file.filename().string());
}

}  // namespace knot
