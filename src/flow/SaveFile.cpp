/*
 * Moves save data between disk and memory. A read loads the whole file through ReadSaveFile, up to
 * a size cap, and then hands the bytes to a decoder. A write encodes first and goes through
 * WriteSaveFileAtomic, which fills a temporary sibling and renames it over the target. Failures
 * come back as a Result whose message quotes the path.
 */
#include "flow/SaveFile.h"

#include <fstream>
#include <string>
#include <system_error>

#include "flow/SaveCodec.h"

namespace knot {

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// A read error already names the path and passes through unchanged. The decoder sees bytes alone,
// so its error gets the path put in front here.
template <class T, class Decoder>
Result<T> ReadAndDecode(const std::filesystem::path& path, Decoder decode) {
    auto bytes = ReadSaveFile(path);
    if (!bytes) return Result<T>::Fail(bytes.error());
    auto decoded = decode(bytes.value());
    if (!decoded) return Result<T>::Fail(Quoted(path) + ": " + decoded.error());
    return decoded;
}

}  // namespace

Result<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path) {
    using R = Result<std::vector<uint8_t>>;
    std::ifstream in(path, std::ios::binary);
    if (!in) return R::Fail("cannot open " + Quoted(path));
    std::vector<uint8_t> bytes;
    // Read in chunks instead of trusting the file size, which can change under us.
    char chunk[8192];
    // The last read comes up short and ends the loop, but its bytes still count: 10000 bytes
    // arrive as 8192, then 1808.
    while (in) {
        in.read(chunk, sizeof chunk);
        auto got = static_cast<size_t>(in.gcount());
        // Tested before the insert, so the buffer never outgrows the cap; a file of exactly the
        // cap still passes.
        if (bytes.size() + got > kMaxSaveFileBytes) {
            return R::Fail(Quoted(path) + " is larger than " + std::to_string(kMaxSaveFileBytes) + " bytes");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Reaching the end sets failbit too, so a plain stream test would reject good files.
    if (in.bad()) return R::Fail("cannot read " + Quoted(path));
    return R::Ok(std::move(bytes));
}

Result<void> WriteSaveFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Result<void>::Fail("cannot create " + Quoted(temp));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk may show up only now; hence the test comes
        // after it.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return Result<void>::Fail("cannot write " + Quoted(temp));
        }
    }
    std::error_code error;
    // Until this succeeds the previous save stays untouched under its own name.
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return Result<void>::Fail("cannot replace " + Quoted(path) + ": " + error.message());
    }
    return Result<void>::Ok();
}

Result<std::vector<LevelSaveInfo>> ReadLevelsFile(const std::filesystem::path& path) {
    return ReadAndDecode<std::vector<LevelSaveInfo>>(path, DecodeLevels);
}
Result<void> WriteLevelsFile(const std::filesystem::path& path, const std::vector<LevelSaveInfo>& levels) {
    return WriteSaveFileAtomic(path, EncodeLevels(levels));
}

Result<OtherSaveInfo> ReadOtherFile(const std::filesystem::path& path) {
    return ReadAndDecode<OtherSaveInfo>(path, DecodeOther);
}
Result<void> WriteOtherFile(const std::filesystem::path& path, const OtherSaveInfo& other) {
    return WriteSaveFileAtomic(path, EncodeOther(other));
}

Result<SkinSaveInfo> ReadSkinsFile(const std::filesystem::path& path) {
    return ReadAndDecode<SkinSaveInfo>(path, DecodeSkins);
}
Result<void> WriteSkinsFile(const std::filesystem::path& path, const SkinSaveInfo& skins) {
    return WriteSaveFileAtomic(path, EncodeSkins(skins));
}

}  // namespace knot
