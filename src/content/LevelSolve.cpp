/*
 * Counts, lists and samples the choices a player has in a level, and translates them to and from
 * rope names. A choice of ropes is a sorted list of pair indices; a full Choice adds one number
 * per rope that can be cut. Both PickChoices compare the total count with the budget: if it fits
 * they list everything, otherwise they draw distinct choices from a seeded generator, so equal
 * arguments give equal lists. ShareBand and ToJson serve the report on how many of the tried
 * choices won.
 */
#include "content/LevelSolve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>
#include <set>

namespace knot {
namespace {

// Stands for "this many or more" in the counts. Saturating matters because a wrapped count could
// look small enough to list in full.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// n choose k, saturating.
std::uint64_t Binomial(std::uint64_t n, std::uint64_t k) {
    if (k > n) return 0;
    k = std::min(k, n - k);
    std::uint64_t r = 1;
    for (std::uint64_t i = 1; i <= k; ++i) {
        // r * (n - k + i) / i stays whole at every step; divide first where it would overflow.
        const std::uint64_t m = n - k + i;
        // Once the common factor is out of r and i, what is left of i must divide m, so m / b is
        // exact. For 6 choose 3, r goes 4, 10, 20; in the last step r = 10, m = 6 and i = 3 give
        // 10 * (6 / 3).
        const std::uint64_t g = std::gcd(r, i);
        const std::uint64_t a = r / g, b = i / g;
        if (a > kMax / (m / b)) return kMax;
        r = a * (m / b);
    }
    return r;
}

int PairCount(int knobs) {
    return knobs < 2 ? 0 : knobs * (knobs - 1) / 2;
}

double Round3(double v) {
    return static_cast<double>(static_cast<long long>(v * 1000 + 0.5)) / 1000;
}

}  // namespace

std::uint64_t CountChoices(int knobs, int ropes) {
    if (ropes < 0) return 0;
    return Binomial(static_cast<std::uint64_t>(PairCount(knobs)), static_cast<std::uint64_t>(ropes));
}

// Knob `a` leads knobs - 1 - a pairs, and the loop skips whole groups of them. With 4 knobs, index
// 4 passes the 3 pairs of knob 0, leaving 1, and gives (1,3). The index must lie between 0 and the
// number of pairs less one. ChoiceOf computes the reverse.
std::pair<int, int> PairAt(int knobs, int index) {
    int a = 0;
    while (index >= knobs - 1 - a) {
        index -= knobs - 1 - a;
        ++a;
    }
    return {a, a + 1 + index};
}

std::vector<std::vector<int>> PickChoices(int knobs, int ropes, std::size_t budget, std::uint64_t seed) {
    const int pairs = PairCount(knobs);
    const std::uint64_t all = CountChoices(knobs, ropes);
    std::vector<std::vector<int>> out;
    // Zero choices means a negative number of ropes or more ropes than pairs. Zero ropes is one
    // choice, the empty one.
    if (all == 0 || budget == 0) return out;
    if (all <= budget) {
        // Every combination, in lexicographic order.
        std::vector<int> c(static_cast<std::size_t>(ropes));
        for (int i = 0; i < ropes; ++i)
            c[static_cast<std::size_t>(i)] = i;
        while (true) {
            out.push_back(c);
            int i = ropes - 1;
            // Finds the rightmost position that can still grow; those after it restart just above
            // it. With 4 pairs and 2 ropes, {0,3} is followed by {1,2}.
            while (i >= 0 && c[static_cast<std::size_t>(i)] == pairs - ropes + i)
                --i;
            if (i < 0) break;
            ++c[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < ropes; ++j)
                c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
        }
        return out;
    }
    // Uniform sets of `ropes` pairs (Floyd's method), the repeats thrown back:
    // every distinct choice is as likely as any other.
    std::mt19937_64 random(seed);
    auto below = [&](int n) {
        return static_cast<int>(random() %
                                static_cast<std::uint64_t>(n));  // bias below 2^-50 for these sizes
    };
    std::set<std::vector<int>> seen;
    // This ends because there are more choices than the budget asks for.
    while (out.size() < budget) {
        std::set<int> picked;
        // Each round adds exactly one index: if `t` is taken, `j` cannot be, since earlier rounds
        // drew only smaller numbers. The set also leaves the indices sorted, so equal choices
        // compare equal.
        for (int j = pairs - ropes; j < pairs; ++j) {
            const int t = below(j + 1);
            picked.insert(picked.count(t) ? j : t);
        }
        std::vector<int> c(picked.begin(), picked.end());
        if (seen.insert(c).second) out.push_back(std::move(c));
    }
    return out;
}

const std::vector<double>& CutMoments() {
    static const std::vector<double> moments = [] {
        std::vector<double> m;
        // 17 moments, from 0 to 4 seconds; index 6 is 1.5.
        for (int i = 0; i <= 16; ++i)
            m.push_back(0.25 * i);
        return m;
    }();
    return moments;
}

bool Choice::withCut() const {
    return std::any_of(cuts.begin(), cuts.end(), [](int c) { return c >= 0; });
}

std::uint64_t CountCutChoices(int cutRopes) {
    // One more than the moments, for leaving the rope whole: 18 options, so two ropes give 324
    // choices.
    const std::uint64_t options = CutMoments().size() + 1;
    std::uint64_t n = 1;
    for (int i = 0; i < cutRopes; ++i)
        n = n > kMax / options ? kMax : n * options;
    return n;
}

std::uint64_t CountChoices(int knobs, int ropes, int cutRopes) {
    const std::uint64_t a = CountChoices(knobs, ropes), b = CountCutChoices(cutRopes);
    return b != 0 && a > kMax / b ? kMax : a * b;
}

std::vector<Choice> PickChoices(int knobs, int ropes, int cutRopes, std::size_t budget, std::uint64_t seed) {
    std::vector<Choice> out;
    const std::uint64_t all = CountChoices(knobs, ropes, cutRopes);
    if (all == 0 || budget == 0) return out;
    const int options = static_cast<int>(CutMoments().size()) + 1;
    const std::size_t cuts = static_cast<std::size_t>(std::max(0, cutRopes));
    if (all <= budget) {
        // There are never more rope choices than choices in all, so this call lists them in full
        // too and does not use the seed.
        for (std::vector<int>& pairs : PickChoices(knobs, ropes, budget, seed)) {
            std::vector<int> c(cuts, -1);
            while (true) {
                out.push_back({pairs, c});
                // The next cut choice, counting with digits -1 .. options - 2, the last rope fastest.
                std::size_t i = cuts;
                // Works like an odometer: a digit at the last moment goes back to -1 and carries
                // to the rope before it, so {-1,16} is followed by {0,-1}. When every digit has
                // wrapped, `i` is 0 and these pairs are done.
                while (i > 0 && c[i - 1] == options - 2)
                    c[--i] = -1;
                if (i == 0) break;
                ++c[i - 1];
            }
        }
        return out;
    }
    if (cuts == 0) {
        for (std::vector<int>& pairs : PickChoices(knobs, ropes, budget, seed))
            out.push_back({std::move(pairs), {}});
        return out;
    }
    // A uniform choice of ropes and, apart, a uniform option per rope: the
    // product is uniform too; the repeats are thrown back.
    std::mt19937_64 random(seed);
    // At least 1 here, as the total is not zero, so the draws below find a first element. With a
    // single rope choice only the cuts vary and no random number is spent on the ropes.
    const std::uint64_t ropeChoices = CountChoices(knobs, ropes);
    std::set<Choice> seen;
    while (out.size() < budget) {
        Choice c;
        // One seeded draw of the ropes through the ropes' own sampler.
        c.pairs = ropeChoices <= 1 ? PickChoices(knobs, ropes, 1, 1).front()
                                   : PickChoices(knobs, ropes, 1, random()).front();
        // The draw is from 0 to 17; taking 1 off makes it -1 for whole or an index into the
        // moments.
        for (std::size_t i = 0; i < cuts; ++i)
            c.cuts.push_back(static_cast<int>(random() % static_cast<std::uint64_t>(options)) - 1);
        if (seen.insert(c).second) out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> ChoiceCuts(const std::vector<std::string>& cutRopes, const Choice& choice) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < choice.cuts.size() && i < cutRopes.size(); ++i) {
        if (choice.cuts[i] < 0) continue;
        char at[32];
        std::snprintf(at, sizeof at, "%g", CutMoments()[static_cast<std::size_t>(choice.cuts[i])]);
        out.push_back(cutRopes[i] + "@" + at);
    }
    return out;
}

std::vector<std::string> ChoiceRopes(const std::vector<std::string>& knobIds,
                                     const std::vector<int>& choice) {
    const int k = static_cast<int>(knobIds.size());
    std::vector<std::string> ropes;
    for (int index : choice) {
        auto [a, b] = PairAt(k, index);
        ropes.push_back(knobIds[static_cast<std::size_t>(a)] + "-" + knobIds[static_cast<std::size_t>(b)]);
    }
    return ropes;
}

std::optional<std::vector<int>> ChoiceOf(const std::vector<std::string>& knobIds,
                                         const std::vector<std::string>& ropes) {
    const int k = static_cast<int>(knobIds.size());
    std::set<int> pairs;
    for (const std::string& rope : ropes) {
        std::optional<int> found;
        // Compares whole names rather than splitting at the dash, so a knob id may itself contain
        // one. Both directions are tried.
        for (int a = 0; a < k && !found; ++a)
            for (int b = 0; b < k && !found; ++b)
                if (a != b && rope == knobIds[static_cast<std::size_t>(a)] + "-" +
                                          knobIds[static_cast<std::size_t>(b)]) {
                    const int lo = std::min(a, b), hi = std::max(a, b);
                    // The pairs led by knobs before `lo`, plus the place within its own group:
                    // with 4 knobs, (1,3) gives 4 - 1 + 1 = 4, as in PairAt.
                    found = lo * k - lo * (lo + 1) / 2 + (hi - lo - 1);
                }
        // "A-B" and "B-A" have the same index, so naming both counts as a repeat.
        if (!found || !pairs.insert(*found).second) return std::nullopt;
    }
    return std::vector<int>(pairs.begin(), pairs.end());
}

std::optional<double> ShareBand(const std::string& tag) {
    if (!tag.empty() && tag[0] >= 'A' && tag[0] <= 'Z') return 0.10;  // missions
    int n = 0;
    for (char c : tag) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // Stops long before the int could overflow on a long row of digits.
        if (n > 100000) return std::nullopt;
    }
    // An empty tag arrives here as 0 and gets no band either. At the edges, "20" gives 0.25, "21"
    // gives 0.15 and "51" gives 0.10.
    if (n <= 5) return std::nullopt;
    if (n <= 20) return 0.25;
    if (n <= 50) return 0.15;
    return 0.10;
}

nlohmann::ordered_json SolveResult::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["tag"] = tag;
    j["knobs"] = knobs;
    j["ropes"] = ropes;
    j["choices"] = choices;
    j["cutRopes"] = cutRopes;
    j["cutChoices"] = cutChoices;
    j["cutTried"] = cutTried;
    j["cutWon"] = cutWon;
    j["tried"] = tried;
    j["won"] = won;
    // Rounded for the report only; overBand compares the exact share. With 251 of 2500 won and a
    // band of 0.10, this reads 0.1 while overBand is true.
    j["share"] = Round3(share());
    j["winners"] = winners;
    j["tipWins"] = tipWins;
    // Written as null when there is no band, so the field is present in every line.
    if (auto b = band())
        j["band"] = *b;
    else
        j["band"] = nullptr;
    j["overBand"] = overBand();
    // Why the run's exit status says a level could not be measured.
    if (!problems.empty()) j["problems"] = problems;
    return j;
}

}  // namespace knot
