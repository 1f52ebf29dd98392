/*
 * Checks the in-app update from request to reported outcome, the parameters of the page events,
 * and the reminders scheduled at the first launch. The update tests put a fake service in place
 * before the scene boots; the test then completes the information operation and the update request
 * by hand, with frames between them so that the manager can notice each step. Results are read
 * from the recorded analytics events and a page that counts failures. The reminder test uses the
 * desktop service instead and reads back the notifications.json it writes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/Services.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Prefs.h"
#include "services/AnalyticsEvents.h"
#include "services/FakeServices.h"
#include "services/GoogleUpdateManager.h"
#include "ui/UIGameUpdate.h"

namespace knot {
namespace {

// Stands in for the update page and counts the failure messages, which is how a test sees that a
// failure got as far as the page.
struct FailurePage : UIGameUpdate {
    int failures = 0;
    void ShowUpdateFailedMassage() override { ++failures; }
};

// Operations the test completes when it likes.
struct FakeUpdate : InAppUpdateService, AppUpdateClient {
    int clients = 0;
    // The test keeps these pointers and changes the operations through them, while clients get the
    // same objects as const. Replacing a pointer affects later requests; a client that already
    // holds the old operation keeps it alive.
    std::shared_ptr<AppUpdateInfoOperation> info = std::make_shared<AppUpdateInfoOperation>();
    std::shared_ptr<AppUpdateRequest> request = std::make_shared<AppUpdateRequest>();
    // CreateClient gives its caller ownership of the client, but the fake is a member of the
    // fixture and must not be deleted by anyone else. This small object is handed out instead and
    // passes its calls on to the fake.
    struct Forward : AppUpdateClient {
        FakeUpdate* f;
        explicit Forward(FakeUpdate* f_) : f(f_) {}
        std::shared_ptr<const AppUpdateInfoOperation> GetAppUpdateInfo() override {
            return f->GetAppUpdateInfo();
        }
        std::shared_ptr<const AppUpdateRequest> StartUpdate(const AppUpdateInfo& i,
                                                            const AppUpdateOptions& o) override {
            return f->StartUpdate(i, o);
        }
    };
    std::unique_ptr<AppUpdateClient> CreateClient() override {
        ++clients;
        return std::make_unique<Forward>(this);
    }
    std::shared_ptr<const AppUpdateInfoOperation> GetAppUpdateInfo() override { return info; }
    std::shared_ptr<const AppUpdateRequest> StartUpdate(const AppUpdateInfo&,
                                                        const AppUpdateOptions& o) override {
        // The options are checked here, inside the call, since the fake does not keep them.
        EXPECT_TRUE(o.immediate);
        EXPECT_FALSE(o.allowAssetPackDeletion);
        return request;
    }
};

class Update : public test::ServicesTest {
  protected:
    void SetUp() override {
        // The fake must be in place before the base class sets up the scene. The page comes after
        // that, and the events of the set-up are cleared last, so that a test begins with an empty
        // record.
        Services::inAppUpdate = &update;
        ServicesTest::SetUp();
        page = GameObject::Create("UpdatePage")->AddComponent<FailurePage>();
        recorded.Clear();
    }
    GoogleUpdateManager& manager() { return *GoogleUpdateManager::Instance; }
    std::vector<test::RecordedEvents::Event> Events() { return recorded.events; }

    FakeUpdate update;
    FailurePage* page = nullptr;
};

using Event = test::RecordedEvents::Event;
// Reported as the item name with each update event, followed by a space and the error name when a
// step failed.
const std::string v = Application::version();

// UpdateGame stops before it creates a client on this platform, which is why the next test calls
// StartUpdate directly.
TEST_F(Update, OnTheDesktopTheButtonDoesNothing) {
    manager().UpdateGame();
    Frames(3);
    EXPECT_EQ(update.clients, 0);
    EXPECT_TRUE(recorded.events.empty());
}

TEST_F(Update, OutcomesAreReportedAndFailuresReachThePage) {
    struct Case {
        const char* what;
        bool infoOk;
        bool hasInfo;
        AppUpdateStatus status;
        AppUpdateErrorCode error;
        std::vector<Event> events;
        int failures;
    };
    const std::string item = Analytics::ParameterItemName;
    // A refused information request gives one event and one failure message. When the information
    // arrives, a success event for it comes first, and the outcome of the update follows as a
    // second event. In the last row the operation succeeds but carries no result: no update
    // outcome is reported and the page shows no failure.
    const Case cases[] = {
        {"information refused",
         false,
         false,
         AppUpdateStatus::Unknown,
         AppUpdateErrorCode::ApiNotAvailable,
         {{"analytics:UpdateGame_GetInfo_Failed", {{item, v + " ApiNotAvailable"}}}},
         1},
        {"installed",
         true,
         true,
         AppUpdateStatus::Installed,
         AppUpdateErrorCode::NoError,
         {{"analytics:UpdateGame_GetInfo_Success", {{item, v}}},
          {"analytics:UpdateGame_Success", {{item, v}}}},
         0},
        {"cancelled",
         true,
         true,
         AppUpdateStatus::Canceled,
         AppUpdateErrorCode::UserCanceled,
         {{"analytics:UpdateGame_GetInfo_Success", {{item, v}}},
          {"analytics:UpdateGame_Failed", {{item, v + " UserCanceled"}}}},
         1},
        {"no information",
         true,
         false,
         AppUpdateStatus::Unknown,
         AppUpdateErrorCode::NoError,
         {{"analytics:UpdateGame_GetInfo_Success", {{item, v}}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorded.Clear();
        page->failures = 0;
        // A completed operation stays completed, so each case needs new ones. They must be in
        // place before StartUpdate, which fetches the information operation from the fake.
        update.info = std::make_shared<AppUpdateInfoOperation>();
        update.request = std::make_shared<AppUpdateRequest>();
        const int clients = update.clients;

        manager().StartUpdate();
        Frames(2);
        EXPECT_TRUE(recorded.events.empty()) << "nothing before the information arrives";
        update.info->IsDone = true;
        update.info->IsSuccessful = c.infoOk;
        // The error of the row belongs to the information when that is refused, and otherwise to
        // the update request: UserCanceled must not spoil the information step of the cancelled
        // case.
        update.info->Error = c.infoOk ? AppUpdateErrorCode::NoError : c.error;
        if (c.hasInfo) update.info->Result = AppUpdateInfo{UpdateAvailability::Available, 23};
        Frames(2);
        // The request is completed in all cases, even where the information was refused or empty.
        // The event counts below then also show that its outcome is not reported when no update
        // was started.
        update.request->IsDone = true;
        update.request->Status = c.status;
        update.request->Error = c.error;
        Frames(2);

        EXPECT_EQ(update.clients, clients + 1) << "a fresh client per request";
        // Stops the test on a wrong count, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(recorded.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(recorded.events[i].name, c.events[i].name);
            EXPECT_EQ(recorded.events[i].parameters, c.events[i].parameters);
        }
        EXPECT_EQ(page->failures, c.failures);
    }
}

TEST_F(Update, PageEventsCarryTheirParameters) {
    const std::string level = Analytics::ParameterLevelName, item = Analytics::ParameterItemName;
    AnalyticsEvents::SkinShopOpened();
    AnalyticsEvents::BuySkinByCoin("WhiteCharacter");
    AnalyticsEvents::PressedGetSkinByRewardAd("Deadpool");
    AnalyticsEvents::RecievedSkinByRewardAd("Deadpool");
    // A zero character adds no prefix, so level 12 is reported as "12"; with 'M' and 3 the name is
    // "M3".
    AnalyticsEvents::PressedGetMoreTipsButton(0, 12);
    AnalyticsEvents::PressedGetMoreTipsButton(u'M', 3);
    AnalyticsEvents::RecievedTips();
    AnalyticsEvents::PressedX3Button();
    AnalyticsEvents::RecievedX3();
    const std::vector<Event> expected{
        {"analytics:SkinShop_Opened", {}},
        {"analytics:Buy_Skin_ByCoin", {{item, "WhiteCharacter"}}},
        {"analytics:Pressed_GetSkinByRewardAd", {{item, "Deadpool"}}},
        {"analytics:Recieved_Skin_ByRewardAd", {{item, "Deadpool"}}},
        {"analytics:Pressed_GetMoreTips_Button", {{level, "12"}}},
        {"analytics:Pressed_GetMoreTips_Button", {{level, "M3"}}},
        {"analytics:Recieved_Tips", {}},
        {"analytics:Pressed_X3Button", {}},
        {"analytics:Recieved_X3", {}},
    };
    ASSERT_EQ(recorded.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorded.events[i].name, expected[i].name);
        EXPECT_EQ(recorded.events[i].parameters, expected[i].parameters);
    }
}

// Reminders through the desktop service, in notifications.json.
class Reminders : public test::FlowTest {
  protected:
    // Boots nothing, because the test has to write notifications.json before the first launch
    // reads it.
    void SetUp() override {}
    void BeforeMainScene() override { ConnectDesktopServices(*engine); }
    nlohmann::json File() {
        auto text = ReadTextFile(data.path() / "notifications.json");
        // A missing file gives a null value. Its "channels" has size 0, so the size check in the
        // test fails plainly instead of throwing.
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
};

TEST_F(Reminders, ScheduledOnceAtTheFirstLaunch) {
    // Taken once, before the boot: both the seeded reminders and the expected firing times are
    // measured from it.
    const auto now = std::chrono::system_clock::now();
    // One reminder already shown in the status bar, one still to come.
    const auto epoch = [](auto t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    ASSERT_TRUE(WriteFileAtomically(
        data.path() / "notifications.json",
        nlohmann::json{
            {"channels", nlohmann::json::array()},
            {"scheduled",
             {{{"id", 1}, {"title", "shown"}, {"fireTimeEpoch", epoch(now - std::chrono::hours(1))}},
              {{"id", 2}, {"title", "pending"}, {"fireTimeEpoch", epoch(now + std::chrono::hours(1))}}}},
            {"nextId", 3}}
            .dump()));
    Boot({}, false);
    nlohmann::json f = File();
    ASSERT_EQ(f["channels"].size(), 1u);
    EXPECT_EQ(f["channels"][0], (nlohmann::json{{"id", "channel_id1"},
                                                {"name", "Default Channel"},
                                                {"importance", 3},
                                                {"description", "Generic notifications"}}));
    // The delays are 1, 4, 7 and 14 days, written in hours.
    const struct {
        const char* title;
        const char* text;
        long long hours;
    } expected[] = {{"a puzzle a day, keeps the demons at bay!", "People are FALLING!", 24},
                    {"Save Some People?", "in need of a rope", 96},
                    {"Only 4% of players can pass level 92!", "And yet it is soooo simple!", 168},
                    {"Help us please!", "......", 336}};
    auto& s = f["scheduled"];
    // One pending reminder is kept and four are added.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0]["title"], "pending") << "the shown one is cleared, the pending one kept";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Index 0 holds the pending reminder, so the new ones start at 1.
        const auto& n = s[i + 1];
        EXPECT_EQ(n["title"], expected[i].title);
        EXPECT_EQ(n["text"], expected[i].text);
        EXPECT_EQ(n["channel"], "channel_id1");
        EXPECT_EQ(n["smallIcon"], "icon_1");
        EXPECT_EQ(n["largeIcon"], "icon_0");
        // The firing time counts from a moment during the boot, a little after `now`. The first
        // reminder, for example, is due 24 * 3600 = 86400 seconds later, give or take two minutes.
        EXPECT_NEAR(n["fireTimeEpoch"].get<long long>() - epoch(now), expected[i].hours * 3600, 120);
    }
    EXPECT_TRUE(Prefs::HasKey("Notifications"));

    // The data folder is not emptied between these launches, so they find the stored key and the
    // file of the first one.
    Boot({}, false);
    Boot({}, false);
    EXPECT_EQ(File()["scheduled"].size(), 5u) << "later launches schedule nothing";
    EXPECT_EQ(File()["channels"].size(), 1u);
}

}  // namespace
}  // namespace knot
