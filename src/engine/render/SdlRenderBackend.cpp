#include "engine/render/SdlRenderBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace knot {
namespace {

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// dst = dst * src.a, or dst * (1 - src.a): keeps a masked run inside or outside the mask.
SDL_BlendMode MaskBlend(bool inside) {
    SDL_BlendFactor f = inside ? SDL_BLENDFACTOR_SRC_ALPHA : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, f, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      f, SDL_BLENDOPERATION_ADD);
}

// The scratch target holds premultiplied colour after drawing onto transparent black.
SDL_BlendMode PremultipliedOver() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        Log::Info("renderer: ", info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "",
                  (info.flags & SDL_RENDERER_ACCELERATED) ? ", accelerated" : ", software");
        if (!(info.flags & SDL_RENDERER_TARGETTEXTURE)) masksWork_ = false;
    }
}

SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (mask_) SDL_DestroyTexture(mask_);
    if (scratch_) SDL_DestroyTexture(scratch_);
}

bool SdlRenderBackend::EnsureTargets(int w, int h) {
    if (!masksWork_) return false;
    if (mask_ && targetW_ == w && targetH_ == h) return true;
    if (mask_) SDL_DestroyTexture(mask_);
    if (scratch_) SDL_DestroyTexture(scratch_);
    mask_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    targetW_ = w;
    targetH_ = h;
    if (!mask_ || !scratch_ || SDL_SetTextureBlendMode(scratch_, PremultipliedOver()) != 0) {
        Log::Warning("sprite masks are off on this renderer: ", SDL_GetError());
        masksWork_ = false;
        warnedMasks_ = true;
        return false;
    }
    return true;
}

SDL_Texture* SdlRenderBackend::Upload(const std::shared_ptr<const Texture>& source) {
    Uploaded& up = textures_[source->id];
    const Bitmap& px = source->pixels;
    if (up.texture && (up.width != px.width() || up.height != px.height())) {
        SDL_DestroyTexture(up.texture);
        up.texture = nullptr;
    }
    if (!up.texture) {
        up.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       px.width(), px.height());
        if (!up.texture) {
            static bool warned = false;
            if (!warned)
                Log::Error("cannot create a ", px.width(), "x", px.height(), " texture: ", SDL_GetError());
            warned = true;
            textures_.erase(source->id);
            return nullptr;
        }
        SDL_SetTextureBlendMode(up.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(up.texture, SDL_ScaleModeLinear);
        up.source = source;
        up.width = px.width();
        up.height = px.height();
        up.revision = source->revision + 1;  // forces the first upload
    }
    if (up.revision != source->revision) {
        SDL_UpdateTexture(up.texture, nullptr, px.data(), px.width() * 4);
        up.revision = source->revision;
    }
    return up.texture;
}

void SdlRenderBackend::ForgetDeadTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderBackend::DrawRun(const DrawList& frame, const DrawCommand& cmd) {
    if (cmd.indexCount <= 0) return;
    SDL_Texture* texture = nullptr;
    if (cmd.texture && !cmd.texture->pixels.empty()) {
        texture = Upload(cmd.texture);
        if (!texture) return;
    }
    if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           frame.indices.data() + cmd.firstIndex, cmd.indexCount) != 0) {
        static bool warned = false;
        if (!warned) Log::Error("SDL_RenderGeometry failed: ", SDL_GetError());
        warned = true;
    }
}

void SdlRenderBackend::DrawMasked(const DrawList& frame, const DrawCommand& cmd) {
    SDL_SetRenderTarget(renderer_, scratch_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    DrawRun(frame, cmd);
    bool ok =
        SDL_SetTextureBlendMode(mask_, MaskBlend(cmd.mask == MaskInteraction::VisibleInsideMask)) == 0 &&
        SDL_RenderCopy(renderer_, mask_, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!ok) {
        if (!warnedMasks_) Log::Warning("sprite masks are off on this renderer: ", SDL_GetError());
        warnedMasks_ = true;
        masksWork_ = false;
        DrawRun(frame, cmd);
        return;
    }
    SDL_RenderCopy(renderer_, scratch_, nullptr, nullptr);
}

void SdlRenderBackend::Present(const DrawList& frame) {
    vertices_.resize(frame.vertices.size());
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        const DrawVertex& v = frame.vertices[i];
        vertices_[i] = {
            {v.x, v.y}, {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)}, {v.u, v.v}};
    }
    ForgetDeadTextures();
    const Color bg = frame.clearColor;
    SDL_SetRenderTarget(renderer_, nullptr);
    // Clears ignore the blend mode; every run blends.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(renderer_);

    bool anyMasked = std::any_of(frame.commands.begin(), frame.commands.end(), [](const DrawCommand& c) {
        return !c.toMask && c.mask != MaskInteraction::None && c.indexCount > 0;
    });
    bool masking = anyMasked && EnsureTargets(frame.width, frame.height);
    if (anyMasked && !masking && !warnedMasks_) {
        Log::Warning("sprite masks are off on this renderer; masked sprites draw in full");
        warnedMasks_ = true;
    }
    if (masking) {
        SDL_SetRenderTarget(renderer_, mask_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // Mask runs draw white with their coverage as alpha.
        for (const DrawCommand& cmd : frame.commands)
            if (cmd.toMask) DrawRun(frame, cmd);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    for (const DrawCommand& cmd : frame.commands) {
        if (cmd.toMask) continue;
        if (cmd.mask != MaskInteraction::None && masking)
            DrawMasked(frame, cmd);
        else
            DrawRun(frame, cmd);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace knot
