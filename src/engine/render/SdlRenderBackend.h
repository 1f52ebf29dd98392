#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace knot {

// Presents frames through an SDL renderer with SDL_RenderGeometry. Masks are
// drawn into a target texture and applied to masked runs with custom blend
// modes; where the renderer has neither, masked runs draw unmasked (logged once).
class SdlRenderBackend : public RenderBackend {
  public:
    explicit SdlRenderBackend(SDL_Renderer* renderer);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    void Present(const DrawList& frame) override;

  private:
    bool EnsureTargets(int w, int h);
    void DrawRun(const DrawList& frame, const DrawCommand& cmd);
    void DrawMasked(const DrawList& frame, const DrawCommand& cmd);
    // The uploaded copy of a frame's texture, refreshed when its revision grew.
    SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
    void ForgetDeadTextures();

    struct Uploaded {
        std::weak_ptr<const Texture> source;
        SDL_Texture* texture = nullptr;
        std::uint64_t revision = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<std::uint64_t, Uploaded> textures_;

    SDL_Renderer* renderer_;
    SDL_Texture* mask_ = nullptr;
    SDL_Texture* scratch_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    bool masksWork_ = true;
    bool warnedMasks_ = false;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace knot
