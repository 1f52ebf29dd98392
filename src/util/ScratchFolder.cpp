/*
 * Creates a uniquely named directory on construction and deletes it on destruction, tying its life
 * to the object's.
 */
#include "util/ScratchFolder.h"

#include <unistd.h>

#include <random>
#include <stdexcept>
#include <system_error>

namespace knot {

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        auto p = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        // True only for a newly made directory, so an existing one is never adopted and another
        // random name is tried.
        if (std::filesystem::create_directory(p, ec)) path_ = p;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace knot
