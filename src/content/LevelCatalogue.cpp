/*
 * Builds the level catalogue and draws the difficulty curve. The build list gives the levels, each
 * level file is read into a row with its title, counts and mechanics, and the rows become a
 * Markdown table. Measured results arrive as text files with one JSON object per line; a bad line
 * adds a message to the caller's error list and reading goes on. The table finds a level's solve
 * result by scene name, while the curve is drawn from points that the caller supplies.
 */
#include "content/LevelCatalogue.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "content/LevelCheck.h"
#include "content/PixelCanvas.h"
#include "content/level/BuildList.h"
#include "content/level/LevelFile.h"
#include "content/ui/UiStyle.h"
#include "engine/core/SceneManager.h"
#include "flow/GameManager.h"

namespace knot {
namespace {

using level::LevelData;

// Null when the entity is of another kind. The pointer leads into the entity, so it is valid only
// as long as the entity is.
template <class T>
const T* As(const level::Entity& e) {
    return std::get_if<T>(&e.def);
}

// Only the Active flag decides: an inactive slide counts as default whatever its other values are.
bool IsDefaultLerp(const level::LerpInfoDef& l) {
    return !l.Active;
}

const char* ActionWord(level::ActionDef::Kind k) {
    switch (k) {
        case level::ActionDef::Kind::Activate:
            return "activate";
        case level::ActionDef::Kind::Deactivate:
            return "deactivate";
        case level::ActionDef::Kind::Explode:
            return "explode";
        case level::ActionDef::Kind::SwitchOn:
            return "switchOn";
        case level::ActionDef::Kind::SwitchOff:
            return "switchOff";
        case level::ActionDef::Kind::MakeDynamic:
            return "makeDynamic";
    }
    // Reached only by a value outside the enum, since the switch returns for each kind it lists.
    return "?";
}

// Shares between 0 and 10 % keep one decimal so that small ones stay distinguishable: 0.004 gives
// "0.4 %", 0.25 gives "25 %", and exactly 0 gives "0 %".
std::string Percent(double share) {
    char text[32];
    const double p = share * 100;
    std::snprintf(text, sizeof text, p > 0 && p < 10 ? "%.1f %%" : "%.0f %%", p);
    return text;
}

// Table cells hold no pipes or line breaks.
std::string Cell(std::string s) {
    for (char& c : s)
        if (c == '|' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

// Lists the playable levels in build order, leaving out the splash and the main scene. Only the
// paths of the entries are used, so no scene builders are passed.
std::vector<BuildLevel> BuildLevels(const std::filesystem::path& contentDir) {
    std::vector<BuildLevel> out;
    for (const BuildScene& s : level::LoadBuildList(contentDir, nullptr, nullptr)) {
        const std::string scene = SceneManager::NameFromPath(s.path);
        if (scene == "Splash" || scene == "MainScene") continue;
        // The build list names level files "content/<entry>", the entry relative to the folder.
        constexpr std::string_view prefix = "content/";
        // The rfind test is true only when the path starts with the prefix:
        // "content/levels/a.json" becomes "levels/a.json", and a path without the prefix is kept
        // whole.
        const std::string entry = s.path.substr(s.path.rfind(prefix, 0) == 0 ? prefix.size() : 0);
        out.push_back({scene, GameManager::TagOf(scene), contentDir / entry});
    }
    return out;
}

// Falls back to the scene name both when the file has no title and when loading it throws, so
// callers need no error handling of their own.
std::string LevelTitle(const BuildLevel& level) {
    try {
        const LevelData data = level::LoadLevelFile(level.file);
        if (!data.title.empty()) return data.title;
    } catch (const std::exception&) {
        // A broken file is named where it is played or catalogued; here the name does.
    }
    return level.scene;
}

// Counts the knobs a new rope can use. Ids go into a set, so an id met twice counts once. Two free
// hands and a nail make 3; a ready-made rope between the nail and one hand leaves 1.
int CountKnobs(const LevelData& level) {
    std::set<std::string> knobs;
    for (const level::Entity& e : level.entities) {
        if (const auto* c = As<level::CharacterDef>(e)) {
            // The hand ids must be formed just as ready-made ropes refer to them, or the erase
            // below would not find them.
            if (c->leftHandFree) knobs.insert(level::HandKnobId(e.id, true));
            if (c->rightHandFree) knobs.insert(level::HandKnobId(e.id, false));
        }
        if (As<level::NailDef>(e)) knobs.insert(e.id);
        if (const auto* b = As<level::BodyDef>(e))
            for (const level::KnobDef& k : b->knobs)
                knobs.insert(k.id);
        if (const auto* x = As<level::ExplosiveDef>(e))
            for (const level::KnobDef& k : x->knobs)
                knobs.insert(k.id);
    }
    // A knob holding a ready-made rope takes no other.
    for (const level::PremadeRope& r : level.ropeManager.premadeRopes) {
        // Erasing an id that was never collected does nothing, so ropes may also end on knobs not
        // counted above.
        knobs.erase(r.StartCon);
        knobs.erase(r.EndCon);
    }
    return static_cast<int>(knobs.size());
}

// Describes a level as a list of short words. The order of the checks is the order of the output,
// so moving a check changes the catalogue's text.
std::vector<std::string> Mechanics(const LevelData& level) {
    std::vector<std::string> out;
    int people = 0, demons = 0;
    bool pinned = false;
    std::set<std::string> seen;
    // The set only detects repeats; the vector keeps the order in which words were first added,
    // which the sorted set would lose.
    auto once = [&](const std::string& word) {
        if (seen.insert(word).second) out.push_back(word);
    };
    for (const level::Entity& e : level.entities)
        if (const auto* c = As<level::CharacterDef>(e)) {
            (c->look == level::Look::Demon ? demons : people) += 1;
            pinned = pinned || !c->pinned.empty();
        }
    // A single person adds no word, while a single demon does.
    if (people > 1) once(std::to_string(people) + " people");
    if (demons == 1) once("demon");
    if (demons > 1) once(std::to_string(demons) + " demons");
    if (pinned) once("pinned limbs");
    // The entity kinds, in the order the format lists them.
    for (const level::Entity& e : level.entities)
        if (As<level::NailDef>(e)) once("nails");
    // Each word gets its own pass over the entities. One shared pass would order the words by
    // where the entities stand in the level file.
    for (const level::Entity& e : level.entities)
        if (const auto* b = As<level::BodyDef>(e); b && !b->knobs.empty()) once("body knobs");
    for (const level::Entity& e : level.entities)
        if (const auto* b = As<level::BodyDef>(e); b && b->bodyType != RigidbodyType2D::Static)
            once("moving bodies");
    for (const level::Entity& e : level.entities)
        if (const auto* b = As<level::BodyDef>(e); b && b->massC) once("heavy when roped");
    for (const level::Entity& e : level.entities)
        if (const auto* b = As<level::BodyDef>(e); b && b->look == "ice") once("ice");
    for (const level::Entity& e : level.entities)
        if (const auto* b = As<level::BodyDef>(e); b && b->impassable) once("rope blocks");
    // These kinds are recognised by the entity's type string, not by the definition it holds, so
    // the strings must match those of the level format.
    static const std::pair<const char*, const char*> kinds[] = {
        {"hinge", "hinges"}, {"knobGroup", "knob groups"}, {"spikes", "spikes"}, {"fire", "fire"},
        {"glue", "glue"},    {"attractor", "attractors"}};
    for (const auto& [type, word] : kinds)
        for (const level::Entity& e : level.entities)
            if (e.type == type) once(word);
    // Barrels, with the kinds that play differently from a falling one that cuts all near pieces.
    bool barrels = false, staticBarrels = false, nearest = false;
    // The flags are gathered over all barrels, so the two remarks may come from different ones: a
    // static barrel beside another that cuts the nearest piece gives "barrels (static, cutting the
    // nearest piece)".
    for (const level::Entity& e : level.entities)
        if (const auto* x = As<level::ExplosiveDef>(e)) {
            barrels = true;
            staticBarrels = staticBarrels || x->bodyType == RigidbodyType2D::Static;
            nearest = nearest || x->ropeCutType == ExplosionRopeCutTypes::CutOnlyNearestPiece;
        }
    if (barrels) {
        std::string word = "barrels";
        if (staticBarrels || nearest)
            word += std::string(" (") + (staticBarrels ? "static" : "") +
                    (staticBarrels && nearest ? ", " : "") + (nearest ? "cutting the nearest piece" : "") +
                    ")";
        once(word);
    }
    const level::LevelManagerDef& lm = level.levelManager;
    const level::RopeManagerDef& rm = level.ropeManager;
    if (lm.CanCut) once("cutting");
    if (!rm.premadeRopes.empty()) once("ready-made ropes");
    if (rm.JointType == JointTypes::Hinge) once("stiff ropes");
    // For the first four values zero already counts as custom and only a negative one as unset;
    // the extra pieces count whenever they are not zero, negative included.
    if (rm.customRopePieceMass >= 0 || rm.customRopePieceLinearDrag >= 0 ||
        rm.customRopeSpringPieceFreq >= 0 || rm.customLenOfEachLink >= 0 || rm._customExtraRopePieces != 0)
        once("custom ropes");
    if (!level.delayedActions.empty()) {
        // The set drops repeats and sorts the words: two explosions and an activation read
        // "delayed actions (activate, explode)".
        std::set<std::string> words;
        for (const level::DelayedEventDef& d : level.delayedActions)
            for (const level::ActionDef& a : d.Action_)
                words.insert(ActionWord(a.kind));
        std::string text = "delayed actions";
        if (!words.empty()) {
            text += " (";
            bool first = true;
            for (const std::string& w : words) {
                text += (first ? "" : ", ") + w;
                first = false;
            }
            text += ")";
        }
        once(text);
    }
    if (level.slowMotion && (!IsDefaultLerp(level.slowMotion->lerpAfterAllRopeConnect) ||
                             !IsDefaultLerp(level.slowMotion->lerpAfterDelay)))
        once("slides");
    // The tolerance of 0.001 absorbs float rounding around -9.81, yet -9.8 still counts as other
    // gravity, being 0.01 away.
    if (lm.gravity.x != 0 || std::fabs(lm.gravity.y + 9.81f) > 1e-3f) once("other gravity");
    const level::EnvDef& env = level.env;
    // The game turns a demon's level to the hell weather unless the file says not to.
    WeatherTypes weather = env.autoDemonWeather && demons > 0 ? WeatherTypes::RainyHell : env.weatherType;
    // Sunny is the plain case and adds no word.
    switch (weather) {
        case WeatherTypes::Sunny:
            break;
        case WeatherTypes::Rainy:
            once("rain");
            break;
        case WeatherTypes::Snowy:
            once("snow");
            break;
        case WeatherTypes::RainyHell:
            once("hell weather");
            break;
    }
    // A level without the bottom hazard gets no floor word, even if it has a custom floor state.
    // An ordinary spikes floor is not mentioned either.
    if (!env.bottomDanger)
        once("no bottom hazard");
    else if (env.useCustomSpikesHellFire && env.customHellFireState != HellFireState::Spikes)
        once(env.customHellFireState == HellFireState::HellFire ? "fire floor" : "fire and spikes floor");
    if (level.script) once("script " + level.script->type);
    if (!level.tutorials.empty()) once("tutorial");
    return out;
}

// Reads one result line, or returns nothing and sets the error to the first problem found.
// Required fields are checked for presence and type before any is read, so the conversions below
// cannot meet a wrong type.
std::optional<SolveLine> ParseSolveLine(std::string_view line, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line tests.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // Takes the type test as a pointer to a json member function. The key must be looked up with
    // contains first, because operator[] on a const object requires the key to exist.
    auto need = [&](const char* key, bool (nlohmann::json::*is)() const noexcept, const char* what) {
        if (j.contains(key) && (j[key].*is)()) return true;
        error = std::string("\"") + key + "\" is missing or not " + what;
        return false;
    };
    using J = nlohmann::json;
    if (!need("level", &J::is_string, "a string") ||
        !need("choices", &J::is_number_integer, "a whole number") ||
        !need("tried", &J::is_number_integer, "a whole number") ||
        !need("won", &J::is_number_integer, "a whole number") || !need("share", &J::is_number, "a number") ||
        !need("tipWins", &J::is_boolean, "true or false"))
        return std::nullopt;
    SolveLine s;
    s.level = j["level"].get<std::string>();
    s.choices = j["choices"].get<long long>();
    s.tried = j["tried"].get<long long>();
    s.won = j["won"].get<long long>();
    s.share = j["share"].get<double>();
    s.tipWins = j["tipWins"].get<bool>();
    // With 10 choices and 4 tried, 5 won is refused, and so is 11 tried.
    if (s.choices < 0 || s.tried < 0 || s.won < 0 || s.won > s.tried || s.tried > s.choices) {
        error = "the counts do not add up (won <= tried <= choices)";
        return std::nullopt;
    }
    // Written as a negated range so that a NaN, which fails both comparisons, would be refused as
    // well.
    if (!(s.share >= 0 && s.share <= 1)) {
        error = "\"share\" is not between 0 and 1";
        return std::nullopt;
    }
    // The band fields are optional: one that is missing or of the wrong type is passed over
    // without an error and the default stays.
    if (j.contains("band") && j["band"].is_number()) s.band = j["band"].get<double>();
    if (j.contains("overBand") && j["overBand"].is_boolean()) s.overBand = j["overBand"].get<bool>();
    return s;
}

namespace {

// Calls `each` with every non-blank line and its number; false when the file cannot be read.
template <class F>
bool ForEachLine(const std::filesystem::path& file, std::vector<std::string>& errors, F each) {
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::string line;
    // Blank lines are skipped but still counted, so the numbers in messages match the file. The
    // "\r" lets an empty line with Windows line ends count as blank.
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find_first_not_of(" \t\r") != std::string::npos) each(line, n);
    return true;
}

}  // namespace

// Results are keyed by level name. When a level occurs on several lines the last valid one wins,
// so newer results can be appended to a file. An unreadable file yields an empty map and one
// error.
std::map<std::string, SolveLine> ReadSolveFile(const std::filesystem::path& file,
                                               std::vector<std::string>& errors) {
    std::map<std::string, SolveLine> out;
    ForEachLine(file, errors, [&](const std::string& line, int n) {
        std::string error;
        if (auto s = ParseSolveLine(line, error))
            out[s->level] = *s;
        else
            errors.push_back(file.string() + ": line " + std::to_string(n) + ": " + error);
    });
    return out;
}

std::map<std::string, double> ReadCheckSeconds(const std::filesystem::path& file,
                                               std::vector<std::string>& errors) {
    std::map<std::string, double> out;
    ForEachLine(file, errors, [&](const std::string& line, int n) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // A discarded value must not reach FromJson. The raw JSON is tested below as well as the
        // parsed result, so that a line without "tips.seconds" is reported instead of entering the
        // map.
        const auto r = j.is_discarded() ? std::nullopt : LevelCheckResult::FromJson(j);
        if (!r || !j.contains("tips") || !j["tips"].is_object() || !j["tips"].contains("seconds")) {
            errors.push_back(file.string() + ": line " + std::to_string(n) +
                             ": not a line of knot-levels check --json (a \"level\" and its \"tips\" play)");
            return;
        }
        out[r->level] = r->tips.gameSeconds;
    });
    return out;
}

// Never lets a loading failure escape: the message goes into the row's error, and the table prints
// that in place of the figures.
CatalogueRow DescribeLevel(const BuildLevel& level) {
    CatalogueRow row;
    row.level = level;
    // Set before loading, so a row whose file fails still has a title.
    row.title = level.scene;
    try {
        const LevelData data = level::LoadLevelFile(level.file);
        if (!data.title.empty()) row.title = data.title;
        row.ropes = data.ropeManager.RopeCount;
        row.knobs = CountKnobs(data);
        row.mechanics = Mechanics(data);
        row.money = data.levelManager.MoneyReward;
        row.tipReward = data.levelManager.TipReward__;
    } catch (const std::exception& e) {
        row.error = e.what();
    }
    return row;
}

std::string CatalogueMarkdown(const std::vector<CatalogueRow>& rows,
                              const std::map<std::string, SolveLine>& solved) {
    std::string out =
        "| tag | title | ropes | knobs | mechanics | coins | tips | share won |\n"
        "|---|---|---:|---:|---|---:|---:|---|\n";
    for (const CatalogueRow& r : rows) {
        std::string share = "-";
        // Looked up by scene name, not by the tag shown in the first column.
        if (auto it = solved.find(r.level.scene); it != solved.end()) {
            const SolveLine& s = it->second;
            // A share of 0.25 with 3 wins in 12 tries reads "25 % (3/12)"; if that is over a band
            // of 0.2, ", over its 20 %" follows.
            share = Percent(s.share) + " (" + std::to_string(s.won) + "/" + std::to_string(s.tried) + ")";
            if (s.overBand) share += ", over its " + (s.band ? Percent(*s.band) : std::string("band"));
            if (!s.tipWins) share += ", tip loses";
        }
        // The error takes the mechanics column and the number cells stay blank, so the row keeps
        // the table's eight columns. A measured share is still shown.
        if (!r.error.empty()) {
            out += "| " + Cell(r.level.tag) + " | " + Cell(r.title) +
                   " | | | the file cannot be read: " + Cell(r.error) + " | | | " + share + " |\n";
            continue;
        }
        std::string mechanics;
        for (const std::string& m : r.mechanics)
            mechanics += (mechanics.empty() ? "" : ", ") + m;
        out += "| " + Cell(r.level.tag) + " | " + Cell(r.title) + " | " + std::to_string(r.ropes) + " | " +
               std::to_string(r.knobs) + " | " + Cell(mechanics.empty() ? "-" : mechanics) + " | " +
               std::to_string(r.money) + " | " + std::to_string(r.tipReward) + " | " + share + " |\n";
    }
    return out;
}

// Draws shares against the left axis and seconds against the right. Grid and axes come first, then
// bands, curves and labels, so that later parts lie on top. The margins take 180 pixels of the
// width and 170 of the height, so the image must be larger than that to leave a plot.
Bitmap DrawCurve(const std::vector<CurvePoint>& points, int width, int height) {
    namespace P = ui::Palette;
    const Color shareColor = P::Blue, secondsColor = P::Orange, bandColor = P::Red;
    const Color grid{0.85f, 0.82f, 0.76f};
    PixelCanvas c(width, height, P::Paper);
    const float left = 90, right = static_cast<float>(width) - 90, top = 90,
                bottom = static_cast<float>(height) - 80;
    const float plotW = right - left, plotH = bottom - top;

    // The seconds axis runs to a round figure above the longest play.
    double maxSeconds = 0;
    for (const CurvePoint& p : points)
        if (p.seconds) maxSeconds = std::max(maxSeconds, *p.seconds);
    // Takes the first step that needs at most six intervals: for 47 seconds, 5 would need 9.4 but
    // 10 needs 4.7, so the step is 10 and the axis ends at 50.
    double secondsStep = 5;
    for (double s : {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0})
        if (maxSeconds / s <= 6) {
            secondsStep = s;
            break;
        }
    // At least one step high, because ySeconds divides by it and it would be 0 with no seconds
    // measured.
    const double secondsTop = std::max(secondsStep, std::ceil(maxSeconds / secondsStep) * secondsStep);

    const std::size_t n = points.size();
    // Places each level in the middle of its equal slot: at width 1000 with four levels a slot is
    // 205 wide and the first point lies at 90 + 102.5. The separate case also avoids dividing by
    // zero when there are no points.
    auto xAt = [&](std::size_t i) {
        return n <= 1 ? left + plotW / 2
                      : left + plotW * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    };
    // Pixel rows grow downwards, so values are subtracted from the bottom. Clamping keeps a value
    // outside its axis on the edge of the plot.
    auto yShare = [&](double s) { return bottom - plotH * static_cast<float>(std::clamp(s, 0.0, 1.0)); };
    auto ySeconds = [&](double s) {
        return bottom - plotH * static_cast<float>(std::clamp(s / secondsTop, 0.0, 1.0));
    };

    c.Text("Difficulty curve: share of rope choices won and game seconds of the tip play, per level",
           {left, 22}, 24, P::Ink, FontStyle::Bold);
    // Legend.
    float lx = left;
    // Moves lx past each entry by the width of its sample, its text and a gap, so the order of the
    // calls is the order from left to right.
    auto legend = [&](Color col, const std::string& text, bool dashed) {
        if (dashed)
            c.DashedLine({lx, 70}, {lx + 36, 70}, 3, 6, col);
        else
            c.Line({lx, 70}, {lx + 36, 70}, 4, col);
        if (!dashed) c.Dot({lx + 18, 70}, 6, col);
        lx += 46 + static_cast<float>(c.Text(text, {lx + 46, 60}, 18, P::Ink)) + 40;
    };
    legend(shareColor, "share won (left axis)", false);
    legend(secondsColor, "game seconds, drawing phase to verdict (right axis)", false);
    legend(bandColor, "band: most a level may be won by", true);

    // Grid and axes.
    for (int k = 0; k <= 5; ++k) {
        const float y = yShare(k / 5.0);
        c.Line({left, y}, {right, y}, 1, grid);
        const std::string label = std::to_string(k * 20) + " %";
        c.Text(label, {left - 12 - static_cast<float>(PixelCanvas::TextWidth(label, 16)), y - 10}, 16,
               shareColor);
    }
    // The small margin keeps the topmost label should the repeated addition end a hair above
    // secondsTop.
    for (double s = 0; s <= secondsTop + 1e-9; s += secondsStep) {
        char text[32];
        std::snprintf(text, sizeof text, "%g s", s);
        c.Text(text, {right + 12, ySeconds(s) - 10}, 16, secondsColor);
    }
    c.Line({left, top}, {left, bottom}, 2, P::Ink);
    c.Line({right, top}, {right, bottom}, 2, P::Ink);
    c.Line({left, bottom}, {right, bottom}, 2, P::Ink);
    // Every level gets a tick; names go on the first of each series and on
    // every first, second, fifth or tenth one, whichever is the first to
    // leave them room, and never onto another.
    int widestTag = 0;
    for (const CurvePoint& p : points)
        widestTag = std::max(widestTag, PixelCanvas::TextWidth(p.tag, 15));
    const float slot = n == 0 ? plotW : plotW / static_cast<float>(n);
    std::size_t every = 10;
    // With slots 20 pixels wide and a widest tag of 30, one slot is short of the 36 needed but two
    // give 40, so every second level is named. If none fits, 10 stays and the overlap test below
    // drops names.
    for (std::size_t k : {1, 2, 5, 10})
        if (slot * static_cast<float>(k) >= static_cast<float>(widestTag) + 6) {
            every = k;
            break;
        }
    // Starts far to the left so that the first name passes the overlap test.
    float lastRight = left - 1e9f;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = xAt(i);
        c.Line({x, bottom}, {x, bottom + ((i + 1) % every == 0 ? 10.0f : 6.0f)}, 2, P::Ink);
        auto numbered = [&](std::size_t k) {
            // The cast is needed because isdigit is undefined for negative char values.
            return !points[k].tag.empty() && std::isdigit(static_cast<unsigned char>(points[k].tag[0]));
        };
        // A series changes where a tag starting with a digit meets one that does not. Testing i ==
        // 0 first keeps i - 1 from wrapping around.
        const bool firstOfItsSeries = i == 0 || numbered(i) != numbered(i - 1);
        if (!firstOfItsSeries && (i + 1) % every != 0) continue;
        const float w = static_cast<float>(PixelCanvas::TextWidth(points[i].tag, 15));
        if (x - w / 2 < lastRight + 6) continue;
        c.Text(points[i].tag, {x - w / 2, bottom + 12}, 15, P::Ink);
        lastRight = x + w / 2;
    }
    c.Text("levels in build order", {left + plotW / 2 - 80, bottom + 40}, 17, P::InkSoft);

    // The bands: a dashed step over the levels each applies to; their labels
    // go on last, on a patch of paper, so no curve hides them.
    std::vector<std::pair<std::string, Vec2>> bandLabels;
    const float half = n == 0 ? 0 : plotW / static_cast<float>(n) / 2;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        // Extends the run while the band stays equal; two missing bands count as equal too. Bands
        // 0.5, 0.5, none, 0.3 give three runs, each with one label.
        while (j + 1 < n && points[j + 1].band == points[i].band)
            ++j;
        if (points[i].band) {
            const float y = yShare(*points[i].band);
            c.DashedLine({xAt(i) - half, y}, {xAt(j) + half, y}, 3, 8, bandColor);
            bandLabels.push_back({Percent(*points[i].band), {xAt(i) - half + 4, y - 22}});
        } else {
            bandLabels.push_back({"no limit", {xAt(i) - half + 4, top + 6}});
        }
        i = j + 1;
    }

    // The curves: broken where a level was not measured.
    auto curve = [&](auto value, auto yOf, Color col) {
        std::vector<Vec2> run;
        // Runs one step past the last point: the empty value there flushes the final run. A level
        // measured between two unmeasured ones shows as a lone dot.
        for (std::size_t i = 0; i <= n; ++i) {
            const std::optional<double> v = i < n ? value(points[i]) : std::nullopt;
            if (v) {
                run.push_back({xAt(i), yOf(*v)});
                continue;
            }
            c.Polyline(run, 3, col);
            for (Vec2 p : run)
                c.Dot(p, 5, col);
            run.clear();
        }
    };
    // Seconds are drawn first, so the share curve lies on top where the two cross.
    curve([](const CurvePoint& p) { return p.seconds; }, ySeconds, secondsColor);
    curve([](const CurvePoint& p) { return p.share; }, yShare, shareColor);
    for (const auto& [text, at] : bandLabels) {
        c.Fill({at.x - 3, at.y, static_cast<float>(PixelCanvas::TextWidth(text, 15)) + 6, 19}, P::Paper);
        c.Text(text, at, 15, bandColor);
    }
    bool anyShare = false, anySeconds = false;
    for (const CurvePoint& p : points) {
        anyShare = anyShare || p.share;
        anySeconds = anySeconds || p.seconds;
    }
    // What is missing is said under the plot, clear of the curves.
    float noteY = bottom + 36;
    for (const char* note : {anyShare ? "" : "no share measured yet (knot-levels solve --json)",
                             anySeconds ? "" : "no game seconds measured (knot-levels check --json)"}) {
        // An empty note means the series has data. The row advances only after a printed note, so
        // a single note takes the upper row.
        if (!*note) continue;
        c.Text(note, {right - static_cast<float>(PixelCanvas::TextWidth(note, 16)), noteY}, 16, P::InkSoft);
        noteY += 20;
    }
    return c.Render();
}

}  // namespace knot
