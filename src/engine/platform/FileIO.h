#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knot {

// Whole-file reads; nullopt when the file is missing or unreadable, with the
// reason in `error` when given.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::filesystem::path& path,
                                                        std::string* error = nullptr);

// Writes a temporary file beside `path`, flushes it and renames it over
// `path`, so readers see the old content or the new, never half of it.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace knot
