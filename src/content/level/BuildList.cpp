/*
 * Finds the content folder and turns its build.json into the list of scenes the game can load.
 * LoadBuildList pairs a scene path with a function that builds the scene: the two code scenes get
 * the builders passed in, a level gets a closure over its file path. Bad entries are logged and
 * skipped, while an unusable file leaves just the code scenes. SeriesLengthsOf works on the
 * finished scene names and reads the level numbers back out of them.
 */
#include "content/level/BuildList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <system_error>

#include "BuildInfo.h"
#include "content/level/LevelBuilder.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

namespace knot::level {
namespace {

namespace fs = std::filesystem;

// The error_code overload turns an unreadable or absent path into false instead of an exception,
// so ContentDir can probe folders freely.
bool HasBuildFile(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "build.json", ec);
}

// A level scene's name is its tag ("12", "M3"), a "-" and free text.
bool IsLevelSceneName(const std::string& name) {
    auto dash = name.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == name.size()) return false;
    // One leading capital is skipped, the rest up to the dash must be digits. "M3-Fall" checks
    // just "3"; in "M-Fall" the start already equals the dash, so there is no number and the name
    // is refused.
    std::size_t i = (name[0] >= 'A' && name[0] <= 'Z') ? 1 : 0;
    if (i == dash) return false;
    for (; i < dash; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

fs::path ContentDir() {
    // An override is taken without looking for a build.json in it, so a wrong folder shows up
    // later as a read error in LoadBuildList. An empty value counts as unset.
    if (const char* env = std::getenv("KNOT_CONTENT_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (const fs::path& candidate :
             {dir / "content", dir / ".." / "content", dir / ".." / "share" / "knot-today" / "content",
              dir / ".." / ".." / "content"})
            if (HasBuildFile(candidate)) return candidate.lexically_normal();
    }
    return fs::path(build::kSourceDir) / "content";
}

std::vector<BuildScene> LoadBuildList(const fs::path& contentDir, SceneBuilder splash,
                                      SceneBuilder mainScene) {
    const fs::path file = contentDir / "build.json";
    const std::string name = file.string();
    std::vector<BuildScene> out;
    auto codeScenes = [&] {
        out = {{"content/scenes/Splash.json", splash}, {"content/scenes/MainScene.json", mainScene}};
    };
    std::string error;
    std::optional<std::string> text = ReadTextFile(file, &error);
    if (!text) {
        Log::Error(name, ": cannot read the build list (", error, "); the game has no levels");
        codeScenes();
        return out;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next
    // check catches together with a wrong layout.
    nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("scenes") || !root["scenes"].is_array() ||
        root.size() != 1) {
        Log::Error(name, ": /: expected {\"scenes\": [...]} (JSON, one key); the game has no levels");
        codeScenes();
        return out;
    }
    std::set<std::string> names;
    const nlohmann::json& scenes = root["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string where = name + ": /scenes/" + std::to_string(i) + ": ";
        if (!scenes[i].is_string()) {
            Log::Error(where, "expected a scene name or a level file, found ", scenes[i].dump());
            continue;
        }
        const std::string entry = scenes[i].get<std::string>();
        if (entry == "Splash" || entry == "MainScene") {
            if (!names.insert(entry).second) {
                Log::Error(where, "\"", entry, "\" is listed twice");
                continue;
            }
            out.push_back({"content/scenes/" + entry + ".json", entry == "Splash" ? splash : mainScene});
            continue;
        }
        const std::string scene = SceneManager::NameFromPath(entry);
        fs::path path = fs::path(entry);
        // The path must stay below the content folder. The ".." test is a plain text search, so it
        // also refuses a name that merely contains two dots in a row.
        if (entry.empty() || path.is_absolute() || entry.find("..") != std::string::npos ||
            path.extension() != ".json" || scene != path.stem().string()) {
            Log::Error(where, "\"", entry,
                       "\" is not a level file inside the content folder (levels/<tag>-<Name>.json)");
            continue;
        }
        if (!IsLevelSceneName(scene)) {
            Log::Error(where, "the scene name \"", scene, "\" is not a level tag (12, M3), \"-\" and a name");
            continue;
        }
        if (!names.insert(scene).second) {
            Log::Error(where, "the scene \"", scene, "\" is listed twice; the first one is kept");
            continue;
        }
        const fs::path levelFile = contentDir / path;
        std::error_code ec;
        // A level whose file is absent is logged but stays in the list; opening it then fails in
        // BuildLevelScene, which goes back to the menu.
        if (!fs::is_regular_file(levelFile, ec))
            Log::Error(where, "the level file ", levelFile.string(), " does not exist");
        // The path is captured by value because the builder runs long after this loop has ended.
        out.push_back({"content/" + entry, [levelFile](Scene& s) { BuildLevelScene(s, levelFile); }});
    }
    // The game cannot start without them, whatever the file says.
    if (!names.count("MainScene")) {
        Log::Error(name, ": \"MainScene\" is missing; it is added");
        // Both repairs insert at the front, MainScene before Splash, so with both missing the list
        // starts Splash, MainScene, then the levels.
        out.insert(out.begin(), {"content/scenes/MainScene.json", mainScene});
    }
    if (!names.count("Splash")) {
        Log::Error(name, ": \"Splash\" is missing; it is added first");
        out.insert(out.begin(), {"content/scenes/Splash.json", splash});
    }
    return out;
}

SeriesLengths SeriesLengthsOf(const std::vector<std::string>& sceneNames, char missionPrefix) {
    SeriesLengths out;
    for (const std::string& name : sceneNames) {
        const std::string tag = name.substr(0, name.find('-'));
        const bool mission = !tag.empty() && tag[0] == missionPrefix;
        // With prefix 'M', "M2-Name" gives "2" and counts as a mission, "16-Name" gives "16" for
        // the main series. "MainScene" leaves "ainScene", which does not parse and is skipped, as
        // is a number too large for an int.
        const std::string_view digits = std::string_view(tag).substr(mission ? 1 : 0);
        int number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || number <= 0)
            continue;
        int& longest = mission ? out.missions : out.main;
        longest = std::max(longest, number);
    }
    return out;
}

}  // namespace knot::level
