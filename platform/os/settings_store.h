#pragma once
// The store that stands in for the system registry: keys under the registry's root names
// ("HKEY_CURRENT_USER\Software\..."), each holding named string and 32-bit values, kept in one
// text file in the registry's own export layout:
//
//   [HKEY_LOCAL_MACHINE\Software\Aerofox\Foxmail]
//   "Executable"="C:\\Foxmail\\Foxmail.exe"
//   "Veces"=dword:00000005
//   @="the key's unnamed value"
//
// Key and value names compare ignoring case and keep the case they were first written with.
// Texts are CP1252 bytes. Every change is written through at once (a new file replaces the old
// one when complete), and changes another process made to the file are read before each
// operation. Operations answer the registry's result codes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

inline constexpr int kRegOk = 0;
inline constexpr int kRegNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr int kRegAccessDenied = 5;   // ERROR_ACCESS_DENIED
inline constexpr int kRegMoreData = 234;     // ERROR_MORE_DATA
inline constexpr int kRegNoMoreItems = 259;  // ERROR_NO_MORE_ITEMS

struct StoredValue {
    enum class Kind { String, Dword, Other };
    Kind kind = Kind::String;
    std::string text;  // String: the text; Other: the value as the file holds it
    uint32_t number = 0;
};

class SettingsStore {
  public:
    explicit SettingsStore(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    // kRegOk when the key exists (a root always does), else kRegNotFound.
    int openKey(std::string_view key);
    // Creates the key and the keys above it; kRegOk also when it existed.
    int createKey(std::string_view key);
    // kRegNotFound when the key or the value is missing.
    int queryValue(std::string_view key, std::string_view name, StoredValue* value);
    // REQUIRES: the key exists (kRegNotFound otherwise). "" names the key's unnamed value.
    int setValue(std::string_view key, std::string_view name, const StoredValue& value);
    int deleteValue(std::string_view key, std::string_view name);
    // A key that has subkeys, and a root, are not deleted (kRegAccessDenied).
    int deleteKey(std::string_view key);
    // The names of the key's direct subkeys, ordered ignoring case.
    int subkeys(std::string_view key, std::vector<std::string>* names);
    // Writes the file; kRegAccessDenied when it cannot be written.
    int flush();

  private:
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, StoredValue>> values;
    };
    void refresh();
    int save();
    // Runs one read-change-save under the store's lock, so a value another process saves at
    // the same time is not lost; the file is read afresh first.
    int change(const std::function<int()>& step);
    Key* find(std::string_view key);
    bool exists(std::string_view key);

    std::filesystem::path file_;
    std::vector<Key> keys_;
    std::filesystem::file_time_type loadedTime_{};
    uintmax_t loadedSize_ = 0;
    bool loaded_ = false;
};

// The process's store: registry.ini in the suite's folder of the user's configuration folder
// ($XDG_CONFIG_HOME/suite), unless setSettingsFile() named another file.
SettingsStore& settingsStore();
void setSettingsFile(std::filesystem::path file);
// Back to the default file; the one reset point tests use.
void resetSettingsStore();

}  // namespace os
