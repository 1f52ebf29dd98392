/*
 * Keeps typed values in a map and mirrors them to a JSON file. Open fills the map from the file,
 * the getters read the map alone, and each setter changes it and then goes through Changed to
 * Save, which rewrites the whole file. An empty file_ marks the in-memory mode, where Save
 * succeeds without writing.
 */
#include "engine/platform/Prefs.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

namespace knot {

using nlohmann::json;

void Prefs::OpenInMemory() {
    file_.clear();
    values_.clear();
}

void Prefs::Open(const std::filesystem::path& file) {
    file_ = file;
    values_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string error;
    auto text = ReadTextFile(file, &error);
    if (!text) {
        Log::Error("preferences ", file.string(), ": cannot read (", error,
                   "); starting with no preferences");
        return;
    }
    try {
        json doc = json::parse(*text);
        if (!doc.is_object()) throw std::runtime_error("the top level is not an object");
        // Filled apart from values_, so an entry of a wrong type halfway through leaves the store
        // empty and not half loaded.
        std::map<std::string, Value> loaded;
        for (auto& [key, v] : doc.items()) {
            if (v.is_string())
                loaded[key] = v.get<std::string>();
            else if (v.is_number_integer())
                loaded[key] = v.get<int>();
            else if (v.is_number_float())
                loaded[key] = v.get<float>();
            else
                throw std::runtime_error("key '" + key + "' holds neither a string nor a number");
        }
        values_ = std::move(loaded);
    } catch (const std::exception& e) {
        std::filesystem::path aside = file;
        aside += ".damaged";
        // The error code version doesn't throw inside the handler, and ec then decides whether the
        // log mentions the kept copy.
        std::filesystem::rename(file, aside, ec);
        Log::Error("preferences ", file.string(), " are damaged (", e.what(),
                   "); starting with no preferences",
                   ec ? "" : ", the old file is kept as " + aside.string());
    }
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Changed();
}
void Prefs::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Changed();
}
void Prefs::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    Changed();
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}
int Prefs::GetInt(const std::string& key, int fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}
// Nothing is converted: after SetInt("k", 1), GetFloat("k", 0.5f) returns 0.5, though HasKey("k")
// is true.
float Prefs::GetFloat(const std::string& key, float fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

bool Prefs::HasKey(const std::string& key) {
    return values_.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
    // Deleting a key that isn't there skips the write.
    if (values_.erase(key) > 0) Changed();
}

void Prefs::DeleteAll() {
    values_.clear();
    Changed();
}

void Prefs::Changed() {
    // Save's result is dropped: a failed write is logged, the value stays in memory, and the next
    // change writes the whole map again.
    Save();
}

bool Prefs::Save() {
    if (file_.empty()) return true;
    json doc = json::object();
    for (auto& [key, v] : values_)
        std::visit([&](auto& x) { doc[key] = x; }, v);
    std::string error;
    if (!WriteFileAtomically(file_, doc.dump(2), &error)) {
        Log::Error("preferences ", file_.string(), ": ", error);
        return false;
    }
    return true;
}

}  // namespace knot
