/*
 * Records a run as text, one JSON object per line, and plays such a file back through a fresh
 * engine. A recorder taps the input while the engine runs and writes a header, then the frames,
 * pauses and background times in order, and last an end line with a hash of the physics bodies.
 * ReadReplay checks the lines and turns them into steps, which ReplayPlayer feeds to the engine as
 * its input source. Recording and playback share VerdictWatch and BodiesDigest, so their verdicts
 * and final hashes can be compared. The order of steps matters throughout, because each frame
 * builds on the state left by the one before.
 */
#include "content/Replay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "content/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Font.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "util/ScratchFolder.h"

namespace knot {
namespace {

using json = nlohmann::json;

// Data files bigger than this are left out of a header (a replay is for handing over).
constexpr std::uintmax_t kDataFileLimit = 256 * 1024;

// Running 64-bit FNV-1a hash. The result depends on the order of the Add calls, so callers have to
// feed their data in a repeatable order.
class Fnv {
  public:
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            // The byte goes in before the multiplication, which then spreads it over the higher
            // bits; overflow simply wraps, as the type is unsigned.
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void Add(const std::string& s) {
        Add(s.data(), s.size());
        Add("\0", 1);  // "ab" + "c" and "a" + "bc" differ
    }
    template <class T>
    void AddBits(T v) {
        // Hashes the value's bytes as they lie in memory, so T should be a plain type without
        // padding.
        Add(&v, sizeof v);
    }
    std::string Hex() const {
        // Sixteen digits and the terminating zero; the padding in the format keeps leading zeros,
        // so hashes have one length and compare as strings.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h_));
        return text;
    }

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Collects bytes in `acc` and takes six bits at a time from the top of the `bits` that are still
// unread. Bits already written may stay in `acc`, as the mask with 63 drops them. The single byte
// "M" (77) gives 19 and a rest of 01, which becomes 16: "TQ==".
std::string ToBase64(const std::string& bytes) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kBase64[(acc >> bits) & 63];
        }
    }
    // One or two input bytes at the end leave 2 or 4 bits over; they are filled up with zeros on
    // the right to make a last digit.
    if (bits > 0) out += kBase64[(acc << (6 - bits)) & 63];
    while (out.size() % 4)
        out += '=';
    return out;
}

// The reverse of ToBase64: "TQ==" gives 19 and 16, together 1232 in 12 bits, and the upper eight
// are 77, "M". The 4 bits left over are padding and are dropped. Reading stops at the first '=';
// empty text gives empty bytes, not a failure.
std::optional<std::string> FromBase64(const std::string& text) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = std::strchr(kBase64, c);
        // strchr also finds the terminating zero of the table, so a zero character needs its own
        // test or it would count as digit 64.
        if (!at || c == '\0') return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return out;
}

// These short names are part of the file format: changing one makes existing recordings
// unreadable. KindNamed searches through this same function, so the two directions cannot drift
// apart, but a new kind has to be added to its list as well.
const char* KindName(InputEvent::Kind k) {
    using K = InputEvent::Kind;
    switch (k) {
        case K::PointerMove:
            return "m";
        case K::PointerDown:
            return "d";
        case K::PointerUp:
            return "u";
        case K::TouchDown:
            return "td";
        case K::TouchMove:
            return "tm";
        case K::TouchUp:
            return "tu";
        case K::KeyDown:
            return "kd";
        case K::KeyUp:
            return "ku";
    }
    return "m";
}

std::optional<InputEvent::Kind> KindNamed(const std::string& s) {
    using K = InputEvent::Kind;
    for (K k : {K::PointerMove, K::PointerDown, K::PointerUp, K::TouchDown, K::TouchMove, K::TouchUp,
                K::KeyDown, K::KeyUp})
        if (s == KindName(k)) return k;
    return std::nullopt;
}

bool IsKey(InputEvent::Kind k) {
    return k == InputEvent::Kind::KeyDown || k == InputEvent::Kind::KeyUp;
}
bool IsTouch(InputEvent::Kind k) {
    return k == InputEvent::Kind::TouchDown || k == InputEvent::Kind::TouchMove ||
           k == InputEvent::Kind::TouchUp;
}

// [kind, x, y] for the pointer, [kind, x, y, finger] for a touch, [kind, key] for a key.
json EventJson(const InputEvent& e) {
    // The name comes first because EventFrom needs the kind to know how many fields follow.
    json j = json::array({KindName(e.kind)});
    if (IsKey(e.kind)) {
        j.push_back(static_cast<int>(e.key));
        return j;
    }
    j.push_back(e.position.x);
    j.push_back(e.position.y);
    if (IsTouch(e.kind)) j.push_back(e.fingerId);
    return j;
}

// Accepts exactly the shapes EventJson writes; a wrong length, type or range gives nothing, and
// ReadReplay then rejects the whole file.
std::optional<InputEvent> EventFrom(const json& j) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return std::nullopt;
    auto kind = KindNamed(j[0].get<std::string>());
    if (!kind) return std::nullopt;
    InputEvent e;
    e.kind = *kind;
    if (IsKey(*kind)) {
        if (j.size() != 2 || !j[1].is_number_integer()) return std::nullopt;
        const int key = j[1].get<int>();
        // The range is checked before the cast, so no number outside the KeyCode values gets
        // through as a key.
        if (key < 0 || key >= static_cast<int>(KeyCode::Count)) return std::nullopt;
        e.key = static_cast<KeyCode>(key);
        return e;
    }
    const std::size_t want = IsTouch(*kind) ? 4 : 3;
    if (j.size() != want || !j[1].is_number() || !j[2].is_number()) return std::nullopt;
    e.position = {j[1].get<float>(), j[2].get<float>()};
    if (IsTouch(*kind)) {
        if (!j[3].is_number_integer() || j[3].get<int>() < 0 || j[3].get<int>() > 64) return std::nullopt;
        e.fingerId = j[3].get<int>();
    }
    return e;
}

nlohmann::ordered_json VerdictJson(const ReplayVerdict& v) {
    return {{"verdict", v.verdict}, {"level", v.level}, {"frame", v.frame}};
}

}  // namespace

// Each file adds its relative path and then its bytes, so a rename changes the hash as much as an
// edit does. A folder that cannot be opened gives the hash of no files rather than an error.
std::string ContentHash(const std::filesystem::path& contentDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(contentDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no defined order; without sorting, the same content could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Fnv h;
    for (const auto& f : files) {
        // Relative to the folder and with forward slashes, so neither the place of the folder nor
        // the platform's separator affects the hash.
        h.Add(f.lexically_relative(contentDir).generic_string());
        h.Add(ReadAll(f));
    }
    return h.Hex();
}

std::string BodiesDigest() {
    Fnv h;
    for (const Rigidbody2D* b : FindObjectsOfType<Rigidbody2D>()) {
        h.Add(b->gameObject().name);
        // Floats are hashed by their bits, without tolerance: a difference in the last bit, or 0.0
        // against -0.0, changes the digest. That makes it a test for an exact repeat, not for a
        // similar result.
        const Vec2 p = b->position(), v = b->velocity();
        for (float f : {p.x, p.y, b->rotation(), v.x, v.y, b->angularVelocity()})
            h.AddBits(std::bit_cast<std::uint32_t>(f));
    }
    return h.Hex();
}

std::optional<ReplayVerdict> VerdictWatch::AfterFrame(std::int64_t frame) {
    GameManager* gm = GameManager::Instance.get();
    LevelManager* lm = LevelManager::Instance.get();
    // A level stays in Win or Lose for many frames, so the LevelManager already judged is
    // remembered and skipped. Another LevelManager instance, as for a new play, can be judged
    // again.
    if (!gm || !lm || lm == judged_.get()) return std::nullopt;
    const GameStates s = gm->GameState();
    if (s != GameStates::Win && s != GameStates::Lose) return std::nullopt;
    judged_ = lm;
    return ReplayVerdict{GameManager::currentLevelSceneName, ToString(s), frame};
}

// Keys are relative paths with forward slashes, which WriteReplayData can join to another folder
// on any platform. An empty `dataDir` gives an empty map.
std::map<std::string, std::string> SnapshotData(const std::filesystem::path& dataDir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (dataDir.empty()) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A file of exactly 262144 bytes is still kept; one byte more and it is skipped.
        if (!it->is_regular_file(ec) || it->file_size(ec) > kDataFileLimit) continue;
        const std::string name = it->path().lexically_relative(dataDir).generic_string();
        if (name == "log.txt" || it->path().extension() == ".replay") continue;
        out[name] = ReadAll(it->path());
    }
    return out;
}

// Stops at the first name or file that fails, leaving the files already written in place.
bool WriteReplayData(const Replay& replay, const std::filesystem::path& dataDir, std::string& error) {
    for (const auto& [name, bytes] : replay.header.data) {
        const std::filesystem::path rel(name);
        // A name from the file stays inside the folder it is written to.
        if (rel.empty() || rel.is_absolute() ||
            std::any_of(rel.begin(), rel.end(), [](const auto& part) { return part == ".."; })) {
            error = replay.file.string() + ": the data file name '" + name + "' leaves the data folder";
            return false;
        }
        const auto path = dataDir / rel;
        std::error_code ec;
        // The error code is not looked at here: if the folder could not be made, opening the file
        // fails and the test of `out` below reports it.
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

// The seed is not among these options; PlayReplay hands it to the engine itself.
GameOptions ReplayGameOptions(const Replay& replay) {
    GameOptions o;
    o.level = replay.header.level;
    o.tap = replay.header.tap;
    return o;
}

ReplayRecorder::~ReplayRecorder() {
    // Input holds a plain pointer to the tap, which must not outlive this object; another tap set
    // in the meantime is left alone.
    if (Input::tap() == this) Input::SetTap(nullptr);
}

bool ReplayRecorder::Open(const std::filesystem::path& file, const ReplayHeader& header, std::string& error) {
    file_ = file;
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = file.string() + ": cannot be written";
        return false;
    }
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (const auto& [name, bytes] : header.data)
        data[name] = ToBase64(bytes);
    nlohmann::ordered_json j = {{"replay", header.format},   {"version", header.version},
                                {"content", header.content}, {"seed", header.seed},
                                {"level", header.level},     {"tap", header.tap},
                                {"window", header.window},   {"data", data}};
    Line(j.dump());
    // No real screen has this size, so the first frame differs from it and records its size.
    size_ = {0, 0};
    Input::SetTap(this);
    return true;
}

// Does nothing while no file is open, so RunFrame also works without a recording and still
// collects verdicts.
void ReplayRecorder::Line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << '\n';
    out_.flush();  // a crash in the next frame keeps this one
}

// Appends instead of replacing, so several polls within one frame end up together in that frame's
// line.
void ReplayRecorder::Polled(const std::vector<InputEvent>& events) {
    frame_.insert(frame_.end(), events.begin(), events.end());
}

// The size is taken before the engine runs, as the player sets it before the frame. The line
// itself is written afterwards, because the frame's input is known only once Polled has gathered
// it. The verdict follows the frame that brought it.
void ReplayRecorder::RunFrame(Engine& engine, double realDt) {
    if (Input::tap() != this && out_.is_open()) Input::SetTap(this);
    json j = json::object();
    const std::pair<int, int> size{Screen::width, Screen::height};
    if (size != size_) j["size"] = {size.first, size.second};
    size_ = size;
    // Drops events polled since the last frame, so the line holds just what arrives during the
    // call below.
    frame_.clear();
    engine.RunFrame(realDt);
    j["dt"] = realDt;
    if (!frame_.empty()) {
        json events = json::array();
        for (const InputEvent& e : frame_)
            events.push_back(EventJson(e));
        j["in"] = std::move(events);
    }
    Line(j.dump());
    if (auto v = watch_.AfterFrame(engine.frames())) {
        verdicts_.push_back(*v);
        Line(VerdictJson(*v).dump());
    }
}

void ReplayRecorder::Paused(bool paused) {
    Line(json{{"pause", paused}}.dump());
}

void ReplayRecorder::Background(double seconds) {
    // Zero or negative time writes no line, which also keeps out values ReadReplay would refuse.
    if (seconds > 0) Line(json{{"background", seconds}}.dump());
}

void ReplayRecorder::Close(const Engine& engine) {
    if (!out_.is_open()) return;
    // The digest is taken while the engine's bodies still exist, so call this before the engine or
    // its scene is torn down. A second call returns early.
    Line(nlohmann::ordered_json{{"end", engine.frames()}, {"bodies", BodiesDigest()}}.dump());
    out_.close();
    if (Input::tap() == this) Input::SetTap(nullptr);
}

void ReplayPlayer::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), frame_.begin(), frame_.end());
    // Emptied once handed over, so a second poll in the same frame does not deliver the same
    // strokes twice.
    frame_.clear();
}

bool ReplayPlayer::Step(Engine& engine) {
    if (done()) return false;
    // The index moves on before the step runs, so a step that throws is not repeated by the next
    // call.
    const ReplayStep& s = replay_.steps[next_++];
    switch (s.kind) {
        case ReplayStep::Kind::Pause:
        case ReplayStep::Kind::Resume:
            engine.SetApplicationPaused(s.kind == ReplayStep::Kind::Pause);
            break;
        case ReplayStep::Kind::Background:
            engine.AdvanceRealtime(s.seconds);
            break;
        case ReplayStep::Kind::Frame:
            // Mirrors the recorder's order: size, then input, then the frame. Steps without a size
            // keep the one set earlier.
            if (s.size) Screen::Set(s.size->first, s.size->second);
            Input::SetSource(this);
            frame_ = s.events;
            engine.RunFrame(s.seconds);
            // Events the engine did not poll must not leak into a later frame.
            frame_.clear();
            if (auto v = watch_.AfterFrame(engine.frames())) verdicts_.push_back(*v);
            break;
    }
    return true;
}

std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    Replay r;
    r.file = file;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = file.string() + ": line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // With exceptions turned off, text that does not parse gives a discarded value, which is
        // not an object and so falls into the next test.
        json j = json::parse(line, nullptr, false);
        if (!j.is_object()) {
            // A run that crashed mid-line leaves a last line cut short: the rest still plays.
            if (in.peek() == std::char_traits<char>::eof() && number > 1) break;
            return fail("not a JSON object");
        }
        try {
            if (number == 1) {
                if (!j.contains("replay")) return fail("not a replay (no \"replay\" format number)");
                r.header.format = j.at("replay").get<int>();
                // Checked before the other fields, since a different format may give them another
                // meaning.
                if (r.header.format != kReplayFormat)
                    return fail("format " + std::to_string(r.header.format) + ", this build reads format " +
                                std::to_string(kReplayFormat));
                r.header.version = j.value("version", "");
                r.header.content = j.value("content", "");
                r.header.seed = j.at("seed").get<std::uint64_t>();
                r.header.level = j.value("level", "");
                r.header.tap = j.value("tap", false);
                r.header.window = j.value("window", false);
                const json data = j.value("data", json::object());
                if (!data.is_object()) return fail("\"data\" is not an object");
                for (const auto& [name, text] : data.items()) {
                    auto bytes = text.is_string() ? FromBase64(text.get<std::string>()) : std::nullopt;
                    if (!bytes) return fail("the data file '" + name + "' is not base64");
                    r.header.data[name] = std::move(*bytes);
                }
                continue;
            }
            // The end line closes the recording: anything but blank lines after it is an error.
            if (r.ended) return fail("a line after the end");
            ReplayStep s;
            if (j.contains("dt")) {
                s.seconds = j.at("dt").get<double>();
                // Written as a negation so that NaN would fail too; zero is a valid step.
                if (!(s.seconds >= 0 && s.seconds < 3600)) return fail("a frame's time step is out of range");
                if (j.contains("size")) {
                    const int w = j.at("size").at(0).get<int>(), h = j.at("size").at(1).get<int>();
                    if (w < 1 || h < 1 || w > 16384 || h > 16384) return fail("a size out of range");
                    s.size = std::pair<int, int>(w, h);
                }
                for (const json& e : j.value("in", json::array())) {
                    auto event = EventFrom(e);
                    if (!event) return fail("an input event that does not read: " + e.dump());
                    s.events.push_back(*event);
                }
            } else if (j.contains("pause")) {
                s.kind = j.at("pause").get<bool>() ? ReplayStep::Kind::Pause : ReplayStep::Kind::Resume;
            } else if (j.contains("background")) {
                s.kind = ReplayStep::Kind::Background;
                s.seconds = j.at("background").get<double>();
                if (!(s.seconds >= 0)) return fail("a negative background time");
            } else if (j.contains("verdict")) {
                // Verdicts are results to compare with, not steps, so they are stored apart and
                // the player never runs them.
                r.verdicts.push_back({j.at("level").get<std::string>(), j.at("verdict").get<std::string>(),
                                      j.value("frame", 0)});
                continue;
            } else if (j.contains("end")) {
                r.bodies = j.value("bodies", "");
                r.ended = true;
                continue;
            } else {
                return fail("a line that is no step: " + line.substr(0, 80));
            }
            r.steps.push_back(std::move(s));
        } catch (const json::exception& e) {
            return fail(std::string("a field of the wrong kind (") + e.what() + ")");
        }
    }
    if (number == 0) {
        error = file.string() + ": empty, not a replay";
        return std::nullopt;
    }
    return r;
}

// Reads and hashes the whole content folder on each call, which takes time with much content.
std::vector<std::string> ReplayWarnings(const Replay& replay, const std::filesystem::path& contentDir) {
    std::vector<std::string> out;
    const std::string name = replay.file.filename().string();
    if (replay.header.version != Application::version())
        out.push_back(name + ": recorded by version " + replay.header.version + ", this is " +
                      Application::version() + "; playing it anyway");
    const std::string here = ContentHash(contentDir);
    if (replay.header.content != here)
        out.push_back(name + ": recorded with other content (" + replay.header.content + ", here " + here +
                      "); playing it anyway");
    if (!replay.ended)
        out.push_back(name + ": the recording stops mid-way (the run ended without closing it)");
    return out;
}

// The order counts: the registrar fills the build list, so it has to run before scene 0 is loaded,
// and the renderer and services are in place by then. LoadDefault returns an empty string on
// success and otherwise the message to throw.
RenderSystem& StartGame(Engine& engine, const GameRegistrar& registrar, const GameOptions& options) {
    if (const std::string missing = Font::LoadDefault(); !missing.empty()) throw std::runtime_error(missing);
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
    ConnectDesktopServices(engine);
    registrar(engine, options);
    engine.sceneManager().LoadScene(0);
    return render;
}

// Problems end up in `error` instead of being thrown. Verdicts, frames and digest are copied only
// after the last step, so a replay that stops part-way returns them empty.
ReplayOutcome PlayReplay(const Replay& replay, const GameRegistrar& registrar,
                         const std::filesystem::path& contentDir, const std::function<void(Engine&)>& atEnd) {
    ReplayOutcome out;
    out.warnings = ReplayWarnings(replay, contentDir);
    try {
        // Declared before the engine and so destroyed after it: the data folder object lives as
        // long as the engine uses it. The files are written first, so that the engine starts with
        // the recorded progress.
        ScratchFolder data("knot-replay");
        if (!WriteReplayData(replay, data.path(), out.error)) return out;
        Engine engine(EngineOptions{
            .dataDir = data.path(), .headless = true, .seed = replay.header.seed, .logToFile = false});
        // Nobody looks at the frames: drawing them would only take time.
        StartGame(engine, registrar, ReplayGameOptions(replay)).drawEveryFrame = false;
        ReplayPlayer player(replay);
        while (player.Step(engine)) {
        }
        out.verdicts = player.verdicts();
        out.frames = engine.frames();
        // Taken before `atEnd`, so whatever the callback does to the engine cannot change the
        // digest.
        out.bodies = BodiesDigest();
        if (atEnd) atEnd(engine);
    } catch (const std::exception& e) {
        out.error = replay.file.string() + ": the replay stopped: " + e.what();
    }
    return out;
}

}  // namespace knot
