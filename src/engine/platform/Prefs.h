#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace knot {

// The preference store: small values by key, written to a file in the data
// folder after every change (atomically, so a crash keeps the old file).
// A value has one type; reading it as another gives the default.
class Prefs {
  public:
    // Reads the file if there is one. A damaged file is logged, kept aside as
    // "<name>.damaged" and the store starts empty.
    static void Open(const std::filesystem::path& file);
    // No file: values live for the run only.
    static void OpenInMemory();

    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes now; every change already does. False when the file could not be written.
    static bool Save();

    static const std::filesystem::path& file() { return file_; }

  private:
    using Value = std::variant<std::string, int, float>;
    static void Changed();

    static inline std::filesystem::path file_;
    static inline std::map<std::string, Value> values_;
};

}  // namespace knot
