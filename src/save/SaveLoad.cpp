/*
 * Gives the game its save records by value and stores them again, hiding file trouble from the
 * callers. Loads go through LoadOrDefault and saves through Save, both with a path from PathOf and
 * a function that reads or writes one kind of file. Failures end in the log, so callers get usable
 * data from a load and no sign of a failed save. The class caches nothing: each load reads the
 * disk.
 */
#include "save/SaveLoad.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "save/SaveFile.h"

namespace knot {
namespace {

// Loads one file: defaults when it is missing or damaged; a damaged file is
// kept aside before anything can overwrite it.
template <class T, class Read>
T LoadOrDefault(const std::string& fileName, Read read) {
    std::filesystem::path path = SaveLoad::PathOf(fileName);
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (path.empty() || !std::filesystem::exists(path, ec)) return T{};
    auto result = read(path);
    if (result) return std::move(result).value();
    std::filesystem::path aside = path;
    aside += ".damaged";
    // Replaces the copy from an earlier failure. If copying fails, `ec` is set and the message
    // below leaves out the mention of a copy.
    std::filesystem::copy_file(path, aside, std::filesystem::copy_options::overwrite_existing, ec);
    // The reader's message already names the file.
    Log::Error("save file not read, starting from the defaults: ", result.error(),
               ec ? "" : " (a copy is kept as " + aside.string() + ")");
    return T{};
}

template <class Write>
void Save(const std::string& fileName, Write write) {
    std::filesystem::path path = SaveLoad::PathOf(fileName);
    if (path.empty()) return;
    auto result = write(path);
    if (!result) Log::Error("save file ", path.string(), " cannot be written: ", result.error());
}

}  // namespace

std::filesystem::path SaveLoad::PathOf(const std::string& fileName) {
    const std::filesystem::path& dir = Application::persistentDataPath();
    if (dir.empty()) return {};
    // Joined as text because the names begin with "/": the path operator would treat such a name
    // as rooted and drop the folder. "/data" and "/Skins.dat" give "/data/Skins.dat".
    return std::filesystem::path(dir.string() + fileName);
}

std::vector<LevelSaveInfo> SaveLoad::LoadLevelInfo() {
    return LoadOrDefault<std::vector<LevelSaveInfo>>(levelinfoFilename, ReadLevelsFile);
}
void SaveLoad::SaveLevelInfo(const std::vector<LevelSaveInfo>& levelsaveinfos) {
    Save(levelinfoFilename, [&](const auto& p) { return WriteLevelsFile(p, levelsaveinfos); });
}
OtherSaveInfo SaveLoad::LoadOtherInfo() {
    return LoadOrDefault<OtherSaveInfo>(otherFileName, ReadOtherFile);
}
void SaveLoad::SaveOtherInfo(const OtherSaveInfo& other) {
    Save(otherFileName, [&](const auto& p) { return WriteOtherFile(p, other); });
}
SkinSaveInfo SaveLoad::LoadSkins() {
    return LoadOrDefault<SkinSaveInfo>(skinFileName, ReadSkinsFile);
}
void SaveLoad::SaveSkinInfo(const SkinSaveInfo& s) {
    Save(skinFileName, [&](const auto& p) { return WriteSkinsFile(p, s); });
}

// Clears the preferences as well as the three files. Removal errors are ignored, so one file that
// cannot be deleted does not keep the others; ".damaged" copies stay.
void SaveLoad::DeleteAllSaves() {
    Prefs::DeleteAll();
    std::error_code ec;
    for (const std::string* name : {&levelinfoFilename, &otherFileName, &skinFileName}) {
        std::filesystem::path path = PathOf(*name);
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
}

void SaveLoad::Update() {
    // Input answers function keys only inside the editor (--dev).
    if (Input::GetKeyDown(KeyCode::F1)) DeleteAllSaves();
    if (Input::GetKeyDown(KeyCode::F2))
        for (const char* key :
             {"TipHowToShowen", "TipHowToShowenForTooSlow", "TipHowToShowen_SecondTime",
              "TipHowToShowenForTooSlow_SecondTime", "MissionAlarmBackButton", "FirstTimeShowenHowtoTip"})
            Prefs::DeleteKey(key);
    if (Input::GetKeyDown(KeyCode::F4)) Prefs::DeleteKey("RateMe");
    // With the file gone, the next LoadSkins returns the default skin as the only one owned.
    if (Input::GetKeyDown(KeyCode::F6)) {
        std::error_code ec;
        if (auto path = PathOf(skinFileName); !path.empty()) std::filesystem::remove(path, ec);
        Prefs::DeleteKey("SkinShopAlarm");
        Prefs::DeleteKey("ShowenSkinShopWindow");
    }
}

}  // namespace knot
