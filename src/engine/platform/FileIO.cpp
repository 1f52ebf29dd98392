/*
 * Loads whole files into memory and replaces files through a temporary one. The binary reader runs
 * the text reader and copies its characters into bytes, so both fail in the same cases. Failures
 * come back as nullopt or false, with the reason stored only if the caller passed a string.
 */
#include "engine/platform/FileIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace knot {
namespace {
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file sets failbit on `out`, not on `in`, so it comes back as an empty string and
    // not as a failure.
    out << in.rdbuf();
    if (in.bad()) {
        SetError(error, "read failed");
        return std::nullopt;
    }
    return out.str();
}

std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::filesystem::path& path,
                                                        std::string* error) {
    auto text = ReadTextFile(path, error);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    // The same folder keeps the rename within one filesystem. The name is fixed, so two writers of
    // one path must not overlap.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, std::string("cannot create ") + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next pass sends 6 from data
    // + 4.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close and unlink, which may change errno.
            SetError(error, std::string("cannot write ") + tmp.string() + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        SetError(error, std::string("cannot flush ") + tmp.string() + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        SetError(error, "cannot replace " + path.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace knot
