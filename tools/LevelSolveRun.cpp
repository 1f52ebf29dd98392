/*
 * Measures what share of the ways to spend a level's ropes and cuts win, by playing them in child
 * processes of this same program. RunSolve builds a Solver, which first sends out one survey per
 * level; the answer fixes that level's list of choices, and these go out in batches of `--try`
 * words. RunSolveChild is the other end: it plays each word and prints a JSON line, which the
 * Solver finds again by that word. A level's totals are made only once its last batch is back. The
 * report and the exit status are read from the levels after all children are done.
 */
#include "LevelSolveRun.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "content/LevelCheckRunner.h"
#include "content/LevelSolve.h"
#include "flow/GameManager.h"

namespace knot::tools {
namespace {

// Names the play of the tip as hinted. The parent sends this word and looks the answer up under
// it, and the child tests for it, so it must not be a word that could also name a choice.
constexpr const char* kTips = "tips";
// The one choice of a level with no rope to draw: drawing nothing.
constexpr const char* kNoRope = "none";

// Keeps empty words: "a,,b" gives "a", "", "b", and an empty text gives one empty word, so the
// result has at least one entry.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// The separator goes in only once `out` holds text, so none leads the first part; an empty list
// gives an empty text.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : sep) + p;
    return out;
}

constexpr const char* kCuts = "/cuts:";

// How a choice is named to a child and in its answer: its ropes (or "none"),
// then its cuts as `--autoplay` takes them.
std::string TryName(const SolveResult& r, const Choice& choice) {
    // The name is also a key: Surveyed sends it and Played looks the answer up by it. It must come
    // out the same both times, so knobIds and cutRopes must not change once the survey is read.
    std::string name = choice.pairs.empty() ? kNoRope : Join(ChoiceRopes(r.knobIds, choice.pairs), ",");
    const std::vector<std::string> cuts = ChoiceCuts(r.cutRopes, choice);
    if (!cuts.empty()) name += kCuts + Join(cuts, ",");
    return name;
}

// The choice as the table and the JSON line list it.
std::vector<std::string> ChoiceWords(const SolveResult& r, const Choice& choice) {
    // An empty list stands for the choice that draws nothing and cuts nothing; PrintTable puts
    // words to it.
    std::vector<std::string> words = ChoiceRopes(r.knobIds, choice.pairs);
    for (const std::string& cut : ChoiceCuts(r.cutRopes, choice))
        words.push_back("cut " + cut);
    return words;
}

// A choice starts as Pending. Won, Lost and NotDrawn come from a child's line; NotPlayed marks one
// for which no line came back, and it stays out of the counts.
enum class Outcome { Pending, Won, Lost, NotDrawn, NotPlayed };

// `choices` and `outcomes` run in parallel: outcomes[i] tells how choices[i] went.
// `pendingBatches` counts the batches sent and not yet back, and the one that brings it to 0
// finishes the level.
struct Level {
    std::string scene;
    SolveResult result;
    std::vector<Choice> choices;
    std::vector<Outcome> outcomes;
    int pendingBatches = 0;
    bool done = false;
};

// One child's share of a level's plays: choices [first, first + count), and the tip play.
struct Batch {
    std::size_t level = 0;
    std::size_t first = 0, count = 0;
    bool tip = false;
};

// Drives the two rounds of children. levels_ is filled by the constructor and does not grow
// afterwards, which Surveyed needs to turn a reference into an index. batches_ only grows, so the
// number in a batch's key stays good for the whole run.
class Solver {
  public:
    Solver(const std::filesystem::path& self, const std::vector<std::string>& scenes, const SolveOptions& o)
        : self_(self), o_(o) {
        for (const std::string& s : scenes) {
            Level l;
            l.scene = s;
            l.result.level = s;
            // Children are told the tag and play the first scene that has it. So `scenes` must
            // hold the first scene of each tag: for a later one the survey line would name another
            // scene and not be matched.
            l.result.tag = GameManager::TagOf(s);
            levels_.push_back(std::move(l));
        }
    }

    // Only surveys can be queued at the start, since what to play is unknown until they answer.
    // The callback returns the batches a survey asks for; a played batch asks for nothing more.
    void Run() {
        std::deque<ChildTask> tasks;
        for (std::size_t i = 0; i < levels_.size(); ++i)
            tasks.push_back({"survey " + std::to_string(i), Command(levels_[i], {"--survey"})});
        RunInChildren(std::move(tasks), o_.jobs, o_.timeout, [this](ChildOutcome&& c) {
            std::vector<ChildTask> more;
            // The index follows the word in the key: "survey 3" is cut at 7 for levels_[3], "batch
            // 12" at 6 for batches_[12]. Change the words and these lengths together.
            if (c.key.starts_with("survey "))
                more = Surveyed(levels_[std::stoul(c.key.substr(7))], c);
            else
                Played(std::stoul(c.key.substr(6)), c);
            Progress();
            return more;
        });
        // The progress text ends without a line break, so this keeps the report off its line.
        if (o_.progress) std::fputc('\n', stderr);
    }

    const std::vector<Level>& levels() const { return levels_; }

  private:
    // `extra` is either `--survey` or a run of `--try` pairs; the tag before it is needed, as a
    // child refuses both without `--level`.
    std::vector<std::string> Command(const Level& l, std::vector<std::string> extra) const {
        std::vector<std::string> words = {self_.string(), "solve", "--level", l.result.tag};
        words.insert(words.end(), extra.begin(), extra.end());
        if (o_.verbose) words.push_back("--verbose");
        return words;
    }

    static std::vector<nlohmann::json> Lines(const std::string& out) {
        std::vector<nlohmann::json> lines;
        for (const std::string& line : LastLines(out, std::string::npos)) {
            // With exceptions off, a line that is no JSON becomes a discarded value, which is not
            // an object. Stray text or a line cut short by a crash is thus passed over and the
            // whole lines still count.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object()) lines.push_back(std::move(j));
        }
        return lines;
    }

    // Any entry in `problems` makes RunSolve return 1, so this both explains the failure and fails
    // the run.
    void ChildFailed(Level& l, const ChildOutcome& c, const std::string& what) {
        l.result.problems.push_back(what + ": " + c.WhyFailed("play", o_.timeout));
        for (const std::string& e : LastLines(c.err, 3))
            l.result.problems.push_back("logged: " + e);
    }

    // Reads a survey's answer into the level and returns the batches to play. A level that cannot
    // be measured is marked done with its problem and returns none, so the other levels go on.
    std::vector<ChildTask> Surveyed(Level& l, const ChildOutcome& c) {
        // Holds only while `l` is an element of levels_: the vector is one block, so the distance
        // from its start is the index.
        const std::size_t index = static_cast<std::size_t>(&l - levels_.data());
        std::optional<nlohmann::json> line;
        for (nlohmann::json& j : Lines(c.out))
            if (j.value("survey", "") == l.scene) line = std::move(j);
        if (!line) {
            ChildFailed(l, c, "the knobs could not be listed");
            l.done = true;
            return {};
        }
        SolveResult& r = l.result;
        // value() gives the default for a missing field but throws for one of the wrong type. The
        // catch turns that into a problem of this level alone.
        try {
            r.knobIds = line->value("knobs", std::vector<std::string>{});
            for (const auto& out : line->value("out", nlohmann::json::array()))
                r.knobsOut.push_back(out.value("id", "") + ": " + out.value("why", ""));
            r.cutRopes = line->value("cutRopes", std::vector<std::string>{});
            r.ropes = line->value("ropes", 0);
            const auto tips = line->value("tips", std::vector<std::string>{});
            const int tipCuts = line->value("tipCuts", 0);
            r.hasTip = !tips.empty() || tipCuts > 0;
            for (const std::string& p : line->value("problems", std::vector<std::string>{}))
                r.problems.push_back(p);
            for (const std::string& e : line->value("errors", std::vector<std::string>{}))
                r.problems.push_back("logged: " + e);
            r.knobs = static_cast<int>(r.knobIds.size());
            // Tested after the problems and errors are taken over, so that a failed survey shows
            // its own reasons; the general text is only for one that gave none.
            if (!line->value("passed", false)) {
                if (r.problems.empty()) r.problems.push_back("the knobs could not be listed");
                l.done = true;
                return {};
            }
            // With no rope to draw the one choice of ropes is to draw nothing; each
            // ready-made rope a swipe may cut multiplies them by its moments.
            const int cutRopes = static_cast<int>(r.cutRopes.size());
            const int ropes = std::max(0, r.ropes);
            r.choices = CountChoices(r.knobs, ropes, cutRopes);
            // Ropes to draw but no set of pairs to draw them as leaves no choice, whatever the
            // cuts would multiply.
            if (r.ropes > 0 && CountChoices(r.knobs, r.ropes) == 0) r.choices = 0;
            // The total is rope sets times cut choices, so the division gives back those that cut
            // nothing. With 15 rope sets and a factor of 18, 270 - 270 / 18 = 255 choices cut
            // something.
            r.cutChoices = r.choices == 0 ? 0 : r.choices - r.choices / CountCutChoices(cutRopes);
            l.choices = PickChoices(r.knobs, ropes, cutRopes, static_cast<std::size_t>(o_.budget), o_.seed);
            l.outcomes.assign(l.choices.size(), Outcome::Pending);
            r.tipCuts = tipCuts > 0;
            // A tip that cuts is more than its ropes: its play is always apart.
            if (r.hasTip && !r.tipCuts)
                if (auto tipChoice = ChoiceOf(r.knobIds, tips))
                    r.tipTried = std::any_of(l.choices.begin(), l.choices.end(),
                                             [&](const Choice& c) { return c.pairs == *tipChoice; });
        } catch (const nlohmann::json::exception& e) {
            r.problems.push_back(std::string("the list of knobs was not understood: ") + e.what());
            l.done = true;
            return {};
        }
        // Enough batches to keep every job busy, few enough that starting processes costs little.
        const std::size_t n = l.choices.size();
        // Rounds up. With 4 jobs, 500 choices give 511 / 12 = 42, held to 25, so 20 batches; 15
        // choices give 26 / 12 = 2, raised to 4, so batches of 4, 4, 4 and 3. `jobs` must be at
        // least 1, or this divides by zero.
        const std::size_t size = std::clamp<std::size_t>((n + 3 * o_.jobs - 1) / (3 * o_.jobs), 4, 25);
        std::vector<ChildTask> tasks;
        // The second condition is for a level with a tip but no choices: it gets one batch of
        // count 0 that plays the tip alone. Otherwise the tip goes with the first batch.
        for (std::size_t first = 0; first < n || (first == 0 && r.hasTip); first += size) {
            Batch b{index, first, std::min(size, n - first), first == 0 && r.hasTip};
            std::vector<std::string> extra;
            if (b.tip) extra.insert(extra.end(), {"--try", kTips});
            for (std::size_t i = b.first; i < b.first + b.count; ++i)
                extra.insert(extra.end(), {"--try", TryName(r, l.choices[i])});
            // The key takes the index that the push_back below is about to fill, so the key must
            // be made first.
            tasks.push_back({"batch " + std::to_string(batches_.size()), Command(l, extra)});
            batches_.push_back(b);
            ++l.pendingBatches;
            if (n == 0) break;
        }
        // Without a batch Played is not called for this level, so Finish would not mark it done.
        if (tasks.empty()) l.done = true;
        return tasks;
    }

    // Matches lines to choices by word and not by order, so a child that stopped midway still
    // counts for the plays it printed.
    void Played(std::size_t batchIndex, const ChildOutcome& c) {
        const Batch& b = batches_[batchIndex];
        Level& l = levels_[b.level];
        // Holds pointers into `lines`, which must stay unchanged while the map is in use.
        std::map<std::string, const nlohmann::json*> byRopes;
        const std::vector<nlohmann::json> lines = Lines(c.out);
        for (const nlohmann::json& j : lines)
            if (j.contains("try") && j["try"].is_string()) byRopes[j["try"].get<std::string>()] = &j;
        int missing = 0;
        if (b.tip) {
            auto it = byRopes.find(kTips);
            if (it == byRopes.end())
                ++missing;
            else
                l.result.tipWins = it->second->value("won", false);
        }
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            auto it = byRopes.find(TryName(l.result, l.choices[i]));
            if (it == byRopes.end()) {
                l.outcomes[i] = Outcome::NotPlayed;
                ++missing;
                continue;
            }
            // A missing field reads as false, so a line without `drawn` is NotDrawn unless it won.
            const bool won = it->second->value("won", false), drawn = it->second->value("drawn", false);
            l.outcomes[i] = won ? Outcome::Won : drawn ? Outcome::Lost : Outcome::NotDrawn;
            if (won) ++wonAll_;
            // These two totals feed the progress line only, and the tip's play is not among them.
            ++triedAll_;
        }
        if (missing > 0) ChildFailed(l, c, std::to_string(missing) + " play(s) gave no result");
        if (--l.pendingBatches == 0) Finish(l);
    }

    // Counts in the order of the choices, so the first 5 winners kept do not depend on which batch
    // came back first. A choice that could not be drawn counts as tried.
    void Finish(Level& l) {
        SolveResult& r = l.result;
        for (std::size_t i = 0; i < l.choices.size(); ++i) {
            const Outcome o = l.outcomes[i];
            if (o == Outcome::NotPlayed || o == Outcome::Pending) continue;
            const bool cut = l.choices[i].withCut();
            ++r.tried;
            if (cut) ++r.cutTried;
            if (o == Outcome::NotDrawn) ++r.notDrawn;
            if (o != Outcome::Won) continue;
            ++r.won;
            if (cut) ++r.cutWon;
            if (r.winners.size() < 5) r.winners.push_back(ChoiceWords(r, l.choices[i]));
        }
        l.done = true;
    }

    void Progress() const {
        if (!o_.progress) return;
        const auto done =
            std::count_if(levels_.begin(), levels_.end(), [](const Level& l) { return l.done; });
        // The carriage return writes over the previous state, and the spaces at the end cover what
        // a longer one left.
        std::fprintf(stderr, "\rsolve: %zu/%zu levels, %d choices tried, %d won   ",
                     static_cast<std::size_t>(done), levels_.size(), triedAll_, wonAll_);
        std::fflush(stderr);
    }

    std::filesystem::path self_;
    SolveOptions o_;
    std::vector<Level> levels_;
    std::vector<Batch> batches_;
    int triedAll_ = 0, wonAll_ = 0;
};

// Takes a share from 0 to 1: 0.0667 gives "6.7%".
std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

void PrintTable(const std::vector<Level>& levels) {
    // 5 is the length of the heading "level"; a longer scene name widens the column.
    std::size_t width = 5;
    for (const Level& l : levels)
        width = std::max(width, l.scene.size());
    const int w = static_cast<int>(width);
    // "not drawn" has 9 letters and runs over its %8s, so the rows use %9d there to stay in line.
    std::printf("%-*s  %5s  %5s  %8s  %5s  %5s  %8s  %6s  %5s  %s\n", w, "level", "knobs", "ropes", "choices",
                "tried", "won", "not drawn", "share", "band", "tip");
    for (const Level& l : levels) {
        const SolveResult& r = l.result;
        const std::string band = r.band() ? Percent(*r.band()) : "-";
        const char* tip = !r.hasTip ? "none" : r.tipWins ? "won" : "LOST";
        std::printf("%-*s  %5d  %5d  %8llu  %5d  %5d  %9d  %6s  %5s  %s%s\n", w, r.level.c_str(), r.knobs,
                    r.ropes, static_cast<unsigned long long>(r.choices), r.tried, r.won, r.notDrawn,
                    Percent(r.share()).c_str(), band.c_str(), tip, r.overBand() ? "  OVER BAND" : "");
        // The joined names are temporaries that live until printf returns. Taking their c_str()
        // into a variable before the call would leave it dangling.
        if (!r.cutRopes.empty())
            std::printf(
                "    %llu choices cut %s (%d tried, %d won), at %zu moments from %g to %g s of normal "
                "time\n",
                static_cast<unsigned long long>(r.cutChoices),
                r.cutRopes.size() == 1 ? ("the ready-made rope " + r.cutRopes.front()).c_str()
                                       : ("ready-made ropes (" + Join(r.cutRopes, ", ") + ")").c_str(),
                r.cutTried, r.cutWon, CutMoments().size(), CutMoments().front(), CutMoments().back());
        if (r.tipCuts)
            std::printf("    the tip cuts ready-made ropes; it was played apart\n");
        else if (r.hasTip && !r.tipTried && r.tried > 0)
            std::printf("    the tip's choice is not among those tried; it was played apart\n");
        for (const auto& winner : r.winners)
            std::printf("    wins: %s\n",
                        winner.empty() ? "drawing no rope, cutting nothing" : Join(winner, "  ").c_str());
        for (const std::string& out : r.knobsOut)
            std::printf("    no press starts at %s\n", out.c_str());
        for (const std::string& p : r.problems)
            std::printf("    problem: %s\n", p.c_str());
    }
}

}  // namespace

// Goes through all levels even after one fails, so stderr names each level over a limit before the
// report goes to stdout.
int RunSolve(const std::filesystem::path& self, const std::vector<std::string>& scenes,
             const SolveOptions& options) {
    Solver solver(self, scenes, options);
    solver.Run();
    bool ok = true;
    for (const Level& l : solver.levels()) {
        const SolveResult& r = l.result;
        if (!r.problems.empty()) ok = false;
        // Only more than the limit fails: a share of exactly 0.25 passes `--max-share 0.25`.
        if (options.maxShare && r.share() > *options.maxShare) {
            std::fprintf(stderr, "knot-levels: %s is won by %s of its choices, over --max-share %s\n",
                         r.level.c_str(), Percent(r.share()).c_str(), Percent(*options.maxShare).c_str());
            ok = false;
        }
        if (options.bands && r.overBand()) {
            std::fprintf(stderr, "knot-levels: %s is won by %s of its choices, over its band of %s\n",
                         r.level.c_str(), Percent(r.share()).c_str(), Percent(*r.band()).c_str());
            ok = false;
        }
    }
    if (options.json) {
        for (const Level& l : solver.levels())
            std::cout << l.result.ToJson().dump() << '\n';
        std::cout.flush();
    } else {
        PrintTable(solver.levels());
    }
    return ok ? 0 : 1;
}

// The parent parses stdout, so messages go to stderr. A survey returns 0 even when it did not
// pass; the `passed` field carries that.
int RunSolveChild(const SceneRegistrar& registrar, const std::string& scene, bool survey,
                  const std::vector<std::string>& tries) {
    if (survey) {
        const LevelSurvey s = SurveyLevel(registrar, scene);
        nlohmann::ordered_json j;
        j["survey"] = scene;
        j["passed"] = s.play.passed;
        j["knobs"] = nlohmann::json::array();
        j["out"] = nlohmann::json::array();
        for (const std::string& id : s.knobs.knobs) {
            // A ',' parts the ropes of a choice: such an id cannot be named in one.
            if (id.find(',') != std::string::npos)
                j["out"].push_back(
                    {{"id", id}, {"why", "its id holds a ',' and cannot be named in a choice"}});
            else
                j["knobs"].push_back(id);
        }
        for (const KnobSurvey::Out& out : s.knobs.out)
            j["out"].push_back({{"id", out.id}, {"why", out.why}});
        j["cutRopes"] = nlohmann::json::array();
        for (const std::string& rope : s.knobs.cutRopes) {
            // ',', '@' and '/' part the cuts of a choice: such an id cannot be named in one.
            if (rope.find_first_of(",@/") != std::string::npos)
                j["out"].push_back({{"id", rope},
                                    {"why",
                                     "a ready-made rope whose id holds a ',', '@' or '/' cannot be "
                                     "named in a choice"}});
            else
                j["cutRopes"].push_back(rope);
        }
        j["ropes"] = s.knobs.ropes;
        j["tips"] = s.knobs.tips;
        j["tipCuts"] = s.knobs.tipCuts;
        j["problems"] = s.play.problems;
        j["errors"] = s.play.errors;
        std::cout << j.dump() << std::endl;
        return 0;
    }
    for (const std::string& t : tries) {
        // A new plan for each word, so no rope or cut carries over to the next play. For the tips
        // it stays as constructed.
        PlayPlan plan;
        if (t != kTips) {
            const std::size_t slash = t.find(kCuts);
            const std::string ropes = t.substr(0, slash);
            if (ropes == kNoRope) {
                plan.mode = AutoplayMode::Idle;
            } else {
                plan.mode = AutoplayMode::Ropes;
                plan.ropes = Split(ropes, ',');
            }
            if (slash != std::string::npos)
                for (const std::string& word : Split(t.substr(slash + std::string(kCuts).size()), ',')) {
                    std::string error;
                    // A cut that cannot be read ends the child here. The plays before it are
                    // already printed; this one and those after it are missing to the parent,
                    // which reports them.
                    auto cut = ParseAutoplayCut(word, error);
                    if (!cut) {
                        std::fprintf(stderr, "knot-levels: --try %s: %s\n", t.c_str(), error.c_str());
                        return 2;
                    }
                    plan.cuts.push_back(std::move(*cut));
                }
        }
        const LevelPlay p = PlayLevel(registrar, scene, plan);
        // An idle play passes when it is lost; here the question is whether it won.
        const bool won =
            plan.mode == AutoplayMode::Idle ? p.verdict == GameStates::Win && p.autoplayFine : p.passed;
        // A swipe that could not be made (off the screen, under the interface) is a choice not made.
        const bool drawn =
            plan.mode == AutoplayMode::Idle ? p.verdict.has_value() && p.autoplayFine : p.allDrawn;
        // `try` must repeat the word exactly as it was given, since the parent finds the play by
        // that text.
        nlohmann::ordered_json j = {{"try", t}, {"won", won}, {"drawn", drawn}};
        if (!won && !p.problems.empty()) j["problems"] = p.problems;
        std::cout << j.dump() << std::endl;  // line by line: a crash later keeps these
    }
    return 0;
}

}  // namespace knot::tools
