/*
 * Holds a level as a LayoutJson tree and edits it with undo and redo. An edit copies root_,
 * changes the tree and hands the copy to Commit, which drops it if the written text is the same
 * and otherwise stacks it on undo_; between BeginGroup and EndGroup only the state at the start is
 * kept, so the whole group undoes in one step. Entities are addressed by their index in the
 * "entities" array, and lookups answer with null, an empty string or zero where the file lacks
 * something. Pointers into the tree last only until the next change.
 */
#include "editor/LevelDocument.h"

#include <algorithm>
#include <cmath>

#include "content/level/LevelFile.h"

namespace knot::editor {
namespace {

LayoutJson Point(double x, double y) {
    return LayoutJson::Array({LayoutJson::Number(x), LayoutJson::Number(y)});
}

// Puts `key` right after `after` (or at the end), the way a designer orders
// an entity's keys: id, type, position, rotation, then the rest.
void SetAfter(LayoutJson& obj, std::string_view after, std::string_view key, LayoutJson value) {
    if (LayoutJson* existing = obj.Find(key)) {
        *existing = std::move(value);
        return;
    }
    auto& m = obj.members();
    // Stays at the end when no member is called `after`.
    auto at = m.end();
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it->first == after) at = it + 1;
    m.insert(at, {std::string(key), std::move(value)});
}

}  // namespace

// Rounds to tenths, halves away from zero: 1.26 becomes 1.3 and -0.25 becomes -0.3.
double SnapToGrid(double v) {
    return std::round(v * 10.0) / 10.0;
}

// Checks only the syntax and that the top is an object; whether the content makes a level is for
// Problem to say.
std::optional<LevelDocument> LevelDocument::FromText(std::string_view text, std::string* error) {
    LayoutJsonError e;
    std::optional<LayoutJson> root = ParseLayoutJson(text, &e);
    if (!root) {
        if (error)
            *error =
                "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.reason;
        return std::nullopt;
    }
    if (!root->isObject()) {
        if (error) *error = "a level file holds one JSON object";
        return std::nullopt;
    }
    LevelDocument doc;
    doc.root_ = std::move(*root);
    doc.savedText_ = std::string(text);
    return doc;
}

LevelDocument LevelDocument::Blank() {
    static const char* kText = R"({
  "$schema": "../../docs/level.schema.json",
  "title": "A new level",
  "LevelManager": {"TipRopes": [{"StartCon": "nail", "EndCon": "girl.rightHand"}]},
  "RopeManager": {"RopeCount": 1},
  "entities": [
    {"id": "nail", "type": "nail", "position": [0, 4]},
    {"id": "girl", "type": "character", "look": "girl", "position": [0, 1]}
  ]
}
)";
    // The result is used without a check, so the text above must stay valid JSON with an object at
    // the top.
    LevelDocument doc = *FromText(kText, nullptr);
    doc.savedText_.clear();  // never saved: leaving asks
    return doc;
}

namespace {

// A container fits on one line when its text, indented and keyed as it
// stands, stays within this many columns.
constexpr std::size_t kLineWidth = 100;

// Below the top: what fits goes on one line, and anything nested two levels
// into a section always does (a tip rope, a delayed action's action).
void FoldToFit(LayoutJson& v, std::size_t indent, std::size_t keyWidth, int depth) {
    if (!v.isObject() && !v.isArray()) return;
    // The 1 is for the comma that may follow. In the blank level, "RopeManager" has indent 2, key
    // width 11 + 4 for quotes, colon and space, and 16 characters of value: 34 columns, so it
    // fits. Marking this container is enough, as Write keeps all within it on the same line.
    if (depth >= 3 || indent + keyWidth + v.Text().size() + 1 <= kLineWidth) {
        v.setOneLine(true);
        return;
    }
    if (v.oneLine()) return;  // written on one line by hand: kept
    if (v.isObject()) {
        for (auto& [key, child] : v.members())
            FoldToFit(child, indent + 2, key.size() + 4, depth + 1);
    } else {
        for (LayoutJson& child : v.items())
            FoldToFit(child, indent + 2, 0, depth + 1);
    }
}

}  // namespace

// Changes layout flags only, never a value, and records no undo step. Sections are folded by
// width, while entities get one line each however long they are.
void LevelDocument::UseHouseLayout() {
    for (auto& [key, section] : root_.members()) {
        if (key == "entities") continue;
        FoldToFit(section, 2, key.size() + 4, 1);
    }
    if (LayoutJson* list = Entities()) {
        // An empty list stays as a closed pair of brackets; any other puts each entity on its own
        // line.
        list->setOneLine(list->items().empty());
        for (LayoutJson& e : list->items())
            e.setOneLine(true);
    }
}

LayoutJson* LevelDocument::Entities() {
    LayoutJson* e = root_.Find("entities");
    return e && e->isArray() ? e : nullptr;
}

const LayoutJson* LevelDocument::Entities() const {
    const LayoutJson* e = root_.Find("entities");
    return e && e->isArray() ? e : nullptr;
}

int LevelDocument::EntityCount() const {
    const LayoutJson* e = Entities();
    return e ? static_cast<int>(e->items().size()) : 0;
}

// Null for an index out of range and for an item that is not an object. The edits below test this
// first, and only then index Entities()->items() without further checks.
const LayoutJson* LevelDocument::Entity(int index) const {
    const LayoutJson* e = Entities();
    if (!e || index < 0 || index >= static_cast<int>(e->items().size())) return nullptr;
    const LayoutJson& v = e->items()[static_cast<std::size_t>(index)];
    return v.isObject() ? &v : nullptr;
}

int LevelDocument::IndexOf(std::string_view id) const {
    for (int i = 0; i < EntityCount(); ++i)
        if (EntityId(i) == id) return i;
    return -1;
}

std::string LevelDocument::EntityId(int index) const {
    const LayoutJson* e = Entity(index);
    const LayoutJson* id = e ? e->Find("id") : nullptr;
    return id ? id->AsString() : std::string();
}

std::string LevelDocument::EntityType(int index) const {
    const LayoutJson* e = Entity(index);
    const LayoutJson* t = e ? e->Find("type") : nullptr;
    return t ? t->AsString() : std::string();
}

// Gives 0, 0 unless "position" is an array of two. A hinge made by AddEntity has an "anchor"
// instead, so it reads as 0, 0.
void LevelDocument::EntityPosition(int index, double* x, double* y) const {
    *x = *y = 0;
    const LayoutJson* e = Entity(index);
    const LayoutJson* p = e ? e->Find("position") : nullptr;
    if (p && p->isArray() && p->items().size() == 2) {
        *x = p->items()[0].AsNumber();
        *y = p->items()[1].AsNumber();
    }
}

double LevelDocument::EntityRotation(int index) const {
    const LayoutJson* e = Entity(index);
    const LayoutJson* r = e ? e->Find("rotation") : nullptr;
    return r ? r->AsNumber() : 0;
}

// Takes the tree as it was before an edit already made to root_. Returns whether the written text
// differs, also inside a group, where nothing is stacked.
bool LevelDocument::Commit(LayoutJson before) {
    if (WriteLayoutJson(before) == Text()) return false;
    if (groupDepth_ > 0) return true;  // the group keeps its own start
    undo_.push_back(std::move(before));
    // The undone states followed from a tree that this edit has now left behind.
    redo_.clear();
    return true;
}

// Groups nest: only the outermost call copies the tree.
void LevelDocument::BeginGroup() {
    if (groupDepth_++ == 0) groupStart_ = root_;
}

void LevelDocument::EndGroup() {
    // The depth has to reach 0 before Commit is called, which would otherwise record nothing. A
    // call without a matching BeginGroup is ignored.
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    LayoutJson start = std::move(*groupStart_);
    groupStart_.reset();
    // Edits that cancel out within the group leave no undo step, since Commit compares the texts.
    Commit(std::move(start));
}

bool LevelDocument::MoveEntity(int index, double x, double y) {
    if (!Entity(index)) return false;
    double ox, oy;
    EntityPosition(index, &ox, &oy);
    if (ox == x && oy == y) return false;
    // Copied before the reference into the tree is taken and changed.
    LayoutJson before = root_;
    LayoutJson& e = Entities()->items()[static_cast<std::size_t>(index)];
    SetAfter(e, "type", "position", Point(x, y));
    return Commit(std::move(before));
}

bool LevelDocument::RotateEntity(int index, double degrees) {
    if (!Entity(index)) return false;
    // Brings the angle into -180 to 180: 270 becomes -90.
    degrees = std::remainder(degrees, 360.0);
    if (EntityRotation(index) == degrees) return false;
    LayoutJson before = root_;
    LayoutJson& e = Entities()->items()[static_cast<std::size_t>(index)];
    // No rotation is written as no key, which EntityRotation reads as 0; the margin also catches
    // tiny remainders of computed angles.
    if (std::abs(degrees) < 1e-9)
        e.Erase("rotation");
    else
        SetAfter(e, e.Find("position") ? "position" : "type", "rotation", LayoutJson::Number(degrees));
    return Commit(std::move(before));
}

// Without a value the key is removed. Key and value are not checked here.
bool LevelDocument::SetEntityKey(int index, std::string_view key, std::optional<LayoutJson> value) {
    if (!Entity(index)) return false;
    LayoutJson before = root_;
    LayoutJson& e = Entities()->items()[static_cast<std::size_t>(index)];
    if (value)
        e.Set(key, std::move(*value));
    else
        e.Erase(key);
    return Commit(std::move(before));
}

bool LevelDocument::SetSectionKey(std::string_view section, std::string_view key,
                                  std::optional<LayoutJson> value) {
    LayoutJson before = root_;
    // An empty section name means the top level of the file itself.
    if (section.empty()) {
        if (value)
            root_.Set(key, std::move(*value));
        else
            root_.Erase(key);
        return Commit(std::move(before));
    }
    LayoutJson* s = root_.Find(section);
    if (!s || !s->isObject()) {
        if (!value) return false;
        // A new section goes just before the entities, where the committed files keep them.
        auto& m = root_.members();
        auto ent = std::find_if(m.begin(), m.end(), [](const auto& kv) { return kv.first == "entities"; });
        m.insert(ent, {std::string(section), LayoutJson::Object()});
        // Looked up again because the insertion may have moved the members.
        s = root_.Find(section);
    }
    if (value)
        s->Set(key, std::move(*value));
    else
        s->Erase(key);
    // A section whose last key went is dropped, so no empty braces stay in the file.
    if (s->members().empty()) root_.Erase(section);
    return Commit(std::move(before));
}

// Runs the written text through the level reader and returns its complaint, or nothing if it was
// accepted. Only LevelFileError is turned into text; other exceptions reach the caller.
std::optional<std::string> LevelDocument::Problem(const std::string& file) const {
    try {
        level::ParseLevel(Text(), file);
        return std::nullopt;
    } catch (const level::LevelFileError& e) {
        return e.where() + ": " + e.reason();
    }
}

// AddEntity refuses a type that is not listed here. A new one may also need its starting keys set
// there.
const std::vector<std::string>& LevelDocument::EntityTypes() {
    static const std::vector<std::string> kTypes = {"nail",      "body",      "character", "spikes",
                                                    "fire",      "glue",      "explosive", "hinge",
                                                    "attractor", "knobGroup", "decor"};
    return kTypes;
}

// The bare type if free, then the lowest free number from 2: nail, nail2, nail3. Numbers of
// removed entities are used again.
std::string LevelDocument::FreshId(std::string_view type) const {
    std::string base(type);
    if (IndexOf(base) < 0) return base;
    for (int n = 2;; ++n) {
        std::string id = base + std::to_string(n);
        if (IndexOf(id) < 0) return id;
    }
}

// Returns the new entity's index, or -1 for an unknown type or a hinge without a body to hold. The
// entity is finished before the tree is touched, so a refusal changes neither the level nor its
// history.
int LevelDocument::AddEntity(std::string_view type, double x, double y) {
    const auto& types = EntityTypes();
    if (std::find(types.begin(), types.end(), type) == types.end()) return -1;
    LayoutJson e = LayoutJson::Object();
    e.Set("id", LayoutJson::String(FreshId(type)));
    e.Set("type", LayoutJson::String(type));
    if (type == "character") e.Set("look", LayoutJson::String("girl"));
    if (type == "body" || type == "decor") {
        e.Set("shape", LayoutJson::String("box"));
        e.Set("size", type == "body" ? Point(2, 0.4) : Point(1, 1));
    }
    if (type == "hinge") {
        // A hinge needs its body: the nearest one, pivoting where it was placed.
        int best = -1;
        double bestD = 0;
        for (int i = 0; i < EntityCount(); ++i) {
            if (EntityType(i) != "body") continue;
            double bx, by;
            EntityPosition(i, &bx, &by);
            // The squared distance is enough to compare; of two equally near bodies the earlier
            // one stays.
            double d = (bx - x) * (bx - x) + (by - y) * (by - y);
            if (best < 0 || d < bestD) best = i, bestD = d;
        }
        if (best < 0) return -1;
        e.Set("body", LayoutJson::String(EntityId(best)));
        e.Set("anchor", Point(x, y));
    } else {
        e.Set("position", Point(x, y));
    }
    if (type == "body") e.Set("look", LayoutJson::String("wood"));
    if (type == "decor") e.Set("color", LayoutJson::String("#7a5230"));
    if (type == "knobGroup") {
        e.Set("knobs", LayoutJson::Array());
        e.Set("touch", LayoutJson::Array());
    }
    LayoutJson before = root_;
    LayoutJson* list = Entities();
    if (!list) list = &root_.Set("entities", LayoutJson::Array({}, false));
    list->items().push_back(std::move(e));
    // An empty list counts as being on one line, and Write would then put the new entity on that
    // line too.
    list->setOneLine(false);
    Commit(std::move(before));
    return EntityCount() - 1;
}

// Later entities move down by one index. Keys that name the removed id, such as a hinge's "body",
// are left as they are.
bool LevelDocument::RemoveEntity(int index) {
    if (!Entity(index)) return false;
    LayoutJson before = root_;
    auto& items = Entities()->items();
    items.erase(items.begin() + index);
    return Commit(std::move(before));
}

// Trades the current tree for the last one stacked. Refused inside a group, whose kept start
// belongs to the edits still under way.
bool LevelDocument::Undo() {
    if (undo_.empty() || groupDepth_ > 0) return false;
    redo_.push_back(std::move(root_));
    root_ = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

// The mirror of Undo; it has something to return to only until Commit records the next edit.
bool LevelDocument::Redo() {
    if (redo_.empty() || groupDepth_ > 0) return false;
    undo_.push_back(std::move(root_));
    root_ = std::move(redo_.back());
    redo_.pop_back();
    return true;
}

}  // namespace knot::editor
