#include <gtest/gtest.h>

#include "services/FakeServices.h"
#include "services/MyFireBaseRemoteStuff.h"

namespace knot {
namespace {

class LevelEvents : public test::ServicesTest {
  protected:
    // Loads the level, wins it at once and goes back to the menu; answers the
    // level events sent on the way, with their level-name parameter.
    std::vector<std::string> PlayAndWin(const std::string& tag) {
        recorded.Clear();
        gm().LoadLevel(tag);
        EXPECT_LT(FramesUntil([&] { return level() != nullptr; }, 200), 200) << tag;
        gm().Win(0, 0);
        std::vector<std::string> out;
        for (auto& e : recorded.events)
            if (e.name.rfind("analytics:Lv_", 0) == 0) {
                EXPECT_EQ(e.parameters, (AnalyticsParameters{{Analytics::ParameterLevelName,
                                                              GameManager::currentLevelSceneName}}))
                    << e.name;
                out.push_back(e.name.substr(std::string("analytics:").size()));
            }
        gm().ExitLevel();
        EXPECT_LT(FramesUntil([&] { return !gm().unloading && !level(); }, 200), 200);
        return out;
    }
};

TEST_F(LevelEvents, NameTheLevelByItsTagAndSkipTheStartBeyondLevel999) {
    moreLevels = {"7-Seven", "a3-Side", "1000-Far"};
    Boot();
    gm().ExitLevel();
    FramesUntil([&] { return !gm().unloading && !level(); }, 200);
    using Names = std::vector<std::string>;
    EXPECT_EQ(PlayAndWin("7"), (Names{"Lv_7_s", "Lv_7_w"}));
    EXPECT_EQ(PlayAndWin("a3"), (Names{"Lv_a3_s", "Lv_a3_w"}));
    EXPECT_EQ(PlayAndWin("1000"), (Names{"Lv_1000_w"}));
    // Before the analytics service is known to be ready, no start is reported.
    MyFireBaseRemoteStuff::DependencyCheckFinished = false;
    EXPECT_EQ(PlayAndWin("7"), (Names{"Lv_7_w"}));
}

}  // namespace
}  // namespace knot
