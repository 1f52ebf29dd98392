/*
 * Keeps process-wide facts in static fields and answers questions about the platform, the
 * installation and web addresses. Configure should run before the device identifier is requested,
 * because it forgets the cached one and sets the folder where it is stored. OpenURL lets an
 * address through to SDL only after IsOpenableURL accepts it.
 */
#include "engine/platform/Application.h"

#include <SDL.h>

#include <cctype>
#include <random>
#include <string>
#include <system_error>

#include "BuildInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

namespace knot {

void Application::Configure(const Config& config) {
    deviceId_.clear();
    lastURL_.clear();
    dev_ = config.dev;
    headless_ = config.headless;
    dataPath_ = config.dataDir;
    if (!dataPath_.empty()) {
        // With an error code a failure does not throw: it is logged, and dataPath_ stays set.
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
        // Only the length is checked. Text of any other size, say 33 characters, is ignored and
        // replaced by a new identifier.
        if (auto text = ReadTextFile(file); text && text->size() == 32) return deviceId_ = *text;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    // Each draw gives its low four bits as one hex digit, so 32 digits carry 128 bits.
    for (int i = 0; i < 32; ++i)
        deviceId_.push_back(kHex[rd() & 15u]);
    std::string error;
    // If writing fails, the identifier still holds for this run, but the next run may draw
    // another.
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
    // SDL allocated the string, so it is released with SDL_free, after path has copied it.
    SDL_free(pref);
    return path;
}

bool Application::IsOpenableURL(std::string_view url) {
    constexpr std::size_t kMaxLength = 2048;
    if (url.empty() || url.size() > kMaxLength) return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        // Printable ASCII only: whatever else belongs in an address arrives percent-encoded.
        if (c <= 0x20 || c >= 0x7f) return false;
        if (std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos) return false;
    }
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    if (scheme == "market") return rest.size() > 2 && rest.substr(0, 2) == "//";
    return false;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableURL(url)) {
        // Shown with its control bytes masked, so a hostile address cannot forge log lines.
        std::string shown(url.substr(0, 200));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        Log::Error("refusing to open '", shown, "': only http, https and market addresses are opened");
        return false;
    }
    // Set before the headless check and the SDL call, so it is remembered even if opening fails.
    // The copy also supplies the terminating null that a string_view may lack.
    lastURL_ = std::string(url);
    if (headless_) {
        Log::Info("headless: not opening ", url);
        return true;
    }
    if (SDL_OpenURL(lastURL_.c_str()) != 0) {
        Log::Error("cannot open ", url, ": ", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace knot
