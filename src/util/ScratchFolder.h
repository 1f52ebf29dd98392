#pragma once
#include <filesystem>
#include <string>

namespace knot {

// A fresh folder under the system's temporary folder, removed with everything
// in it when this goes; a headless play keeps its saves there, so no play
// reaches another. Throws when no folder can be made.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace knot
