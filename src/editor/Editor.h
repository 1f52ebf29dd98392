#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace knot::editor {

struct EditorOptions {
    // A level tag of the build ("2", "M1"), a path to a level file, or "new".
    std::string target;
    std::filesystem::path dataDir;  // the data folder of plays from the editor; empty: a scratch one
    std::optional<std::pair<int, int>> size;
    std::filesystem::path screenshot;  // written from the last frame when the editor closes
    std::optional<long long> frames;   // close after this many frames (scripted sessions)
};

// `knot-today --edit TARGET`: the level as it will play, frozen, in the
// game's window, with a side panel to edit it, play it and check it.
// Returns the exit status.
int RunEditor(const EditorOptions& options);

// The file that `target` names: the build's level with that tag, a path,
// or for "new" a free name in the content folder's levels/. Empty with
// `error` filled when there is none.
std::filesystem::path ResolveEditTarget(const std::string& target, std::string* error);

}  // namespace knot::editor
