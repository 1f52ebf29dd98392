/*
 * Checks how values from remote_config.json replace the built-in settings, and when an update is
 * offered. BootWith writes the file before booting, because the fetch runs while the main scene
 * comes up; the tests then read the settings and the captured log. The update check follows in the
 * first frames, so its tests let frames pass before they look. The last test calls the version
 * rule directly, without a scene.
 */
#include <gtest/gtest.h>

#include "content/Services.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/FileIO.h"
#include "flow/FlowFixture.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "ui/UIGameUpdate.h"

namespace knot {
namespace {

// The main scene on the desktop services, with remote values from the data folder.
class RemoteConfig : public test::FlowTest {
  protected:
    // Boots nothing, so that a test can put its file in place first.
    void SetUp() override {}
    void BeforeMainScene() override {
        // The capture starts before the services are connected, so that it holds their messages
        // too.
        log = std::make_unique<LogCapture>();
        ConnectDesktopServices(*engine);
    }
    void BootWith(const std::string& remoteJson) {
        if (!remoteJson.empty()) {
            ASSERT_TRUE(WriteFileAtomically(data.path() / "remote_config.json", remoteJson));
        }
        Boot({}, false);
    }
    MyFireBaseRemoteStuff& remote() { return *MyFireBaseRemoteStuff::Instance; }
    std::unique_ptr<LogCapture> log;
};

TEST_F(RemoteConfig, WithNoFileTheDefaultsHold) {
    BootWith("");
    EXPECT_TRUE(MyFireBaseRemoteStuff::DependencyCheckFinished);
    EXPECT_TRUE(remote().isFirebaseInitialized);
    EXPECT_TRUE(log->Contains("Fetch encountered an error."));
    EXPECT_TRUE(log->Contains("Fetch failed for unknown reason"));
    EXPECT_TRUE(log->Contains("aoa ad after pause:True"));
    EXPECT_TRUE(log->Contains("show banner in level:False"));
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowAOAAfterPause);
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowAOAAfterSplash);
    EXPECT_FALSE(MyFireBaseRemoteStuff::ShowBannerInLevels);
    EXPECT_EQ(remote().Newversion, "1.0.22");
    EXPECT_EQ(remote().MaxVerToUpdate, "1.0.19");
    EXPECT_EQ(remote().NewVerTextInfo, "New levels available.");
    // A fetch that finds no file is logged, but not as an error.
    EXPECT_EQ(log->errors(), 0);
}

TEST_F(RemoteConfig, FileValuesReplaceTheDefaults) {
    // show_aoa_aftersplash is absent here and keeps its default, true.
    BootWith(R"({"show_aoa_afterpause": false, "show_banner_in_level": true, "new_ver": "1.0.30",
                 "new_ver_info_text": "Ten new levels!", "max_ver_to_update": "1.0.25", "unrelated": 3})");
    EXPECT_TRUE(log->Contains("Fetch completed successfully!"));
    EXPECT_TRUE(log->Contains("Remote data loaded and ready (last fetch time "));
    EXPECT_FALSE(MyFireBaseRemoteStuff::ShowAOAAfterPause);
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowAOAAfterSplash);
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowBannerInLevels);
    EXPECT_EQ(remote().Newversion, "1.0.30");
    EXPECT_EQ(remote().NewVerTextInfo, "Ten new levels!");
    EXPECT_EQ(remote().MaxVerToUpdate, "1.0.25");
}

TEST_F(RemoteConfig, MalformedValuesKeepDefaultsOrFailTheUpdateCheckWithoutHarm) {
    // The number 1 is not taken for true, and "1.0" lacks the third part that the version
    // comparison needs. The two refused flags and the failed check make the three errors counted
    // below.
    BootWith(R"({"show_aoa_aftersplash": "yes", "show_banner_in_level": 1, "new_ver": "1.0"})");
    Frames(3);  // the update check runs once the game manager has had its first frame
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowAOAAfterSplash);
    EXPECT_FALSE(MyFireBaseRemoteStuff::ShowBannerInLevels);
    EXPECT_TRUE(log->Contains("\"show_aoa_aftersplash\" is not a boolean; keeping True"));
    EXPECT_TRUE(log->Contains("\"show_banner_in_level\" is not a boolean; keeping False"));
    EXPECT_TRUE(log->Contains("update check failed"));
    EXPECT_TRUE(log->Contains("new_ver \"1.0\", max_ver_to_update \"1.0.19\""));
    EXPECT_EQ(log->errors(), 3);
    Frames(10);
    EXPECT_TRUE(GameManager::Instance);
}

TEST_F(RemoteConfig, ADamagedFileIsLoggedAndTheDefaultsHold) {
    BootWith("{ not json");
    EXPECT_TRUE(log->Contains("remote_config.json: not a JSON object"));
    EXPECT_TRUE(MyFireBaseRemoteStuff::ShowAOAAfterPause);
    EXPECT_EQ(remote().Newversion, "1.0.22");
}

struct CountingUpdatePage : UIGameUpdate {
    int offers = 0;
    int failures = 0;
    // The bool adds 1 for show and 0 for hide, so hiding the page is not counted.
    void ShowHide(bool show) override { offers += show; }
    void ShowUpdateFailedMassage() override { ++failures; }
};

TEST_F(RemoteConfig, TheUpdatePageIsOfferedAfterTheFetchWhenTheRuleSaysSo) {
    // The build is the newest published version, so the built-in values offer nothing.
    struct Case {
        const char* remote;
        int offers;
    };
    // For a build between 0.0.9 and 9.0.0, the second row offers: the build is within the maximum
    // and older than 9.0.1. In the third the build is above the maximum, and in the fourth the new
    // version is older than the build.
    const Case cases[] = {{"", 0},
                          {R"({"max_ver_to_update": "9.0.0", "new_ver": "9.0.1"})", 1},
                          {R"({"max_ver_to_update": "0.0.9", "new_ver": "9.0.1"})", 0},
                          {R"({"max_ver_to_update": "9.0.0", "new_ver": "0.0.1"})", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        // BootWith writes nothing for an empty string, so a file left behind would supply the
        // values instead. Removing an absent file is no error.
        std::filesystem::remove(data.path() / "remote_config.json");
        BootWith(c.remote);
        auto* page = GameObject::Create("UpdatePage")->AddComponent<CountingUpdatePage>();
        Frames(3);
        EXPECT_EQ(page->offers, c.offers);
    }
}

TEST(UpdateRule, OfferedOnlyBetweenTheMaximumAndTheNewVersion) {
    struct Case {
        const char* installed;
        const char* platform;
        bool offered;
    };
    // The maximum is included: 1.0.19 is offered, 1.0.20 is not. Parts compare as numbers, so
    // 1.0.9 is below 1.0.19 although it would sort after it as text.
    const Case cases[] = {{"1.0.19", "Android", true},
                          {"1.0.20", "Android", false},
                          {"1.0.22", "Android", false},
                          {"1.0.9", "Linux", true},
                          {"1.0.19", "iOS", false}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::UpdateIsOffered("1.0.22", "1.0.19", c.installed, c.platform), c.offered)
            << c.installed << " on " << c.platform;
    // A version with too few parts and a part that is no number are told apart by the exception.
    EXPECT_THROW(GameManager::UpdateIsOffered("1.0.22", "1.0.19", "1.0", "Android"), std::out_of_range);
    EXPECT_THROW(GameManager::UpdateIsOffered("1.0.x", "1.0.19", "1.0.1", "Android"), std::invalid_argument);
}

}  // namespace
}  // namespace knot
