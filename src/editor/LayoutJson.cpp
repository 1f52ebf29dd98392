/*
 * Reads JSON into a tree that keeps its spelling, and writes the tree back in the shape it had.
 * LayoutJsonParser descends recursively: Document asks Value, Value hands brackets to Container,
 * and Container asks Value for each member; the first failure is stored in error_ and travels up
 * as empty optionals. Scalars stay as source text in text_ and are decoded only when AsNumber,
 * AsString or AsBool is called. Write serves both WriteLayoutJson, which follows each container's
 * oneLine flag, and Text, which forces everything onto one line.
 */
#include "editor/LayoutJson.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace knot::editor {

LayoutJson LayoutJson::Number(double v) {
    return Raw(Kind::Number, FormatNumber(v));
}

LayoutJson LayoutJson::String(std::string_view v) {
    std::string t = "\"";
    // The bytes are taken as unsigned so that those of UTF-8 sequences, 0x80 and up, pass through
    // unchanged; as signed chars they would be negative and land in the control character branch
    // below.
    for (unsigned char c : v) {
        switch (c) {
            case '"':
                t += "\\\"";
                break;
            case '\\':
                t += "\\\\";
                break;
            case '\n':
                t += "\\n";
                break;
            case '\t':
                t += "\\t";
                break;
            case '\r':
                t += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    t += buf;
                } else {
                    t += static_cast<char>(c);
                }
        }
    }
    t += '"';
    return Raw(Kind::String, std::move(t));
}

LayoutJson LayoutJson::Bool(bool v) {
    return Raw(Kind::Bool, v ? "true" : "false");
}

LayoutJson LayoutJson::Array(std::vector<LayoutJson> items, bool oneLine) {
    LayoutJson j;
    j.kind_ = Kind::Array;
    j.text_.clear();
    j.items_ = std::move(items);
    j.oneLine_ = oneLine;
    return j;
}

LayoutJson LayoutJson::Object(bool oneLine) {
    LayoutJson j;
    j.kind_ = Kind::Object;
    j.text_.clear();
    j.oneLine_ = oneLine;
    return j;
}

// The text is not checked, and Write emits it as it stands, so it must already be valid JSON of
// that kind. A string has to come with its quotes, because AsString drops the first and last
// character.
LayoutJson LayoutJson::Raw(Kind kind, std::string text) {
    LayoutJson j;
    j.kind_ = kind;
    j.text_ = std::move(text);
    return j;
}

double LayoutJson::AsNumber(double fallback) const {
    if (kind_ != Kind::Number) return fallback;
    return std::strtod(text_.c_str(), nullptr);
}

bool LayoutJson::AsBool(bool fallback) const {
    if (kind_ != Kind::Bool) return fallback;
    return text_ == "true";
}

namespace {

// Encodes one code point in one to four bytes: 0x20AC takes the three-byte branch and gives E2 82
// AC.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Decodes what lies between the quotes of text_. It does not check the escapes again but relies on
// String or the parser's StringLexeme having produced them, so that a backslash is followed by a
// complete escape.
std::string LayoutJson::AsString() const {
    if (kind_ != Kind::String || text_.size() < 2) return {};
    std::string out;
    for (std::size_t i = 1; i + 1 < text_.size(); ++i) {
        char c = text_[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = text_[++i];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                // Here i stands on the 'u' and the four digits follow it; after the jump it stands
                // on the last digit, and the loop's own step leaves the escape.
                unsigned cp =
                    static_cast<unsigned>(std::strtoul(text_.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
                // A surrogate pair spells one character beyond the first plane.
                if (cp >= 0xD800 && cp < 0xDC00 && i + 6 < text_.size() && text_[i + 1] == '\\' &&
                    text_[i + 2] == 'u') {
                    unsigned lo =
                        static_cast<unsigned>(std::strtoul(text_.substr(i + 3, 4).c_str(), nullptr, 16));
                    if (lo >= 0xDC00 && lo < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        i += 6;
                    }
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                out += e;  // \" \\ \/
        }
    }
    return out;
}

// A linear search in file order. On anything but an object members_ is empty, so the answer is
// null and callers need not check the kind first.
const LayoutJson* LayoutJson::Find(std::string_view key) const {
    for (const auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

LayoutJson* LayoutJson::Find(std::string_view key) {
    for (auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

LayoutJson& LayoutJson::Set(std::string_view key, LayoutJson value) {
    if (LayoutJson* existing = Find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    // The vector may grow here, which moves the members: pointers and references into this object
    // from an earlier Find or Set no longer hold.
    members_.emplace_back(std::string(key), std::move(value));
    return members_.back().second;
}

bool LayoutJson::Erase(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->first == key) {
            // The iterator is invalid after this, hence the return at once; one removal is enough
            // because the parser and Set keep keys unique.
            members_.erase(it);
            return true;
        }
    }
    return false;
}

bool LayoutJson::SameValue(const LayoutJson& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Number:
            return AsNumber() == o.AsNumber();
        case Kind::String:
            return AsString() == o.AsString();
        case Kind::Array:
            if (items_.size() != o.items_.size()) return false;
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (!items_[i].SameValue(o.items_[i])) return false;
            return true;
        case Kind::Object:
            if (members_.size() != o.members_.size()) return false;
            for (std::size_t i = 0; i < members_.size(); ++i)
                if (members_[i].first != o.members_[i].first ||
                    !members_[i].second.SameValue(o.members_[i].second))
                    return false;
            return true;
        // Null and the booleans have just one spelling each, so their text is their value.
        default:
            return text_ == o.text_;
    }
}

// A parser for one text, which it only views: the text must outlive it. i_ is the next unread
// byte, and each method that succeeds leaves it just behind what it read. It is a friend of
// LayoutJson so that Container can fill the members, items and layout flag directly.
class LayoutJsonParser {
  public:
    explicit LayoutJsonParser(std::string_view s) : s_(s) {}

    std::optional<LayoutJson> Document(LayoutJsonError* error) {
        std::optional<LayoutJson> v = Value(0);
        if (v) {
            Space();
            if (i_ != s_.size()) {
                Fail("text after the end of the document");
                v.reset();
            }
        }
        // The caller's error is written only on failure; after a success it is as it was.
        if (!v && error) *error = error_;
        return v;
    }

  private:
    // Deeper than any level file could need; keeps a hostile file from
    // running the stack out.
    static constexpr int kMaxDepth = 64;

    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    void Fail(std::string reason) {
        if (!error_.reason.empty()) return;
        int line = 1, col = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) {
            if (s_[k] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        error_ = {line, col, std::move(reason)};
    }

    // Called with i_ on the opening quote. Returns the string as written, both quotes and all
    // escapes included, after checking each escape; decoding is left to AsString.
    std::optional<std::string> StringLexeme() {
        std::size_t start = i_++;
        while (i_ < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return std::string(s_.substr(start, i_ - start));
            }
            if (c < 0x20) {
                Fail("a control character inside a string");
                return std::nullopt;
            }
            if (c == '\\') {
                // A backslash as the last byte has nothing to escape, so it is reported as a
                // string without an end.
                if (i_ + 1 >= s_.size()) break;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    // The digits sit at offsets 2 to 5 from the backslash, which makes the whole
                    // escape six bytes long.
                    for (int k = 2; k < 6; ++k) {
                        if (i_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) {
                            i_ += 1;
                            Fail("a bad \\u escape");
                            return std::nullopt;
                        }
                    }
                    i_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    ++i_;
                    Fail("a bad escape in a string");
                    return std::nullopt;
                }
                i_ += 2;
                continue;
            }
            ++i_;
        }
        Fail("a string that never ends");
        return std::nullopt;
    }

    bool Digits() {
        std::size_t start = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))
            ++i_;
        return i_ > start;
    }

    // Follows the JSON grammar, which is stricter than strtod: "1." and "-" fail here. A leading
    // zero ends the whole part, so "01" yields 0 and the caller then stumbles over the 1.
    std::optional<LayoutJson> NumberValue() {
        std::size_t start = i_;
        if (s_[i_] == '-') ++i_;
        if (i_ < s_.size() && s_[i_] == '0') {
            ++i_;
        } else if (!Digits()) {
            Fail("a bad number");
            return std::nullopt;
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!Digits()) {
                Fail("a bad number");
                return std::nullopt;
            }
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!Digits()) {
                Fail("a bad number");
                return std::nullopt;
            }
        }
        return LayoutJson::Raw(LayoutJson::Kind::Number, std::string(s_.substr(start, i_ - start)));
    }

    std::optional<LayoutJson> Value(int depth) {
        Space();
        if (i_ >= s_.size()) {
            Fail("the document ends where a value should be");
            return std::nullopt;
        }
        char c = s_[i_];
        if (c == '{' || c == '[') {
            // The outermost container has depth 0, so 64 nested ones are accepted and the 65th is
            // refused.
            if (depth >= kMaxDepth) {
                Fail("nested too deeply");
                return std::nullopt;
            }
            return Container(depth);
        }
        if (c == '"') {
            auto lex = StringLexeme();
            if (!lex) return std::nullopt;
            return LayoutJson::Raw(LayoutJson::Kind::String, std::move(*lex));
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return NumberValue();
        for (auto [word, kind] : {std::pair{std::string_view("true"), LayoutJson::Kind::Bool},
                                  std::pair{std::string_view("false"), LayoutJson::Kind::Bool},
                                  std::pair{std::string_view("null"), LayoutJson::Kind::Null}}) {
            // substr stops at the end of the text, so a cut-off word simply does not match. With
            // "truex" the word is taken and the x is left for the caller to refuse.
            if (s_.substr(i_, word.size()) == word) {
                i_ += word.size();
                return LayoutJson::Raw(kind, std::string(word));
            }
        }
        Fail("an unexpected character");
        return std::nullopt;
    }

    std::optional<LayoutJson> Container(int depth) {
        bool isObject = s_[i_] == '{';
        char close = isObject ? '}' : ']';
        std::size_t open = i_++;
        LayoutJson out = isObject ? LayoutJson::Object() : LayoutJson::Array();
        Space();
        if (i_ < s_.size() && s_[i_] == close) {
            ++i_;
            // An empty container keeps the default oneLine flag, even with a line break between
            // its brackets; Write puts the brackets together either way.
            return out;
        }
        for (;;) {
            if (isObject) {
                Space();
                if (i_ >= s_.size() || s_[i_] != '"') {
                    Fail("a key in quotes was expected");
                    return std::nullopt;
                }
                auto key = StringLexeme();
                if (!key) return std::nullopt;
                Space();
                if (i_ >= s_.size() || s_[i_] != ':') {
                    Fail("':' was expected after the key");
                    return std::nullopt;
                }
                ++i_;
                auto v = Value(depth + 1);
                if (!v) return std::nullopt;
                std::string name = LayoutJson::Raw(LayoutJson::Kind::String, *key).AsString();
                // Refused because Find would only ever reach the first of two equal keys.
                if (out.Find(name)) {
                    Fail("the key \"" + name + "\" appears twice");
                    return std::nullopt;
                }
                out.members_.emplace_back(std::move(name), std::move(*v));
            } else {
                auto v = Value(depth + 1);
                if (!v) return std::nullopt;
                out.items_.push_back(std::move(*v));
            }
            Space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                // A comma promises another member: in "[1,]" the next Value meets the bracket and
                // fails.
                continue;
            }
            if (i_ < s_.size() && s_[i_] == close) break;
            Fail(isObject ? "',' or '}' was expected" : "',' or ']' was expected");
            return std::nullopt;
        }
        // i_ is still on the closing bracket. The search covers nested containers too, so a child
        // spread over lines makes its parent so as well. Strings cannot mislead it, as
        // StringLexeme refuses raw line breaks.
        out.oneLine_ = s_.substr(open, i_ - open).find('\n') == std::string_view::npos;
        ++i_;
        return out;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    LayoutJsonError error_;
};

std::optional<LayoutJson> ParseLayoutJson(std::string_view text, LayoutJsonError* error) {
    return LayoutJsonParser(text).Document(error);
}

namespace {

// Appends v to out. oneLine comes from the parent: inside a container on one line everything stays
// on that line, whatever the flags of the inner containers say.
void Write(const LayoutJson& v, int depth, bool oneLine, std::string& out) {
    if (!v.isObject() && !v.isArray()) {
        out += v.Text();
        return;
    }
    bool object = v.isObject();
    std::size_t n = object ? v.members().size() : v.items().size();
    out += object ? '{' : '[';
    if (n == 0) {
        out += object ? '}' : ']';
        return;
    }
    bool flat = oneLine || v.oneLine();
    std::string pad(2 * (depth + 1), ' ');
    for (std::size_t k = 0; k < n; ++k) {
        if (k) out += flat ? ", " : ",\n";
        // The separator already brings the line break for later members; only the first needs its
        // own.
        if (!flat) out += (k ? pad : "\n" + pad);
        if (object) {
            out += LayoutJson::String(v.members()[k].first).Text();
            out += ": ";
            Write(v.members()[k].second, depth + 1, flat, out);
        } else {
            Write(v.items()[k], depth + 1, flat, out);
        }
    }
    // The closing bracket lines up with the line that opened it, one step left of the members.
    if (!flat) out += "\n" + std::string(2 * depth, ' ');
    out += object ? '}' : ']';
}

}  // namespace

std::string LayoutJson::Text() const {
    if (kind_ != Kind::Object && kind_ != Kind::Array) return text_;
    std::string out;
    Write(*this, 0, true, out);
    return out;
}

std::string WriteLayoutJson(const LayoutJson& value) {
    std::string out;
    Write(value, 0, false, out);
    out += '\n';
    return out;
}

// Non-finite values have no spelling in JSON and become 0. Otherwise 2.5 goes from "2.500" to
// "2.5", 100 from "100.000" over "100." to "100", and -0.0004 from "-0.000" to "-0" and then "0".
// The zeros go before the point, so those of a whole number stay.
std::string FormatNumber(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace knot::editor
