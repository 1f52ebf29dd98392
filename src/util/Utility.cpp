/*
 * A collection of free helpers for angles, screen and world coordinates, fitting objects to the
 * view, text and version parsing, and device queries. Most are independent calculations; those
 * that need the main camera return a zero result or stop early when there is none. The version
 * comparisons share ParseVersion, which splits the text and hands each part to ParseInt32, and
 * IsNumeric decodes its text through NextCodePoint. The one piece of state kept between calls is
 * temps, the generated device identifier.
 */
#include "util/Utility.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <typeinfo>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace knot::Utility {

std::string temps;
const std::array<const char*, 2> s_BlueStacksDirSigs = {"/sdcard/windows/BstSharedFolder",
                                                        "/mnt/windows/BstSharedFolder"};

namespace {
StaticReset resetTemps([] { temps.clear(); });
}  // namespace

float GetAngelBetweenTwoPoint(Vec2 vec1, Vec2 vec2) {
    Vec2 d = vec2 - vec1;
    double n = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    // Coinciding points have no direction and give 0. The clamp keeps a rounding error from
    // pushing the ratio outside the domain of acos, which would return NaN.
    float u = n < 1e-15 ? 0.0f : static_cast<float>(std::acos(std::clamp(d.x / n, -1.0, 1.0))) * kRad2Deg;
    // The arccosine covers 0 to 180 only, so the sign comes from whether the second point is
    // lower. From (0, 0) to (0, -1) it gives 90, negated to -90 and shifted to 270.
    float signedAngle = vec2.y < vec1.y ? -u : u;
    if (signedAngle < 0) signedAngle += 360.0f;
    return signedAngle;
}

Vec2 RadianToVector2(float radian) {
    return {std::cos(radian), std::sin(radian)};
}

Vec2 DegreeToVector2(float degree) {
    return RadianToVector2(degree * kDeg2Rad);
}

Vec2 RotateAroundAPointWithRadius(float objectWorld_Z_Rot, float angle, float radius, Vec2 centerPos,
                                  bool reversed) {
    // Taking off 90 degrees makes angle 0 point right and 90 point up when the object is
    // unrotated: at 90 theta is 0, giving the centre plus the radius in y. The reversed form
    // yields the point diametrically opposite.
    float theta = (angle - objectWorld_Z_Rot - 90.0f) * kDeg2Rad;
    float s = radius * std::sin(theta), c = radius * std::cos(theta);
    if (!reversed) return {centerPos.x - s, centerPos.y + c};
    return {centerPos.x + s, centerPos.y - c};
}

Vec2 WorldToGUIPoint(Vec3 world) {
    Camera* cam = Camera::main();
    if (!cam) return {};
    Vec3 screen = cam->WorldToScreenPoint(world);
    // Screen points count y from the bottom and GUI points from the top, hence the flip.
    return {screen.x, static_cast<float>(Screen::height) - screen.y};
}

Rect GUIRectWithObject(const GameObject& go) {
    const Renderer* r = go.GetComponent<Renderer>();
    if (!r) return {};
    Bounds b = r->bounds();
    Vec3 lo = b.min(), hi = b.max();
    // Starts from an inverted, impossible range so that the first projected corner replaces all
    // four limits.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the far or near side per axis: i = 5 takes hi.x, lo.y and
        // hi.z. All eight corners are needed, since under perspective or rotation any of them can
        // be outermost.
        Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        Vec2 g = WorldToGUIPoint(corner);
        minX = std::min(minX, g.x);
        minY = std::min(minY, g.y);
        maxX = std::max(maxX, g.x);
        maxY = std::max(maxY, g.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 GetInputMousePosWorldPos() {
    Camera* cam = Camera::main();
    if (!cam) return {};
    Vec2 p = Input::mousePosition();
    // The depth is the distance from the camera to the plane z = 0, which holds for an unrotated
    // camera placed at negative z.
    Vec3 w = cam->ScreenToWorldPoint({p.x, p.y, -cam->transform().position().z});
    return {w.x, w.y};
}

Vec2 GetCenterOfScreen() {
    Camera* cam = Camera::main();
    if (!cam) return {};
    Vec3 w = cam->ViewportToWorldPoint({0.5f, 0.5f, 0});
    return {w.x, w.y};
}

bool IsObjectOffscreen(const Camera& cam, Vec3 worldPos, float topDownBorderMargin, float sideBorderMargin) {
    Vec3 s = cam.WorldToScreenPoint(worldPos);
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // Margins are in pixels and shrink the visible area, with the border itself counted as
    // outside: at a width of 1080 and a side margin of 10, both x = 10 and x = 1070 are off
    // screen. Depth is not considered.
    return s.x <= sideBorderMargin || s.y <= topDownBorderMargin || s.x >= w - sideBorderMargin ||
           s.y >= h - topDownBorderMargin;
}

Vec2 findNearestHexPos(const std::vector<Vec2>& pos, Vec2 realpos) {
    if (pos.empty()) throw std::out_of_range("findNearestHexPos: the list of positions is empty");
    std::size_t best = 0;
    float bestDist = Vec2::Distance(pos[0], realpos);
    for (std::size_t i = 1; i < pos.size(); ++i) {
        float d = Vec2::Distance(pos[i], realpos);
        // The strict comparison keeps the earlier position when two are equally near.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return pos[best];
}

void ResizeSpriteToScreen(const Sprite* s, Transform& t) {
    if (!s) return;
    // Resets the scale before the checks below, so a missing camera or a sprite without extent
    // leaves it at 1.
    t.SetLocalScale({1, 1, 1});
    Camera* cam = Camera::main();
    if (!cam) return;
    float h = 2.0f * cam->orthographicSize;
    float w = h / static_cast<float>(Screen::height) * static_cast<float>(Screen::width);
    Vec3 size = s->bounds().size();
    if (size.x == 0 || size.y == 0) return;
    // Each axis is stretched separately, so proportions may change. With an orthographic size of 5
    // on a 1080 by 1920 screen the view is 5.625 by 10 units, and a 2 by 2 sprite gets the scale
    // (2.8125, 5).
    t.SetLocalScale({w / size.x, h / size.y, t.localScale().z});
}

void ResizeObjectToScreen(Transform& t, const Camera& c) {
    float k =
        2.0f * c.orthographicSize * static_cast<float>(Screen::width) / static_cast<float>(Screen::height);
    // The factor is the width of the view in world units, so an object one unit wide spans the
    // screen from side to side.
    t.SetLocalScale({k, k, k});
}

float GetScreenAspectRatio() {
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // Divides the shorter side by the longer, so 1080 by 1920 gives 0.5625 in either orientation.
    return h < w ? w / h : h / w;
}

float GetResizeCoeWithoutLosingAspectRatio(Vec2 currentSize, Vec2 target) {
    // The result is a relative growth, not a scale: from (2, 4) to (3, 8) the axes allow 0.5 and
    // 1, so 0.5 is returned and the size may be multiplied by 1.5. Both current sides must be
    // non-zero.
    return std::min((target.x - currentSize.x) / currentSize.x, (target.y - currentSize.y) / currentSize.y);
}

Vec3 GetChildFixedScaleThatWontChangesWhenParentScaleChanges(const Transform*, const Transform& parent) {
    Vec3 s = parent.localScale();
    // The reciprocal cancels the parent's scale: a parent at (2, 4, 1) gives (0.5, 0.25, 1). No
    // parent axis may be zero.
    return {1.0f / s.x, 1.0f / s.y, 1.0f / s.z};
}

namespace {

// Decodes one UTF-8 code point; false on a malformed sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    // The leading bits of the first byte give the sequence length; a stray continuation byte
    // matches none of the patterns and yields 0.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    // The shifted mask strips the length marker, leaving 5, 4 or 3 payload bits for lengths 2, 3
    // and 4. The bytes C2 B2 thus give 2, then 2 * 64 + 0x32 = 0xB2.
    cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b >> 6) != 0x2) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The index moves on success alone, so a caller must stop on false or it would read the same
    // byte again.
    i += static_cast<std::size_t>(len);
    return true;
}

// Code points of the Unicode number categories (decimal digits, letter
// numbers such as Roman numerals, and other numbers such as superscripts,
// fractions and circled numbers), as ranges.
constexpr std::pair<char32_t, char32_t> kNumberRanges[] = {
    {0x0030, 0x0039},   {0x00B2, 0x00B3}, {0x00B9, 0x00B9},   {0x00BC, 0x00BE},   {0x0660, 0x0669},
    {0x06F0, 0x06F9},   {0x07C0, 0x07C9}, {0x0966, 0x096F},   {0x09E6, 0x09EF},   {0x09F4, 0x09F9},
    {0x0A66, 0x0A6F},   {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F},   {0x0B72, 0x0B77},   {0x0BE6, 0x0BF2},
    {0x0C66, 0x0C6F},   {0x0C78, 0x0C7E}, {0x0CE6, 0x0CEF},   {0x0D58, 0x0D5E},   {0x0D66, 0x0D78},
    {0x0DE6, 0x0DEF},   {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9},   {0x0F20, 0x0F33},   {0x1040, 0x1049},
    {0x1090, 0x1099},   {0x1369, 0x137C}, {0x16EE, 0x16F0},   {0x17E0, 0x17E9},   {0x17F0, 0x17F9},
    {0x1810, 0x1819},   {0x1946, 0x194F}, {0x19D0, 0x19DA},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},
    {0x1B50, 0x1B59},   {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49},   {0x1C50, 0x1C59},   {0x2070, 0x2070},
    {0x2074, 0x2079},   {0x2080, 0x2089}, {0x2150, 0x2182},   {0x2185, 0x2189},   {0x2460, 0x249B},
    {0x24EA, 0x24FF},   {0x2776, 0x2793}, {0x2CFD, 0x2CFD},   {0x3007, 0x3007},   {0x3021, 0x3029},
    {0x3038, 0x303A},   {0x3192, 0x3195}, {0x3220, 0x3229},   {0x3248, 0x324F},   {0x3251, 0x325F},
    {0x3280, 0x3289},   {0x32B1, 0x32BF}, {0xA620, 0xA629},   {0xA6E6, 0xA6EF},   {0xA830, 0xA835},
    {0xA8D0, 0xA8D9},   {0xA900, 0xA909}, {0xA9D0, 0xA9D9},   {0xA9F0, 0xA9F9},   {0xAA50, 0xAA59},
    {0xABF0, 0xABF9},   {0xFF10, 0xFF19}, {0x10107, 0x10133}, {0x104A0, 0x104A9}, {0x1D7CE, 0x1D7FF},
    {0x1F100, 0x1F10C},
};

bool IsNumberCodePoint(char32_t cp) {
    for (auto [lo, hi] : kNumberRanges)
        if (cp >= lo && cp <= hi) return true;
    return false;
}

struct Triple {
    // The defaulted comparison goes through the fields in declaration order, so major must stay
    // first and patch last.
    int major, minor, patch;
    auto operator<=>(const Triple&) const = default;
};

int ParseInt32(std::string_view part) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!part.empty() && isSpace(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && isSpace(part.back()))
        part.remove_suffix(1);
    bool negative = false;
    if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
        negative = part.front() == '-';
        part.remove_prefix(1);
    }
    if (part.empty()) throw std::invalid_argument("a version part is not a whole number");
    long long v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') throw std::invalid_argument("a version part is not a whole number");
        v = v * 10 + (c - '0');
        // Tested after each digit, so v cannot overflow however long the text is. The limit is one
        // above the largest int to let -2147483648 through; the positive case is caught after the
        // sign is applied.
        if (v > 2147483648LL) throw std::overflow_error("a version part is too large");
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) throw std::overflow_error("a version part is too large");
    return static_cast<int>(v);
}

Triple ParseVersion(std::string_view v) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = v.find('.', start);
        parts.push_back(
            v.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 3) throw std::out_of_range("a version needs three parts: '" + std::string(v) + "'");
    return {ParseInt32(parts[0]), ParseInt32(parts[1]), ParseInt32(parts[2])};
}

}  // namespace

bool IsNumeric(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size()) {
        char32_t cp = 0;
        // Each code point must be a number character, so signs and decimal points fail: "12"
        // passes, "-1" and "1.5" do not. Empty text never enters the loop and counts as numeric.
        if (!NextCodePoint(value, i, cp) || !IsNumberCodePoint(cp)) return false;
    }
    return true;
}

bool DoubleOrFloatNearlyEqual(double a, double b, double eps) {
    constexpr double kMinNormal = 2.2250738585072014e-308;
    // Settles equal infinities before the subtraction below would turn them into NaN, and treats
    // two NaNs as equal.
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    double diff = std::fabs(a - b);
    // Near zero a relative error is meaningless, so the difference is held against a tiny absolute
    // bound instead.
    if (a == 0 || b == 0 || std::fabs(a) + std::fabs(b) < kMinNormal) return diff < eps * kMinNormal;
    // Relative to the sum of both magnitudes: 100 and 101 differ by 1 / 201, about 0.005.
    return diff / (std::fabs(a) + std::fabs(b)) < eps;
}

bool IsLayerInLayerMask(int m, int layer) {
    std::uint32_t mask = static_cast<std::uint32_t>(m);
    // Masking with 31 keeps the shift defined, so layer 32 wraps to 0. With a mask of 5, layer 2
    // adds no new bit and is in it, while layer 1 would make it 7 and is not.
    std::uint32_t bit = 1u << (static_cast<std::uint32_t>(layer) & 31u);
    return (mask | bit) == mask;
}

std::string MemberNameOf(std::string_view expression) {
    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (!expression.empty() && std::isspace(static_cast<unsigned char>(expression.back())))
        expression.remove_suffix(1);
    std::size_t end = expression.size();
    std::size_t start = end;
    while (start > 0 && isIdent(expression[start - 1]))
        --start;
    std::string_view before = expression.substr(0, start);
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())))
        before.remove_suffix(1);
    // Takes the last name of a member access: "player.health" gives "health". A bare name, a call
    // ending in a bracket or a name starting with a digit throws.
    bool memberAccess = before.ends_with(".") || before.ends_with("->") || before.ends_with("::");
    if (start == end || !memberAccess || std::isdigit(static_cast<unsigned char>(expression[start])))
        throw std::bad_cast();
    return std::string(expression.substr(start));
}

bool VersionV1IsBiggerEqualThanV2(std::string_view v1, std::string_view v2) {
    Triple a = ParseVersion(v1), b = ParseVersion(v2);
    // Compares numerically part by part, so 1.10.0 ranks above 1.9.0.
    return !(a < b);
}

bool VersionV1IsBiggerThanV2(std::string_view v1, std::string_view v2) {
    Triple a = ParseVersion(v1), b = ParseVersion(v2);
    if (a < b) return false;
    return v1 != v2;
}

std::vector<std::string> GetAllSceneNames() {
    std::vector<std::string> names;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return names;
    SceneManager& sm = engine->sceneManager();
    for (int i = 0; i < sm.sceneCountInBuildSettings(); ++i)
        names.push_back(SceneManager::NameFromPath(sm.GetScenePathByBuildIndex(i)));
    return names;
}

bool IsEditorOrPC() {
    return Application::isEditor() || !Application::isMobilePlatform();
}

std::string GetDeviceID() {
    if (Application::isEditor()) return "test29";
    if (!IsEditorOrPC()) return Application::deviceUniqueIdentifier();
    // Generated once and kept in temps, so repeated calls agree until it is cleared; the editor
    // and mobile devices have returned before this.
    if (temps.empty()) temps = std::to_string(Random::Range(1000000, 9999999));
    return temps;
}

bool IsRunningBlueStacks() {
    std::error_code ec;
    for (const char* dir : s_BlueStacksDirSigs)
        if (std::filesystem::exists(dir, ec)) return true;
    return false;
}

void CopyAudioSourceParams(const AudioSource& source, AudioSource& newone) {
    // Copies these settings alone; other properties of the target stay as they are, and playback
    // is not started here.
    newone.clip = source.clip;
    newone.mute = source.mute;
    newone.volume = source.volume;
    newone.pitch = source.pitch;
    newone.playOnAwake = source.playOnAwake;
    newone.loop = source.loop;
    newone.outputAudioMixerGroup = source.outputAudioMixerGroup;
}

}  // namespace knot::Utility
