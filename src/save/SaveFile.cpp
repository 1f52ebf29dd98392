/*
 * Moves save records between disk and memory, with the codec doing the conversion. The Read
 * functions for records go through ReadAndDecode, which loads the bytes, decodes them and logs
 * what was accepted but unusual. The Write functions encode the whole record in memory first and
 * then replace the file through WriteSaveFileAtomic, so an encoding that throws leaves the old
 * file alone.
 */
#include "save/SaveFile.h"

#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "save/SaveCodec.h"

namespace knot {

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// What the file held that our writer never writes, though the record read.
void LogNotes(const std::filesystem::path& path, const DecodeNotes& notes) {
    if (notes.trailingBytes > 0) {
        Log::Warning("save file ", Quoted(path), ": ", notes.trailingBytes,
                     " bytes after the end of the saved record are ignored");
    }
    for (const std::string& list : notes.nullLists)
        Log::Warning("save file ", Quoted(path), ": ", list, " is null and reads as an empty list");
}

// `decode` is passed as a function pointer, which carries no default arguments, so the notes
// pointer has to be given explicitly.
template <class T, class Decoder>
Result<T> ReadAndDecode(const std::filesystem::path& path, Decoder decode) {
    auto bytes = ReadSaveFile(path);
    // Passed on unchanged, as ReadSaveFile already names the path; decode errors do not, so they
    // get it below.
    if (!bytes) return Result<T>::Fail(bytes.error());
    DecodeNotes notes;
    auto decoded = decode(bytes.value(), &notes);
    if (!decoded) return Result<T>::Fail(Quoted(path) + ": " + decoded.error());
    LogNotes(path, notes);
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
    while (in) {
        // The last read usually comes up short and sets eofbit and failbit. gcount() still tells
        // how many bytes arrived, so they are appended before the loop ends.
        in.read(chunk, sizeof chunk);
        auto got = static_cast<size_t>(in.gcount());
        // Tested before the insert, so the buffer never exceeds the limit. A file of exactly
        // 1048576 bytes passes.
        if (bytes.size() + got > kMaxSaveFileBytes) {
            return R::Fail(Quoted(path) + " is larger than " + std::to_string(kMaxSaveFileBytes) + " bytes");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Only badbit means a read error; failbit is also set by the normal end of file. An empty file
    // gives an empty vector.
    if (in.bad()) return R::Fail("cannot read " + Quoted(path));
    return R::Ok(std::move(bytes));
}

Result<void> WriteSaveFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::string error;
    // The view carries its length, so zero bytes in the data do not cut it short.
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileAtomically(path, view, &error)) return Result<void>::Fail(error);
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
