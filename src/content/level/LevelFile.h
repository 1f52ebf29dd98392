#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/level/LevelData.h"

namespace knot::level {

// A level file that cannot be played: which file, where in it (a JSON
// pointer such as "/entities/3/knobs/0/id", or "at line 4, column 7" for a
// syntax error) and why. what() is "file: where: reason".
class LevelFileError : public std::runtime_error {
  public:
    LevelFileError(std::string file, std::string where, std::string reason);
    const std::string& file() const { return file_; }
    const std::string& where() const { return where_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string file_, where_, reason_;
};

// Reads and checks a level from JSON text; `file` names it in messages.
// Everything is checked: types, ranges, unknown keys (a misspelt key is an
// error, not a silent default), duplicate ids and every reference between
// entities. Throws LevelFileError.
LevelData ParseLevel(std::string_view text, const std::string& file);

// The same for a file on disk; a missing or unreadable file is a LevelFileError too.
LevelData LoadLevelFile(const std::filesystem::path& path);

// The knob ids that a character's hands offer: "<id>.leftHand", "<id>.rightHand".
std::string HandKnobId(const std::string& character, bool left);

}  // namespace knot::level
