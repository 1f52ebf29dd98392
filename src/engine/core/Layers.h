#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace knot {

inline constexpr const char* kTagUntagged = "Untagged";
inline constexpr const char* kTagMainCamera = "MainCamera";

// The 32 layers of the project, by name. The engine names the first few;
// content names the game's own at start-up.
class LayerMask {
  public:
    static constexpr int kCount = 32;

    static int NameToLayer(std::string_view name);  // -1 when no layer has the name
    static const std::string& LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    static void ResetNames();

  private:
    static std::array<std::string, kCount>& Names();
};

}  // namespace knot
