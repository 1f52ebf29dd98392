#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "save/SaveInfos.h"

namespace knot {

// Reads and writes the three save files in the data folder. A missing file
// gives the defaults; a damaged one is logged with its name, copied aside as
// "<name>.damaged" so the next save cannot destroy the only copy, and gives
// the defaults too. Without a data folder nothing is read or written.
class SaveLoad : public Component {
  public:
    static inline Ref<SaveLoad> Instance;
    static inline const std::string levelinfoFilename = "/RopeLevels.dat";
    static inline const std::string otherFileName = "/RopeOther.dat";
    static inline const std::string skinFileName = "/Skins.dat";

    void Awake() override { Instance = this; }
    // The developer keys: F1 deletes every save, F2, F4 and F6 forget some hints and skins.
    void Update() override;

    std::vector<LevelSaveInfo> LoadLevelInfo();
    void SaveLevelInfo(const std::vector<LevelSaveInfo>& levelsaveinfos);
    OtherSaveInfo LoadOtherInfo();
    void SaveOtherInfo(const OtherSaveInfo& other);
    SkinSaveInfo LoadSkins();
    void SaveSkinInfo(const SkinSaveInfo& s);

    static void DeleteAllSaves();
    // The data folder followed by a file name that begins with "/"; empty without a data folder.
    static std::filesystem::path PathOf(const std::string& fileName);
};

}  // namespace knot
