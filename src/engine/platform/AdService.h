#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/EventList.h"
#include "engine/core/Math.h"

namespace knot {

// Why an advert could not load or show. Reported by name only.
enum class AdErrorCode { NoFill, NetworkError, Timeout, InternalError, NotReady, DisplayFailed };
const char* ToString(AdErrorCode code);

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* ToString(AdFormat format);

struct AdReward {
    std::string label;
    int amount = 0;
    bool IsValid() const { return !label.empty(); }
    std::string ToString() const { return std::to_string(amount) + " " + label; }
};

enum class BannerPosition { BottomCenter, TopCenter };

// What a full-screen format (interstitial, rewarded) reports. Delivered on
// the main thread, from the service's frame step, never inside the call that
// caused them.
struct FullscreenAdEvents {
    EventList<> Loaded;
    EventList<AdErrorCode> LoadFailed;
    EventList<AdErrorCode> DisplayFailed;
    EventList<> Displayed;
    EventList<> Hidden;
    EventList<> Clicked;
    EventList<AdReward> RewardReceived;  // rewarded only
    EventList<> RevenuePaid;
};

struct BannerAdEvents {
    EventList<> Loaded;
    EventList<AdErrorCode> LoadFailed;
    EventList<> Clicked;
    EventList<> RevenuePaid;
};

// The ad-mediation service for interstitial, rewarded and banner adverts.
// The SDK key and unit ids are deployment secrets: implementations never log them.
class AdMediationService {
  public:
    virtual ~AdMediationService() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void Initialize() = 0;
    EventList<> SdkInitialized;

    virtual void Load(AdFormat format, const std::string& unitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& unitId) const = 0;
    virtual void Show(AdFormat format, const std::string& unitId) = 0;
    FullscreenAdEvents& events(AdFormat format) {
        return format == AdFormat::Rewarded ? rewarded_ : interstitial_;
    }

    virtual void CreateBanner(const std::string& unitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unitId, Color color) = 0;
    virtual void ShowBanner(const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;
    BannerAdEvents banner;

  private:
    FullscreenAdEvents interstitial_, rewarded_;
};

struct AdError {
    std::string message;
};

// One loaded app-open advert. Its notifications come on the main thread.
class AppOpenAd {
  public:
    virtual ~AppOpenAd() = default;
    virtual void Show() = 0;
    EventList<> Dismissed;
    EventList<AdError> FailedToPresent;
    EventList<> Presented;
    EventList<> ImpressionRecorded;
    EventList<std::string, long long> Paid;  // currency code, value in micros
};

enum class AppState { Background = 0, Foreground = 1 };
const char* ToString(AppState state);

enum class ScreenOrientation { Portrait, Landscape };

// The app-open advert service and the application's background/foreground notifier.
class AppOpenAdService {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)>;
    virtual ~AppOpenAdService() = default;
    virtual void Load(const std::string& unitId, ScreenOrientation orientation, LoadCallback done) = 0;
    EventList<AppState> AppStateChanged;
};

}  // namespace knot
