#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace knot::editor {

// A JSON value that remembers how it was written: key order, the exact text
// of every number and string, and whether each object or array sat on one
// line. Level files are read by people and reviewed as diffs, so a file
// opened and saved without a change must come back byte for byte, and an
// edit must touch only the lines it changes.
class LayoutJson {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    LayoutJson() = default;
    static LayoutJson Number(double v);
    static LayoutJson String(std::string_view v);
    static LayoutJson Bool(bool v);
    static LayoutJson Array(std::vector<LayoutJson> items = {}, bool oneLine = true);
    static LayoutJson Object(bool oneLine = true);
    // A scalar written as it stands (a number or literal already in JSON form).
    static LayoutJson Raw(Kind kind, std::string text);

    Kind kind() const { return kind_; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }

    // Scalars. AsString unescapes; AsNumber parses the kept text.
    double AsNumber(double fallback = 0) const;
    std::string AsString() const;
    bool AsBool(bool fallback = false) const;
    // The value as JSON text on one line (scalars exactly as they were read).
    std::string Text() const;

    // Objects: members in file order.
    const std::vector<std::pair<std::string, LayoutJson>>& members() const { return members_; }
    std::vector<std::pair<std::string, LayoutJson>>& members() { return members_; }
    const LayoutJson* Find(std::string_view key) const;
    LayoutJson* Find(std::string_view key);
    // Replaces the value of an existing key in place, or appends the key.
    LayoutJson& Set(std::string_view key, LayoutJson value);
    bool Erase(std::string_view key);

    // Arrays.
    const std::vector<LayoutJson>& items() const { return items_; }
    std::vector<LayoutJson>& items() { return items_; }

    bool oneLine() const { return oneLine_; }
    void setOneLine(bool v) { oneLine_ = v; }

    // Structural equality: same values, keys in the same order; layout and
    // the spelling of numbers ("2" and "2.0") do not count.
    bool SameValue(const LayoutJson& other) const;

  private:
    friend class LayoutJsonParser;
    Kind kind_ = Kind::Null;
    std::string text_ = "null";  // scalars: the JSON text
    std::vector<std::pair<std::string, LayoutJson>> members_;
    std::vector<LayoutJson> items_;
    bool oneLine_ = true;
};

struct LayoutJsonError {
    int line = 0, column = 0;
    std::string reason;
};

// Parses JSON text; on a syntax error returns nothing and fills `error`.
std::optional<LayoutJson> ParseLayoutJson(std::string_view text, LayoutJsonError* error);

// Writes the value: a container that sat on one line stays on one line
// ({"a": 1, "b": [1, 2]}), any other puts each member on its own line,
// indented two spaces a level. Ends with a newline at the top.
std::string WriteLayoutJson(const LayoutJson& value);

// How a number the editor computed is written: at most three decimals, no
// trailing zeros, "-0" as "0".
std::string FormatNumber(double v);

}  // namespace knot::editor
