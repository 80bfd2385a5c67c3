/*
 * Reads and writes settings under registry-style paths in the settings store. A path is built from
 * the chosen root, the working subkey and the subkey given in the call, so HKEY and WORKING_SUBKEY
 * have to be set before the calls that rely on them. Store operations leave their result code in
 * lastError_, replacing the previous one, and it is what tells a missing value from an empty text
 * or a zero.
 */
#include "common/registry.h"

#include "common/services.h"
#include "platform/os/settings_store.h"
#include "platform/runtime/strings.h"

namespace {

const common::ResetRegistration resetStore(os::resetSettingsStore);

// Values longer than this did not fit the buffer the suite reads them into.
constexpr size_t kReadBuffer = 2048;
// Written texts are cut to this, below the 2048 at which GETSTRING refuses a value, so a text
// written here passes that check.
constexpr size_t kLongestWritten = 2046;

// Trims blanks and outer backslashes: "\Software\App\" becomes "Software\App". A lone backslash
// stays, and BUILD_FULL_SUBKEY treats it as empty.
std::string cleanSubkey(std::string_view cSub) {
    std::string s = rt::allTrim(cSub);
    while (s.size() > 1 && s.back() == '\\')
        s.pop_back();
    while (s.size() > 1 && s.front() == '\\')
        s.erase(0, 1);
    return s;
}

const char* rootName(uint32_t root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER:
            return "HKEY_CURRENT_USER";
        case HKEY_USERS:
            return "HKEY_USERS";
        case HKEY_CURRENT_CONFIG:
            return "HKEY_CURRENT_CONFIG";
        case HKEY_DYN_DATA:
            return "HKEY_DYN_DATA";
        default:
            return "HKEY_LOCAL_MACHINE";
    }
}

}  // namespace

void _CLASS_REGISTRY::WORKING_SUBKEY(std::string_view cSub) {
    workingSubkey_ = cleanSubkey(cSub);
}

uint32_t _CLASS_REGISTRY::HKEY(uint32_t hRoot) {
    const bool accepted = hRoot == HKEY_CLASSES_ROOT || hRoot == HKEY_CURRENT_USER ||
                          hRoot == HKEY_LOCAL_MACHINE || hRoot == HKEY_USERS ||
                          hRoot == HKEY_CURRENT_CONFIG || hRoot == HKEY_DYN_DATA;
    // An unknown root falls back to the local machine; the return value tells the caller which
    // root is in force.
    root_ = accepted ? hRoot : HKEY_LOCAL_MACHINE;
    return root_;
}

std::string _CLASS_REGISTRY::BUILD_FULL_SUBKEY(std::string_view cSub) const {
    std::string sub = cleanSubkey(cSub);
    if (sub == "\\") sub.clear();
    // With "Software\App" as working subkey, "\Data\" gives "Software\App\Data", and an empty text
    // or "\" gives "Software\App" itself.
    if (sub.empty()) return workingSubkey_;
    if (workingSubkey_.empty()) return sub;
    return workingSubkey_ + "\\" + sub;
}

std::string _CLASS_REGISTRY::storePath(std::string_view cSub) const {
    return std::string(rootName(root_)) + "\\" + BUILD_FULL_SUBKEY(cSub);
}

std::string _CLASS_REGISTRY::GETSTRING(std::string_view cSub, std::string_view cName) {
    os::StoredValue v;
    lastError_ = os::settingsStore().queryValue(storePath(cSub), cName, &v);
    // A value of another kind also reads as empty, but lastError_ then stays kRegOk.
    if (lastError_ != os::kRegOk || v.kind != os::StoredValue::Kind::String) return {};
    if (v.text.size() >= kReadBuffer) {
        lastError_ = os::kRegMoreData;
        return {};
    }
    // Trailing blanks are dropped on reading, so a text written with them does not come back
    // identical.
    return rt::rTrim(v.text);
}

uint32_t _CLASS_REGISTRY::GETINT(std::string_view cSub, std::string_view cName) {
    os::StoredValue v;
    lastError_ = os::settingsStore().queryValue(storePath(cSub), cName, &v);
    if (lastError_ != os::kRegOk || v.kind != os::StoredValue::Kind::Dword) return 0;
    return v.number;
}

void _CLASS_REGISTRY::CREATEKEY(std::string_view cSub) {
    lastError_ = os::settingsStore().createKey(storePath(cSub));
}

void _CLASS_REGISTRY::WRITESTRING(std::string_view cSub, std::string_view cName,
                                  std::string_view cValue) {
    const std::string path = storePath(cSub);
    lastError_ = os::settingsStore().createKey(path);
    // Stopping here keeps the key's error code in lastError_ instead of overwriting it with that
    // of the write.
    if (lastError_ != os::kRegOk) return;
    os::StoredValue v;
    // The kind is left at StoredValue's default, whereas WRITEINT sets Dword explicitly.
    v.text = cValue.substr(0, kLongestWritten);
    lastError_ = os::settingsStore().setValue(path, cName, v);
}

void _CLASS_REGISTRY::WRITEINT(std::string_view cSub, std::string_view cName, uint32_t nValue) {
    const std::string path = storePath(cSub);
    lastError_ = os::settingsStore().createKey(path);
    if (lastError_ != os::kRegOk) return;
    os::StoredValue v;
    v.kind = os::StoredValue::Kind::Dword;
    v.number = nValue;
    lastError_ = os::settingsStore().setValue(path, cName, v);
}

std::vector<std::string> _CLASS_REGISTRY::GET_SUBKEY_VALUENAMES(std::string_view cSub) {
    std::vector<std::string> names;
    // The names come from subkeys(), so they are those of the keys below cSub and not of its
    // values.
    lastError_ = os::settingsStore().subkeys(storePath(cSub), &names);
    return names;
}

void _CLASS_REGISTRY::DELETEVALUE(std::string_view cSub, std::string_view cName) {
    lastError_ = os::settingsStore().deleteValue(storePath(cSub), cName);
}

void _CLASS_REGISTRY::DELETESUBKEY(std::string_view cSub) {
    // An empty cSub resolves to the working subkey, so that key itself is the one passed for
    // deletion.
    lastError_ = os::settingsStore().deleteKey(storePath(cSub));
}

void _CLASS_REGISTRY::FLUSH() {
    lastError_ = os::settingsStore().flush();
}
