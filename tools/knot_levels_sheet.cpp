// knot-levels sheet and knot-levels catalogue: the build's levels as pictures and as a table.
#include "knot_levels_sheet.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ToolCommon.h"
#include "content/LevelCatalogue.h"
#include "content/LevelCheckRunner.h"
#include "content/LevelSheet.h"
#include "content/LevelSolve.h"
#include "content/PixelCanvas.h"
#include "content/level/BuildList.h"
#include "engine/core/Log.h"
#include "engine/gui/Font.h"
#include "flow/GameManager.h"

namespace knot::tools {
namespace {

namespace fs = std::filesystem;

// Turns the build's levels into a folder of pictures with a contact sheet, and into a Markdown
// table with an optional curve. RunSheet settles its options, font and output folder first, then
// has each chosen level played, either in this process or in child processes running this same
// command for one tag. The plays leave their pictures on disk, and RunSheet afterwards looks for
// those files by path, so the folder is what links playing, reporting and the contact sheet.
// RunCatalogue plays nothing: it joins the level files with measurements saved earlier, using the
// scene name as the key.
struct SheetArgs {
    fs::path out;
    std::string level;
    int jobs = 0;
    int timeout = 300;
    bool json = false;
    bool verbose = false;
};

// An empty path means the option was not given; the option parser refuses an empty value, so the
// two cases cannot be confused.
struct CatalogueArgs {
    fs::path solve, check, plot;
};

// "12/21 levels" on the terminal's last line, rewritten in place; nothing when stderr is not a terminal.
class Progress {
  public:
    // Descriptor 2 is stderr. The terminal test is made once here, and the line appears at once as
    // 0/N, before the first level has finished.
    Progress(const char* what, std::size_t total) : what_(what), total_(total), on_(::isatty(2) == 1) {
        Show();
    }
    // The counter is a plain integer without a lock, so calls must not overlap.
    void Step() {
        ++done_;
        Show();
    }
    // Wipes the progress line, so that output printed after the object's scope ends starts on an
    // empty line.
    ~Progress() {
        if (on_) std::fputs("\r\033[K", stderr);
    }

  private:
    // \r goes back to the first column and \033[K clears from the cursor to the end of the line,
    // so a shorter text leaves no rest of a longer one behind.
    void Show() {
        if (on_) std::fprintf(stderr, "\r%s: %zu/%zu levels\033[K", what_, done_, total_);
    }
    // Only the pointer is kept, so the text must outlive the object; the caller passes a string
    // literal.
    const char* what_;
    std::size_t total_, done_ = 0;
    bool on_;
};

// The error_code overload keeps a failed lookup from throwing: a missing or unreachable path is
// simply false, and so is a folder of that name.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Puts the play into an otherwise default LevelCheckResult, so the line has the same keys and form
// as a check's line, and then adds the two picture paths. A picture that is not on disk becomes
// JSON null, so both keys are present either way.
nlohmann::ordered_json SheetLine(const std::string& scene, const LevelPlay& play, const fs::path& dir) {
    LevelCheckResult r;
    r.level = scene;
    r.tips = play;
    nlohmann::ordered_json j = r.ToJson();
    // A sheet plays the tips only; the rest of a check's line would say nothing.
    j.erase("idleLose");
    j.erase("idle");
    j.erase("gameSeconds");
    const fs::path drawing = DrawingPicturePath(dir, scene), end = EndPicturePath(dir, scene);
    j["drawing"] = Exists(drawing) ? nlohmann::ordered_json(drawing.string()) : nullptr;
    j["end"] = Exists(end) ? nlohmann::ordered_json(end.string()) : nullptr;
    return j;
}

// The verdict is optional: without one the play was not judged, and any verdict other than Win
// reads as lost.
const char* VerdictWord(const LevelPlay& p) {
    if (!p.verdict) return "not judged";
    return *p.verdict == GameStates::Win ? "won" : "lost";
}

}  // namespace

// A const at namespace scope has internal linkage by default; the extern declaration in the
// included header is what makes this text visible to other sources.
const char* const kSheetUsage =
    "usage: knot-levels sheet --out DIR [--level TAG] [--jobs N] [--timeout S] [--json] [--verbose]\n"
    "\n"
    "Plays each level's tip ropes headless, as check does (each level in a process of\n"
    "its own), and writes in DIR, drawn by the software renderer with the HUD:\n"
    "  <level>-drawing.png  the first frame of its drawing phase\n"
    "  <level>-end.png      the last frame of the tip play (at the verdict, or where it stopped)\n"
    "  sheet.png            every level's drawing phase in build order, labelled with its\n"
    "                       tag and title (not with --level, which leaves the sheet as it is)\n"
    "Prints a table of the plays (or with --json one line per level); exit status 0\n"
    "when every picture was made, 1 when one is missing, 2 for bad arguments.\n"
    "\n"
    "  --out DIR     the folder for the pictures (made if missing)\n"
    "  --level TAG   only this level's two pictures\n"
    "  --jobs N      levels played at once (default: up to 4)\n"
    "  --timeout S   wall-clock seconds one level may take (default 300)\n"
    "  --json        one JSON object per level on stdout\n"
    "  --verbose     let the game's log through to stderr\n";

const char* const kCatalogueUsage =
    "usage: knot-levels catalogue [--solve FILE] [--check FILE] [--plot FILE.png]\n"
    "\n"
    "Prints a Markdown table of the build's levels, read from their files: tag, title,\n"
    "ropes, knobs a press can start from, mechanics, coins and tips for a win, and the\n"
    "share of rope choices won (a dash when not measured).\n"
    "\n"
    "  --solve FILE  lines of `knot-levels solve --json`: the share won per level\n"
    "  --check FILE  lines of `knot-levels check --json`: game seconds of each tip play\n"
    "  --plot FILE   also draw the curve (share won and game seconds per level in build\n"
    "                order, the difficulty bands as lines) as a PNG\n"
    "Exit status 1 when a level file or a line of FILE cannot be read (named on\n"
    "stderr; the rest is still printed), 2 for bad arguments.\n";

// Returns 0 when the pictures are there, 1 when something could not be made or read, and 2 when
// --out is missing or the tag is not in the build. Option errors return whatever code ParseOptions
// gives.
int RunSheet(int argc, char** argv, const SceneRegistrar& registrar) {
    SheetArgs a;
    if (auto code =
            ParseOptions(argc, argv, kSheetUsage, [&](std::string_view s, auto value) -> std::optional<bool> {
                // The assignment's own value, true, is returned to mark the option as taken. False
                // means the option is not one of this command's, and nullopt that its value was
                // missing.
                if (s == "--json") return a.json = true;
                if (s == "--verbose") return a.verbose = true;
                // Unknown options must be turned away before value() is called, or the next
                // argument would be taken as their value.
                if (s != "--out" && s != "--level" && s != "--jobs" && s != "--timeout") return false;
                auto v = value();
                if (!v) return std::nullopt;
                if (s == "--out") {
                    if (v->empty()) return BadValue("--out", *v, "a folder");
                    a.out = std::string(*v);
                } else if (s == "--level") {
                    if (v->empty() || !GameManager::NextTag(std::string(*v)))
                        return BadValue("--level", *v, "a level tag (12, M3)");
                    a.level = std::string(*v);
                } else {
                    // One branch serves both numbers, with different upper limits: 256 jobs, or
                    // 86400 seconds, which is one day.
                    auto n = ParseCount(*v, s == "--jobs" ? 256 : 86400);
                    if (!n) return BadValue(s, *v, "a whole number from 1");
                    (s == "--jobs" ? a.jobs : a.timeout) = *n;
                }
                return true;
            }))
        return *code;
    if (a.out.empty()) {
        std::fprintf(stderr, "knot-levels: sheet needs --out DIR\n%s", kSheetUsage);
        return 2;
    }
    Log::SetEchoToStderr(a.verbose);
    // Loaded before any level is played, so a missing font ends the run early instead of after
    // minutes of play.
    if (std::string error = Font::LoadDefault(); !error.empty()) {
        std::fprintf(stderr, "knot-levels: no font for the pictures: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(a.out, ec);
    // Two failures are told apart: ec holds a system error, while a clear ec with no directory at
    // the path means something else has that name.
    if (ec || !fs::is_directory(a.out)) {
        std::fprintf(stderr, "knot-levels: cannot make the folder %s: %s\n", a.out.string().c_str(),
                     ec ? ec.message().c_str() : "a file of that name is in the way");
        return 1;
    }

    const auto read = ReadLevelScenes(registrar);
    if (!read) return 1;
    const std::vector<std::string>& scenes = *read;
    // The game loads the first scene of a tag; a later one is never seen.
    std::set<std::string> tags;
    // Keeps build order, which later fixes the order of the table, the JSON lines and the contact
    // sheet.
    std::vector<std::string> toPlay;
    for (const std::string& s : scenes) {
        const std::string tag = GameManager::TagOf(s);
        // insert().second is false when the tag is already in the set. Tags are recorded before
        // the --level filter, so a later duplicate is left out even when its tag is the one asked
        // for.
        if (!tags.insert(tag).second) {
            std::fprintf(stderr, "knot-levels: %s is left out: its tag %s is taken by an earlier level\n",
                         s.c_str(), tag.c_str());
            continue;
        }
        if (a.level.empty() || tag == a.level) toPlay.push_back(s);
    }
    // Must come before the toPlay test: an empty build also leaves toPlay empty, but it is a
    // failure (1) and not a bad argument (2).
    if (scenes.empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }
    if (toPlay.empty()) {
        std::fprintf(stderr, "knot-levels: the build has no level with the tag %s\n", a.level.c_str());
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    // Zero stands for "--jobs not given". hardware_concurrency() may return 0 when the count is
    // unknown, and the clamp makes that 1; 2 cores give 2 jobs and 16 cores give 4.
    if (a.jobs == 0) a.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::map<std::string, LevelPlay> plays;
    // This branch is also where the child processes end up: they are started with one tag and
    // --jobs 1, so they play here and start no children of their own. Loosening the condition, or
    // dropping either option from the child's command, could make children start children.
    if (toPlay.size() == 1 && a.jobs == 1) {
        plays[toPlay.front()] = SheetPlay(registrar, toPlay.front(), a.out);
    } else {
        const auto found = SelfPath("plays");
        if (!found) return 1;
        const fs::path& self = *found;
        // The command line for one child. --level makes it return before the contact sheet, so
        // children never write sheet.png, and --json makes it print one object on stdout instead
        // of the table.
        auto command = [&](const std::string& scene) {
            std::vector<std::string> words = {
                self.string(), "sheet",  "--level", GameManager::TagOf(scene), "--out", a.out.string(),
                "--json",      "--jobs", "1"};
            if (a.verbose) words.push_back("--verbose");
            return words;
        };
        // Lives only in this block, so its line is wiped before the results are printed.
        Progress progress("sheet", toPlay.size());
        for (auto& [scene, r] : RunChecksInChildren(toPlay, command, a.jobs, a.timeout,
                                                    [&](const LevelCheckResult&) { progress.Step(); }))
            plays[scene] = r.tips;
    }

    bool complete = true;
    // Starts at 5, the length of the heading "level", and grows to the longest scene name, so the
    // columns line up.
    std::size_t width = 5;
    for (const std::string& s : toPlay)
        width = std::max(width, s.size());
    if (!a.json)
        std::printf("%-*s  %-10s  %-7s  %-7s\n", static_cast<int>(width), "level", "tip play", "drawing",
                    "end");
    for (const std::string& s : toPlay) {
        // operator[] adds a default LevelPlay when no result came back for the scene, so the level
        // still gets its line.
        const LevelPlay& p = plays[s];
        const bool drawing = Exists(DrawingPicturePath(a.out, s)), end = Exists(EndPicturePath(a.out, s));
        // The exit status depends on the files on disk, not on the verdict: a lost play with both
        // pictures still counts as complete.
        complete = complete && drawing && end;
        if (a.json) {
            std::cout << SheetLine(s, p, a.out).dump() << '\n';
            continue;
        }
        std::printf("%-*s  %-10s  %-7s  %-7s\n", static_cast<int>(width), s.c_str(), VerdictWord(p),
                    drawing ? "written" : "MISSING", end ? "written" : "MISSING");
        for (const std::string& problem : p.problems)
            std::printf("    %s\n", problem.c_str());
        for (const std::string& e : p.errors)
            std::printf("    logged: %s\n", e.c_str());
    }
    std::cout.flush();
    // A single level ends here, which leaves an existing sheet.png untouched; this is also the way
    // out for child processes.
    if (!a.level.empty()) return complete ? 0 : 1;

    std::map<std::string, BuildLevel> files;
    // emplace keeps the first entry for a scene and ignores later ones.
    for (const BuildLevel& l : BuildLevels(level::ContentDir()))
        files.emplace(l.scene, l);
    std::vector<SheetEntry> entries;
    for (const std::string& s : toPlay) {
        SheetEntry e{GameManager::TagOf(s), s, {}};
        if (auto it = files.find(s); it != files.end()) e.title = LevelTitle(it->second);
        std::string error;
        // A level without a drawing still gets its entry, with an empty picture, so the sheet
        // keeps its place in build order. The loop above has already cleared complete for it.
        if (const fs::path p = DrawingPicturePath(a.out, s); Exists(p)) {
            e.picture = ReadPng(p.string(), error);
            // A file that exists but cannot be read as PNG is reported and lowers the exit status,
            // while the sheet is still made from the rest.
            if (e.picture.empty()) {
                std::fprintf(stderr, "knot-levels: %s: %s\n", p.string().c_str(), error.c_str());
                complete = false;
            }
        }
        entries.push_back(std::move(e));
    }
    const std::string heading = "Knot Today: the drawing phase of each of the " +
                                std::to_string(entries.size()) + " levels, in build order";
    const fs::path sheet = a.out / "sheet.png";
    if (!ContactSheet(entries, heading).WritePng(sheet)) {
        std::fprintf(stderr, "knot-levels: cannot write %s\n", sheet.string().c_str());
        return 1;
    }
    // Measured from before the first play, so it covers the plays as well as drawing and writing
    // the sheet.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!a.json)
        std::printf("%s: %zu levels in %.1f s of wall time\n", sheet.string().c_str(), entries.size(),
                    seconds);
    return complete ? 0 : 1;
}

// Problems with single files or lines are gathered and printed at the end, so one unreadable level
// does not cost the rest of the table. Only bad arguments and a missing plot font stop the command
// early.
int RunCatalogue(int argc, char** argv) {
    CatalogueArgs a;
    if (auto code = ParseOptions(argc, argv, kCatalogueUsage,
                                 [&](std::string_view s, auto value) -> std::optional<bool> {
                                     // The three options differ only in where the path goes, so
                                     // the name picks the field and a null target means an unknown
                                     // option.
                                     fs::path* target = s == "--solve"   ? &a.solve
                                                        : s == "--check" ? &a.check
                                                        : s == "--plot"  ? &a.plot
                                                                         : nullptr;
                                     if (!target) return false;
                                     auto v = value();
                                     if (!v) return std::nullopt;
                                     if (v->empty()) return BadValue(s, *v, "a file");
                                     *target = std::string(*v);
                                     return true;
                                 }))
        return *code;
    if (!a.plot.empty() && a.solve.empty() && a.check.empty()) {
        std::fprintf(stderr,
                     "knot-levels: --plot draws what --solve FILE or --check FILE measured; give one\n");
        return 2;
    }
    // The font is needed for the plot alone, so the table can be printed without one.
    if (!a.plot.empty()) {
        if (std::string error = Font::LoadDefault(); !error.empty()) {
            std::fprintf(stderr, "knot-levels: no font for the plot: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<std::string> errors;
    std::map<std::string, SolveLine> solved;
    std::map<std::string, double> seconds;
    if (!a.solve.empty()) solved = ReadSolveFile(a.solve, errors);
    if (!a.check.empty()) seconds = ReadCheckSeconds(a.check, errors);

    std::vector<CatalogueRow> rows;
    std::set<std::string> inBuild;
    // The table follows the order of BuildLevels. A level that cannot be read keeps its row, and
    // its error joins the list.
    for (const BuildLevel& l : BuildLevels(level::ContentDir())) {
        rows.push_back(DescribeLevel(l));
        inBuild.insert(l.scene);
        if (!rows.back().error.empty()) errors.push_back(rows.back().error);
    }
    if (rows.empty()) errors.push_back("the build list has no levels");
    // Only a notice: it does not go into errors, so a solve file with levels outside this build
    // leaves the exit status at 0.
    for (const auto& [level, line] : solved)
        if (!inBuild.count(level))
            std::fprintf(stderr, "knot-levels: %s: the build has no level %s; its line is left out\n",
                         a.solve.string().c_str(), level.c_str());

    std::printf(
        "# Level catalogue\n\n"
        "The levels of the build in build order, read from their files by `knot-levels catalogue`. "
        "Knobs are those a press can start a rope from; the share won is the part of all rope "
        "choices that win (`knot-levels solve`), a dash where it was not measured.\n\n%s",
        CatalogueMarkdown(rows, solved).c_str());
    // Pushes the table out before the error messages, so the two do not mix when stdout and stderr
    // go to the same place.
    std::fflush(stdout);

    if (!a.plot.empty()) {
        std::vector<CurvePoint> points;
        for (const CatalogueRow& r : rows) {
            // Share and seconds start as nullopt, so an unmeasured level stays distinct from one
            // measured as 0.
            CurvePoint p{r.level.tag, std::nullopt, std::nullopt, ShareBand(r.level.tag)};
            if (auto it = solved.find(r.level.scene); it != solved.end()) p.share = it->second.share;
            if (auto it = seconds.find(r.level.scene); it != seconds.end()) p.seconds = it->second;
            points.push_back(p);
        }
        if (!DrawCurve(points).WritePng(a.plot)) errors.push_back("cannot write " + a.plot.string());
    }
    for (const std::string& e : errors)
        std::fprintf(stderr, "knot-levels: %s\n", e.c_str());
    // Any gathered problem, a failed plot included, gives 1 even though the table was printed.
    return errors.empty() ? 0 : 1;
}

}  // namespace knot::tools
