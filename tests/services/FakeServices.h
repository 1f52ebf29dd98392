/*
 * Stands in for the advert, analytics and attribution services so that a test can read what the
 * game asked for and decide what comes back. FakeServiceSet owns the fakes and registers them
 * globally; ServicesTest does this around the flow's own set-up and tear-down. Game calls end up
 * in two lists, advert calls in FakeAds and sent events in RecordedEvents. Answers go the other
 * way: readiness comes from flags, app-open loads wait until the test finishes them, and other
 * notifications are raised by the test.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/InAppUpdate.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Services.h"
#include "flow/FlowFixture.h"

namespace knot::test {

// Analytics and attribution in one list, in the order they were sent:
// "attribution:af_inters_displayed", "analytics:Ads_Interstitial_Displayed".
struct RecordedEvents : AnalyticsService, AttributionService {
    struct Event {
        std::string name;
        AnalyticsParameters parameters;
    };
    std::vector<Event> events;
    void LogEvent(const std::string& name, const AnalyticsParameters& p) override {
        events.push_back({"analytics:" + name, p});
    }
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
        // Attribution events are expected to carry no values. One that does fails the running test
        // by name, as the recorded entry would not show them.
        EXPECT_TRUE(values.empty()) << name;
        events.push_back({"attribution:" + name, {}});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.name);
        return out;
    }
    void Clear() { events.clear(); }
};

// Show only counts. The test raises Presented and Dismissed itself, so it controls how long the
// advert is on screen.
struct FakeAppOpenAd : AppOpenAd {
    int shows = 0;
    void Show() override { ++shows; }
};

// An advert service driven by the test: it records the calls, answers
// readiness from its flags, and the test raises the notifications itself.
struct FakeAds : AdMediationService, AppOpenAdService {
    // The time is real for set-up, load and show calls. Banner calls store 0, so Times says
    // nothing useful about them.
    struct Call {
        std::string what;
        double realtime;
    };
    std::vector<Call> calls;
    bool interstitialReady = true;
    bool rewardedReady = true;
    std::vector<LoadCallback> appOpenLoads;

    void SetSdkKey(const std::string&) override {
        calls.push_back({"SetSdkKey", Time::realtimeSinceStartup});
    }
    void Initialize() override {
        calls.push_back({"Initialize", Time::realtimeSinceStartup});
        // Raised inside the call, so listeners must be attached before Initialize, and whatever
        // they request is recorded right after it.
        SdkInitialized.Invoke();
    }
    void Load(AdFormat f, const std::string&) override {
        calls.push_back({std::string("Load ") + ToString(f), Time::realtimeSinceStartup});
    }
    bool IsReady(AdFormat f, const std::string&) const override {
        // Any format other than Rewarded gets the interstitial's flag.
        return f == AdFormat::Rewarded ? rewardedReady : interstitialReady;
    }
    void Show(AdFormat f, const std::string&) override {
        calls.push_back({std::string("Show ") + ToString(f), Time::realtimeSinceStartup});
    }
    void CreateBanner(const std::string&, BannerPosition) override { calls.push_back({"CreateBanner", 0}); }
    void SetBannerBackgroundColor(const std::string&, Color c) override {
        calls.push_back({c == Color{0, 0, 0, 0} ? "BannerColor clear" : "BannerColor other", 0});
    }
    void ShowBanner(const std::string&) override { calls.push_back({"ShowBanner", 0}); }
    void HideBanner(const std::string&) override { calls.push_back({"HideBanner", 0}); }
    void Load(const std::string&, ScreenOrientation o, LoadCallback done) override {
        EXPECT_EQ(o, ScreenOrientation::Portrait);
        // The callback is kept unanswered, in order of request, until FinishAppOpenLoad takes it.
        appOpenLoads.push_back(std::move(done));
    }

    int Count(const std::string& what) const {
        int n = 0;
        for (auto& c : calls)
            n += c.what == what;
        return n;
    }
    std::vector<double> Times(const std::string& what) const {
        std::vector<double> out;
        for (auto& c : calls)
            if (c.what == what) out.push_back(c.realtime);
        return out;
    }
    // Answers the oldest app-open load; returns the advert, or null for a failure.
    std::shared_ptr<FakeAppOpenAd> FinishAppOpenLoad(bool ok) {
        if (appOpenLoads.empty()) return nullptr;
        // Taken out of the list before it is called, because the callback may ask for another
        // load; that would add to the same vector and could move its elements.
        LoadCallback done = std::move(appOpenLoads.front());
        appOpenLoads.erase(appOpenLoads.begin());
        if (!ok) {
            // Lives only until this function returns, so the callback may use the pointer during
            // the call but must not keep it.
            AdError e{"no fill"};
            done(nullptr, &e);
            return nullptr;
        }
        auto ad = std::make_shared<FakeAppOpenAd>();
        done(ad, nullptr);
        return ad;
    }
};

// Fake adverts and recorded analytics, to be connected as the game's
// services before a main scene wakes.
struct FakeServiceSet {
    void Connect() {
        // One object serves both advert interfaces, so calls to either share its state. The
        // globals hold plain pointers to these members, so Disconnect must run before the set is
        // destroyed.
        Services::ads = &ads;
        Services::appOpenAds = &ads;
        Analytics::SetService(&recorded);
        Attribution::SetService(&recorded);
    }
    static void Disconnect() {
        Services::DisconnectAll();
        Analytics::SetService(nullptr);
        Attribution::SetService(nullptr);
    }

    FakeAds ads;
    RecordedEvents recorded;
};

// The flow's fixture with fake services connected before the main scene wakes.
class ServicesTest : public FlowTest, protected FakeServiceSet {
  protected:
    void SetUp() override {
        Connect();
        FlowTest::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the flow is taken down while the services are still connected, so
        // that code running as the scene ends can still reach them.
        FlowTest::TearDown();
        Disconnect();
    }
};

}  // namespace knot::test
