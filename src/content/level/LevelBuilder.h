#pragma once
#include <filesystem>

#include "content/level/LevelData.h"

namespace knot {
class LevelManager;
class Scene;
}  // namespace knot

namespace knot::level {

// The layer of impassable bodies: a rope may not be drawn through them.
inline constexpr int kBlockLayer = 9;

// Makes the objects of a checked level in the scene being built and returns
// its manager. Throws std::runtime_error (naming the entity's place in the
// file) for what only shows while building.
LevelManager* BuildLevel(const LevelData& data);

// The scene builder of a level file: reads, checks and builds it. A broken
// file builds nothing: the error (file, JSON path, reason) goes to the log
// and the game goes back to the main menu.
void BuildLevelScene(Scene& scene, const std::filesystem::path& file);

}  // namespace knot::level
