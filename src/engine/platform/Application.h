#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace knot {

// Facts about the running program, set up by the Engine from its options.
class Application {
  public:
    struct Config {
        std::filesystem::path dataDir;
        bool dev = false;
        bool headless = true;
    };
    static void Configure(const Config& config);

    // "Inside the engine's editor": the developer flag `--dev`.
    static bool isEditor() { return dev_; }
    static bool isHeadless() { return headless_; }
    // True on phones; the desktop build is a PC player.
    static bool isMobilePlatform();
    static std::string platform();    // "Linux", "Windows", "Android", ...
    static std::string version();     // the project version of the build
    static std::string identifier();  // the store identifier
    static const std::filesystem::path& persistentDataPath() { return dataPath_; }
    // A stable identifier of this installation: drawn once and kept in the
    // data folder (in memory only when there is none).
    static std::string deviceUniqueIdentifier();

    // The data folder of a player: `--data-dir` wins, else the system's per-user folder.
    static std::filesystem::path DefaultDataDir();

    // Opens an address in the system browser or the store. Only http, https and
    // market addresses of printable ASCII are handed on; anything else is refused
    // with a logged error and false. Headless runs open nothing, only remember it.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableURL(std::string_view url);
    // The last address accepted by OpenURL in this run.
    static const std::string& lastOpenedURL() { return lastURL_; }

  private:
    static inline bool dev_ = false;
    static inline bool headless_ = true;
    static inline std::filesystem::path dataPath_;
    static inline std::string deviceId_;
    static inline std::string lastURL_;
};

}  // namespace knot
