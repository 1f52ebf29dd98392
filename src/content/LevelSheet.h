#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "content/LevelCheck.h"
#include "engine/render/Bitmap.h"

namespace knot {

// One level on the contact sheet: its tag and title under its picture (an
// empty picture shows as a grey card saying so).
struct SheetEntry {
    std::string tag, title;
    Bitmap picture;
};

// How the contact sheet is laid out, in pixels.
struct SheetLayout {
    int columns = 6;
    int thumbWidth = 180;  // the height follows the pictures' shape (9:16 when none has one)
    int gap = 18;
    int margin = 28;
    int labelHeight = 96;  // the tag's line, then as many lines of title as fit
    int headingHeight = 60;
};

// Every entry's picture shrunk to a thumbnail, in order, row by row, each
// labelled with its tag (bold) and its title (cut with an ellipsis where
// it runs past the label), under a heading.
Bitmap ContactSheet(const std::vector<SheetEntry>& entries, const std::string& heading,
                    const SheetLayout& layout = {});

// Where `knot-levels sheet` keeps a level's pictures.
std::filesystem::path DrawingPicturePath(const std::filesystem::path& dir, const std::string& scene);
std::filesystem::path EndPicturePath(const std::filesystem::path& dir, const std::string& scene);

// Plays the level's tips as `knot-levels check` does and writes, drawn by the
// software renderer with the HUD, the first frame of its drawing phase and the
// last frame of the play (after the verdict, or where it stopped). Pictures a
// play never reached are removed, so no earlier run's picture stands in. A
// picture that cannot be written is a problem of the play.
LevelPlay SheetPlay(const SceneRegistrar& registrar, const std::string& scene,
                    const std::filesystem::path& dir, const LevelCheckLimits& limits = {});

}  // namespace knot
