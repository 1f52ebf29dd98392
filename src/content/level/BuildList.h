#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

namespace knot::level {

// The content folder (build.json, levels/): $KNOT_CONTENT_DIR when set; else
// the first of <exe>/content, <exe>/../content, <exe>/../share/knot-today/content
// and <exe>/../../content that holds a build.json; else the source tree's.
std::filesystem::path ContentDir();

// The build list of `contentDir`/build.json, in its order: "Splash" and
// "MainScene" get the given builders, every other entry ("levels/3-Fall.json")
// is a level file built by the level loader. A missing or broken build.json,
// a bad entry or a duplicate scene name is logged with the file and the place
// in it; what can be kept is kept, and the game always has its two code scenes.
std::vector<BuildScene> LoadBuildList(const std::filesystem::path& contentDir, SceneBuilder splash,
                                      SceneBuilder mainScene);

// How far the main series and the missions of a build run: the highest level
// number of each among its scene names ("16-Name", "M2-Name"), 0 for a series
// it has no level of.
struct SeriesLengths {
    int main = 0, missions = 0;
};
SeriesLengths SeriesLengthsOf(const std::vector<std::string>& sceneNames, char missionPrefix);

}  // namespace knot::level
