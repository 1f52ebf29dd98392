/*
 * Checks owning, buying, saving and wearing skins against a running game. The tests act through
 * the skin and game managers, then read the result from the managers, from the save files or from
 * a renderer's colour. Those that need a prepared record shut the engine down, write the file and
 * Boot again, because the record is read at start-up. They open the log capture before that Boot
 * so that start-up messages are caught.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "save/NrbfBytes.h"
#include "save/SaveFile.h"
#include "skins/CharSkinC.h"
#include "skins/SkinC.h"
#include "skins/SkinFixture.h"

namespace knot::test {
namespace {

using SkinCatalogue = SkinFlowTest;

// The temporary folder is new for each test, so there is no skin record to read and the manager
// has to supply Default itself.
TEST_F(SkinCatalogue, AFreshInstallationOwnsAndWearsDefaultOnly) {
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::Default);
    EXPECT_EQ(skins().skinSaveInfos.SkinsBought, std::vector<Skins>{Skins::Default});
    EXPECT_TRUE(skins().HasSkin(Skins::Default));
    for (Skins s : {Skins::WhiteCharacter, Skins::BlackCharacter, Skins::Deadpool})
        EXPECT_FALSE(skins().HasSkin(s)) << ToString(s);
}

// Each case starts with 500 coins and is checked twice: in the running game, then after a Boot on
// the same folder, which can only know what was saved.
TEST_F(SkinCatalogue, BuyingPaysOnlyForANewSkinAndIsKeptAcrossRestarts) {
    struct Case {
        const char* what;
        bool ownedBefore;
        int price;
        int coinsAfter;
    };
    // A new skin at 300 leaves 200 and one at 500 leaves 0, so the exact price is enough. An owned
    // skin leaves all 500 whatever the price.
    for (const Case& c : {Case{"a new skin", false, 300, 200}, Case{"with exactly the price", false, 500, 0},
                          Case{"for nothing", false, 0, 500}, Case{"an owned skin", true, 300, 500}}) {
        SCOPED_TRACE(c.what);
        Boot();
        // Adding the difference sets the balance to exactly 500 whatever it was: from 120 it adds
        // 380.
        gm().AddMoney(500 - gm().GetCurrentMoney());
        if (c.ownedBefore) {
            // Bought at price 0 to keep the 500 coins. Default is then put back on, so the second
            // purchase must also change the worn skin.
            skins().BuySkinAndUse(Skins::BlackCharacter, 0);
            skins().SetCurrentSkinAndUse(Skins::Default);
        }
        skins().BuySkinAndUse(Skins::BlackCharacter, c.price);
        EXPECT_EQ(gm().GetCurrentMoney(), c.coinsAfter);
        // The comparison covers order and length, so buying an owned skin must not list it twice.
        const std::vector<Skins> owned{Skins::Default, Skins::BlackCharacter};
        EXPECT_EQ(skins().skinSaveInfos.SkinsBought, owned);
        EXPECT_EQ(skins().GetCurrentSkin(), Skins::BlackCharacter);

        Boot();
        EXPECT_EQ(skins().skinSaveInfos.SkinsBought, owned);
        EXPECT_EQ(skins().GetCurrentSkin(), Skins::BlackCharacter);
        EXPECT_EQ(gm().GetCurrentMoney(), c.coinsAfter);
        // Empties the folder so the next case does not inherit these coins and skins, and
        // recreates it because Boot passes the same path again.
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
    }
}

TEST_F(SkinCatalogue, ADamagedRecordIsReportedAndReplacedWithoutLosingTheOtherSaves) {
    engine.reset();
    ASSERT_TRUE(WriteOtherFile(data.path() / "RopeOther.dat", {true, 750, 3}));
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before Boot
    // reads them.
    std::ofstream(data.path() / "Skins.dat", std::ios::binary) << "not a skin record";
    LogCapture log;
    Boot();
    EXPECT_TRUE(log.Contains("Skins.dat")) << log.text();
    EXPECT_GE(log.errors(), 1);
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::Default);
    EXPECT_TRUE(skins().HasSkin(Skins::Default));
    EXPECT_EQ(gm().GetCurrentMoney(), 750);
    EXPECT_EQ(gm().GetTipCount(), 3);
    EXPECT_TRUE(gm().IsLevelUnlocked(1, 0)) << "the launch went on";

    // A purchase after the recovery must write a record that can be read again, while the price of
    // 0 leaves the 750 coins in the other file as they were.
    skins().BuySkinAndUse(Skins::WhiteCharacter, 0);
    auto record = ReadSkinsFile(data.path() / "Skins.dat");
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record.value().CurrentSkin, Skins::WhiteCharacter);
    auto other = ReadOtherFile(data.path() / "RopeOther.dat");
    ASSERT_TRUE(other);
    EXPECT_EQ(other.value().Money, 750);
}

// A record that lost Default (written by hand, or by an old build) would
// offer the built look for sale; Default is owned again and the rest kept.
TEST_F(SkinCatalogue, ARecordWithoutDefaultOwnsItAgain) {
    engine.reset();
    ASSERT_TRUE(WriteSkinsFile(data.path() / "Skins.dat", {{Skins::Deadpool}, Skins::Deadpool}));
    LogCapture log;
    Boot();
    EXPECT_TRUE(log.Contains("does not own Default")) << log.text();
    // Default goes ahead of the kept skins; the comparison depends on that order.
    EXPECT_EQ(skins().skinSaveInfos.SkinsBought, (std::vector<Skins>{Skins::Default, Skins::Deadpool}));
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::Deadpool);
}

// A record whose list of bought skins is the null object is valid for the
// format: the list reads as empty, so Default is owned again, and the skin the
// player wears is kept.
TEST_F(SkinCatalogue, ANullListOfBoughtSkinsKeepsTheCurrentSkin) {
    engine.reset();
    const std::vector<uint8_t> bytes = NullSkinsBoughtFixture();
    // Binary mode and an explicit length write the bytes unchanged, including any zeros among
    // them.
    std::ofstream(data.path() / "Skins.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    LogCapture log;
    Boot();
    EXPECT_EQ(log.errors(), 0) << log.text();
    EXPECT_TRUE(log.Contains("Skins.dat\": SkinSaveInfo.SkinsBought is null")) << log.text();
    EXPECT_EQ(skins().skinSaveInfos.SkinsBought, std::vector<Skins>{Skins::Default});
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::Deadpool);
    // The record was readable, so no copy with the .damaged name may appear beside it.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Skins.dat.damaged"));
}

// The creative cycle steps through every skin, saves each and dresses the
// loaded level at once; outside the creative version it does nothing.
TEST_F(SkinCatalogue, TheCreativeCycleDressesTheLevelAtOnce) {
    SpriteRenderer* head = Part(boy, "Body/Head/Look");
    // Taken while Default is worn, so this is the colour that taking a skin off must bring back.
    const Color built = head->color;
    gm().ChangeSkin();
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::Default);

    gm().CreativeVersion = true;
    // The cycle ends on Default, so the last step tests undressing as well as dressing.
    for (Skins expected : {Skins::WhiteCharacter, Skins::BlackCharacter, Skins::Deadpool, Skins::Default}) {
        gm().ChangeSkin();
        EXPECT_EQ(skins().GetCurrentSkin(), expected);
        EXPECT_EQ(ReadSkinsFile(data.path() / "Skins.dat").value().CurrentSkin, expected);
        // Compares two truths: the colour must equal the built one for Default and must differ
        // from it for each other skin.
        EXPECT_EQ(head->color == built, expected == Skins::Default) << ToString(expected);
    }
}

TEST_F(SkinCatalogue, ComponentsOfAnUnloadedLevelAreSkippedAndForgotten) {
    EXPECT_EQ(skins().allCharSkinC_Objects.size(), 2u) << "the boy and the girl; the demon keeps his look";
    EXPECT_FALSE(skins().allSkinC_Objects.empty()) << "what they hold";
    gm().ExitLevel();
    // Leaving a level takes several frames. The limit of 600, ten seconds of game time, turns a
    // stuck unload into a failed assertion instead of an endless loop.
    for (int i = 0; i < 600 && (gm().unloading || LevelManager::Instance); ++i)
        Frames(1);
    ASSERT_FALSE(LevelManager::Instance);

    // The lists are checked after a skin is applied, with no level loaded: this call must cope
    // with entries whose components are gone, and drop them.
    skins().SetCurrentSkinAndUse(Skins::Deadpool);
    EXPECT_TRUE(skins().allCharSkinC_Objects.empty());
    EXPECT_TRUE(skins().allSkinC_Objects.empty());
}

// Without a change of skin in between: each start registers its components
// again, and the lists must not keep those of the starts before.
TEST_F(SkinCatalogue, ALevelStartedManyTimesLeavesOneStartsWorthRegistered) {
    const std::size_t characters = skins().allCharSkinC_Objects.size();
    const std::size_t parts = skins().allSkinC_Objects.size();
    ASSERT_GT(parts, 0u);
    for (int start = 1; start <= 5; ++start) {
        // A Ref turns false once its object is destroyed, which a raw pointer would not. The loop
        // below waits for the old manager to go and for a new one to appear.
        const Ref<LevelManager> before = LevelManager::Instance;
        gm().ResetLevel();
        for (int i = 0; i < 600 && (gm().unloading || before || !LevelManager::Instance); ++i)
            Frames(1);
        ASSERT_TRUE(!before && LevelManager::Instance) << "start " << start;
        // Gives the new level's components time to start and register before they are counted.
        Frames(3);
        EXPECT_EQ(skins().allCharSkinC_Objects.size(), characters) << "start " << start;
        EXPECT_EQ(skins().allSkinC_Objects.size(), parts) << "start " << start;
    }
}

}  // namespace
}  // namespace knot::test
