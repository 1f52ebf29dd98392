/*
 * Turns the text of a level file into LevelData, or throws a LevelFileError that names the file,
 * the place in it and the reason. LoadLevelFile reads the text, ParseLevel parses the JSON and a
 * LevelReader walks the sections. Each JSON object is wrapped in an Obj, which remembers the keys
 * asked for, so that Done can reject the rest. Ids and references are gathered during the walk and
 * matched by Resolve after it, so a reference may come before the thing it names. CheckTips runs
 * last, because it compares sections with each other and relies on rope ids that Resolve has
 * accepted.
 */
#include "content/level/LevelFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "engine/platform/FileIO.h"

namespace knot::level {
namespace {

using nlohmann::json;

// Files are hand-written; anything bigger than this is not a level.
constexpr std::size_t kMaxFileBytes = 4 << 20;
// Passed to ForEach, which fails on a longer list before reading its first entity.
constexpr std::size_t kMaxEntities = 2000;
// Limit for both coordinates of a point, in either direction.
constexpr float kMaxCoordinate = 1000;

// Escapes a key for use in a JSON Pointer: "a/b~c" becomes "a~1b~0c". Going character by character
// keeps the '~' written for a '/' from being escaped again.
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// The names carry their article because they are put straight after "found " in the messages.
// Whole, unsigned and floating numbers share the default branch.
const char* TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::discarded:
            return "nothing";
        default:
            return "a number";
    }
}

class Reader;

// One JSON object being read: every key must be taken, so Done() can name
// the ones left over.
class Obj {
  public:
    // Fails unless j is an object. The reader and the JSON are held by reference, so both must
    // outlive this Obj; the path is its own copy.
    Obj(const Reader& r, const json& j, std::string path);

    // Does not mark the key as taken. A key that is tested here but not read afterwards is still
    // reported by Done.
    bool Has(const char* key) const { return j_.contains(key); }
    // Looks the key up and marks it as taken, giving nullptr when it is missing. A key written as
    // null is not missing: it gives a pointer to a null value, which then fails the caller's type
    // check.
    const json* Get(const char* key) {
        auto it = j_.find(key);
        if (it == j_.end()) return nullptr;
        used_.insert(key);
        return &*it;
    }
    std::string PathOf(const char* key) const { return path_ + "/" + EscapePointerToken(key); }
    const std::string& path() const { return path_; }

    // In the getters with a fallback, the fallback is returned as it stands when the key is
    // missing. The limits are applied to values from the file, not to the fallback.
    bool Bool(const char* key, bool fallback);
    float Float(const char* key, float fallback, float min = -1e9f, float max = 1e9f);
    int Int(const char* key, int fallback, int min = -1000000, int max = 1000000);
    std::string String(const char* key, std::string fallback = {});
    std::string RequiredString(const char* key);
    Vec2 Point(const char* key, Vec2 fallback);
    std::optional<Vec2> OptPoint(const char* key);
    Color ColorOf(const char* key, Color fallback);
    std::optional<Color> OptColor(const char* key);
    std::vector<std::string> Strings(const char* key);
    template <class E>
    E Enum(const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> names);
    // Call it after the last getter, since a key not yet asked for counts as unknown.
    void Done();

  private:
    const Reader& r_;
    const json& j_;
    std::string path_;
    // Keys handed out by Get so far. Being a set, it lets the same key be read twice without harm.
    std::set<std::string> used_;
};

// Checks single JSON values and converts them to engine types. It also holds the file name, so
// every failure raised through Fail can tell which file it came from.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}
    // The getters count on this not returning: they go on to use the value with no further check.
    // The root object has an empty path, which is shown as "/".
    [[noreturn]] void Fail(const std::string& path, const std::string& reason) const {
        throw LevelFileError(file_, path.empty() ? "/" : path, reason);
    }
    float Number(const json& j, const std::string& path, float min, float max) const {
        if (!j.is_number()) Fail(path, std::string("expected a number, found ") + TypeName(j));
        double v = j.get<double>();
        // A NaN would slip through the range test below, because comparing it with a limit is
        // false both ways.
        if (!std::isfinite(v)) Fail(path, "the number is not finite");
        if (v < min || v > max)
            Fail(path, "the value " + j.dump() + " is out of range [" + Short(min) + ", " + Short(max) + "]");
        return static_cast<float>(v);
    }
    // Gives the two coordinates paths of their own, so [3, 2000] is reported at "/1" under the
    // point and not at the point as a whole.
    Vec2 PointOf(const json& j, const std::string& path) const {
        if (!j.is_array() || j.size() != 2)
            Fail(path, std::string("expected a point [x, y], found ") + TypeName(j));
        return {Number(j[0], path + "/0", -kMaxCoordinate, kMaxCoordinate),
                Number(j[1], path + "/1", -kMaxCoordinate, kMaxCoordinate)};
    }
    // Reads two hexadecimal digits per channel and scales them to 0..1: "#ff8000" gives 1, about
    // 0.502 (128 / 255) and 0, with alpha 1.
    Color ColorFrom(const json& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, std::string("expected a colour \"#rrggbb\", found ") + TypeName(j));
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Seven characters are a colour without alpha, nine one with it. The pair loop below needs
        // this odd length, or s[i + 1] could run past the last digit.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            Fail(path, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
        // Alpha starts at 1 and stays so for the short form, whose loop fills three channels.
        float c[4] = {0, 0, 0, 1};
        // i steps over the digit pairs after the '#', and k counts the channels: i = 1, 3, 5 fill
        // red, green and blue, and i = 7 fills alpha.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = hex(s[i]), lo = hex(s[i + 1]);
            if (hi < 0 || lo < 0) Fail(path, "\"" + s + "\" is not a hexadecimal colour");
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {c[0], c[1], c[2], c[3]};
    }
    const std::string& file() const { return file_; }

  private:
    // The limit as a designer writes it: 0.1, not the double nearest the float 0.1f.
    static std::string Short(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    std::string file_;
};

// The type is checked on construction, so the getters can take it for granted that they search an
// object. The message uses path_, as the parameter has been moved from by then.
Obj::Obj(const Reader& r, const json& j, std::string path) : r_(r), j_(j), path_(std::move(path)) {
    if (!j.is_object()) r_.Fail(path_, std::string("expected an object, found ") + TypeName(j));
}

// Nothing is converted: 0, 1 or "true" in the file is an error, not a boolean.
bool Obj::Bool(const char* key, bool fallback) {
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) r_.Fail(PathOf(key), std::string("expected true or false, found ") + TypeName(*v));
    return v->get<bool>();
}

float Obj::Float(const char* key, float fallback, float min, float max) {
    const json* v = Get(key);
    return v ? r_.Number(*v, PathOf(key), min, max) : fallback;
}

int Obj::Int(const char* key, int fallback, int min, int max) {
    const json* v = Get(key);
    if (!v) return fallback;
    // Goes by how the number is written: 3 passes, while 3.0 and 1e3 are floating numbers to the
    // parser and fail.
    if (!v->is_number_integer())
        r_.Fail(PathOf(key),
                std::string("expected a whole number, found ") + (v->is_number() ? v->dump() : TypeName(*v)));
    // Fetched as long long so that a value such as 3000000000 meets the range test before it is
    // narrowed to int.
    auto n = v->get<long long>();
    if (n < min || n > max)
        r_.Fail(PathOf(key), "the value " + std::to_string(n) + " is out of range [" + std::to_string(min) +
                                 ", " + std::to_string(max) + "]");
    return static_cast<int>(n);
}

// An empty string in the file is accepted and returned; RequiredString is the getter that refuses
// it.
std::string Obj::String(const char* key, std::string fallback) {
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_string()) r_.Fail(PathOf(key), std::string("expected a string, found ") + TypeName(*v));
    return v->get<std::string>();
}

std::string Obj::RequiredString(const char* key) {
    // Asked before reading, because String would turn a missing key into an empty string. A
    // missing key is reported at the object, an empty value at the key itself.
    if (!Has(key)) r_.Fail(path_, std::string("the key \"") + key + "\" is missing");
    std::string s = String(key);
    if (s.empty()) r_.Fail(PathOf(key), "must not be empty");
    return s;
}

Vec2 Obj::Point(const char* key, Vec2 fallback) {
    const json* v = Get(key);
    return v ? r_.PointOf(*v, PathOf(key)) : fallback;
}

// Keeps "not written" apart from any real point, for settings where leaving the key out has its
// own meaning, such as a hinge without limits.
std::optional<Vec2> Obj::OptPoint(const char* key) {
    const json* v = Get(key);
    if (!v) return std::nullopt;
    return r_.PointOf(*v, PathOf(key));
}

Color Obj::ColorOf(const char* key, Color fallback) {
    const json* v = Get(key);
    return v ? r_.ColorFrom(*v, PathOf(key)) : fallback;
}

std::optional<Color> Obj::OptColor(const char* key) {
    const json* v = Get(key);
    if (!v) return std::nullopt;
    return r_.ColorFrom(*v, PathOf(key));
}

// A missing key and an empty array both give an empty list, so a caller that needs entries must
// check for that. Repeated ids are kept.
std::vector<std::string> Obj::Strings(const char* key) {
    std::vector<std::string> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) r_.Fail(PathOf(key), std::string("expected an array of ids, found ") + TypeName(*v));
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& s = (*v)[i];
        // The index goes into the path so that the message points at the wrong id, not at the
        // whole list.
        std::string p = PathOf(key) + "/" + std::to_string(i);
        if (!s.is_string()) r_.Fail(p, std::string("expected an id, found ") + TypeName(s));
        if (s.get<std::string>().empty()) r_.Fail(p, "must not be empty");
        out.push_back(s.get<std::string>());
    }
    return out;
}

// Compares the value with the names in the order given, and gathers them on the way for the error
// message. A value that is not a string matches none and ends in Fail, so no return is needed
// after it. E may be a plain string as well as an enum, as the body's "look" shows.
template <class E>
E Obj::Enum(const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> names) {
    const json* v = Get(key);
    if (!v) return fallback;
    std::string allowed;
    for (auto& [name, value] : names) {
        if (v->is_string() && v->get<std::string>() == name) return value;
        allowed += allowed.empty() ? "" : ", ";
        allowed += std::string("\"") + name + "\"";
    }
    r_.Fail(PathOf(key),
            "expected one of " + allowed + ", found " + (v->is_string() ? v->dump() : TypeName(*v)));
}

// Compares the object's keys with those taken, which catches misspelled settings and settings that
// belong to another type. The first one left over ends the reading.
void Obj::Done() {
    for (auto it = j_.begin(); it != j_.end(); ++it)
        if (!used_.count(it.key())) r_.Fail(PathOf(it.key().c_str()), "unknown key \"" + it.key() + "\"");
}

// Calls `each(element, path)` for every element of an optional array.
void ForEach(const Reader& r, Obj& o, const char* key, std::size_t max,
             const std::function<void(const json&, const std::string&)>& each) {
    // A missing key counts as an empty list. Get marks it as taken, so callers need not ask for it
    // again.
    const json* v = o.Get(key);
    if (!v) return;
    if (!v->is_array()) r.Fail(o.PathOf(key), std::string("expected an array, found ") + TypeName(*v));
    // Checked before the loop, so an oversized list is refused without reading any of it.
    if (v->size() > max) r.Fail(o.PathOf(key), "more than " + std::to_string(max) + " entries");
    for (std::size_t i = 0; i < v->size(); ++i)
        each((*v)[i], o.PathOf(key) + "/" + std::to_string(i));
}

// A reference to check once every id is known.
struct PendingRef {
    // `path` is where the reference is written, so a failure found after the walk can still point
    // at it.
    std::string id, path;
    // Resolve uses these values as indices into its table of names, so a new kind needs its name
    // at the same place there.
    enum class Kind { Knob, Body, Character, Explosive, Tutorial, Limb, Entity, Rope } kind;
};

// Reads one file. The ids, references and tip data build up in its members, so a second Read on
// the same reader would find the ids of the first already used.
class LevelReader {
  public:
    LevelReader(std::string file) : r_(std::move(file)) {}

    // Sections that are missing leave the defaults of LevelData in place; "entities" is the
    // exception. Within the walk the order of sections hardly matters for ids, since these are
    // matched at the end.
    LevelData Read(const json& root) {
        LevelData d;
        d.file = r_.file();
        Obj o(r_, root, "");
        // Read and dropped: taking the key is enough to keep Done from calling it unknown.
        o.String("$schema");
        d.title = o.String("title");
        if (const json* v = o.Get("camera")) d.camera = Camera(*v, o.PathOf("camera"));
        if (const json* v = o.Get("LevelManager"))
            d.levelManager = LevelManager(*v, o.PathOf("LevelManager"));
        if (const json* v = o.Get("RopeManager")) d.ropeManager = RopeManager(*v, o.PathOf("RopeManager"));
        if (const json* v = o.Get("EnvC")) d.env = Env(*v, o.PathOf("EnvC"));
        if (const json* v = o.Get("SlowMotionStuff"))
            d.slowMotion = SlowMotion(*v, o.PathOf("SlowMotionStuff"));
        ForEach(r_, o, "DelayedAction", 100,
                [&](const json& j, const std::string& p) { d.delayedActions.push_back(Delayed(j, p)); });
        ForEach(r_, o, "tutorials", 20,
                [&](const json& j, const std::string& p) { d.tutorials.push_back(Tutorial(j, p)); });
        // ForEach would accept a missing list, so this is tested by hand. An empty array is
        // allowed.
        if (!o.Has("entities")) r_.Fail("", "the key \"entities\" is missing");
        ForEach(r_, o, "entities", kMaxEntities,
                [&](const json& j, const std::string& p) { d.entities.push_back(EntityAt(j, p)); });
        if (const json* v = o.Get("script")) d.script = Script(*v, o.PathOf("script"));
        o.Done();
        // Tutorials are declared here and not while they are read, so the path is rebuilt from the
        // index. An id shared with an entity is therefore reported at the tutorial, as the
        // entities came first.
        for (std::size_t i = 0; i < d.tutorials.size(); ++i)
            Declare(d.tutorials[i].id, PendingRef::Kind::Tutorial, "/tutorials/" + std::to_string(i) + "/id");
        // Must come before CheckTips, which looks rope ids up with at(): an unknown id has to fail
        // here with a proper message first.
        Resolve();
        CheckTips(d);
        return d;
    }

  private:
    CameraDef Camera(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        CameraDef c;
        c.orthographicSize = o.Float("orthographicSize", c.orthographicSize, 1, 100);
        c.position = o.Point("position", c.position);
        // Stays empty when the file names no colour.
        c.backgroundColor = o.OptColor("backgroundColor");
        o.Done();
        return c;
    }

    // Reads the tips but does not judge them against the ropes, because the RopeManager section is
    // read later. CheckTips does that part.
    LevelManagerDef LevelManager(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        LevelManagerDef m;
        m.CanCut = o.Bool("CanCut", m.CanCut);
        m.NormalTimeDurationAtLevelStart =
            o.Float("NormalTimeDurationAtLevelStart", m.NormalTimeDurationAtLevelStart, 0, 60);
        m.LerpDurationToSuperSlowAtLevelStart =
            o.Float("LerpDurationToSuperSlowAtLevelStart", m.LerpDurationToSuperSlowAtLevelStart, 0, 60);
        m.ExtraWaitBeforePlaying = o.Float("ExtraWaitBeforePlaying", m.ExtraWaitBeforePlaying, 0, 60);
        m.MoneyReward = o.Int("MoneyReward", m.MoneyReward, 0, 1000000);
        m.TipReward__ = o.Int("TipReward__", m.TipReward__, 0, 100);
        m.HasTip = o.Bool("HasTip", m.HasTip);
        m.winLoseCheckDelay = o.Float("winLoseCheckDelay", m.winLoseCheckDelay, 0.1f, 600);
        m.AutoTimeSlow = o.Bool("AutoTimeSlow", m.AutoTimeSlow);
        ForEach(r_, o, "TipRopes", 50, [&](const json& t, const std::string& p) {
            Obj to(r_, t, p);
            TipRope tip{to.RequiredString("StartCon"), to.RequiredString("EndCon")};
            Refer(tip.StartCon, to.PathOf("StartCon"), PendingRef::Kind::Knob);
            Refer(tip.EndCon, to.PathOf("EndCon"), PendingRef::Kind::Knob);
            // Both ids are known to be non-empty here, so this compares what the file really
            // names.
            if (tip.StartCon == tip.EndCon) r_.Fail(p, "a tip rope needs two different knobs");
            to.Done();
            m.TipRopes.push_back(tip);
        });
        // Kept for CheckTips, which no longer has this Obj when it reports a wrong number of tip
        // ropes.
        tipsPath_ = o.PathOf("TipRopes");
        ForEach(r_, o, "TipCuts", 50, [&](const json& t, const std::string& p) {
            Obj to(r_, t, p);
            TipCut cut;
            // Taken raw because the value may be of two types: the id of a ready-made rope, or its
            // place counted from 0.
            const json* rope = to.Get("rope");
            if (!rope) r_.Fail(p, "the key \"rope\" is missing");
            const std::string ropePath = to.PathOf("rope");
            if (rope->is_string() && !rope->get<std::string>().empty()) {
                Refer(rope->get<std::string>(), ropePath, PendingRef::Kind::Rope);
            } else if (rope->is_number_integer() && rope->get<long long>() >= 0) {
                // Capped before the conversion to size_t. The cap lies far above the 50 ropes a
                // level may have, so a capped number still fails in CheckTips.
                cut.rope = static_cast<std::size_t>(std::min<long long>(rope->get<long long>(), 1000000));
            } else {
                r_.Fail(ropePath,
                        "expected the id of a ready-made rope or its place in "
                        "RopeManager.premadeRopes (0 the first), found " +
                            (rope->is_string() || rope->is_number() ? rope->dump() : TypeName(*rope)));
            }
            cut.at = to.Float("at", cut.at, 0, 1);
            cut.after = to.Float("after", cut.after, 0, 600);
            to.Done();
            // Pushed together with the entry in TipCuts, since CheckTips pairs the two lists by
            // index. An empty id says that the rope was given by its place.
            tipCuts_.push_back({rope->is_string() ? rope->get<std::string>() : "", ropePath, p});
            m.TipCuts.push_back(cut);
        });
        m.ShowFailImage = o.Bool("ShowFailImage", m.ShowFailImage);
        m.ExtraDelaysLikeDimedTutorials =
            o.Float("ExtraDelaysLikeDimedTutorials", m.ExtraDelaysLikeDimedTutorials, 0, 600);
        m.gravity = o.Point("gravity", m.gravity);
        o.Done();
        return m;
    }

    // -1 keeps the rope template's value; anything else must be a sound value.
    float Custom(Obj& o, const char* key, float min, float max) {
        const json* v = o.Get(key);
        // Leaving the key out means the same as writing -1.
        if (!v) return -1;
        // The lower bound is -1 so that the marker gets through. The next test then refuses what
        // lies between it and the real minimum: with a minimum of 0.05, both -0.5 and 0.01 fail.
        float f = r_.Number(*v, o.PathOf(key), -1, max);
        if (f != -1 && f < min)
            r_.Fail(o.PathOf(key),
                    "use -1 for the template's value, or a value of at least " + json(min).dump());
        return f;
    }

    RopeManagerDef RopeManager(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        RopeManagerDef m;
        m.RopeCount = o.Int("RopeCount", m.RopeCount, 0, 50);
        // Remembered for CheckTips, which compares it with the number of tip ropes.
        ropeCount_ = m.RopeCount;
        m.customRopePieceMass = Custom(o, "customRopePieceMass", 0.001f, 10000);
        m.customRopePieceLinearDrag = Custom(o, "customRopePieceLinearDrag", 0, 1000);
        m.customRopeSpringPieceFreq = Custom(o, "customRopeSpringPieceFreq", 0.01f, 1000);
        // Pieces shorter than this would make thousands of bodies for a screen-long rope.
        m.customLenOfEachLink = Custom(o, "customLenOfEachLink", 0.05f, 5);
        // Fewer pieces than the gap calls for make a short rope, which pulls its ends together.
        m._customExtraRopePieces = o.Int("_customExtraRopePieces", m._customExtraRopePieces, -100, 100);
        m.speedAdjust = o.Float("speedAdjust", m.speedAdjust, -10, 10);
        m.delayBeforeMaking = o.Float("delayBeforeMaking", m.delayBeforeMaking, 0, 600);
        m.JointType =
            o.Enum("JointType", m.JointType, {{"Hinge", JointTypes::Hinge}, {"Spring", JointTypes::Spring}});
        ForEach(r_, o, "premadeRopes", 50, [&](const json& t, const std::string& p) {
            Obj to(r_, t, p);
            PremadeRope rope{to.RequiredString("StartCon"), to.RequiredString("EndCon"),
                             to.Int("ExtraRopePieces", 0, -100, 100)};
            // The id is optional, but once written it must not be empty. A rope without one can
            // still be named by its place.
            if (to.Has("id")) {
                rope.id = to.RequiredString("id");
                Declare(rope.id, PendingRef::Kind::Rope, to.PathOf("id"));
                // Noted before the rope is added, so the list's size is the place this rope is
                // about to get: 0 for the first.
                ropeIndex_[rope.id] = m.premadeRopes.size();
            }
            Refer(rope.StartCon, to.PathOf("StartCon"), PendingRef::Kind::Knob);
            Refer(rope.EndCon, to.PathOf("EndCon"), PendingRef::Kind::Knob);
            if (rope.StartCon == rope.EndCon) r_.Fail(p, "a premade rope needs two different knobs");
            to.Done();
            m.premadeRopes.push_back(rope);
        });
        o.Done();
        return m;
    }

    // Settings are checked even where another one makes them idle: customHellFireState must be a
    // valid name although BuildLevelEnvironment ignores it unless useCustomSpikesHellFire is set.
    EnvDef Env(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        EnvDef e;
        e.autoDemonWeather = o.Bool("autoDemonWeather", e.autoDemonWeather);
        e.weatherType = o.Enum("weatherType", e.weatherType,
                               {{"Sunny", WeatherTypes::Sunny},
                                {"Rainy", WeatherTypes::Rainy},
                                {"Snowy", WeatherTypes::Snowy},
                                {"RainyHell", WeatherTypes::RainyHell}});
        e.couldsGenBottomY = o.Float("couldsGenBottomY", e.couldsGenBottomY, -kMaxCoordinate, kMaxCoordinate);
        e.genClouds = o.Bool("genClouds", e.genClouds);
        e.bottomDanger = o.Bool("bottomDanger", e.bottomDanger);
        e.useCustomSpikesHellFire = o.Bool("useCustomSpikesHellFire", e.useCustomSpikesHellFire);
        e.customHellFireState = o.Enum("customHellFireState", e.customHellFireState,
                                       {{"Spikes", HellFireState::Spikes},
                                        {"HellFire", HellFireState::HellFire},
                                        {"HellFire_Spkies", HellFireState::HellFire_Spkies}});
        o.Done();
        return e;
    }

    LerpInfoDef Lerp(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        LerpInfoDef l;
        l.Active = o.Bool("Active", l.Active);
        // From 0, a full stop, to 1, normal speed; a lerp cannot make time run faster than normal.
        l.TimeScale = o.Float("TimeScale", l.TimeScale, 0, 1);
        l.Duration = o.Float("Duration", l.Duration, 0, 60);
        l.WaitAfter = o.Float("WaitAfter", l.WaitAfter, 0, 60);
        l.DelayedStartUnscaled = o.Float("DelayedStartUnscaled", l.DelayedStartUnscaled, 0, 600);
        l.DelayedStartScaled = o.Float("DelayedStartScaled", l.DelayedStartScaled, 0, 600);
        o.Done();
        return l;
    }

    // Either lerp may be left out and then keeps its defaults. Both go through Lerp, so they take
    // the same keys and limits.
    SlowMotionDef SlowMotion(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        SlowMotionDef s;
        if (const json* v = o.Get("lerpAfterAllRopeConnect"))
            s.lerpAfterAllRopeConnect = Lerp(*v, o.PathOf("lerpAfterAllRopeConnect"));
        if (const json* v = o.Get("lerpAfterDelay")) s.lerpAfterDelay = Lerp(*v, o.PathOf("lerpAfterDelay"));
        o.Done();
        return s;
    }

    DelayedEventDef Delayed(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        DelayedEventDef d;
        d.DelayScaledTime = o.Float("DelayScaledTime", 0, 0, 600);
        d.DelayUnScaledTime = o.Float("DelayUnScaledTime", 0, 0, 600);
        ForEach(r_, o, "Action_", 50, [&](const json& a, const std::string& p) {
            Obj ao(r_, a, p);
            ActionDef act;
            act.kind = ao.Enum("do", ActionDef::Kind::Activate,
                               {{"activate", ActionDef::Kind::Activate},
                                {"deactivate", ActionDef::Kind::Deactivate},
                                {"explode", ActionDef::Kind::Explode},
                                {"switchOn", ActionDef::Kind::SwitchOn},
                                {"switchOff", ActionDef::Kind::SwitchOff},
                                {"makeDynamic", ActionDef::Kind::MakeDynamic}});
            // Enum has already put "activate" in place of a missing key, so the absence has to be
            // caught separately.
            if (!ao.Has("do")) r_.Fail(p, "the key \"do\" is missing");
            act.target = ao.RequiredString("target");
            // Exploding needs an explosive as its target. The other actions accept any declared
            // id, because Declare files each one under Entity as well.
            Refer(act.target, ao.PathOf("target"),
                  act.kind == ActionDef::Kind::Explode ? PendingRef::Kind::Explosive
                                                       : PendingRef::Kind::Entity);
            ao.Done();
            d.Action_.push_back(act);
        });
        o.Done();
        return d;
    }

    // The type decides which further keys are read. Keys of another type stay untaken, so Done
    // rejects them: "target" on a "HowTo" is an error. "HowToRopeCount" has no settings of its
    // own.
    TutorialDef Tutorial(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        TutorialDef t;
        t.id = o.RequiredString("id");
        t.type = o.RequiredString("type");
        if (t.type == "ArrowPointer") {
            t.target = o.RequiredString("target");
            Refer(t.target, o.PathOf("target"), PendingRef::Kind::Entity);
            t.topDownBorderMargin = o.Float("topDownBorderMargin", t.topDownBorderMargin, 0, 5000);
            t.sideBorderMargin = o.Float("sideBorderMargin", t.sideBorderMargin, 0, 5000);
        } else if (t.type == "HowTo") {
            t.connectableStart = o.RequiredString("connectableStart");
            t.connectableEnd = o.RequiredString("connectableEnd");
            Refer(t.connectableStart, o.PathOf("connectableStart"), PendingRef::Kind::Knob);
            Refer(t.connectableEnd, o.PathOf("connectableEnd"), PendingRef::Kind::Knob);
            // The lower limit keeps the move from taking no time.
            t.durationOfMove = o.Float("durationOfMove", t.durationOfMove, 0.05f, 30);
        } else if (t.type != "HowToRopeCount") {
            r_.Fail(o.PathOf("type"), "unknown tutorial \"" + t.type +
                                          "\"; expected \"ArrowPointer\", \"HowTo\" or \"HowToRopeCount\"");
        }
        o.Done();
        return t;
    }

    // Which settings each level script takes, and of what kind.
    enum class Field { Ref, Refs, Point, Number, Text };
    // One setting a script may have. `ref` says what kind of thing the id must name, so it matters
    // for Ref and Refs and is ignored for the other kinds.
    struct ScriptField {
        const char* name;
        Field kind;
        PendingRef::Kind ref = PendingRef::Kind::Entity;
    };

    ScriptDef Script(const json& j, const std::string& path) {
        using K = PendingRef::Kind;
        // Built once, on the first call. To let a script take a new setting, add it here: the loop
        // below reads it, and without an entry Done refuses the key. An empty list, as for
        // Level1000C, means a script with no settings.
        static const std::map<std::string, std::vector<ScriptField>> kScripts{
            {"Level1C",
             {{"startSlowing", Field::Point},
              {"startSlowingfreeze", Field::Point},
              {"virtualCamOffPoint", Field::Point},
              {"maxVelocityMag", Field::Number},
              {"rigids", Field::Refs, K::Entity},
              {"ragdolls", Field::Refs, K::Character},
              {"jewlery", Field::Refs, K::Body},
              {"howto", Field::Ref, K::Tutorial},
              {"girlsskin", Field::Ref, K::Character},
              {"boyskin", Field::Ref, K::Character}}},
            {"Level3C", {{"howto", Field::Ref, K::Tutorial}}},
            {"Level4C",
             {{"rightfoot", Field::Ref, K::Limb},
              {"leftfoot", Field::Ref, K::Limb},
              {"pelvis", Field::Ref, K::Limb},
              {"topSurface", Field::Ref, K::Knob},
              {"f", Field::Number}}},
            {"Level1000C", {}},
            {"Level1002C", {{"demonPelvis", Field::Ref, K::Limb}, {"girlPelvis", Field::Ref, K::Limb}}},
            {"LevelDemonC",
             {{"text", Field::Text},
              {"demonPelvis", Field::Ref, K::Limb},
              {"c1", Field::Ref, K::Knob},
              {"c2", Field::Ref, K::Knob},
              {"c3", Field::Ref, K::Knob}}},
            {"Mision1C", {{"content", Field::Text}}},
        };
        Obj o(r_, j, path);
        ScriptDef s;
        s.type = o.RequiredString("type");
        auto it = kScripts.find(s.type);
        if (it == kScripts.end()) {
            // Lists the known scripts in the message, in the map's alphabetical order.
            std::string names;
            for (auto& [name, fields] : kScripts)
                names += (names.empty() ? "" : ", ") + name;
            r_.Fail(o.PathOf("type"), "unknown level script \"" + s.type + "\"; expected one of " + names);
        }
        for (const ScriptField& f : it->second) {
            const json* v = o.Get(f.name);
            // Every setting is optional. A missing one leaves no entry in the maps of ScriptDef,
            // so whoever uses it must allow for that.
            if (!v) continue;
            std::string p = o.PathOf(f.name);
            switch (f.kind) {
                case Field::Point:
                    s.points[f.name] = r_.PointOf(*v, p);
                    break;
                case Field::Number:
                    s.numbers[f.name] = r_.Number(*v, p, -1e6f, 1e6f);
                    break;
                case Field::Text:
                    if (!v->is_string()) r_.Fail(p, std::string("expected a string, found ") + TypeName(*v));
                    s.texts[f.name] = v->get<std::string>();
                    break;
                case Field::Ref:
                    if (!v->is_string()) r_.Fail(p, std::string("expected an id, found ") + TypeName(*v));
                    // A single id is stored as a list of one, so Ref and Refs share the same map.
                    s.refs[f.name] = {v->get<std::string>()};
                    Refer(v->get<std::string>(), p, f.ref);
                    break;
                case Field::Refs: {
                    // Strings fetches the key again to check its elements; the earlier Get does no
                    // harm, as taken keys are kept in a set.
                    std::vector<std::string> ids = o.Strings(f.name);
                    for (std::size_t i = 0; i < ids.size(); ++i)
                        Refer(ids[i], p + "/" + std::to_string(i), f.ref);
                    s.refs[f.name] = ids;
                    break;
                }
            }
        }
        o.Done();
        return s;
    }

    // Reads from the entity's own object, so the shape keys stand beside the entity's other keys.
    // Those of a different shape are not taken here, and a "radius" on a box ends up as an unknown
    // key.
    Shape ShapeOf(Obj& o, const std::string& entityPath) {
        Shape s;
        s.kind = o.Enum("shape", ShapeKind::Box,
                        {{"box", ShapeKind::Box},
                         {"circle", ShapeKind::Circle},
                         {"polygon", ShapeKind::Polygon},
                         {"capsule", ShapeKind::Capsule}});
        switch (s.kind) {
            case ShapeKind::Box:
            case ShapeKind::Capsule: {
                // Tested first because Point would quietly use the default size for a missing key.
                if (!o.Has("size")) r_.Fail(entityPath, "the key \"size\" is missing");
                s.size = o.Point("size", s.size);
                if (s.size.x < 0.02f || s.size.y < 0.02f || s.size.x > 100 || s.size.y > 100)
                    r_.Fail(o.PathOf("size"), "each side must be from 0.02 to 100");
                // Picks the capsule's long axis: 2 by 1 lies flat, 1 by 2 stands upright, and
                // equal sides count as upright.
                if (s.kind == ShapeKind::Capsule) s.horizontal = s.size.x > s.size.y;
                break;
            }
            case ShapeKind::Circle:
                if (!o.Has("radius")) r_.Fail(entityPath, "the key \"radius\" is missing");
                s.radius = o.Float("radius", s.radius, 0.01f, 50);
                break;
            case ShapeKind::Polygon: {
                const json* v = o.Get("points");
                if (!v) r_.Fail(entityPath, "the key \"points\" is missing");
                std::string p = o.PathOf("points");
                if (!v->is_array() || v->size() < 3 || v->size() > 8)
                    r_.Fail(p, "a polygon takes 3 to 8 points [x, y]");
                for (std::size_t i = 0; i < v->size(); ++i)
                    s.points.push_back(r_.PointOf((*v)[i], p + "/" + std::to_string(i)));
                // The shoelace sum, which is twice the signed area: positive for points running
                // counter-clockwise, negative for clockwise. The unit square (0,0), (1,0), (1,1),
                // (0,1) gives 0 + 1 + 1 + 0 = 2, so the limit below stands for an area of 0.001.
                float area = 0;
                for (std::size_t i = 0; i < s.points.size(); ++i) {
                    Vec2 a = s.points[i], b = s.points[(i + 1) % s.points.size()];
                    area += a.x * b.y - b.x * a.y;
                }
                if (std::fabs(area) < 0.002f) r_.Fail(p, "the polygon has no area");
                for (std::size_t i = 0; i < s.points.size(); ++i) {
                    Vec2 a = s.points[i], b = s.points[(i + 1) % s.points.size()],
                         c = s.points[(i + 2) % s.points.size()];
                    // The turn at corner b. It must have the same sign as the area, so either
                    // direction of the points will do. In (0,0), (4,0), (1,1), (0,4) the sum is 8
                    // but the corner at (1,1) gives -8, and the polygon is refused. The small
                    // tolerance lets points on a straight edge pass despite rounding.
                    float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
                    if (cross * area < -1e-6f) r_.Fail(p, "the polygon must be convex");
                }
                break;
            }
        }
        return s;
    }

    // Used by bodies and explosives. The ids share one space with entities, tutorials and ropes,
    // so a knob cannot reuse the id of its own body.
    std::vector<KnobDef> Knobs(Obj& o) {
        std::vector<KnobDef> out;
        ForEach(r_, o, "knobs", 20, [&](const json& j, const std::string& p) {
            Obj ko(r_, j, p);
            KnobDef k{ko.RequiredString("id"), ko.Point("at", {})};
            ko.Done();
            Declare(k.id, PendingRef::Kind::Knob, ko.PathOf("id"));
            out.push_back(k);
        });
        return out;
    }

    // Shared by bodies and explosives; each passes its definition's own default as the fallback.
    RigidbodyType2D BodyType(Obj& o, RigidbodyType2D fallback) {
        return o.Enum("bodyType", fallback,
                      {{"static", RigidbodyType2D::Static},
                       {"dynamic", RigidbodyType2D::Dynamic},
                       {"kinematic", RigidbodyType2D::Kinematic}});
    }

    BodyDef Body(Obj& o, const std::string& path) {
        BodyDef b;
        b.shape = ShapeOf(o, path);
        b.bodyType = BodyType(o, b.bodyType);
        // Kept above zero, as for an explosive's mass.
        b.mass = o.Float("mass", b.mass, 0.001f, 100000);
        b.drag = o.Float("drag", b.drag, 0, 1000);
        b.angularDrag = o.Float("angularDrag", b.angularDrag, 0, 1000);
        b.gravityScale = o.Float("gravityScale", b.gravityScale, -100, 100);
        b.friction = o.Float("friction", b.friction, 0, 10);
        b.bounciness = o.Float("bounciness", b.bounciness, 0, 1);
        b.impassable = o.Bool("impassable", b.impassable);
        b.isTrigger = o.Bool("isTrigger", b.isTrigger);
        // The presence of the object is what counts: an empty {} already sets the colour, to the
        // red given as fallback. Without the key, blockedColor is left as it was.
        if (const json* v = o.Get("BlockRopeVisualM")) {
            Obj bo(r_, *v, o.PathOf("BlockRopeVisualM"));
            b.blockedColor = bo.ColorOf("blockedColor", {0.85f, 0.2f, 0.2f, 1});
            bo.Done();
        }
        // As above, {} is enough to give the body a MassC with the default factor.
        if (const json* v = o.Get("MassC")) {
            Obj mo(r_, *v, o.PathOf("MassC"));
            MassCDef m;
            m.otherObj_OnRopeConnectMassCoe =
                mo.Float("otherObj_OnRopeConnectMassCoe", m.otherObj_OnRopeConnectMassCoe, 0.001f, 10000);
            mo.Done();
            b.massC = m;
        }
        if (const json* v = o.Get("trail")) {
            Obj to(r_, *v, o.PathOf("trail"));
            TrailDef t;
            t.time = to.Float("time", t.time, 0.01f, 10);
            t.width = to.Float("width", t.width, 0.01f, 5);
            t.color = to.ColorOf("color", t.color);
            t.maxSpeed_ = to.Float("maxSpeed_", t.maxSpeed_, 0.01f, 1000);
            t.minTime = to.Float("minTime", t.minTime, 0, 10);
            // Each nested object needs a Done of its own, because the entity's Done sees "trail"
            // as one key and does not look inside.
            to.Done();
            b.trail = t;
        }
        // The names are kept as text; Enum is used here to refuse any name outside the list.
        b.look = o.Enum<std::string>("look", b.look,
                                     {{"wood", "wood"},
                                      {"stone", "stone"},
                                      {"metal", "metal"},
                                      {"crate", "crate"},
                                      {"ice", "ice"},
                                      {"plain", "plain"}});
        b.color = o.OptColor("color");
        // Set when the key is written and otherwise left alone. The fallback passed to Enum is
        // therefore not reached.
        if (o.Has("sound"))
            b.sound = o.Enum("sound", SoundMaterials::WoodOrBrickOrMetal,
                             {{"WoodOrBrickOrMetal", SoundMaterials::WoodOrBrickOrMetal},
                              {"Jelly", SoundMaterials::Jelly}});
        b.knobs = Knobs(o);
        // Stands after both settings have been read, as it compares them. A static or kinematic
        // body with a MassC is refused.
        if (b.massC && b.bodyType != RigidbodyType2D::Dynamic)
            r_.Fail(o.PathOf("MassC"), "only a dynamic body gets heavier on a rope");
        return b;
    }

    // Also makes up the ids of the character's parts from its own id, so that ropes, hinges and
    // scripts can name them.
    CharacterDef Character(Obj& o, const std::string& id, const std::string& path) {
        CharacterDef c;
        c.look =
            o.Enum("look", Look::Boy, {{"boy", Look::Boy}, {"girl", Look::Girl}, {"demon", Look::Demon}});
        // Boy above is a mere placeholder for Enum; a character has to state its look.
        if (!o.Has("look")) r_.Fail(path, "the key \"look\" is missing");
        c.leftHandFree = o.Bool("leftHandFree", c.leftHandFree);
        c.rightHandFree = o.Bool("rightHandFree", c.rightHandFree);
        if (const json* v = o.Get("pose")) {
            Obj po(r_, *v, o.PathOf("pose"));
            // Asks for known limb names alone, so a misspelled limb stays untaken and po.Done()
            // reports it. Limbs not named get no entry in the pose.
            for (const char* limb : kLimbs)
                if (po.Has(limb)) c.pose[limb] = po.Float(limb, 0, -360, 360);
            po.Done();
        }
        if (o.Has("pinned")) {
            const std::vector<std::string> pinned = o.Strings("pinned");
            for (std::size_t i = 0; i < pinned.size(); ++i) {
                // Strings accepts any non-empty text, so the names are compared with the limb list
                // here.
                if (std::find(std::begin(kLimbs), std::end(kLimbs), pinned[i]) == std::end(kLimbs))
                    r_.Fail(o.PathOf("pinned") + "/" + std::to_string(i),
                            "no limb \"" + pinned[i] +
                                "\"; expected one of Pelvis, Chest, Head, UpperArmLeft ...");
                c.pinned.push_back(pinned[i]);
            }
        }
        // A hand gets a knob id when it is free. A reference to "boy.leftHand" thus fails in
        // Resolve if that character has leftHandFree off.
        if (c.leftHandFree) Declare(HandKnobId(id, true), PendingRef::Kind::Knob, path, false);
        if (c.rightHandFree) Declare(HandKnobId(id, false), PendingRef::Kind::Knob, path, false);
        for (const char* limb : kLimbs)
            Declare(id + "." + limb, PendingRef::Kind::Limb, path, false);
        return c;
    }

    // Reads the keys common to entities, then hands the same Obj to the part for its type. That
    // part takes its own keys and settles the kind under which others may refer to the id.
    Entity EntityAt(const json& j, const std::string& path) {
        Obj o(r_, j, path);
        Entity e;
        e.path = path;
        e.id = o.RequiredString("id");
        e.type = o.RequiredString("type");
        e.position = o.Point("position", {});
        e.rotation = o.Float("rotation", 0, -3600, 3600);
        using K = PendingRef::Kind;
        // Entity is the kind for types that cannot stand where a body, character or explosive is
        // asked for, such as fire, attractor and decor.
        K kind = K::Entity;
        if (e.type == "body") {
            e.def = Body(o, path);
            kind = K::Body;
        } else if (e.type == "character") {
            e.def = Character(o, e.id, path);
            kind = K::Character;
        } else if (e.type == "nail") {
            e.def = NailDef{};
            // A nail is both a knob and a body. It is declared here as a made-up id because the
            // written declaration follows at the end, and two of those would count as the same id
            // used twice.
            Declare(e.id, K::Knob, o.PathOf("id"), false);
            kind = K::Body;
        } else if (e.type == "hinge") {
            HingeDef h;
            h.body = o.RequiredString("body");
            Refer(h.body, o.PathOf("body"), K::Body);
            // Optional, and an empty string counts as left out.
            h.connectedBody = o.String("connectedBody");
            if (!h.connectedBody.empty()) Refer(h.connectedBody, o.PathOf("connectedBody"), K::Body);
            // `body` is known to be non-empty, so a left-out connectedBody cannot match it.
            if (h.connectedBody == h.body)
                r_.Fail(o.PathOf("connectedBody"), "a body cannot hinge on itself");
            if (!o.Has("anchor")) r_.Fail(path, "the key \"anchor\" is missing");
            h.anchor = o.Point("anchor", {});
            // x is the lower limit and y the upper; equal values are accepted. As it is read as a
            // point, each must lie within the coordinate limit.
            h.limits = o.OptPoint("limits");
            if (h.limits && h.limits->x > h.limits->y)
                r_.Fail(o.PathOf("limits"), "the lower limit is above the upper one");
            h.showPivot = o.Bool("showPivot", h.showPivot);
            e.def = h;
        } else if (e.type == "knobGroup") {
            KnobGroupDef g;
            g.knobs = o.Strings("knobs");
            if (g.knobs.empty()) r_.Fail(o.PathOf("knobs"), "a knob group needs at least one knob");
            for (std::size_t i = 0; i < g.knobs.size(); ++i)
                Refer(g.knobs[i], o.PathOf("knobs") + "/" + std::to_string(i), K::Knob);
            // Unlike the knobs, this list may be empty. Its ids must be bodies in the sense of
            // Declare: a body, nail, spikes or glue.
            g.touch = o.Strings("touch");
            for (std::size_t i = 0; i < g.touch.size(); ++i)
                Refer(g.touch[i], o.PathOf("touch") + "/" + std::to_string(i), K::Body);
            e.def = g;
        } else if (e.type == "spikes") {
            SpikesDef s;
            s.count = o.Int("count", s.count, 1, 60);
            s.canImpale = o.Bool("canImpale", s.canImpale);
            s.impaleSound = o.Bool("impaleSound", s.impaleSound);
            s.deathType = DeathType(o, s.deathType);
            e.def = s;
            // Lets hinges and knob groups name spikes as a body. Fire below keeps the plain kind
            // and cannot be used that way.
            kind = K::Body;
        } else if (e.type == "fire") {
            FireDef f;
            f.width = o.Float("width", f.width, 0.2f, 50);
            f.isOn = o.Bool("isOn", f.isOn);
            f.deathType = DeathType(o, f.deathType);
            e.def = f;
        } else if (e.type == "glue") {
            GlueDef g;
            g.width = o.Float("width", g.width, 0.2f, 50);
            g.stickingSound = o.Bool("stickingSound", g.stickingSound);
            e.def = g;
            kind = K::Body;
        } else if (e.type == "explosive") {
            ExplosiveDef x;
            x.bodyType = BodyType(o, x.bodyType);
            x.mass = o.Float("mass", x.mass, 0.001f, 100000);
            x.explodeOnCollision = o.Bool("explodeOnCollision", x.explodeOnCollision);
            x.noExplosionOnCollisionWithThese = o.Strings("noExplosionOnCollisionWithThese");
            // Any declared id will do here, not just bodies, because the references ask for the
            // kind Entity.
            for (std::size_t i = 0; i < x.noExplosionOnCollisionWithThese.size(); ++i)
                Refer(x.noExplosionOnCollisionWithThese[i],
                      o.PathOf("noExplosionOnCollisionWithThese") + "/" + std::to_string(i), K::Entity);
            // The throw divides by its radius: both radii must be more than nothing.
            x.radius = o.Float("radius", x.radius, 0.1f, 50);
            x.ropePiecesPushExtraRadius =
                o.Float("ropePiecesPushExtraRadius", x.ropePiecesPushExtraRadius, 0.1f, 50);
            x.velocityAtNoDistance = o.Float("velocityAtNoDistance", x.velocityAtNoDistance, 0, 1000);
            x.minVelocityAtNoDistancePercent =
                o.Float("minVelocityAtNoDistancePercent", x.minVelocityAtNoDistancePercent, 0, 10);
            x.maxVelocityAtNoDistancePercent =
                o.Float("maxVelocityAtNoDistancePercent", x.maxVelocityAtNoDistancePercent, 0, 10);
            x.ropeCutType = o.Enum("ropeCutType", x.ropeCutType,
                                   {{"CutOnlyNearestPiece", ExplosionRopeCutTypes::CutOnlyNearestPiece},
                                    {"CutAllNearPieces", ExplosionRopeCutTypes::CutAllNearPieces}});
            x.timeSlowOnExplosion = o.Bool("timeSlowOnExplosion", x.timeSlowOnExplosion);
            x.delayedAfterTimeSlow = o.Float("delayedAfterTimeSlow", x.delayedAfterTimeSlow, 0, 60);
            x.delayedExplosion = o.Float("delayedExplosion", x.delayedExplosion, 0, 60);
            x.knobs = Knobs(o);
            e.def = x;
            // Makes it a valid target for "explode". It is not a Body to Resolve, so a hinge
            // cannot name an explosive.
            kind = K::Explosive;
        } else if (e.type == "attractor") {
            AttractorDef a;
            a.pullForce = o.Float("pullForce", a.pullForce, 0, 1000);
            a.maxPullForce = o.Float("maxPullForce", a.maxPullForce, 0, 1000);
            a.isOn = o.Bool("isOn", a.isOn);
            e.def = a;
        } else if (e.type == "decor") {
            // Takes the same shape keys as a body through ShapeOf, with the same limits, but no
            // body type, mass or knobs.
            DecorDef d;
            d.shape = ShapeOf(o, path);
            d.color = o.ColorOf("color", d.color);
            d.order = o.Int("order", d.order, -1000, 1000);
            d.outline = o.OptColor("outline");
            e.def = d;
        } else {
            r_.Fail(
                o.PathOf("type"),
                "unknown entity type \"" + e.type +
                    "\"; expected body, character, nail, hinge, knobGroup, spikes, fire, glue, explosive, "
                    "attractor or decor");
        }
        // Declared after the type has been read, because the kind is not settled until then.
        Declare(e.id, kind, o.PathOf("id"));
        // Comes after the type's own part, which shares this Obj; any key still untaken belongs to
        // no setting of this type.
        o.Done();
        return e;
    }

    // Shared by spikes and fire. The names must be written exactly as listed, "Implaing" included.
    DeathTypes DeathType(Obj& o, DeathTypes fallback) {
        return o.Enum("deathType", fallback,
                      {{"Implaing", DeathTypes::Implaing},
                       {"Burning", DeathTypes::Burning},
                       {"Cut", DeathTypes::Cut},
                       {"Explosion", DeathTypes::Explosion}});
    }

    // Every id written in the file is unique; the ids made from them ("boy.leftHand",
    // "boy.Pelvis") hold a '.', which written ids cannot, so they never clash.
    void Declare(const std::string& id, PendingRef::Kind kind, const std::string& path, bool written = true) {
        if (written && id.find('.') != std::string::npos)
            r_.Fail(path, "an id must not contain '.' (it separates a character from its parts)");
        // insert() reports false for an id already there. Made-up ids skip this test and are not
        // added to written_.
        if (written && !written_.insert(id).second) r_.Fail(path, "the id \"" + id + "\" is used twice");
        // Files the id under its own kind and again as Entity. A body "box" is then found both
        // where a body is needed and where anything will do, and Resolve can tell a wrong kind
        // from an unknown id.
        known_.insert({kind, id});
        known_.insert({PendingRef::Kind::Entity, id});
    }

    // Only queues the reference, since the thing it names may stand further down the file.
    void Refer(const std::string& id, const std::string& path, PendingRef::Kind kind) {
        pending_.push_back({id, path, kind});
    }

    void Resolve() {
        // In the order of PendingRef::Kind, whose value is the index.
        static const char* kNames[] = {"knob",     "body",           "character", "explosive",
                                       "tutorial", "character part", "entity",    "ready-made rope"};
        // Goes through the references in the order they were read and stops at the first that does
        // not match.
        for (const PendingRef& ref : pending_) {
            if (known_.count({ref.kind, ref.id})) continue;
            std::string what = kNames[static_cast<int>(ref.kind)];
            std::string hint;
            // The id exists but as something else. A hinge naming a fire "f1" gets: no body with
            // the id "f1" ("f1" is not a body). The other hints explain how to write ids that are
            // easily got wrong.
            if (known_.count({PendingRef::Kind::Entity, ref.id}))
                hint = " (\"" + ref.id + "\" is not a " + what + ")";
            else if (ref.kind == PendingRef::Kind::Knob)
                hint = " (a character's hand knobs are \"<id>.leftHand\" and \"<id>.rightHand\")";
            else if (ref.kind == PendingRef::Kind::Limb)
                hint = " (write \"<character id>.<limb>\", e.g. \"girl.Pelvis\")";
            else if (ref.kind == PendingRef::Kind::Rope)
                hint =
                    " (give the rope an \"id\" in RopeManager.premadeRopes, or name it by its place there)";
            r_.Fail(ref.path, "no " + what + " with the id \"" + ref.id + "\"" + hint);
        }
    }

    // Takes the level as writable because it also turns rope ids in the tip cuts into places in
    // premadeRopes.
    void CheckTips(LevelData& d) {
        LevelManagerDef& m = d.levelManager;
        // The numbers must be equal, so neither spare nor missing tip ropes pass. Levels without a
        // tip are not held to this.
        if (m.HasTip && m.TipRopes.size() != static_cast<std::size_t>(ropeCount_))
            r_.Fail(tipsPath_.empty() ? "/LevelManager" : tipsPath_,
                    "a level with a tip shows one tip rope per rope of its allowance: " +
                        std::to_string(m.TipRopes.size()) + " tip ropes for RopeManager.RopeCount " +
                        std::to_string(ropeCount_));
        const std::size_t premade = d.ropeManager.premadeRopes.size();
        std::map<std::size_t, std::size_t> cutBy;  // rope -> the tip cut that cuts it
        for (std::size_t i = 0; i < m.TipCuts.size(); ++i) {
            TipCut& cut = m.TipCuts[i];
            const PendingCut& where = tipCuts_[i];
            // The lookup cannot miss: Resolve has accepted the id as a rope, and ropes enter both
            // tables together.
            if (!where.id.empty()) cut.rope = ropeIndex_.at(where.id);
            // Concerns cuts that give a place, as an id has just been turned into a valid one.
            // With 2 ropes, 0 and 1 pass and 2 fails.
            if (cut.rope >= premade)
                r_.Fail(where.ropePath, "no ready-made rope number " + std::to_string(cut.rope) +
                                            " (the level has " + std::to_string(premade) +
                                            " in RopeManager.premadeRopes, from 0)");
            // Once cut, the rope no longer joins its knobs: a second swipe has nothing to aim at.
            if (auto [it, fresh] = cutBy.emplace(cut.rope, i); !fresh)
                r_.Fail(where.ropePath,
                        "the ready-made rope is cut by tip cut " + std::to_string(it->second) + " already");
            // Inside the loop, so a level that cannot be cut is refused only if it has tip cuts.
            if (!m.CanCut)
                r_.Fail(where.path,
                        "a tip cut needs LevelManager.CanCut true: without it a swipe cuts nothing");
        }
        // With an allowance of 0 the first check has already required an empty TipRopes, so
        // without a cut the tip would have nothing to show.
        if (m.HasTip && ropeCount_ == 0 && m.TipCuts.empty())
            r_.Fail("/LevelManager",
                    "a level with a tip and no rope to draw shows at least one cut in TipCuts");
    }

    // These names serve three purposes: keys of "pose", values of "pinned", and the endings of
    // limb ids such as "girl.Pelvis". Renaming one changes what level files must contain.
    static constexpr const char* kLimbs[] = {"Pelvis",       "Chest",         "Head",          "UpperArmLeft",
                                             "LowerArmLeft", "UpperArmRight", "LowerArmRight", "UpperLegLeft",
                                             "LowerLegLeft", "UpperLegRight", "LowerLegRight"};

    Reader r_;
    // Pairs of kind and id; the same id may stand under several kinds.
    std::set<std::pair<PendingRef::Kind, std::string>> known_;
    // Ids written in the file, kept apart from the made-up ones so that the test for repeats
    // covers the written ones alone.
    std::set<std::string> written_;
    std::vector<PendingRef> pending_;
    // The 1 holds for a file without a RopeManager section; otherwise the value read there
    // replaces it.
    int ropeCount_ = 1;
    // Empty when the file has no LevelManager section; CheckTips then reports at "/LevelManager".
    std::string tipsPath_;
    // Where each tip cut names its rope; `id` is empty when it names it by its place.
    struct PendingCut {
        std::string id, ropePath, path;
    };
    // Runs parallel to LevelManagerDef::TipCuts: entry i describes cut i.
    std::vector<PendingCut> tipCuts_;
    std::map<std::string, std::size_t> ropeIndex_;  // ready-made rope id -> its place
};

}  // namespace

// The base class is built before the members, so the message is put together while the three
// strings still hold their text; they are moved afterwards.
LevelFileError::LevelFileError(std::string file, std::string where, std::string reason)
    : std::runtime_error(file + ": " + where + ": " + reason),
      file_(std::move(file)),
      where_(std::move(where)),
      reason_(std::move(reason)) {}

// The single place where these ids are put together: "boy" gives "boy.leftHand" or
// "boy.rightHand". The '.' keeps them apart from ids written in a file.
std::string HandKnobId(const std::string& character, bool left) {
    return character + (left ? ".leftHand" : ".rightHand");
}

// `file` is used for messages and for LevelData::file; nothing is opened here. Failures of parsing
// and of reading both come out as LevelFileError.
LevelData ParseLevel(std::string_view text, const std::string& file) {
    if (text.size() > kMaxFileBytes)
        throw LevelFileError(file, "/",
                             "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Point at the line and column: that is where an editor takes the designer.
        std::size_t line = 1, column = 1;
        // The parser counts bytes from 1, so the loop stops just before the offending one: byte 5
        // on the first line passes over four characters and gives column 5. Columns count bytes,
        // so a letter outside ASCII adds more than one.
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // Drops the library's prefix, whose position would repeat the one given here. If the
        // phrase is not found, the whole message is kept.
        auto colon = what.find("syntax error");
        throw LevelFileError(file, "at line " + std::to_string(line) + ", column " + std::to_string(column),
                             "not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon)));
    } catch (const json::exception& e) {
        // Numbers too large for a double, and the like.
        throw LevelFileError(file, "/", std::string("not valid JSON: ") + e.what());
    }
    // A fresh reader for each text, so no ids carry over from another level.
    return LevelReader(file).Read(root);
}

LevelData LoadLevelFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = ReadTextFile(path, &error);
    // Uses the reason given by ReadTextFile, or a general one if it left the text empty. An
    // unreadable file thus raises the same exception type as a faulty one.
    if (!text) throw LevelFileError(path.string(), "/", error.empty() ? "cannot be read" : error);
    return ParseLevel(*text, path.string());
}

}  // namespace knot::level
