/*
 * Takes level files through one path: gather, read, parse, lay out again, compare. The list comes
 * from the command line or, when that names none, from the .json files directly in the content's
 * levels folder. A file whose new text equals the old is left alone; one that differs is listed
 * under --check and otherwise replaced. A file that fails is reported on stderr and the loop goes
 * on, so the exit status is settled only after the last one.
 */
#include "knot_levels_format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/level/BuildList.h"
#include "editor/LevelDocument.h"
#include "engine/platform/FileIO.h"

namespace knot::tools {
namespace {

constexpr const char* kFormatUsage =
    "usage: knot-levels format [--check] [FILE...]\n"
    "\n"
    "Rewrites level files in the layout the editor saves: each entity on one\n"
    "line, every other object and array on one line or one member a line as it\n"
    "was written, two spaces a level, numbers and strings as they stand. Only\n"
    "the layout changes, never a value. Without FILE, every level file of the\n"
    "content folder. With --check nothing is written: the files that are not in\n"
    "that layout are listed and the exit status is 1.\n";

}  // namespace

int RunFormat(int argc, char** argv) {
    bool check = false;
    std::vector<std::filesystem::path> files;
    // Starts after the program name and the subcommand. The whole line is read before a file is
    // opened, so a bad option returns 2 with nothing rewritten, even when it follows file names.
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--check") {
            check = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kFormatUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "knot-levels format: unknown option '%s'\n%s", argv[i], kFormatUsage);
            return 2;
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty()) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(level::ContentDir() / "levels", ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory iteration has no set order; sorting keeps the output the same from run to run.
        std::sort(files.begin(), files.end());
    }
    int off = 0, failed = 0;
    for (const auto& file : files) {
        std::string error;
        auto text = ReadTextFile(file, &error);
        if (!text) {
            std::fprintf(stderr, "knot-levels format: %s: %s\n", file.string().c_str(), error.c_str());
            ++failed;
            continue;
        }
        auto doc = editor::LevelDocument::FromText(*text, &error);
        if (!doc) {
            std::fprintf(stderr, "knot-levels format: %s: %s\n", file.string().c_str(), error.c_str());
            ++failed;
            continue;
        }
        doc->UseHouseLayout();
        std::string out = doc->Text();
        // A file already in the layout is not written again and prints nothing.
        if (out == *text) continue;
        ++off;
        if (check) {
            std::printf("%s\n", file.string().c_str());
        } else if (!WriteFileAtomically(file, out, &error)) {
            std::fprintf(stderr, "knot-levels format: %s: %s\n", file.string().c_str(), error.c_str());
            ++failed;
        } else {
            std::printf("formatted %s\n", file.string().c_str());
        }
    }
    if (failed) return 1;
    // Differing files count against the run only under --check: three of them give 1 there, but 0
    // once they have been rewritten.
    return check && off ? 1 : 0;
}

}  // namespace knot::tools
