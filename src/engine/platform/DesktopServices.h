#pragma once
#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/InAppUpdate.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/RemoteConfig.h"
#include "engine/platform/Services.h"
#include "engine/render/ScreenOverlay.h"

namespace knot {

// Events as JSON lines appended to a file: {"time", "service", "name", "parameters"}.
// A failed write is logged once and the game goes on.
class JsonLinesAnalytics : public AnalyticsService, public AttributionService {
  public:
    explicit JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;

  private:
    void Append(const std::string& line);
    std::filesystem::path file_;
    bool warned_ = false;
};

// Remote values from a JSON object in a file, read at each fetch. No file:
// the fetch fails and the defaults hold. Continuations run inside the call.
class FileRemoteConfig : public RemoteConfigService {
  public:
    explicit FileRemoteConfig(std::filesystem::path file) : file_(std::move(file)) {}
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void SetLogLevelDebug() override {}
    void SetDefaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                     std::function<void()> done) override;
    void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchResult)> done) override;
    ConfigInfo Info() const override { return info_; }
    void Activate(std::function<void()> done) override;
    ConfigValues AllValues() const override;

  private:
    std::filesystem::path file_;
    ConfigValues defaults_, fetched_, active_;
    ConfigInfo info_;
};

// The desktop is not a phone store: asking for update information fails with
// "API not available".
class DesktopInAppUpdate : public InAppUpdateService {
  public:
    std::unique_ptr<AppUpdateClient> CreateClient() override;
};

// Channels and scheduled reminders kept in a JSON file, so that a developer
// can see what a phone would have been asked to show and when.
class FileNotifications : public LocalNotificationService {
  public:
    explicit FileNotifications(std::filesystem::path file);
    void CancelAllDisplayedNotifications() override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification, const std::string& channelId) override;

  private:
    void Save();
    std::filesystem::path file_;
    nlohmann::json doc_;
};

class AdOverlay;

// Simulated adverts: loads answer after a delay, full-screen adverts are
// drawn over everything with a countdown and a close button, the banner is a
// strip at the bottom. The behaviour comes from SimulatedAdSettings.
class SimulatedAds : public AdMediationService, public AppOpenAdService {
  public:
    explicit SimulatedAds(SimulatedAdSettings settings) : settings_(std::move(settings)) {}
    ~SimulatedAds() override;

    SimulatedAdSettings& settings() { return settings_; }

    void SetSdkKey(const std::string& key) override { hasKey_ = !key.empty(); }
    void Initialize() override;
    void Load(AdFormat format, const std::string& unitId) override;
    bool IsReady(AdFormat format, const std::string& unitId) const override;
    void Show(AdFormat format, const std::string& unitId) override;
    void CreateBanner(const std::string& unitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string&, Color color) override { bannerColor_ = color; }
    void ShowBanner(const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    void Load(const std::string& unitId, ScreenOrientation orientation, LoadCallback done) override;

    // Once a frame, after input: answers due loads, runs the advert on screen
    // and delivers what happened.
    void Tick();
    // Closes the advert on screen as its close button would (tests, tools).
    void PressClose();
    bool fullscreenShowing() const { return showing_.kind != Kind::None; }
    bool bannerVisible() const { return bannerShown_ && bannerLoaded_; }
    // App-open adverts on record, to be told when the service goes first.
    std::size_t appOpenRecords() const { return appOpenAds_.size(); }

  private:
    enum class Kind { None, Interstitial, Rewarded, AppOpen, Banner };
    struct Slot {
        bool ready = false;
        bool loading = false;
        int loads = 0;
    };
    struct PendingLoad {
        Kind kind;
        double at;
        LoadCallback appOpenDone;
    };
    struct Showing {
        Kind kind = Kind::None;
        double start = 0;
        bool rewarded = false;
        std::shared_ptr<class SimulatedAppOpenAd> appOpen;
    };
    friend class SimulatedAppOpenAd;

    Slot& slot(Kind kind);
    const SimulatedFormat& format(Kind kind) const;
    void StartLoad(Kind kind, LoadCallback appOpenDone = {});
    void Resolve(PendingLoad& load);
    void BeginShow(Kind kind, std::shared_ptr<SimulatedAppOpenAd> appOpen = {});
    void Close();
    bool closeAllowed() const;
    bool closesItself() const;
    void Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
    void SyncOverlay();

    SimulatedAdSettings settings_;
    bool hasKey_ = false;
    Slot interstitial_, rewarded_, appOpen_;
    std::vector<PendingLoad> pending_;
    std::deque<std::function<void()>> posted_;
    Showing showing_;
    bool bannerCreated_ = false, bannerLoaded_ = false, bannerShown_ = false;
    Color bannerColor_{0, 0, 0, 0};
    int bannerLoads_ = 0;
    std::vector<std::weak_ptr<class SimulatedAppOpenAd>> appOpenAds_;
    Ref<AdOverlay> overlay_;
};

// A screen overlay above every other, interface canvases included: the
// advert covers the whole game, as on a phone.
class AdOverlay : public Component, public ScreenOverlay {
  public:
    enum class Look { None, Interstitial, Rewarded, AppOpen };
    Look look = Look::None;
    float progress = 0;   // of the countdown, 0 to 1
    int secondsLeft = 0;  // of the countdown, rounded up
    bool closeVisible = false;
    bool banner = false;

    int overlayOrder() const override;
    void DrawOverlay(DrawList& list) override;
    void OnEnable() override { ShowOverlay(); }
    void OnDisable() override { HideOverlay(); }

    // The close button in screen pixels (origin bottom-left), and its radius.
    static Vec2 CloseButtonCenter();
    static float CloseButtonRadius();
};

// The desktop services, owned by the engine as one system: connected to
// Services, Analytics and Attribution while it lives.
class DesktopServices : public EngineSystem {
  public:
    DesktopServices(const std::filesystem::path& dataDir, ServicesSettings settings);
    ~DesktopServices() override;

    void BeginFrame() override { ads_.Tick(); }
    void ApplicationPaused(bool paused) override;

    SimulatedAds& ads() { return ads_; }

  private:
    JsonLinesAnalytics analytics_;
    FileRemoteConfig remoteConfig_;
    DesktopInAppUpdate inAppUpdate_;
    FileNotifications notifications_;
    SimulatedAds ads_;
};

}  // namespace knot
