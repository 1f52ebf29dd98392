/*
 * Runs Soak through two levels built from one fixture and checks the census it takes at each start
 * of a level. Two starts of '2-Cut' must first agree, with no problems reported. Then an extra
 * object is planted, and the third start must be reported against the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "content/CodeLevels.h"
#include "content/Soak.h"
#include "content/level/LevelBuilder.h"
#include "engine/core/Engine.h"
#include "util/ScratchFolder.h"

namespace knot::test {
namespace {

SceneBuilder Fixture() {
    const auto file = std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/2-CutTheTie.json";
    return [file](Scene& s) { level::BuildLevelScene(s, file); };
}

std::vector<Soak::Start> StartsOf(const Soak& soak, const std::string& level) {
    std::vector<Soak::Start> out;
    for (const Soak::Start& s : soak.starts())
        if (s.level == level) out.push_back(s);
    return out;
}

// Two levels through the menus: each start of a level finds the same counts,
// and an object left behind between two starts is named as a fault.
TEST(Soak, ALevelStartsWithTheSameCountsEachTime) {
    ScratchFolder data("knot-soak-test");
    Soak soak(CodeGame({{"1-Cut", Fixture()}, {"2-Cut", Fixture()}}), {}, data.path());
    // Called before the first frame, so the very first start of a level is already the one that
    // later starts are compared with.
    soak.EndWarmup();
    // `starts` is the total so far, not a number of further starts. The loop gives up after 36000
    // frames, ten minutes at 60 a second, and the result is then false.
    auto runUntil = [&](const std::string& level, std::size_t starts) {
        for (int i = 0; i < 60 * 60 * 10 && StartsOf(soak, level).size() < starts; ++i)
            soak.Frame();
        return StartsOf(soak, level).size() >= starts;
    };
    ASSERT_TRUE(runUntil("2-Cut", 2));
    const auto starts = StartsOf(soak, "2-Cut");
    EXPECT_TRUE(starts[0].census.SameCounts(starts[1].census))
        << starts[0].census.Counts() << " then " << starts[1].census.Counts();
    // Two empty levels would have equal counts as well, so the census must also be of a plausible
    // size.
    EXPECT_GT(starts[0].census.objects, 100);
    EXPECT_GT(soak.wins(), 0);
    EXPECT_GT(soak.losses(), 0);
    EXPECT_TRUE(soak.problems().empty()) << testing::PrintToString(soak.problems());

    // Something of the menus' scene that outlives a level: the next start says so.
    GameObject* stray = GameObject::Create("Stray");
    soak.engine().sceneManager().MoveGameObjectToScene(
        stray, soak.engine().sceneManager().GetSceneByName("MainScene"));
    ASSERT_TRUE(runUntil("2-Cut", 3));
    // Index 2 exists because runUntil has just seen three starts.
    const std::string want = "'2-Cut' started with " + StartsOf(soak, "2-Cut")[2].census.Counts() +
                             "; at its first start after the warm-up " + starts[0].census.Counts();
    EXPECT_TRUE(std::any_of(soak.problems().begin(), soak.problems().end(), [&](const std::string& p) {
        return p.find(want) != std::string::npos;
    })) << testing::PrintToString(soak.problems());
}

}  // namespace
}  // namespace knot::test
