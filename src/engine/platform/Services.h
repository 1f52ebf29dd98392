#pragma once
#include <filesystem>
#include <string>

namespace knot {

class AdMediationService;
class AppOpenAdService;
class RemoteConfigService;
class InAppUpdateService;
class LocalNotificationService;

// A deployment secret (an SDK key, an advert unit id). It has no stream
// operator on purpose, so it cannot slip into a log line by accident.
class DeploymentSecret {
  public:
    DeploymentSecret() = default;
    explicit DeploymentSecret(std::string value) : value_(std::move(value)) {}
    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }

  private:
    std::string value_;
};

// Settings of the advert services that belong to the deployment.
struct AdDeployment {
    DeploymentSecret sdkKey;
    DeploymentSecret interstitialUnitId;
    DeploymentSecret rewardedUnitId;
    DeploymentSecret bannerUnitId;
    DeploymentSecret appOpenUnitId;
};

// How the simulated desktop adverts behave, so every path of the game's
// advert code can be walked on a desktop.
struct SimulatedFormat {
    int loadFailures = 0;  // loads that fail before one succeeds; -1: every load fails
    bool displayFails = false;
};
struct SimulatedAdSettings {
    SimulatedFormat interstitial, rewarded, banner, appOpen;
    int rewardAmount = 5;
    std::string rewardLabel = "coins";
    double loadSeconds = 0.5;     // real time from a load request to its answer
    double countdownSeconds = 5;  // real time before an advert may be closed (rewarded: is earned)
    int closeAutomatically = -1;  // -1: only when headless; 0: never; 1: always
};

// Web and store addresses the game opens, set per deployment. Empty: not
// configured; the page that would open one logs that instead.
struct ServiceLinks {
    std::string storePage;      // the maker's page in the Apple stores, for the rate request
    std::string privacyPolicy;  // the privacy-policy web page, from the settings page
};

// The services settings file "services.json" of the data folder.
struct ServicesSettings {
    AdDeployment deployment;
    SimulatedAdSettings ads;
    ServiceLinks links;

    // Missing file: defaults. A damaged file or a wrong value is logged (never
    // with a secret) and the defaults hold for what could not be read.
    static ServicesSettings Load(const std::filesystem::path& file);
    static ServicesSettings Parse(const std::string& text, const std::string& sourceName);
};

// The services the game talks to; null while none is connected. The owner
// of a service connects it and disconnects it before it dies.
struct Services {
    static inline AdMediationService* ads = nullptr;
    static inline AppOpenAdService* appOpenAds = nullptr;
    static inline RemoteConfigService* remoteConfig = nullptr;
    static inline InAppUpdateService* inAppUpdate = nullptr;
    static inline LocalNotificationService* notifications = nullptr;
    static inline AdDeployment deployment;
    static inline ServiceLinks links;

    static void DisconnectAll();
};

}  // namespace knot
