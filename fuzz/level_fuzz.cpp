// Feeds arbitrary text to the level parser. Whatever it is given, it either
// returns a level or refuses with a LevelFileError that says where and why;
// any other exception or a crash is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "content/level/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        knot::level::LevelData level = knot::level::ParseLevel(text, "fuzz.json");
        (void)level;
    } catch (const knot::level::LevelFileError& e) {
        const std::string& where = e.where();
        if (e.reason().empty() || where.empty() || (where[0] != '/' && !where.starts_with("at line ")))
            std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "level_fuzz: escaped: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
