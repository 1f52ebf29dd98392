#include "engine/platform/Application.h"

#include <SDL.h>

#include <system_error>

#include "BuildInfo.h"
#include "engine/core/Log.h"

namespace knot {

void Application::Configure(const Config& config) {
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

std::string Application::platform() { return SDL_GetPlatform(); }

std::string Application::version() { return build::kVersion; }

std::string Application::identifier() { return "com.knottoday.game"; }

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
