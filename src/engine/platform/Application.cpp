#include "engine/platform/Application.h"

#include <SDL.h>

#include <random>
#include <system_error>

#include "BuildInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

namespace knot {

void Application::Configure(const Config& config) {
    deviceId_.clear();
    dev_ = config.dev;
    headless_ = config.headless;
    dataPath_ = config.dataDir;
    if (!dataPath_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataPath_, ec);
        if (ec) Log::Error("cannot create the data folder ", dataPath_.string(), ": ", ec.message());
    }
}

bool Application::isMobilePlatform() {
    std::string p = platform();
    return p == "Android" || p == "iOS";
}

std::string Application::platform() {
    return SDL_GetPlatform();
}

std::string Application::version() {
    return build::kVersion;
}

std::string Application::identifier() {
    return "com.knottoday.game";
}

std::string Application::deviceUniqueIdentifier() {
    if (!deviceId_.empty()) return deviceId_;
    std::filesystem::path file = dataPath_.empty() ? std::filesystem::path{} : dataPath_ / "device-id";
    if (!file.empty()) {
        if (auto text = ReadTextFile(file); text && text->size() == 32) return deviceId_ = *text;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    for (int i = 0; i < 32; ++i)
        deviceId_.push_back(kHex[rd() & 15u]);
    std::string error;
    if (!file.empty() && !WriteFileAtomically(file, deviceId_, &error)) Log::Error("device id: ", error);
    return deviceId_;
}

std::filesystem::path Application::DefaultDataDir() {
    char* pref = SDL_GetPrefPath("KnotToday", "KnotToday");
    if (!pref) {
        Log::Error("no per-user data folder: ", SDL_GetError(), "; using ./knot-data");
        return "knot-data";
    }
    std::filesystem::path path(pref);
    SDL_free(pref);
    return path;
}

}  // namespace knot
