// Writes the game's icon as PNG files in the hicolor theme's layout:
//   knot-icon DIR SIZE...  ->  DIR/<SIZE>x<SIZE>/apps/knot-today.png
// The build runs it; the install copies DIR to share/icons/hicolor.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "content/GameIcon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: knot-icon DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        int size = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        if (ec != std::errc() || end != arg.data() + arg.size() || size < 16 || size > 1024) {
            std::fprintf(stderr, "knot-icon: a size is a whole number from 16 to 1024, not '%s'\n",
                         arg.c_str());
            return 2;
        }
        const std::string name = arg + "x" + arg;
        const std::filesystem::path folder = dir / name / "apps";
        std::error_code fsError;
        std::filesystem::create_directories(folder, fsError);
        if (fsError) {
            std::fprintf(stderr, "knot-icon: cannot make %s: %s\n", folder.c_str(),
                         fsError.message().c_str());
            return 1;
        }
        knot::Bitmap icon = knot::DrawGameIcon(size);
        if (icon.empty() || !icon.WritePng(folder / "knot-today.png")) return 1;  // the reason is logged
    }
    return 0;
}
