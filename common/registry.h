#pragma once
// String and 32-bit values read and written under a root key and a working subkey, keys created
// and deleted, values deleted, subkey names listed. The values live in the settings store of
// platform/os (a file under the user's configuration folder), so what the suite reads from the
// registry - the default mail client, a mail program's location - answers from that store.
// No operation throws or shows a message: LASTERROR() holds the registry's result code of the
// step that ended the last operation (0 success, 2 a missing key or value, 5 denied).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr uint32_t HKEY_USERS = 0x80000003;
inline constexpr uint32_t HKEY_PERFORMANCE_DATA = 0x80000004;
inline constexpr uint32_t HKEY_CURRENT_CONFIG = 0x80000005;
inline constexpr uint32_t HKEY_DYN_DATA = 0x80000006;

class _CLASS_REGISTRY {
  public:
    _CLASS_REGISTRY() = default;
    virtual ~_CLASS_REGISTRY() = default;

    const std::string& WORKING_SUBKEY() const { return workingSubkey_; }
    // Stores cSub without surrounding blanks and outer backslashes (a lone "\" stays).
    void WORKING_SUBKEY(std::string_view cSub);
    uint32_t HKEY() const { return root_; }
    // Stores hRoot when it is a root this class accepts, HKEY_LOCAL_MACHINE otherwise; answers
    // the stored root.
    virtual uint32_t HKEY(uint32_t hRoot);
    int32_t LASTERROR() const { return lastError_; }
    void LASTERROR(int32_t n) { lastError_ = n; }

    // cSub cleaned and joined to the working subkey with one backslash; an empty, blank or "\"
    // cSub gives the working subkey.
    std::string BUILD_FULL_SUBKEY(std::string_view cSub) const;

    // The string value without trailing blanks; "" when missing or not a string.
    std::string GETSTRING(std::string_view cSub, std::string_view cName);
    // The 32-bit value; 0 when missing or not a 32-bit number.
    uint32_t GETINT(std::string_view cSub, std::string_view cName);
    void CREATEKEY(std::string_view cSub);
    void CREATESUBKEY(std::string_view cSub) { CREATEKEY(cSub); }
    // Creates the key when missing; a value longer than 2046 characters keeps its first 2046.
    void WRITESTRING(std::string_view cSub, std::string_view cName, std::string_view cValue);
    void WRITEINT(std::string_view cSub, std::string_view cName, uint32_t nValue);
    // The names of the key's subkeys (not of its values); empty when the key cannot be opened.
    std::vector<std::string> GET_SUBKEY_VALUENAMES(std::string_view cSub);
    void DELETEVALUE(std::string_view cSub, std::string_view cName);
    void DELETEVALUENAME(std::string_view cSub, std::string_view cName) {
        DELETEVALUE(cSub, cName);
    }
    void DELETESUBKEY(std::string_view cSub);
    void FLUSH();

  protected:
    uint32_t root_ = HKEY_LOCAL_MACHINE;

  private:
    // The store's path of a subkey: the root's name, then the full subkey.
    std::string storePath(std::string_view cSub) const;

    std::string workingSubkey_;
    int32_t lastError_ = 0;
};

// A registry class fixed to one root: writing HKEY changes nothing and answers that root.
template <uint32_t Root>
class FixedRootRegistry : public _CLASS_REGISTRY {
  public:
    FixedRootRegistry() { root_ = Root; }
    uint32_t HKEY() const { return root_; }
    uint32_t HKEY(uint32_t) override { return root_; }
};

using CLASS_HKCR = FixedRootRegistry<HKEY_CLASSES_ROOT>;
using CLASS_HKCU = FixedRootRegistry<HKEY_CURRENT_USER>;
using CLASS_HKLM = FixedRootRegistry<HKEY_LOCAL_MACHINE>;
