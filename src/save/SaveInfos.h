#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "skins/Skins.h"

namespace knot {

// The records kept in the save files. Field order is the member order in the
// files; names are the member names written there, so keep them as they are.

// One per unlocked level; (Prefix, Number) identifies the level.
struct LevelSaveInfo {
    int32_t Number = 0;
    char16_t Prefix = 0;  // 0 for the main series, 'M' for missions
    bool AlreadBoughtTip = false;
    bool Finished = false;
    std::optional<std::string> Reserved1;  // never set by the game; kept so a load-save keeps what it found

    bool operator==(const LevelSaveInfo&) const = default;
};

struct OtherSaveInfo {
    bool ShowAds = true;  // stored, never read
    int32_t Money = 0;
    int32_t TipCount = 1;  // one free tip at the start

    bool operator==(const OtherSaveInfo&) const = default;
};

struct SkinSaveInfo {
    std::vector<Skins> SkinsBought{Skins::Default};  // in order of acquisition
    Skins CurrentSkin = Skins::Default;

    bool operator==(const SkinSaveInfo&) const = default;
};

}  // namespace knot
