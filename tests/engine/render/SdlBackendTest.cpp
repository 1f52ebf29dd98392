#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/SdlRenderBackend.h"

namespace knot {
namespace {

// The window's backend draws textured runs (text) as the rasteriser does;
// SDL's own software renderer stands in for a window here.
TEST(SdlBackendTest, TexturedRunsSampleTheirTextureTintedByTheVertexColour) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        SdlRenderBackend backend(renderer);
        auto tex = std::make_shared<Texture>(Bitmap(2, 2, Color32{255, 255, 255, 255}));
        tex->EditPixels().data()[3] = 0;  // top-left texel transparent
        DrawList list;
        list.Reset(40, 40, Color::White());
        list.SetState(false, MaskInteraction::None, tex);
        const Vec2 corners[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        list.TexturedQuad(corners, uv, {0, 0, 1, 1});
        backend.Present(list);
        // A changed texture is uploaded again: now every texel is clear.
        tex->SetImage(Bitmap(2, 2, Color32{255, 255, 255, 0}));
        backend.Present(list);
        SDL_LockSurface(surface);
        auto at = [&](int x, int y) {
            const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
            return Color32{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(at(27, 27), (Color32{255, 255, 255, 255}));
        SDL_UnlockSurface(surface);
        tex->SetImage(Bitmap(2, 2, Color32{255, 255, 255, 255}));
        tex->EditPixels().data()[3] = 0;
        backend.Present(list);
        SDL_LockSurface(surface);
        EXPECT_EQ(at(27, 27), (Color32{0, 0, 255, 255}));
        EXPECT_EQ(at(12, 12), (Color32{255, 255, 255, 255}));
        EXPECT_EQ(at(5, 5), (Color32{255, 255, 255, 255}));
        SDL_UnlockSurface(surface);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace knot
