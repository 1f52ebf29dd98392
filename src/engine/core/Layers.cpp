/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks. The
 * lookups and edits go through Names(), which fills the table with the defaults on first use.
 */
#include "engine/core/Layers.h"

namespace knot {

namespace {
std::array<std::string, LayerMask::kCount> DefaultNames() {
    std::array<std::string, LayerMask::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}
}  // namespace

std::array<std::string, LayerMask::kCount>& LayerMask::Names() {
    static std::array<std::string, kCount> names = DefaultNames();
    return names;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match slot 3.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return Names()[layer];
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[layer] = std::move(name);
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto name : names) {
        int layer = NameToLayer(name);
        // Unknown names add no bit: {"Water", "UI", "Nope"} gives bits 4 and 5, mask 0x30.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

void LayerMask::ResetNames() {
    Names() = DefaultNames();
}

}  // namespace knot
