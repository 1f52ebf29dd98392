#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "save/Result.h"
#include "save/SaveInfos.h"

namespace knot {

// Save files are a few kilobytes; anything far larger is not one of ours and
// is refused before it is read into memory.
inline constexpr size_t kMaxSaveFileBytes = size_t{1} << 20;

// Fails when the file is missing, unreadable or larger than kMaxSaveFileBytes.
// A missing file is not damage: callers that answer defaults for it test
// std::filesystem::exists first.
Result<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path);

// Writes `path` + ".tmp" in the same folder and renames it over `path`, so a
// crash or a full disk leaves either the old file or the new one, never half
// of one (the data is flushed to disk before the rename). On failure the old file
// is untouched and the temporary is removed.
Result<void> WriteSaveFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The Read*File functions log a warning naming the file for what the decode
// accepted but noted (DecodeNotes): bytes after the record, a null list.
Result<std::vector<LevelSaveInfo>> ReadLevelsFile(const std::filesystem::path& path);
Result<void> WriteLevelsFile(const std::filesystem::path& path, const std::vector<LevelSaveInfo>& levels);

Result<OtherSaveInfo> ReadOtherFile(const std::filesystem::path& path);
Result<void> WriteOtherFile(const std::filesystem::path& path, const OtherSaveInfo& other);

Result<SkinSaveInfo> ReadSkinsFile(const std::filesystem::path& path);
Result<void> WriteSkinsFile(const std::filesystem::path& path, const SkinSaveInfo& skins);

}  // namespace knot
