/*
 * Checks the player's progress: unlocked and finished levels, coins, tips and missions, and the
 * two save files that hold them. Tests call the game manager directly, then compare its answers
 * with what the files contain when read back from disk. Others prepare or damage the files and
 * boot again to see what a launch makes of them. Files are altered while no engine is running, and
 * a new Boot is what reads them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"
#include "flow/FlowFixture.h"
#include "save/SaveCodec.h"

namespace knot {
namespace {

// Keeps the events in the order they were sent, so a test can look at the last one.
struct RecordingAnalytics : AnalyticsService {
    std::vector<std::pair<std::string, AnalyticsParameters>> events;
    void LogEvent(const std::string& name, const AnalyticsParameters& p) override {
        events.emplace_back(name, p);
    }
};

// The progression records, driven without levels so that nothing else moves them.
class Progression : public test::FlowTest {
  protected:
    // Boots with no saves in place of the base SetUp, so each test begins as a first launch: level
    // 1 unlocked, no coins, one tip.
    void SetUp() override {
        Boot({}, false);
        Analytics::SetService(&analytics);
    }
    void TearDown() override {
        // Analytics was handed a pointer to a member of this fixture. It is withdrawn first, so
        // that nothing logged during the shutdown or later reaches a destroyed object.
        Analytics::SetService(nullptr);
        FlowTest::TearDown();
    }
    // Reads the file and not the manager's memory, which proves that a change was written. A file
    // that cannot be read gives an empty list.
    std::vector<LevelSaveInfo> SavedLevels() {
        auto r = ReadLevelsFile(data.path() / "RopeLevels.dat");
        return r ? r.value() : std::vector<LevelSaveInfo>{};
    }
    // As above, but an unreadable file gives a default record.
    OtherSaveInfo SavedOther() {
        auto r = ReadOtherFile(data.path() / "RopeOther.dat");
        return r ? r.value() : OtherSaveInfo{};
    }
    RecordingAnalytics analytics;
};

TEST_F(Progression, UnlockingAppendsInOrderAndNeverTwice) {
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(0), 1) << "launch unlocked level 1";
    // Level 5 comes before level 2 on purpose: the last unlocked level is the highest number of
    // its prefix, not the newest entry. The file then holds 1, 5, 2 and M2, at indexes 0 to 3.
    gm().unlock_Level(0, 5, false);
    gm().unlock_Level(0, 2, false);
    gm().unlock_Level(u'M', 2, false);
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(0), 5);
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(u'M'), 2);
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(u'X'), -1);
    auto saved = SavedLevels();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1].Number, 5) << "the file keeps the order of unlocking";
    EXPECT_EQ(saved[3].Prefix, u'M');

    auto stamp = std::filesystem::last_write_time(data.path() / "RopeLevels.dat");
    // Sets the file's time back an hour. A rewrite would bring it up to the present and fail the
    // check, however coarse the file system's clock is.
    std::filesystem::last_write_time(data.path() / "RopeLevels.dat", stamp - std::chrono::hours(1));
    gm().unlock_Level(0, 5, true);
    EXPECT_LT(std::filesystem::last_write_time(data.path() / "RopeLevels.dat"), stamp)
        << "no write for a known level";
}

TEST_F(Progression, AFirstWinPaysCoinsAndTipsAndARepeatPaysCoinsOnly) {
    // The one free tip and the 2 won make 3. The repeat below adds 10 coins to the 100 but leaves
    // the tips at 3.
    gm().win_Level(0, 1, 100, 2);
    EXPECT_EQ(gm().GetCurrentMoney(), 100);
    EXPECT_EQ(gm().GetTipCount(), 3);
    // The number comes first here and in IsLevelUnlocked, while win_Level, unlock_Level and
    // BuyMission take the prefix first. The two are easily swapped.
    EXPECT_TRUE(gm().LevelHasFinished(1, 0));
    gm().win_Level(0, 1, 10, 2);
    EXPECT_EQ(gm().GetCurrentMoney(), 110);
    EXPECT_EQ(gm().GetTipCount(), 3);
    gm().win_Level(0, 9, 100, 1);  // not unlocked: nothing at all
    EXPECT_EQ(gm().GetCurrentMoney(), 110);
    EXPECT_EQ(SavedOther().Money, 110);
    EXPECT_TRUE(SavedLevels()[0].Finished);
}

TEST_F(Progression, MissionsAreBoughtWithExactlyEnoughCoins) {
    gm().AddMoney(300);
    // One coin short: the purchase is refused and the mission stays locked. With exactly 300 it
    // succeeds and leaves 0.
    EXPECT_FALSE(gm().BuyMission(u'M', 1, 301));
    EXPECT_FALSE(gm().IsLevelUnlocked(1, u'M'));
    EXPECT_TRUE(gm().BuyMission(u'M', 1, 300));
    EXPECT_EQ(gm().GetCurrentMoney(), 0);
    EXPECT_TRUE(gm().IsLevelUnlocked(1, u'M'));
    EXPECT_EQ(SavedOther().Money, 0);
    ASSERT_FALSE(analytics.events.empty());
    EXPECT_EQ(analytics.events.back().first, "BuyMission");
    // The first parameter of the event carries the tag, prefix and number joined.
    EXPECT_EQ(analytics.events.back().second[0].second, "M1");
}

TEST_F(Progression, TipsAndTheirPaidFlag) {
    EXPECT_EQ(gm().GetTipCount(), 1) << "one free tip at the start";
    gm().AddTip();
    gm().UseTip();
    gm().UseTip();
    EXPECT_EQ(gm().GetTipCount(), 0);
    EXPECT_EQ(SavedOther().TipCount, 0);
    gm().SetAlreadBoughtTip(0, 1, true);
    EXPECT_TRUE(gm().HasAlreadyBoughtTip(0, 1));
    // Level 50 is not unlocked, so it has no record that could hold the flag and the call leaves
    // no trace.
    gm().SetAlreadBoughtTip(0, 50, true);
    EXPECT_FALSE(gm().HasAlreadyBoughtTip(0, 50));
    EXPECT_TRUE(SavedLevels()[0].AlreadBoughtTip);
}

TEST_F(Progression, LevelIdentityComesFromTheSceneName) {
    struct Case {
        const char* scene;
        char16_t prefix;
        int number;
    } cases[] = {{"", 0, 0}, {"12-Swing", 0, 12}, {"M3-Gap", u'M', 3}, {"7-", 0, 7}};
    // The tag is the part before the dash: an optional letter as prefix, then the number. An empty
    // scene name gives 0 for both, and the text after the dash may be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        GameManager::currentLevelSceneName = c.scene;
        EXPECT_EQ(gm().GetCurrentLevelPrefix(), c.prefix);
        EXPECT_EQ(gm().GetCurrentLevelNumber(), c.number);
    }
    LogCapture log;
    GameManager::currentLevelSceneName = "-Nameless";
    EXPECT_EQ(gm().GetCurrentLevelPrefix(), 0);
    EXPECT_TRUE(log.Contains("empty level tag"));
    // The scene name is static and would otherwise carry over into the next test.
    GameManager::currentLevelSceneName.clear();

    EXPECT_EQ(GameManager::NextTag("12"), "13");
    EXPECT_EQ(GameManager::NextTag("M3"), "M4");
    // 40001 does not fit a signed 16-bit number, whose maximum is 32767, so there is no next tag.
    EXPECT_EQ(GameManager::NextTag("40000"), std::nullopt) << "level numbers are 16-bit";
}

TEST_F(Progression, AnUpdateOpensTheLevelAfterAFinishedLastOne) {
    struct Case {
        int last;
        bool finished;
        int expectHighest;
    } cases[] = {{40, true, 41}, {40, false, 40}, {103, true, 103}};
    // A finished 40 opens 41 at boot, an unfinished 40 opens nothing, and 103 is the last level,
    // so nothing follows it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        Boot(Unlocked(c.last, c.finished), false);
        EXPECT_EQ(gm().GetLastUnlockedLevelNum(0), c.expectHighest);
    }
}

TEST_F(Progression, CreativeAidsOnlyInTheCreativeVersion) {
    // Without CreativeVersion the call is ignored, as is the HUD toggle after it. The same calls
    // take effect once the flag is set.
    gm().unlockAllLevels();
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(0), 1);
    gm().ToggleShowGameHud();
    EXPECT_TRUE(gm().CanShowGameHud());
    gm().CreativeVersion = true;
    gm().ToggleShowGameHud();
    EXPECT_FALSE(gm().CanShowGameHud());
    for (HellFireState expect :
         {HellFireState::HellFire, HellFireState::HellFire_Spkies, HellFireState::Spikes}) {
        gm().ToggleHellFire();
        EXPECT_EQ(gm().GetHellFireState(), expect);
    }
    gm().unlockAllLevels();
    EXPECT_EQ(gm().GetLastUnlockedLevelNum(0), 103);
    EXPECT_TRUE(gm().LevelHasFinished(1, 0));
    EXPECT_FALSE(gm().LevelHasFinished(2, 0)) << "only levels unlocked before the aid become finished";
}

TEST_F(Progression, DamagedSavesAreLoggedKeptAsideAndReplacedByDefaults) {
    gm().AddMoney(70);
    // Shuts the game down before its files are replaced, so the running game cannot write over the
    // damage.
    engine.reset();
    std::ofstream(data.path() / "RopeOther.dat", std::ios::binary | std::ios::trunc) << "not a save";
    // A levels file holding the other record's shape fails to decode too.
    auto other = EncodeOther(OtherSaveInfo{});
    std::ofstream(data.path() / "RopeLevels.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    LogCapture log;
    Boot({}, false);
    EXPECT_EQ(gm().GetCurrentMoney(), 0);
    EXPECT_EQ(gm().GetTipCount(), 1);
    // One error for each damaged file; the launch itself goes on with default values.
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.Contains((data.path() / "RopeOther.dat").string()));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "RopeOther.dat.damaged"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "RopeLevels.dat.damaged"));
}

// Bytes after the end of a record (a file appended to) cost nothing: the
// record is read up to its end and the extra bytes are reported.
TEST_F(Progression, BytesAfterASavedRecordAreReportedAndTheProgressKept) {
    gm().AddMoney(70);
    gm().unlock_Level(0, 2, false);
    engine.reset();
    // Appends to both files without touching the records. "extra" is 5 bytes long, the count
    // expected in the log below.
    for (const char* name : {"RopeOther.dat", "RopeLevels.dat"})
        std::ofstream(data.path() / name, std::ios::binary | std::ios::app) << "extra";
    LogCapture log;
    Boot({}, false);
    EXPECT_EQ(gm().GetCurrentMoney(), 70);
    EXPECT_TRUE(gm().IsLevelUnlocked(2, 0));
    // Trailing bytes are reported below the error level, and no file is set aside as damaged.
    EXPECT_EQ(log.errors(), 0) << log.text();
    for (const char* name : {"RopeOther.dat", "RopeLevels.dat"}) {
        EXPECT_TRUE(log.Contains((data.path() / name).string() + "\": 5 bytes after")) << log.text();
        EXPECT_FALSE(std::filesystem::exists(data.path() / (std::string(name) + ".damaged")));
    }
}

TEST_F(Progression, DeleteAllSavesClearsFilesAndPreferences) {
    Prefs::SetString("RateMe", "");
    // Makes sure the file with the coins has been written, so that its absence afterwards means
    // something.
    gm().AddMoney(5);
    SaveLoad::DeleteAllSaves();
    EXPECT_FALSE(Prefs::HasKey("RateMe"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "RopeOther.dat"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "RopeLevels.dat"));
}

}  // namespace
}  // namespace knot
