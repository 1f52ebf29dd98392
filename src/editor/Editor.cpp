/*
 * Runs a window in which a level's JSON document is edited while the game's own loader builds the
 * level behind a panel. SDL events go through HandleEvent, where keys, clicks and drags change the
 * LevelDocument; Changed then looks for load problems and asks for a rebuild, which the loop in
 * Run carries out as a game reload that ends in BuildScene. Each drawn frame reads the document
 * afresh and leaves a list of clickable boxes that the next press searches. The document is the
 * one source of truth: play mode runs a level built from it and never writes back. Camera framing
 * has to happen before pixels can be turned into world points, so FrameTheLevel keeps the last
 * view for that.
 */
#include "editor/Editor.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "content/Game.h"
#include "content/Services.h"
#include "content/level/BuildList.h"
#include "content/level/LevelBuilder.h"
#include "content/level/LevelFile.h"
#include "editor/EditorCheck.h"
#include "editor/LevelDocument.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/Font.h"
#include "engine/gui/Text.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/SdlRenderBackend.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "util/ScratchFolder.h"

namespace knot::editor {
namespace {

// Panel measures are drawable pixels. The width is shared by drawing, by Press, which ignores the
// level under the panel, and by FrameTheLevel, which moves the camera by half of it, so a change
// here keeps the three in step.
constexpr float kPanelWidth = 380;
constexpr float kLine = 21;
constexpr int kFontPx = 14;

const Color kPanelBg{0.09f, 0.1f, 0.13f, 0.93f};
const Color kText{0.9f, 0.91f, 0.94f, 1};
const Color kDim{0.6f, 0.63f, 0.7f, 1};
const Color kAccent{1.0f, 0.78f, 0.25f, 1};
const Color kBad{1.0f, 0.42f, 0.38f, 1};
const Color kGood{0.45f, 0.9f, 0.5f, 1};
const Color kButton{0.2f, 0.23f, 0.3f, 1};

void FillRect(DrawList& list, float x0, float y0, float x1, float y1, Color c) {
    const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    list.FillConvex(p, c);
}

void Ring(DrawList& list, Vec2 c, float r, float width, Color color) {
    std::vector<Vec2> p;
    for (int i = 0; i < 32; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 32;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    list.Stroke(p, width, color, true);
}

// One line of text from its top-left corner, pixels down from the top;
// returns its width. Cut to `maxWidth` with an ellipsis.
float Label(DrawList& list, std::string text, float x, float y, Color c, float maxWidth = 1e9f) {
    // With no font or no text the width is 0, which callers use as it stands: the text cursor in
    // DrawOverlay then sits at the left edge of its field.
    Font* font = Font::Default();
    if (!font || text.empty()) return 0;
    TextStyle style;
    style.horizontalOverflow = TextStyle::Overflow::Overflow;
    style.text = text;
    TextStyle::Layout layout = style.LayOut(*font, kFontPx, {0, 0});
    // The first pass drops four bytes and adds three dots, and later passes drop four more. An
    // 11-byte text becomes 7 bytes and dots, then 3 bytes and dots. The loop stops at four bytes
    // or fewer, so a very narrow limit can still be exceeded.
    while (layout.width > maxWidth && text.size() > 4) {
        text.resize(text.size() - 4);
        style.text = text + "...";
        layout = style.LayOut(*font, kFontPx, {0, 0});
    }
    // The layout has y growing upwards while the overlay counts down from the top. The flip
    // negates y, so the origin is handed over negated too: a line at y = 20 is passed as -23 and
    // lands 23 pixels down.
    Affine2 flip;
    flip.d = -1;
    DrawTextLayout(list, *font, layout, flip, {x, -(y + 3)}, 1, c, MaskInteraction::None);
    // Puts the list into a known state after the text, so the plain shapes drawn next do not
    // depend on what the text drawing left behind.
    list.SetState(false, MaskInteraction::None);
    return static_cast<float>(layout.width);
}

// What a click on the panel does.
struct Hotspot {
    // Corners in drawable pixels from the top-left, edges included. A box is valid for the frame
    // that drew it: DrawOverlay empties the list before filling it again.
    float x0, y0, x1, y1;
    std::function<void()> action;
};

// A thing of the level the mouse can take: an entity, or a knob of a body.
struct Pick {
    // Both numbers are positions in the document, not ids, so they shift when an entity is
    // removed. That is why deleting an entity also drops the selection.
    int entity = -1;
    int knob = -1;  // index in the entity's "knobs", -1 for the entity itself
    bool operator==(const Pick& o) const { return entity == o.entity && knob == o.knob; }
};

// Takes the result of Find directly: a missing key (null) and a value of another kind both give
// the fallback.
double Num(const LayoutJson* v, double fallback) {
    return v && v->isNumber() ? v->AsNumber() : fallback;
}

}  // namespace

// Turns the command-line target into a path, trying "new", then a path, then a level tag. An empty
// path means failure, with the reason in `error` when that is not null.
std::filesystem::path ResolveEditTarget(const std::string& target, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path content = level::ContentDir();
    if (target == "new") {
        // Finds the first free name without creating the file; it appears on the first save. With
        // new-level.json and new-level-2.json present, n reaches 3 and the result is
        // new-level-3.json.
        for (int n = 1;; ++n) {
            fs::path p =
                content / "levels" / (n == 1 ? "new-level.json" : "new-level-" + std::to_string(n) + ".json");
            if (!fs::exists(p)) return p;
        }
    }
    // A slash or a .json ending marks a path, so such a target is never looked up as a tag.
    if (target.find('/') != std::string::npos || target.ends_with(".json")) {
        if (!fs::exists(target) && error) *error = "no level file " + target;
        return fs::exists(target) ? fs::path(target) : fs::path();
    }
    // With the error code, a levels folder that cannot be opened gives an empty loop instead of an
    // exception, and the search ends in the "no level" message below.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(content / "levels", ec)) {
        std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && GameManager::TagOf(stem) == target) return e.path();
    }
    if (error) *error = "no level with the tag " + target + " in " + (content / "levels").string();
    return {};
}

// Holds the document, the selection and the state of a press, and draws itself as an overlay over
// the running game. One object serves one Run, whose engine and window it points to.
class Editor : public ScreenOverlay {
  public:
    Editor(const EditorOptions& o, std::filesystem::path file, LevelDocument doc)
        : options_(o), file_(std::move(file)), doc_(std::move(doc)) {
        // The tag is taken from the file name and must begin with a digit or M; other names are
        // edited under the tag 1. The same tag goes into the scene path, the game options and the
        // reload, so the three must agree.
        std::string stem = file_.stem().string();
        tag_ = GameManager::TagOf(stem);
        if (tag_.empty() || !(std::isdigit(static_cast<unsigned char>(tag_[0])) || tag_[0] == 'M'))
            tag_ = "1";
        // A name for the build list entry, not a file that is read here: the entry's callback
        // builds the scene from doc_, unsaved changes included.
        scenePath_ = "content/levels/" + tag_ + "-Editing.json";
        problem_ = doc_.Problem(file_.string());
    }
    // Covers the early returns of Run too, where the overlay was never shown.
    ~Editor() override { HideOverlay(); }

    int Run();
    int overlayOrder() const override { return 100000; }
    void DrawOverlay(DrawList& list) override;

  private:
    enum class Mode { Edit, Play };

    void BuildScene(Scene& scene);
    // While editing: past the tap-to-start, the level's camera moved so the
    // level sits in the part of the window the panel leaves free.
    void FrameTheLevel();
    void Rebuild();
    // To be called after a change to the document. The problem is worked out before the rebuild
    // because BuildScene fills problem_ only when it is empty; a stale message would otherwise
    // outlive its cause.
    void Changed() {
        problem_ = doc_.Problem(file_.string());
        Rebuild();
    }
    // Returns true when the editor has taken the event, false to leave it to the window and the
    // game.
    bool HandleEvent(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& k);
    void Press(float x, float y);
    void Drag(float x, float y, bool shift);
    // Puts the picked thing's point at (x, y) in the world, on the grid unless `free`.
    void Place(const Pick& p, double x, double y, bool free);
    void Release();
    void EnterPlay();
    void LeavePlay();
    void Save();
    void StartCheck();
    void Status(std::string text, Color c = kText) {
        status_ = std::move(text);
        statusColor_ = c;
    }
    void BeginTextEdit(std::string prompt, std::string text, std::function<void(const std::string&)> done);

    // Geometry between the level's world and the window's pixels (top-left origin).
    Vec2 ToPixel(Vec2 world) const;
    Vec2 ToWorld(Vec2 pixel) const;
    bool PickPoint(const Pick& p, double* x, double* y) const;
    std::vector<Pick> Picks() const;
    std::optional<Pick> PickAt(Vec2 world) const;
    std::vector<std::string> KnobIds() const;
    std::optional<std::string> KnobAt(Vec2 world) const;

    void DrawPanel(DrawList& list, float w, float h);
    void DrawSelection(DrawList& list);
    float Button(DrawList& list, float x, float y, const std::string& text, std::function<void()> action);
    float Row(DrawList& list, float x, float y, float w, const std::string& key, const LayoutJson& value,
              std::function<void(std::optional<LayoutJson>)> set);

    // A reference, so the options must outlive the editor; RunEditor holds both for the whole
    // call.
    const EditorOptions& options_;
    std::filesystem::path file_;
    LevelDocument doc_;
    std::string tag_, scenePath_;
    // Why the document does not load, or empty when it does. It blocks play but not saving.
    std::optional<std::string> problem_;

    // These point at locals of Run and have no meaning after it returns.
    Engine* engine_ = nullptr;
    Window* window_ = nullptr;
    Mode mode_ = Mode::Edit;
    bool dirty_ = false;
    bool quit_ = false;
    bool askQuit_ = false;

    std::optional<Pick> selected_;
    // Press sets one of these as it opens a document group; Release closes the group and clears
    // both.
    bool dragging_ = false, rotating_ = false;
    // The picked point minus the pointer at the press, in world units. A thing at (2, 1) pressed
    // at (2.1, 0.9) stores (-0.1, 0.1), and adding that while dragging keeps it from jumping to
    // the pointer.
    Vec2 grabOffset_;
    std::string tipStart_;  // while picking a tip rope: its first knob
    bool pickingTip_ = false;

    bool editingText_ = false;
    std::string editPrompt_, editText_;
    std::function<void(const std::string&)> editDone_;

    // Filled by Button and Row while drawing and searched by Press, so a click is judged against
    // the panel as last drawn.
    std::vector<Hotspot> hotspots_;
    std::string status_;
    Color statusColor_ = kText;
    float scroll_ = 0;

    std::unique_ptr<CheckRun> check_;
    // The camera framed last, kept for comparison. Entering or leaving play clears it, so the next
    // camera counts as new even if it has the same address.
    Camera* framed_ = nullptr;
    // Where that camera stood before the editor moved it. The shift is added to this each frame;
    // added to the current position it would pile up and the view would drift away.
    Vec3 framedBase_;
    bool logKnobs_ = false;
    Vec2 view_;           // the framed camera's centre, world units
    float viewPpu_ = 50;  // and its pixels per world unit
};

// Called before each frame of editing. It does nothing until the level and its camera exist, which
// leaves view_ and viewPpu_ at their last values during a reload.
void Editor::FrameTheLevel() {
    LevelManager* level = LevelManager::Instance.get();
    if (!level) return;
    if (level->waitingForTap) level->OnLevelStartStuff();
    Camera* cam = level->Camera_.get();
    if (!cam) return;
    if (cam != framed_) {
        framed_ = cam;
        framedBase_ = cam->transform().position();
        logKnobs_ = true;
    }
    // At least one pixel per unit, since this number divides here and in ToWorld.
    viewPpu_ = std::max(1.0f, cam->pixelsPerUnit());
    // Moving the camera right moves the level left by half the panel. At 50 pixels per unit the
    // shift is 380 / 2 / 50 = 3.8 units, or 190 pixels: in a window 1280 wide the level's centre
    // lands at 450, the middle of the 900 pixels left free.
    const float shift = kPanelWidth / 2 / viewPpu_;
    cam->transform().SetPosition({framedBase_.x + shift, framedBase_.y, framedBase_.z});
    view_ = {framedBase_.x + shift, framedBase_.y};
}

void Editor::BuildScene(Scene&) {
    // An exception from parsing or building must not leave this callback, since a half-typed level
    // is normal here. A camera of its own then keeps the frame drawn, while the panel still offers
    // undo and the rows to mend the level.
    try {
        level::LevelData data = level::ParseLevel(doc_.Text(), file_.string());
        level::BuildLevel(data);
    } catch (const std::exception& e) {
        // The panel shows the loader's word; the scene stays empty but drawn.
        if (!problem_) problem_ = e.what();
        GameObject::Create("Main Camera")->AddComponent<Camera>()->SetAsMain();
    }
}

// From the view of the level's camera as last framed: while the level is
// being built again there is no camera to ask, and a drag must not jump.
Vec2 Editor::ToPixel(Vec2 world) const {
    // World y grows upwards and pixel y downwards, hence the minus. With the view at (0, 0), 50
    // pixels per unit and a window of 1280 x 860, the world point (2, 1) is pixel (740, 380).
    return {static_cast<float>(Screen::width) / 2 + (world.x - view_.x) * viewPpu_,
            static_cast<float>(Screen::height) / 2 - (world.y - view_.y) * viewPpu_};
}

// The exact inverse of ToPixel; change the two together, or clicks will miss what is drawn.
Vec2 Editor::ToWorld(Vec2 pixel) const {
    return {view_.x + (pixel.x - static_cast<float>(Screen::width) / 2) / viewPpu_,
            view_.y - (pixel.y - static_cast<float>(Screen::height) / 2) / viewPpu_};
}

// Lists an entity first and its knobs straight after. The knobs of a "knobGroup" are left out, so
// they get no ring and cannot be picked.
std::vector<Pick> Editor::Picks() const {
    std::vector<Pick> out;
    for (int i = 0; i < doc_.EntityCount(); ++i) {
        out.push_back({i, -1});
        const LayoutJson* knobs = doc_.Entity(i)->Find("knobs");
        if (knobs && knobs->isArray() && doc_.EntityType(i) != "knobGroup")
            for (int k = 0; k < static_cast<int>(knobs->items().size()); ++k)
                out.push_back({i, k});
    }
    return out;
}

// Gives the world point that stands for a pick, worked out from the document and not from the
// built scene. Use x and y only when it returns true: a knob index out of range fails after they
// have already been written.
bool Editor::PickPoint(const Pick& p, double* x, double* y) const {
    const LayoutJson* e = doc_.Entity(p.entity);
    if (!e) return false;
    // A hinge is placed by its anchor, so the entity's position is not asked for. A missing or
    // malformed anchor makes it impossible to pick or draw.
    if (doc_.EntityType(p.entity) == "hinge") {
        const LayoutJson* a = e->Find("anchor");
        if (!a || !a->isArray() || a->items().size() != 2) return false;
        *x = a->items()[0].AsNumber();
        *y = a->items()[1].AsNumber();
        return true;
    }
    doc_.EntityPosition(p.entity, x, y);
    if (p.knob < 0) return true;
    const LayoutJson* knobs = e->Find("knobs");
    if (!knobs || p.knob >= static_cast<int>(knobs->items().size())) return false;
    const LayoutJson* at = knobs->items()[static_cast<std::size_t>(p.knob)].Find("at");
    // A knob without a proper "at" pair counts as sitting at the body's centre.
    double ax = 0, ay = 0;
    if (at && at->isArray() && at->items().size() == 2) {
        ax = at->items()[0].AsNumber();
        ay = at->items()[1].AsNumber();
    }
    // The offset is in the body's frame and has to be turned with the body. For a body at (2, 1)
    // turned by 90 degrees, a knob at (0.5, 0) comes out at (2, 1.5).
    double r = doc_.EntityRotation(p.entity) * 3.14159265358979 / 180;
    *x += ax * std::cos(r) - ay * std::sin(r);
    *y += ax * std::sin(r) + ay * std::cos(r);
    return true;
}

std::optional<Pick> Editor::PickAt(Vec2 world) const {
    // The smallest thing under the pointer wins: a knob over its body, a nail over a wall.
    std::optional<Pick> best;
    // Scores count down: the lowest wins and 1 or more is a miss. The comparison is strict, so of
    // two equal scores the earlier entity is kept.
    double bestScore = 1;
    for (const Pick& p : Picks()) {
        double x, y;
        if (!PickPoint(p, &x, &y)) continue;
        const LayoutJson* e = doc_.Entity(p.entity);
        std::string type = doc_.EntityType(p.entity);
        double dx = world.x - x, dy = world.y - y;
        double score = 2;
        if (p.knob >= 0 || type == "nail" || type == "hinge") {
            // Distance scaled so that 0.3 units scores 0.5. Small things can be caught from just
            // under 0.6 units away, and within 0.54 they beat a box, whose score starts at 0.9.
            score = std::hypot(dx, dy) / 0.3 * 0.5;
        } else if (type == "character") {
            // Pelvis at the position: the figure reaches a unit up and down.
            score = std::hypot(dx / 0.55, dy / 1.1) * 0.8;
        } else {
            // Half width and half height, from the first source that fits: size, radius, then the
            // defaults for spikes, fire and glue. A round body is tested as a square of its
            // radius.
            double hw = 0.5, hh = 0.5;
            if (const LayoutJson* s = e->Find("size"); s && s->isArray() && s->items().size() == 2) {
                hw = s->items()[0].AsNumber() / 2;
                hh = s->items()[1].AsNumber() / 2;
            } else if (const LayoutJson* r = e->Find("radius")) {
                hw = hh = r->AsNumber();
            } else if (type == "spikes") {
                hw = Num(e->Find("count"), 5) * 0.2, hh = 0.35;
            } else if (type == "fire" || type == "glue") {
                hw = Num(e->Find("width"), 2) / 2, hh = 0.4;
            }
            // Turns the pointer's offset back by the entity's rotation, so a tilted box can be
            // tested as an upright one.
            double rot = -doc_.EntityRotation(p.entity) * 3.14159265358979 / 180;
            double lx = dx * std::cos(rot) - dy * std::sin(rot), ly = dx * std::sin(rot) + dy * std::cos(rot);
            // A margin of 0.05 helps with thin walls. The area term lets the smaller of two
            // overlapping boxes win: 1 x 1 scores 0.90025 and 4 x 2 scores 0.902.
            if (std::abs(lx) <= hw + 0.05 && std::abs(ly) <= hh + 0.05) score = 0.9 + 0.001 * hw * hh;
        }
        if (score < bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

std::vector<std::string> Editor::KnobIds() const {
    std::vector<std::string> ids;
    for (int i = 0; i < doc_.EntityCount(); ++i) {
        std::string type = doc_.EntityType(i), id = doc_.EntityId(i);
        if (type == "nail") ids.push_back(id);
        if (type == "character") {
            const LayoutJson* e = doc_.Entity(i);
            const LayoutJson* l = e->Find("leftHandFree");
            const LayoutJson* r = e->Find("rightHandFree");
            if (!l || l->AsBool(true)) ids.push_back(id + ".leftHand");
            if (!r || r->AsBool(true)) ids.push_back(id + ".rightHand");
        }
    }
    for (const Pick& p : Picks()) {
        if (p.knob < 0) continue;
        const LayoutJson* k =
            &doc_.Entity(p.entity)->Find("knobs")->items()[static_cast<std::size_t>(p.knob)];
        if (const LayoutJson* id = k->Find("id")) ids.push_back(id->AsString());
    }
    return ids;
}

std::optional<std::string> Editor::KnobAt(Vec2 world) const {
    // A hand sits about 0.55 from the pelvis, to the side and up.
    std::optional<std::string> best;
    // The nearest knob within 0.45 units wins. Knobs without an id are passed over, because a tip
    // rope names its ends by id.
    double bestD = 0.45;
    auto consider = [&](const std::string& id, double x, double y) {
        double d = std::hypot(world.x - x, world.y - y);
        if (d < bestD) bestD = d, best = id;
    };
    for (const Pick& p : Picks()) {
        double x, y;
        if (!PickPoint(p, &x, &y)) continue;
        std::string type = doc_.EntityType(p.entity), id = doc_.EntityId(p.entity);
        if (p.knob >= 0) {
            const LayoutJson* k =
                &doc_.Entity(p.entity)->Find("knobs")->items()[static_cast<std::size_t>(p.knob)];
            if (const LayoutJson* kid = k->Find("id")) consider(kid->AsString(), x, y);
        } else if (type == "nail") {
            consider(id, x, y);
        } else if (type == "character") {
            // The document has no hand positions, so they are estimated from the character's
            // position. With a character at (0, 0), a click at (0.5, 0.6) is about 0.14 from the
            // right-hand point (0.6, 0.5) and takes that hand.
            consider(id + ".leftHand", x - 0.6, y + 0.5);
            consider(id + ".rightHand", x + 0.6, y + 0.5);
        }
    }
    return best;
}

// Opens the one-line text box. `done` gets the text on Enter and is not called on Esc; until then
// HandleKey gives its keys to the box. A second call replaces an edit still open.
void Editor::BeginTextEdit(std::string prompt, std::string text,
                           std::function<void(const std::string&)> done) {
    editingText_ = true;
    editPrompt_ = std::move(prompt);
    editText_ = std::move(text);
    editDone_ = std::move(done);
    SDL_StartTextInput();
}

void Editor::Save() {
    std::string error;
    std::string text = doc_.Text();
    // MarkSaved comes only after the write has succeeded. On failure the document stays modified,
    // so leaving still asks and S at that question does not quit.
    if (!WriteFileAtomically(file_, text, &error)) {
        Status("could not save " + file_.string() + ": " + error, kBad);
        return;
    }
    doc_.MarkSaved();
    Status("saved " + file_.filename().string() + (problem_ ? " (it does not load yet: see below)" : ""),
           problem_ ? kAccent : kGood);
    Log::Info("editor: saved ", file_.string());
}

// One check at a time: a request during a run is ignored, and a finished run is replaced. It is
// given the document's current text, so unsaved edits are checked too.
void Editor::StartCheck() {
    if (check_ && check_->running()) return;
    check_ = std::make_unique<CheckRun>();
    std::string error;
    if (!check_->Start(doc_.Text(), file_.filename().string(), tag_, &error)) Status(error, kBad);
}

void Editor::EnterPlay() {
    framed_ = nullptr;
    if (problem_) {
        Status("the level does not load: mend it first", kBad);
        return;
    }
    mode_ = Mode::Play;
    selected_.reset();
    dragging_ = rotating_ = false;
    Input::Reset();
    Input::SetSource(window_);
    // Play starts from a fresh build, because the scene on screen has been held still and already
    // taken past its tap-to-start.
    Rebuild();
    Status("playing: Esc comes back to editing");
}

void Editor::LeavePlay() {
    mode_ = Mode::Edit;
    framed_ = nullptr;
    // Disconnects the window before the reset, so the game receives no more input while the level
    // is edited. The rebuild below then undoes what play moved or cut.
    Input::SetSource(nullptr);
    Input::Reset();
    Rebuild();
    Status("back to editing: the level as it was before play");
}

void Editor::Press(float x, float y) {
    // Searched from the last drawn to the first, so where boxes overlap the one on top takes the
    // click.
    for (auto it = hotspots_.rbegin(); it != hotspots_.rend(); ++it) {
        if (x >= it->x0 && x <= it->x1 && y >= it->y0 && y <= it->y1) {
            auto action = it->action;  // the action may rebuild the hotspots
            action();
            return;
        }
    }
    // A press on the panel beside its buttons ends here and cannot select something of the level
    // hidden behind it.
    if (x >= static_cast<float>(Screen::width) - kPanelWidth) return;
    Vec2 world = ToWorld({x, y});
    // Picking a tip rope takes two clicks: the first fills tipStart_, the second writes the rope
    // and ends the mode. A click that finds no knob keeps the state, so the user can simply try
    // again.
    if (pickingTip_) {
        std::optional<std::string> knob = KnobAt(world);
        if (!knob) {
            Status("no knob there: click a nail, a free hand or a body's knob", kAccent);
            return;
        }
        if (tipStart_.empty()) {
            tipStart_ = *knob;
            Status("tip rope from " + *knob + ": now click its other knob");
            return;
        }
        LayoutJson rope = LayoutJson::Object();
        rope.Set("StartCon", LayoutJson::String(tipStart_));
        rope.Set("EndCon", LayoutJson::String(*knob));
        // The whole list is copied, extended and set again, so the change passes through the
        // document's own setter. A missing or non-array TipRopes starts as an empty list.
        const LayoutJson* lm = doc_.root().Find("LevelManager");
        const LayoutJson* tips = lm ? lm->Find("TipRopes") : nullptr;
        LayoutJson list = tips && tips->isArray() ? *tips : LayoutJson::Array();
        list.items().push_back(rope);
        doc_.SetSectionKey("LevelManager", "TipRopes", list);
        Status("tip rope " + tipStart_ + " - " + *knob + " added");
        tipStart_.clear();
        pickingTip_ = false;
        Changed();
        return;
    }
    // The rotation handle of the selection, then whatever lies under the pointer.
    if (selected_ && selected_->knob < 0) {
        // The handle lies 46 pixels right of the centre, where DrawSelection paints it, with a
        // reach of 9 pixels. It is tested before PickAt; otherwise a body lying under the handle
        // would take the press and change the selection.
        double px, py;
        if (PickPoint(*selected_, &px, &py)) {
            Vec2 c = ToPixel({static_cast<float>(px), static_cast<float>(py)});
            if (std::hypot(x - (c.x + 46), y - c.y) < 9 && doc_.EntityType(selected_->entity) != "hinge") {
                rotating_ = true;
                doc_.BeginGroup();
                return;
            }
        }
    }
    selected_ = PickAt(world);
    if (selected_) {
        double px, py;
        PickPoint(*selected_, &px, &py);
        grabOffset_ = {static_cast<float>(px) - world.x, static_cast<float>(py) - world.y};
        dragging_ = true;
        // Opens the group that Release ends, so the many small moves of one drag belong together.
        doc_.BeginGroup();
    }
}

// Called on each mouse motion, and returns at once unless a press began a drag or a turn. The
// document changes as the mouse moves, so the rings follow, but the built level stays put until
// Release.
void Editor::Drag(float x, float y, bool shift) {
    if (!selected_ || (!dragging_ && !rotating_)) return;
    Vec2 world = ToWorld({x, y});
    const Pick p = *selected_;
    if (rotating_) {
        double px, py;
        PickPoint(p, &px, &py);
        // The angle of the line from the centre to the pointer, not a change from where the turn
        // began. Rounded to fives, 47.3 degrees gives round(9.46) * 5 = 45.
        double deg = std::atan2(world.y - py, world.x - px) * 180 / 3.14159265358979;
        if (!shift) deg = std::round(deg / 5) * 5;  // Shift turns freely
        doc_.RotateEntity(p.entity, deg);           // the level is built again on release
        return;
    }
    Place(p, world.x + grabOffset_.x, world.y + grabOffset_.y, shift);
}

void Editor::Place(const Pick& p, double nx, double ny, bool free) {
    if (p.knob >= 0) {
        // A body's knob sits in the body's own frame.
        double bx, by;
        doc_.EntityPosition(p.entity, &bx, &by);
        // The reverse of the turn in PickPoint: subtract the body's position, then rotate by minus
        // its angle. For a body at (2, 1) turned by 90 degrees, the target (2, 1.5) gives the
        // local point (0.5, 0).
        double r = -doc_.EntityRotation(p.entity) * 3.14159265358979 / 180;
        double lx = (nx - bx) * std::cos(r) - (ny - by) * std::sin(r);
        double ly = (nx - bx) * std::sin(r) + (ny - by) * std::cos(r);
        // Works on a copy of the array and sets it as a whole, so the edit goes through
        // SetEntityKey and not around it.
        LayoutJson knobs = *doc_.Entity(p.entity)->Find("knobs");
        LayoutJson& k = knobs.items()[static_cast<std::size_t>(p.knob)];
        // On the body's own grid: a knob stays where the body's edges are.
        if (!free) lx = SnapToGrid(lx), ly = SnapToGrid(ly);
        k.Set("at", LayoutJson::Array({LayoutJson::Number(lx), LayoutJson::Number(ly)}));
        doc_.SetEntityKey(p.entity, "knobs", knobs);
        return;
    }
    if (!free) nx = SnapToGrid(nx), ny = SnapToGrid(ny);  // Shift moves freely
    if (doc_.EntityType(p.entity) == "hinge") {
        doc_.SetEntityKey(p.entity, "anchor",
                          LayoutJson::Array({LayoutJson::Number(nx), LayoutJson::Number(ny)}));
    } else {
        doc_.MoveEntity(p.entity, nx, ny);
    }
}

void Editor::Release() {
    // The group is closed before Changed, so the problem check and the rebuild see the finished
    // edit.
    if (dragging_ || rotating_) {
        doc_.EndGroup();
        dragging_ = rotating_ = false;
        Changed();
    }
}

// Only leaves a mark for the loop in Run. Several changes between two frames therefore cost one
// reload, and no scene is torn down in the middle of an event or a draw.
void Editor::Rebuild() {
    // The new level's camera is framed when it comes (FrameTheLevel).
    dirty_ = true;
}

void Editor::HandleKey(const SDL_KeyboardEvent& k) {
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (k.keysym.mod & KMOD_SHIFT) != 0;
    const SDL_Keycode key = k.keysym.sym;
    // The text box comes first, then the quit question, then the commands. Both early blocks
    // return, so typing a p into a value does not start play.
    if (editingText_) {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            editingText_ = false;
            SDL_StopTextInput();
            // Runs a copy, so that the callback may open another edit, which replaces editDone_,
            // without destroying the function being run.
            auto done = editDone_;
            done(editText_);
        } else if (key == SDLK_ESCAPE) {
            editingText_ = false;
            SDL_StopTextInput();
        } else if (key == SDLK_BACKSPACE && !editText_.empty()) {
            // Back over one UTF-8 character.
            do
                editText_.pop_back();
            while (!editText_.empty() && (static_cast<unsigned char>(editText_.back()) & 0xC0) == 0x80);
        }
        return;
    }
    if (askQuit_) {
        if (key == SDLK_s) {
            Save();
            // Leaves only if the save worked, since a failed one keeps the document modified.
            quit_ = !doc_.modified();
        } else if (key == SDLK_d) {
            quit_ = true;
        } else if (key == SDLK_ESCAPE) {
            askQuit_ = false;
            Status("");
        }
        return;
    }
    if (ctrl && key == SDLK_z) {
        if (shift ? doc_.Redo() : doc_.Undo()) Changed();
    } else if (ctrl && key == SDLK_y) {
        if (doc_.Redo()) Changed();
    } else if (ctrl && key == SDLK_s) {
        Save();
    } else if (key == SDLK_p || key == SDLK_F5) {
        EnterPlay();
    } else if (key == SDLK_c && !ctrl) {
        StartCheck();
    } else if (key == SDLK_t) {
        pickingTip_ = true;
        tipStart_.clear();
        Status("tip rope: click its first knob");
    } else if ((key == SDLK_DELETE || key == SDLK_BACKSPACE) && selected_ && selected_->knob < 0) {
        // The id is read before the removal, after which the index would no longer stand for this
        // entity.
        std::string id = doc_.EntityId(selected_->entity);
        if (doc_.RemoveEntity(selected_->entity)) Status("removed " + id);
        selected_.reset();
        Changed();
    } else if (key == SDLK_ESCAPE) {
        // Each Esc undoes one layer: tip picking, then the selection, then the editor itself, with
        // a question if there are unsaved changes.
        if (pickingTip_) {
            pickingTip_ = false;
            Status("");
        } else if (selected_) {
            selected_.reset();
        } else if (doc_.modified()) {
            askQuit_ = true;
        } else {
            quit_ = true;
        }
    } else if (selected_ && (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN)) {
        // Arrows nudge by the grid, Shift by a hundredth.
        const double step = shift ? 0.01 : 0.1;
        // The nudge is done in world terms even for a knob, so Up is up on screen however the body
        // is turned; Place converts it back. Rounding to thousandths keeps sums like 0.1 + 0.2 =
        // 0.30000000000000004 out of the file.
        double x, y;
        PickPoint(*selected_, &x, &y);
        if (key == SDLK_LEFT) x -= step;
        if (key == SDLK_RIGHT) x += step;
        if (key == SDLK_UP) y += step;
        if (key == SDLK_DOWN) y -= step;
        // Exactly the step, free of the grid: a nudge is for what the grid cannot place.
        Place(*selected_, std::round(x * 1000) / 1000, std::round(y * 1000) / 1000, true);
        Changed();
    }
}

bool Editor::HandleEvent(const SDL_Event& e) {
    if (mode_ == Mode::Play) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
            LeavePlay();
            return true;
        }
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // Back to editing first, because DrawOverlay does not show the quit question, and
            // HandleKey gets no keys, while playing.
            LeavePlay();
            askQuit_ = doc_.modified();
            quit_ = !askQuit_;
            return true;
        }
        return false;  // the game has the rest
    }
    const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    // Window pixels to drawable pixels (they differ on high-density screens).
    auto scaled = [&](int x, int y) {
        // If the window is 640 units wide and the drawable 1280, a mouse x of 100 becomes 200, the
        // pixels that hotspots and ToWorld work in.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_->sdlWindow(), &ww, &wh);
        return Vec2{static_cast<float>(x) * static_cast<float>(Screen::width) / static_cast<float>(ww),
                    static_cast<float>(y) * static_cast<float>(Screen::height) / static_cast<float>(wh)};
    };
    switch (e.type) {
        case SDL_QUIT:
            if (doc_.modified())
                askQuit_ = true;
            else
                quit_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                askQuit_ = doc_.modified();
                quit_ = !askQuit_;
                return true;
            }
            return false;  // sizes and focus stay the window's
        case SDL_MOUSEBUTTONDOWN:
            // Clicks are ignored while the quit question is up, so the document cannot change
            // before it is answered.
            if (e.button.button == SDL_BUTTON_LEFT && !askQuit_) {
                Vec2 p = scaled(e.button.x, e.button.y);
                Press(p.x, p.y);
            }
            return true;
        case SDL_MOUSEMOTION: {
            Vec2 p = scaled(e.motion.x, e.motion.y);
            Drag(p.x, p.y, shift);
            return true;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) Release();
            return true;
        case SDL_MOUSEWHEEL:
            // One notch is three lines, 63 pixels. Rolling up lowers the offset and stops at 0,
            // the top of the panel.
            scroll_ = std::max(0.0f, scroll_ - static_cast<float>(e.wheel.y) * 3 * kLine);
            return true;
        case SDL_TEXTINPUT:
            if (editingText_) editText_ += e.text.text;
            return true;
        case SDL_KEYDOWN:
            HandleKey(e.key);
            return true;
        // Swallowed while editing, so the window does not pass them on.
        case SDL_KEYUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

// Draws a button as wide as its text plus 8 pixels on each side, registers the same rectangle as a
// hotspot and returns the x for the next one. A text 40 wide gives a button of 56 and a next x 62
// further on.
float Editor::Button(DrawList& list, float x, float y, const std::string& text,
                     std::function<void()> action) {
    Font* font = Font::Default();
    float w = 16;
    if (font) {
        TextStyle s;
        s.text = text;
        s.horizontalOverflow = TextStyle::Overflow::Overflow;
        w += static_cast<float>(s.LayOut(*font, kFontPx, {0, 0}).width);
    }
    FillRect(list, x, y, x + w, y + kLine - 3, kButton);
    Label(list, text, x + 8, y, kText);
    hotspots_.push_back({x, y, x + w, y + kLine - 3, std::move(action)});
    return x + w + 6;
}

// Draws one "key: value" line and returns the y below it. `set` receives a value to store, or
// nothing when the x at the right is clicked to erase the key. The two hotspots leave a gap of 2
// pixels, so they never compete.
float Editor::Row(DrawList& list, float x, float y, float w, const std::string& key, const LayoutJson& value,
                  std::function<void(std::optional<LayoutJson>)> set) {
    float kw = Label(list, key + ":", x, y, kDim, w * 0.45f);
    Label(list, value.Text(), x + std::max(kw + 8, 0.0f), y, kText, w - kw - 30);
    Label(list, "x", x + w - 12, y, kDim);
    hotspots_.push_back({x + w - 16, y, x + w, y + kLine, [set] { set(std::nullopt); }});
    // Key and value are captured by copy: the references belong to this frame's drawing, while the
    // click and the typed answer come frames later.
    std::string k = key;
    hotspots_.push_back({x, y, x + w - 18, y + kLine, [this, k, value, set] {
                             BeginTextEdit(k, value.Text(), [this, k, set](const std::string& t) {
                                 LayoutJsonError err;
                                 // JSON is tried first, so 12 becomes a number and true a boolean;
                                 // a string "12" has to be typed with its quotes. Text with
                                 // brackets, quotes, commas or colons that does not parse is
                                 // refused and the old value stays.
                                 auto v = ParseLayoutJson(t, &err);
                                 // A bare word is a string: "Snowy" needs no quotes typed.
                                 if (!v && !t.empty() && t.find_first_of("{}[]\",:") == std::string::npos)
                                     v = LayoutJson::String(t);
                                 if (!v) {
                                     Status(k + ": not a JSON value (" + err.reason + ")", kBad);
                                     return;
                                 }
                                 set(*v);
                             });
                         }});
    return y + kLine;
}

void Editor::DrawSelection(DrawList& list) {
    // Every knob a faint ring, so the ones under bodies can be found.
    for (const Pick& p : Picks()) {
        double x, y;
        // Points come from the document, so rings move with a drag; entities without a usable
        // point are skipped.
        if (!PickPoint(p, &x, &y)) continue;
        std::string type = doc_.EntityType(p.entity);
        Vec2 c = ToPixel({static_cast<float>(x), static_cast<float>(y)});
        if (p.knob >= 0 || type == "nail") Ring(list, c, 7, 1.5f, {1, 1, 1, 0.45f});
        if (type == "hinge") Ring(list, c, 5, 1.5f, {0.5f, 0.85f, 1, 0.8f});
    }
    if (!selected_) return;
    double x, y;
    if (!PickPoint(*selected_, &x, &y)) return;
    Vec2 c = ToPixel({static_cast<float>(x), static_cast<float>(y)});
    FillRect(list, c.x - 5, c.y - 5, c.x + 5, c.y + 5, kAccent);
    Ring(list, c, 14, 2, kAccent);
    if (selected_->knob < 0 && doc_.EntityType(selected_->entity) != "hinge") {
        // The rotation handle on a stalk to its right, where Press looks for it.
        const Vec2 stalk[2] = {{c.x + 14, c.y}, {c.x + 40, c.y}};
        list.Stroke(stalk, 2, kAccent, false);
        Ring(list, {c.x + 46, c.y}, 6, 2.5f, kAccent);
    }
}

void Editor::DrawPanel(DrawList& list, float w, float h) {
    const float x0 = w - kPanelWidth, pad = 12, iw = kPanelWidth - 2 * pad;
    FillRect(list, x0, 0, w, h, kPanelBg);
    // y runs down the panel as a cursor that each part advances. Scrolling moves its start, and
    // hotspots are stored at the same shifted place, so clicks follow the scroll.
    float x = x0 + pad, y = 10 - scroll_;
    Label(list, file_.filename().string() + (doc_.modified() ? "  (unsaved)" : ""), x, y, kAccent, iw);
    y += kLine;
    float bx = x;
    bx = Button(list, bx, y, "Play (P)", [this] { EnterPlay(); });
    bx = Button(list, bx, y, "Save (^S)", [this] { Save(); });
    bx = Button(list, bx, y, "Undo", [this] {
        if (doc_.Undo()) Changed();
    });
    bx = Button(list, bx, y, "Redo", [this] {
        if (doc_.Redo()) Changed();
    });
    Button(list, bx, y, "Check (C)", [this] { StartCheck(); });
    y += kLine + 4;
    if (!status_.empty()) {
        Label(list, status_, x, y, statusColor_, iw);
        y += kLine;
    }
    if (problem_) {
        Label(list, "does not load:", x, y, kBad);
        y += kLine;
        // The loader's word, over as many lines as it takes.
        std::string rest = *problem_;
        while (!rest.empty()) {
            // Takes up to 48 bytes and breaks after the last space if that lies beyond position
            // 20. With 60 bytes and a space at 45, the first line takes 46 and the next 14. At
            // least one byte goes each time, so the loop ends.
            std::size_t n = std::min<std::size_t>(rest.size(), 48);
            if (n < rest.size()) {
                std::size_t sp = rest.rfind(' ', n);
                if (sp != std::string::npos && sp > 20) n = sp + 1;
            }
            Label(list, rest.substr(0, n), x + 8, y, kBad, iw - 8);
            rest.erase(0, n);
            y += kLine - 3;
        }
        y += 4;
    }
    if (check_) {
        CheckRun::State s = check_->state();
        Label(list, s.line, x, y, s.running ? kText : (s.passed ? kGood : kBad), iw);
        y += kLine;
        if (!s.detail.empty()) {
            Label(list, s.detail, x + 8, y, kDim, iw - 8);
            y += kLine;
        }
    }
    y += 4;
    Label(list, "Add:", x, y, kDim);
    y += kLine;
    bx = x;
    for (const std::string& type : LevelDocument::EntityTypes()) {
        // Starts a new line when less than 90 pixels of the panel remain, since the button's width
        // is known only after it has been drawn.
        if (bx > x0 + kPanelWidth - 90) {
            bx = x;
            y += kLine;
        }
        bx = Button(list, bx, y, type, [this, type] {
            // The middle of the area left of the panel. Since the camera is shifted by the same
            // half panel, this is the point the level's own camera looks at.
            Vec2 c = ToWorld({(static_cast<float>(Screen::width) - kPanelWidth) / 2,
                              static_cast<float>(Screen::height) / 2});
            int i = doc_.AddEntity(type, SnapToGrid(c.x), SnapToGrid(c.y));
            if (i < 0) {
                Status(type == "hinge" ? "a hinge needs a body to turn: add one first" : "cannot add " + type,
                       kBad);
                return;
            }
            selected_ = Pick{i, -1};
            Status("added " + doc_.EntityId(i));
            Changed();
        });
    }
    y += kLine + 8;
    auto section = [&](const std::string& title) {
        FillRect(list, x, y + kLine - 6, x + iw, y + kLine - 5, kDim);
        Label(list, title, x, y, kAccent, iw);
        y += kLine;
    };
    if (selected_) {
        int i = selected_->entity;
        section(selected_->knob < 0 ? doc_.EntityId(i) + "  (" + doc_.EntityType(i) + ")"
                                    : "knob of " + doc_.EntityId(i));
        if (selected_->knob >= 0) {
            const LayoutJson& k =
                doc_.Entity(i)->Find("knobs")->items()[static_cast<std::size_t>(selected_->knob)];
            // The callbacks keep indices and copies, never references into the document, because
            // an edit may replace the array before they run.
            int ki = selected_->knob;
            for (const auto& [key, value] : k.members()) {
                std::string kk = key;
                y = Row(list, x, y, iw, key, value, [this, i, ki, kk](std::optional<LayoutJson> v) {
                    LayoutJson knobs = *doc_.Entity(i)->Find("knobs");
                    LayoutJson& knob = knobs.items()[static_cast<std::size_t>(ki)];
                    if (v)
                        knob.Set(kk, *v);
                    else
                        knob.Erase(kk);
                    doc_.SetEntityKey(i, "knobs", knobs);
                    Changed();
                });
            }
        } else {
            for (const auto& [key, value] : doc_.Entity(i)->members()) {
                std::string kk = key;
                y = Row(list, x, y, iw, key, value, [this, i, kk](std::optional<LayoutJson> v) {
                    doc_.SetEntityKey(i, kk, v);
                    // A renamed entity or an erased key ends the selection; other edits keep it,
                    // so several values can be changed in a row.
                    if (kk == "id" || !v) selected_.reset();
                    Changed();
                });
            }
            Button(list, x, y, "+ key", [this, i] {
                BeginTextEdit("new key = value", "", [this, i](const std::string& t) {
                    // Split at the first equals sign, so the value may contain more of them. "mass
                    // = 2" sets the number 2, and "theme = Snowy" falls back to the string Snowy.
                    std::size_t eq = t.find('=');
                    if (eq == std::string::npos) {
                        Status("write it as key = value", kBad);
                        return;
                    }
                    std::string key = t.substr(0, eq);
                    key.erase(0, key.find_first_not_of(' '));
                    key.erase(key.find_last_not_of(' ') + 1);
                    auto v = ParseLayoutJson(t.substr(eq + 1), nullptr);
                    if (!v) v = LayoutJson::String(t.substr(t.find_first_not_of(' ', eq + 1)));
                    doc_.SetEntityKey(i, key, *v);
                    Changed();
                });
            });
            y += kLine;
        }
    } else {
        section("Level");
        for (const char* top : {"title", "$schema"}) {
            if (const LayoutJson* v = doc_.root().Find(top)) {
                std::string k = top;
                y = Row(list, x, y, iw, k, *v, [this, k](std::optional<LayoutJson> nv) {
                    // An empty section name addresses the top level of the document, here and in
                    // the calls below.
                    doc_.SetSectionKey("", k, nv);
                    Changed();
                });
            }
        }
        for (const char* name : {"LevelManager", "RopeManager", "EnvC", "camera", "SlowMotionStuff",
                                 "DelayedAction", "script", "tutorials"}) {
            std::string sec = name;
            const LayoutJson* s = doc_.root().Find(sec);
            // An object is opened into one row per key; another kind of value, such as an array,
            // is edited whole in a single row.
            if (s && s->isObject()) {
                Label(list, sec, x, y, kAccent);
                y += kLine;
                for (const auto& [key, value] : s->members()) {
                    std::string kk = key;
                    y = Row(list, x + 10, y, iw - 10, key, value,
                            [this, sec, kk](std::optional<LayoutJson> v) {
                                doc_.SetSectionKey(sec, kk, v);
                                Changed();
                            });
                }
            } else if (s) {
                y = Row(list, x, y, iw, sec, *s, [this, sec](std::optional<LayoutJson> v) {
                    doc_.SetSectionKey("", sec, v);
                    Changed();
                });
            }
        }
        bx = Button(list, x, y, "+ setting", [this] {
            BeginTextEdit("Section.key = value", "", [this](const std::string& t) {
                std::size_t eq = t.find('='), dot = t.find('.');
                if (eq == std::string::npos) {
                    Status("write it as LevelManager.CanCut = true", kBad);
                    return;
                }
                std::string path = t.substr(0, eq);
                path.erase(path.find_last_not_of(' ') + 1);
                // A dot separates the section only if it stands before the equals sign.
                // "LevelManager.CanCut = true" splits into LevelManager and CanCut, while in
                // "speed = 1.5" the dot belongs to the number and the key goes to the top level.
                std::string sec = dot < eq ? path.substr(0, dot) : "",
                            key = dot < eq ? path.substr(dot + 1) : path;
                auto v = ParseLayoutJson(t.substr(eq + 1), nullptr);
                if (!v) v = LayoutJson::String(t.substr(t.find_first_not_of(' ', eq + 1)));
                doc_.SetSectionKey(sec, key, *v);
                Changed();
            });
        });
        Button(list, bx, y, "Pick a tip rope (T)", [this] {
            pickingTip_ = true;
            tipStart_.clear();
            Status("tip rope: click its first knob");
        });
        y += kLine;
    }
    y += 8;
    Label(list, "drag: move (0.1 grid, Shift free)   ring: turn", x, y, kDim, iw);
    y += kLine - 3;
    Label(list, "arrows: nudge   Del: remove   ^Z/^Y: undo/redo", x, y, kDim, iw);
    y += kLine - 3;
    Label(list, "Esc: deselect, then leave", x, y, kDim, iw);
}

void Editor::DrawOverlay(DrawList& list) {
    // Emptied before the mode is checked, so no panel button survives into play.
    hotspots_.clear();
    const auto w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    if (mode_ == Mode::Play) {
        FillRect(list, 0, 0, 300, kLine + 8, kPanelBg);
        Label(list, "playing " + file_.filename().string() + ": Esc to edit", 8, 4, kAccent, 290);
        return;
    }
    // Painted from back to front: rings first, so the panel covers those that reach under it, and
    // the text or quit box last.
    DrawSelection(list);
    DrawPanel(list, w, h);
    if (editingText_ || askQuit_) {
        const float bw = std::min(w - 40, 620.0f), bx = (w - bw) / 2, by = h / 2 - 40;
        FillRect(list, bx, by, bx + bw, by + 3 * kLine + 10, {0.05f, 0.05f, 0.07f, 0.97f});
        if (askQuit_) {
            Label(list, "The level has unsaved changes.", bx + 12, by + 8, kAccent, bw - 24);
            Label(list, "S: save and leave    D: leave without saving    Esc: stay", bx + 12, by + 8 + kLine,
                  kText, bw - 24);
        } else {
            Label(list, editPrompt_ + "   (Enter: keep, Esc: cancel)", bx + 12, by + 8, kAccent, bw - 24);
            FillRect(list, bx + 12, by + 8 + kLine, bx + bw - 12, by + 8 + 2 * kLine,
                     {0.16f, 0.17f, 0.22f, 1});
            // The measured width places the cursor just after the text, 17 pixels in from the
            // field's margin when it is empty.
            float tw = Label(list, editText_, bx + 16, by + 8 + kLine, kText, bw - 40);
            FillRect(list, bx + 17 + tw, by + 10 + kLine, bx + 19 + tw, by + 6 + 2 * kLine, kText);
        }
    }
}

// Sets up the engine and window, loads the level and loops until quit. Returns 0, or 1 when the
// font, the window or the final screenshot fails.
int Editor::Run() {
    EngineOptions eo;
    // Declared before the engine and so destroyed after it: the temporary data folder remains
    // while the engine shuts down. It is made only when no data folder was given.
    std::unique_ptr<ScratchFolder> scratch;
    if (options_.dataDir.empty()) scratch = std::make_unique<ScratchFolder>("knot-edit-data");
    eo.dataDir = scratch ? scratch->path() : options_.dataDir;
    eo.headless = false;
    Engine engine(eo);
    engine_ = &engine;
    if (!Font::LoadDefault().empty()) return 1;
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
    ConnectDesktopServices(engine);
    GameOptions game;
    game.level = tag_;
    // The main scene is entry 0, which LoadScene(0) starts below; the edited level is the second
    // entry, built by callback.
    engine.sceneManager().SetBuildList(
        {MainSceneEntry(game), {scenePath_, [this](Scene& s) { BuildScene(s); }}});

    Window window;
    WindowOptions wo;
    wo.width = options_.size ? options_.size->first : 1280;
    wo.height = options_.size ? options_.size->second : 860;
    wo.title = "Knot Today level editor";
    if (!window.Open(wo)) return 1;
    window_ = &window;
    // Declared after the window whose renderer it draws with, so it is destroyed before it.
    SdlRenderBackend backend(window.sdlRenderer());
    render.SetBackend(&backend);
    window.eventFilter = [this](const SDL_Event& e) { return HandleEvent(e); };

    // The main scene hands over to the level; from its first frame on the
    // editor holds time still.
    engine.sceneManager().LoadScene(0);
    // Waits at most 600 frames, 10 seconds at 60 a second, for the level to appear. Time is
    // stopped before each frame, so the level does not start moving on its first one. If it never
    // comes, the editor opens all the same.
    for (int i = 0; i < 600 && !LevelManager::Instance; ++i) {
        Time::timeScale = 0;
        engine.RunFrame(1.0 / 60);
    }
    ShowOverlay();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    long long frames = 0;
    while (!quit_ && (!options_.frames || frames < *options_.frames)) {
        window.PumpEvents();  // the event filter takes quitting, in either mode
        GameManager* gm = GameManager::Instance.get();
        // Waits while an unload is under way. A change made meanwhile keeps dirty_ set and gets
        // its own reload afterwards, so the last state of the document is the one shown.
        if (dirty_ && gm && !gm->unloading) {
            // The game's own reload: the level goes, the menu stays, the level comes back.
            dirty_ = false;
            gm->StartSequence(gm->unloadingCurrentLevel());
            gm->StartSequence(gm->loadLevelAfterUnload_(tag_));
        }
        Clock::time_point now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Editing holds the world still: no game time passes, so nothing
        // moves, while the interface's own animations run on.
        if (mode_ == Mode::Edit) {
            // Set again before each frame, because code in the scene may change it.
            Time::timeScale = 0;
            FrameTheLevel();
        }
        engine.RunFrame(dt);
        render.DrawNextFrame();
        if (logKnobs_ && mode_ == Mode::Edit) {
            // Where each knob is in the window: what a script driving the mouse needs.
            logKnobs_ = false;
            std::string line;
            for (const Pick& p : Picks()) {
                double x, y;
                std::string type = doc_.EntityType(p.entity), id = doc_.EntityId(p.entity);
                // Keeps knobs and nails; other entities have no knob of their own to report. In a
                // 1280 x 860 window, a nail n1 at the view's centre is logged as n1@640,430.
                if ((p.knob < 0 && type != "nail") || !PickPoint(p, &x, &y)) continue;
                if (p.knob >= 0)
                    if (const LayoutJson* k = doc_.Entity(p.entity)
                                                  ->Find("knobs")
                                                  ->items()[static_cast<std::size_t>(p.knob)]
                                                  .Find("id"))
                        id = k->AsString();
                Vec2 px = ToPixel({static_cast<float>(x), static_cast<float>(y)});
                line += " " + id + "@" + std::to_string(std::lround(px.x)) + "," +
                        std::to_string(std::lround(px.y));
            }
            Log::Info("editor: knobs at window pixels:", line);
        }
        ++frames;
        // Holds editing to roughly 80 frames a second at most to spare the processor; play runs
        // without this pause.
        if (mode_ == Mode::Edit) std::this_thread::sleep_for(std::chrono::milliseconds(12));
    }
    int code = 0;
    // Taken before the overlay is hidden and the backend detached, both of which the picture
    // needs.
    if (!options_.screenshot.empty() && !render.CaptureNow().WritePng(options_.screenshot)) code = 1;
    HideOverlay();
    // Input and the renderer are given null before window and backend, both locals, are destroyed,
    // so neither keeps a pointer to them.
    Input::SetSource(nullptr);
    render.SetBackend(nullptr);
    return code;
}

// Exit codes: 2 when the target names no level, 1 when the file cannot be read or parsed,
// otherwise what Run returns.
int RunEditor(const EditorOptions& options) {
    std::string error;
    std::filesystem::path file = ResolveEditTarget(options.target, &error);
    if (file.empty()) {
        std::fprintf(stderr, "knot-today --edit: %s\n", error.c_str());
        return 2;
    }
    std::optional<LevelDocument> doc;
    // A new level starts from a blank document, as its file does not exist yet and reading it
    // would fail.
    if (options.target == "new") {
        doc = LevelDocument::Blank();
    } else {
        auto text = ReadTextFile(file, &error);
        if (text) doc = LevelDocument::FromText(*text, &error);
        if (!doc) {
            std::fprintf(stderr, "knot-today --edit: %s: %s\n", file.string().c_str(), error.c_str());
            return 1;
        }
    }
    Log::Info("editor: editing ", file.string());
    Editor editor(options, file, std::move(*doc));
    return editor.Run();
}

}  // namespace knot::editor
