/*
 * Draws a finished frame through SDL's renderer. Vertices are converted once per frame, then each
 * command draws its run of indices, with textures uploaded on first use and kept in a cache until
 * they go unused. A masked run takes a detour through an off-screen target, where it is multiplied
 * by the frame's mask before it reaches the screen. If the renderer cannot do that, frames with
 * masked runs are rasterised on the CPU and shown as one picture.
 */
#include "engine/render/SdlRenderBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace knot {
namespace {

Uint8 Byte(float v) {
    // Clamping comes first because a value outside 0 to 1 would wrap in a byte. 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// dst = dst * src.a, or dst * (1 - src.a): keeps a masked run inside or outside the mask.
SDL_BlendMode MaskBlend(bool inside) {
    // Colour and alpha are scaled by the same factor, so the scratch stays premultiplied. Where
    // the mask's alpha is 0.25, a quarter of the run is left inside and three quarters outside.
    SDL_BlendFactor f = inside ? SDL_BLENDFACTOR_SRC_ALPHA : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, f, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      f, SDL_BLENDOPERATION_ADD);
}

// The scratch target holds premultiplied colour after drawing onto transparent black.
SDL_BlendMode PremultipliedOver() {
    // The ordinary blend would multiply by alpha a second time: white at half alpha sits in the
    // scratch as 0.5 and would add only 0.25 to the screen.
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
        // Masks need render targets, so without them masked frames go to the software path from
        // the start.
        if (!(info.flags & SDL_RENDERER_TARGETTEXTURE)) masksWork_ = false;
    }
}

// SDL destroys a renderer's textures along with it, so this object must go before the SDL renderer
// it was given.
SdlRenderBackend::~SdlRenderBackend() {
    if (mask_) SDL_DestroyTexture(mask_);
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (picture_) SDL_DestroyTexture(picture_);
    for (auto& [id, up] : uploads_)
        SDL_DestroyTexture(up.texture);
}

SDL_Texture* SdlRenderBackend::Upload(const Texture& texture) {
    const Bitmap& img = texture.image();
    if (img.empty()) return nullptr;
    Uploaded& up = uploads_[texture.id()];
    // Stamped before the early return below, so that drawing from the cache also counts as use and
    // holds off eviction.
    up.lastFrame = frame_;
    if (up.texture && up.version == texture.version()) return up.texture;
    int w = 0, h = 0;
    // An SDL texture cannot be resized, so a new image size needs a new texture; at the same size
    // only the pixels are replaced.
    if (up.texture && (SDL_QueryTexture(up.texture, nullptr, nullptr, &w, &h) != 0 || w != img.width() ||
                       h != img.height())) {
        SDL_DestroyTexture(up.texture);
        up.texture = nullptr;
    }
    if (!up.texture) {
        up.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       img.width(), img.height());
        if (!up.texture) {
            Log::Error("cannot create a ", img.width(), "x", img.height(), " texture: ", SDL_GetError());
            // Drops the entry made above, so the cache holds no null texture and the next use
            // tries again.
            uploads_.erase(texture.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(up.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(up.texture, texture.smooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(up.texture, nullptr, img.data(), img.width() * 4);
    up.version = texture.version();
    return up.texture;
}

// Textures a frame no longer uses go after a few seconds, so dropped texts do not pile up.
void SdlRenderBackend::EvictUnused() {
    constexpr std::uint64_t kKeepFrames = 300;
    std::erase_if(uploads_, [&](auto& entry) {
        // Present calls this every 60 frames, so a texture lives somewhat longer than the limit:
        // last used in frame 100, it survives the sweep at 360 (260 frames) and goes at 420 (320
        // frames).
        if (frame_ - entry.second.lastFrame <= kKeepFrames) return false;
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

// Draws and presents the whole frame by itself, so the caller must not present again.
void SdlRenderBackend::PresentInSoftware(const DrawList& frame) {
    Bitmap image = software_.Render(frame);
    if (image.empty()) return;
    if (!picture_ || pictureW_ != image.width() || pictureH_ != image.height()) {
        if (picture_) SDL_DestroyTexture(picture_);
        // RGBA32 is R, G, B, A in memory on any machine, as the Bitmap keeps them.
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     image.width(), image.height());
        pictureW_ = image.width();
        pictureH_ = image.height();
        if (!picture_) {
            Log::Error("cannot create the frame texture: ", SDL_GetError());
            return;
        }
        // The picture already holds the background and covers the whole target, so it replaces
        // what is there instead of blending.
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(picture_, nullptr, image.data(), image.width() * 4);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlRenderBackend::EnsureTargets(int w, int h) {
    if (!masksWork_) return false;
    // The targets match the frame's size pixel for pixel and are rebuilt only when that size
    // changes.
    if (mask_ && targetW_ == w && targetH_ == h) return true;
    if (mask_) SDL_DestroyTexture(mask_);
    if (scratch_) SDL_DestroyTexture(scratch_);
    mask_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    targetW_ = w;
    targetH_ = h;
    // Whether a renderer accepts a custom blend mode shows only when it is set, so that is tried
    // here, before anything masked is drawn.
    if (!mask_ || !scratch_ || SDL_SetTextureBlendMode(scratch_, PremultipliedOver()) != 0) {
        Log::Warning("no sprite masks on this renderer (", SDL_GetError(),
                     "); frames with masks are drawn in software");
        // Final for this backend: later calls return at the top without trying or warning again.
        masksWork_ = false;
        warnedMasks_ = true;
        return false;
    }
    return true;
}

void SdlRenderBackend::DrawRun(const DrawList& frame, const DrawCommand& cmd) {
    if (cmd.indexCount <= 0) return;
    SDL_Texture* texture = cmd.texture ? Upload(*cmd.texture) : nullptr;
    // Indices count from the start of the frame's vertex list, so every run passes all the
    // vertices and only the index range moves.
    if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           frame.indices.data() + cmd.firstIndex, cmd.indexCount) != 0) {
        if (!warnedGeometry_) Log::Error("SDL_RenderGeometry failed: ", SDL_GetError());
        // A failure would tend to repeat for every run of every frame, so it is logged once.
        warnedGeometry_ = true;
    }
}

void SdlRenderBackend::DrawMasked(const DrawList& frame, const DrawCommand& cmd) {
    // The scratch is shared by all masked runs, so each one clears it to transparent first, or the
    // previous run would show again.
    SDL_SetRenderTarget(renderer_, scratch_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    DrawRun(frame, cmd);
    bool ok =
        SDL_SetTextureBlendMode(mask_, MaskBlend(cmd.mask == MaskInteraction::VisibleInsideMask)) == 0 &&
        SDL_RenderCopy(renderer_, mask_, nullptr, nullptr) == 0;
    // Back to the screen before the check, as both outcomes draw there.
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!ok) {
        // This frame shows the run unmasked; the next ones go through the software fallback.
        if (!warnedMasks_)
            Log::Warning("no sprite masks on this renderer (", SDL_GetError(),
                         "); frames with masks are drawn in software");
        warnedMasks_ = true;
        masksWork_ = false;
        DrawRun(frame, cmd);
        return;
    }
    SDL_RenderCopy(renderer_, scratch_, nullptr, nullptr);
}

void SdlRenderBackend::Present(const DrawList& frame) {
    // Counted before any drawing, so uploads are stamped with this frame's number.
    ++frame_;
    if (frame_ % 60 == 0) EvictUnused();
    vertices_.resize(frame.vertices.size());
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        const DrawVertex& v = frame.vertices[i];
        vertices_[i] = {
            {v.x, v.y}, {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)}, {v.u, v.v}};
    }
    const Color bg = frame.clearColor;
    SDL_SetRenderTarget(renderer_, nullptr);
    // Clears ignore the blend mode; every run blends.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(renderer_);

    // Only runs that are cut by a mask matter; a frame with masks but nothing under them needs no
    // targets and draws the plain way.
    bool anyMasked = std::any_of(frame.commands.begin(), frame.commands.end(), [](const DrawCommand& c) {
        return !c.toMask && c.mask != MaskInteraction::None && c.indexCount > 0;
    });
    bool masking = anyMasked && EnsureTargets(frame.width, frame.height);
    if (anyMasked && !masking) {
        PresentInSoftware(frame);
        return;
    }
    if (masking) {
        SDL_SetRenderTarget(renderer_, mask_);
        // Alpha 0 means outside every mask: where no mask draws, runs kept inside vanish and runs
        // kept outside show in full.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // Mask runs draw white with their coverage as alpha.
        for (const DrawCommand& cmd : frame.commands)
            if (cmd.toMask) DrawRun(frame, cmd);
        // The mask is complete at this point, before the first masked run reads it.
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    // Runs keep the order of the list, masked or not, since later ones must cover earlier ones.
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
