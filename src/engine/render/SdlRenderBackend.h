#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareRenderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace knot {

// Presents frames through an SDL renderer with SDL_RenderGeometry. Masks are
// drawn into a target texture and applied to masked runs with custom blend
// modes; a renderer without those gets frames that use masks drawn by the
// software rasteriser and shown as a texture.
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
    void PresentInSoftware(const DrawList& frame);
    SDL_Texture* Upload(const Texture& texture);
    void EvictUnused();

    SDL_Renderer* renderer_;
    SDL_Texture* mask_ = nullptr;
    SDL_Texture* scratch_ = nullptr;
    SDL_Texture* picture_ = nullptr;  // the software fallback's frame
    int pictureW_ = 0, pictureH_ = 0;
    SoftwareRenderer software_;
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<std::uint64_t, Uploaded> uploads_;  // by Texture id
    std::uint64_t frame_ = 0;
    int targetW_ = 0, targetH_ = 0;
    bool masksWork_ = true;
    bool warnedMasks_ = false;
    bool warnedGeometry_ = false;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace knot
