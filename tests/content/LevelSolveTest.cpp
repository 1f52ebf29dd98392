#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "content/LevelSolve.h"

namespace knot::test {
namespace {

// Every pair of a choice once; the indices sorted, so a set of pairs has one spelling.
void ExpectWellFormed(const std::vector<std::vector<int>>& choices, int knobs, int ropes) {
    const int pairs = knobs * (knobs - 1) / 2;
    std::set<std::vector<int>> distinct;
    for (const std::vector<int>& c : choices) {
        ASSERT_EQ(static_cast<int>(c.size()), ropes);
        for (std::size_t i = 0; i < c.size(); ++i) {
            EXPECT_GE(c[i], 0);
            EXPECT_LT(c[i], pairs);
            if (i > 0) {
                EXPECT_LT(c[i - 1], c[i]) << "no pair twice, in order";
            }
        }
        distinct.insert(c);
    }
    EXPECT_EQ(distinct.size(), choices.size()) << "no choice twice";
}

TEST(LevelSolve, CountsEveryWayOfSpendingTheAllowanceOnDistinctPairs) {
    struct Case {
        int knobs, ropes;
        std::uint64_t choices;
    };
    const Case cases[] = {
        {8, 2, 378},  // C(28, 2)
        {6, 2, 105},
        {4, 1, 6},
        {3, 1, 3},
        {9, 3, 7140},
        {2, 1, 1},
        {2, 2, 0},
        {1, 1, 0},
        {5, 0, 1},
        {400, 6, std::numeric_limits<std::uint64_t>::max()},  // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knobs << " knobs, " << c.ropes << " ropes");
        EXPECT_EQ(CountChoices(c.knobs, c.ropes), c.choices);
        if (c.choices > 1000) continue;
        const auto all = PickChoices(c.knobs, c.ropes, 1000, 1);
        EXPECT_EQ(all.size(), c.choices) << "all of them when the budget allows";
        ExpectWellFormed(all, c.knobs, c.ropes);
    }
}

TEST(LevelSolve, SamplesAsManyChoicesAsTheBudgetRepeatablyBySeed) {
    const auto a = PickChoices(9, 3, 500, 7);
    EXPECT_EQ(a.size(), 500u);
    ExpectWellFormed(a, 9, 3);
    EXPECT_EQ(PickChoices(9, 3, 500, 7), a) << "the same seed, the same sample";
    EXPECT_NE(PickChoices(9, 3, 500, 8), a);
    // Just over the budget: the sample still ends, with distinct choices.
    const auto tight = PickChoices(8, 2, 377, 3);
    EXPECT_EQ(tight.size(), 377u);
    ExpectWellFormed(tight, 8, 2);
    // A sample is spread over the pairs, not stuck at the first ones.
    std::set<int> used;
    for (const auto& c : a)
        used.insert(c.begin(), c.end());
    EXPECT_EQ(used.size(), 36u);
}

TEST(LevelSolve, CutsMultiplyTheChoicesOfRopesByTheirMoments) {
    const std::uint64_t options = CutMoments().size() + 1;  // left whole, or cut at one of the moments
    struct Case {
        int knobs, ropes, cutRopes;
        std::uint64_t choices;
    };
    const Case cases[] = {
        {0, 0, 1, options},            // a cut-only level
        {0, 0, 2, options * options},  // two ready-made ropes, each cut or not
        {4, 1, 1, 6 * options},        // a rope to draw and one to cut
        {4, 1, 0, 6},                  // nothing to cut: the choices of ropes alone
        {2, 2, 1, 0},                  // no way to spend the allowance, whatever is cut
        {400, 6, 1, std::numeric_limits<std::uint64_t>::max()},  // saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.knobs << " knobs, " << c.ropes << " ropes, " << c.cutRopes << " to cut");
        EXPECT_EQ(CountChoices(c.knobs, c.ropes, c.cutRopes), c.choices);
        if (c.choices > 1000) continue;
        const std::vector<Choice> all = PickChoices(c.knobs, c.ropes, c.cutRopes, 1000, 1);
        ASSERT_EQ(all.size(), c.choices);
        EXPECT_EQ(std::set<Choice>(all.begin(), all.end()).size(), all.size()) << "no choice twice";
        const auto cutting =
            std::count_if(all.begin(), all.end(), [](const Choice& x) { return x.withCut(); });
        EXPECT_EQ(static_cast<std::uint64_t>(cutting), c.choices - c.choices / CountCutChoices(c.cutRopes));
        if (!all.empty()) {
            EXPECT_FALSE(all.front().withCut()) << "leaving every rope whole comes first";
        }
    }
    // A sample of the product: distinct, repeatable, and reaching every moment of every rope.
    const std::vector<Choice> a = PickChoices(9, 2, 2, 500, 4);
    ASSERT_EQ(a.size(), 500u);
    EXPECT_EQ(std::set<Choice>(a.begin(), a.end()).size(), 500u);
    EXPECT_EQ(PickChoices(9, 2, 2, 500, 4), a);
    std::set<std::pair<std::size_t, int>> reached;
    for (const Choice& c : a)
        for (std::size_t i = 0; i < c.cuts.size(); ++i)
            reached.insert({i, c.cuts[i]});
    EXPECT_EQ(reached.size(), 2 * options);

    const Choice both{{}, {-1, 3}};
    EXPECT_EQ(ChoiceCuts({"tie", "1"}, both), (std::vector<std::string>{"1@0.75"}));
}

TEST(LevelSolve, ChoicesReadAsRopesAndBack) {
    const std::vector<std::string> knobs = {"a", "b", "boy.rightHand", "d"};
    for (int i = 0; i < 6; ++i) {
        auto [x, y] = PairAt(4, i);
        EXPECT_LT(x, y);
        EXPECT_EQ(ChoiceOf(knobs, ChoiceRopes(knobs, {i})), std::vector<int>{i});
    }
    EXPECT_EQ(ChoiceRopes(knobs, {0, 5}), (std::vector<std::string>{"a-b", "boy.rightHand-d"}));
    // The tip's ropes in another order and direction are the same choice.
    EXPECT_EQ(ChoiceOf(knobs, {"d-boy.rightHand", "b-a"}), (std::vector<int>{0, 5}));
    EXPECT_FALSE(ChoiceOf(knobs, {"a-b", "b-a"})) << "a pair twice is no choice";
    EXPECT_FALSE(ChoiceOf(knobs, {"a-x"}));
}

TEST(LevelSolve, BandsFollowTheLevelsPlaceInTheBuild) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", std::nullopt}, {"5", std::nullopt}, {"6", 0.25},   {"20", 0.25}, {"21", 0.15},
        {"50", 0.15},        {"51", 0.10},        {"103", 0.10}, {"M1", 0.10},
    };
    for (const auto& [tag, band] : cases)
        EXPECT_EQ(ShareBand(tag), band) << tag;

    SolveResult r;
    r.level = "11-NotHim";
    r.tag = "11";
    r.tried = 6;
    r.won = 2;
    const nlohmann::ordered_json j = r.ToJson();
    EXPECT_EQ(
        j.dump(),
        R"({"level":"11-NotHim","tag":"11","knobs":0,"ropes":0,"choices":0,"cutRopes":[],"cutChoices":0,)"
        R"("cutTried":0,"cutWon":0,"tried":6,"won":2,"share":0.333,)"
        R"("winners":[],"tipWins":false,"band":0.25,"overBand":true})");
}

}  // namespace
}  // namespace knot::test
