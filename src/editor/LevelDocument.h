#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/LayoutJson.h"

namespace knot::editor {

// A level file being edited: its JSON as written, the edits made to it, and
// their undo history. Every change goes through one of the operations below
// so that each is one undo step; nothing touches the disk until the caller
// writes Text() out.
class LevelDocument {
  public:
    // Reads a level file's text. A syntax error fills `error` with
    // "line L, column C: reason" and returns nothing.
    static std::optional<LevelDocument> FromText(std::string_view text, std::string* error);
    // A new level: a title, one rope, a nail and a girl below it, and the
    // tip that saves her, so that it plays and checks from the start.
    static LevelDocument Blank();

    std::string Text() const { return WriteLayoutJson(root_); }
    // The committed files' layout: each entity on one line, and below the
    // top every object or array that fits in 100 columns (and all that is
    // nested two levels into a section) on one line. Not an undo step: it
    // changes no value.
    void UseHouseLayout();
    const LayoutJson& root() const { return root_; }

    // Entities, in file order.
    int EntityCount() const;
    const LayoutJson* Entity(int index) const;
    int IndexOf(std::string_view id) const;
    std::string EntityId(int index) const;
    std::string EntityType(int index) const;
    // `position`, [0, 0] where the file leaves it out; `rotation`, 0 likewise.
    void EntityPosition(int index, double* x, double* y) const;
    double EntityRotation(int index) const;

    // Edits; each is one undo step, and returns false (changing nothing)
    // when it would not change the file.
    bool MoveEntity(int index, double x, double y);
    bool RotateEntity(int index, double degrees);
    // Sets (or, with nullopt, removes) a key of an entity.
    bool SetEntityKey(int index, std::string_view key, std::optional<LayoutJson> value);
    // Sets (or removes) a key of a top-level section such as "LevelManager",
    // making the section when it is missing and dropping it when emptied.
    // An empty `section` names the top level itself ("title").
    bool SetSectionKey(std::string_view section, std::string_view key, std::optional<LayoutJson> value);
    // Adds an entity of `type` with the keys a designer would fill in first,
    // a fresh id made from the type, at (x, y). Returns its index, or -1 for
    // an unknown type.
    int AddEntity(std::string_view type, double x, double y);
    bool RemoveEntity(int index);
    // Several edits as one undo step (a drag that moves a thing many times).
    void BeginGroup();
    void EndGroup();

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // Unsaved changes: the text differs from the one last marked saved.
    bool modified() const { return Text() != savedText_; }
    void MarkSaved() { savedText_ = Text(); }

    // What the game's loader says of the level as it stands: none when it
    // plays, else "where: reason" with the key's JSON pointer
    // ("/entities/3/look: ...").
    std::optional<std::string> Problem(const std::string& file) const;

    // The types the palette offers, in its order.
    static const std::vector<std::string>& EntityTypes();
    // A fresh id for a new entity of `type`: "nail", "nail2", ...
    std::string FreshId(std::string_view type) const;

  private:
    LevelDocument() = default;
    LayoutJson* Entities();
    const LayoutJson* Entities() const;
    // Keeps `before` as an undo step if the change made a difference.
    bool Commit(LayoutJson before);

    LayoutJson root_;
    std::vector<LayoutJson> undo_, redo_;
    std::string savedText_;
    int groupDepth_ = 0;
    std::optional<LayoutJson> groupStart_;
};

// Grid snapping for placing things: to the nearest tenth of a world unit.
double SnapToGrid(double v);

}  // namespace knot::editor
