#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace knot {

class AudioSource;
class Camera;
class GameObject;
class Transform;
struct Sprite;

struct Vec3Int {
    int x = 0, y = 0, z = 0;
};

// Stateless helpers shared by the whole game. Angles are degrees unless a name
// says radians; a direction angle runs counter-clockwise from +x; screen
// positions are pixels from the bottom-left, GUI positions from the top-left.
namespace Utility {

// The device identifier drawn once per process on a desktop player.
extern std::string temps;
// Folders whose presence marks the BlueStacks Android emulator.
extern const std::array<const char*, 2> s_BlueStacksDirSigs;

// Geometry and coordinates.
float GetAngelBetweenTwoPoint(Vec2 vec1, Vec2 vec2);
Vec2 RadianToVector2(float radian);
Vec2 DegreeToVector2(float degree);
Vec2 RotateAroundAPointWithRadius(float objectWorld_Z_Rot, float angle, float radius, Vec2 centerPos,
                                  bool reversed);
Vec2 WorldToGUIPoint(Vec3 world);
// The GUI rectangle around the object's renderer; empty when it has none.
Rect GUIRectWithObject(const GameObject& go);
Vec2 GetInputMousePosWorldPos();
Vec2 GetCenterOfScreen();
bool IsObjectOffscreen(const Camera& cam, Vec3 worldPos, float topDownBorderMargin, float sideBorderMargin);
// Throws std::out_of_range for an empty list.
Vec2 findNearestHexPos(const std::vector<Vec2>& pos, Vec2 realpos);

// World centres of the cells [start, end) of a grid; any grid type with
// GetCellCenterWorld(Vec3Int) will do.
template <class Grid>
std::vector<Vec2> GetGridRealWorldPos(const Grid& tileMap_, Vec3Int gridBoundStart, Vec3Int gridBoundEnd) {
    std::vector<Vec2> out;
    for (int x = gridBoundStart.x; x < gridBoundEnd.x; ++x)
        for (int y = gridBoundStart.y; y < gridBoundEnd.y; ++y) {
            Vec3 c = tileMap_.GetCellCenterWorld(Vec3Int{x, y, 0});
            out.push_back({c.x, c.y});
        }
    return out;
}

// Screen fitting.
void ResizeSpriteToScreen(const Sprite* s, Transform& t);
void ResizeObjectToScreen(Transform& t, const Camera& c);
float GetScreenAspectRatio();
float GetResizeCoeWithoutLosingAspectRatio(Vec2 currentSize, Vec2 target);
Vec3 GetChildFixedScaleThatWontChangesWhenParentScaleChanges(const Transform* child, const Transform& parent);

// Numbers, strings and masks.
// Every code point of the UTF-8 text is a number character; "" counts.
bool IsNumeric(std::string_view value);
bool DoubleOrFloatNearlyEqual(double a, double b, double numbersToCheckInScientificFormat);
bool IsLayerInLayerMask(int m, int layer);
// The member named by a field access written as text ("info.Money" → "Money");
// anything else throws std::bad_cast. Use through KNOT_VARIABLE_NAME.
std::string MemberNameOf(std::string_view expression);

// Versions "major.minor.patch". Fewer than three parts throw
// std::out_of_range, a part that is not a 32-bit integer std::invalid_argument
// (std::overflow_error when too large).
bool VersionV1IsBiggerEqualThanV2(std::string_view v1, std::string_view v2);
bool VersionV1IsBiggerThanV2(std::string_view v1, std::string_view v2);

// Build, platform and device.
std::vector<std::string> GetAllSceneNames();
bool IsEditorOrPC();
std::string GetDeviceID();
bool IsRunningBlueStacks();
// Copies clip, mute, volume, pitch, play-on-activation, loop and mixer group
// (in that order) onto `newone`. Sources here have no spatial blend: the
// game's sound is flat 2D.
void CopyAudioSourceParams(const AudioSource& source, AudioSource& newone);

}  // namespace Utility

// The values of an enumeration in ascending order; an enumeration that is
// stepped through with Extensions::Next specialises this.
template <class E>
struct EnumValues;

namespace Extensions {

// The value after `src`, wrapping from the last to the first; a value that is
// not listed gives the first.
template <class E>
E Next(E src) {
    static_assert(std::is_enum_v<E>, "Argument is not an Enum");
    constexpr auto values = [] {
        auto v = EnumValues<E>::values;
        std::sort(v.begin(), v.end());
        return v;
    }();
    static_assert(values.size() > 0, "an enumeration needs values to step through");
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == src) return values[(i + 1) % values.size()];
    return values[0];
}

}  // namespace Extensions

}  // namespace knot

// The name of the member an expression reads: KNOT_VARIABLE_NAME(save.Money) is "Money".
#define KNOT_VARIABLE_NAME(expr) ((void)sizeof(expr), ::knot::Utility::MemberNameOf(#expr))
