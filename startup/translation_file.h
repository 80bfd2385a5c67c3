#pragma once
// Translation files: plain CP1252 text files "*.trd" holding sections of key/value texts. A
// section lives in memory as a CLLL_BLOQUE; CLLL_BASE keeps the list of sections and reads one
// file into it. Sections and keys are never removed once added.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace startup {

// One section: its name and its keys with their values, in the order keys were first added.
class CLLL_BLOQUE {
  public:
    void PONNOMBRE(std::string cName) { NOMBRE = std::move(cName); }
    // Stores one entry. A key beginning with "+" appends to the existing value (or creates the
    // key when lAdd). A value that is empty or only blanks, tabs and line breaks changes
    // nothing, so no file can clear a text. Keys that do not exist yet are created only when
    // lAdd is true.
    void PONVALOR(std::string_view cKey, std::string_view cValue, bool lAdd);
    // The value of the key (exact, case-sensitive), or "" when absent.
    const std::string& V(std::string_view cKey) const;
    // "[NAME]" CR LF, then "KEY=value" CR LF per key in key order; values written as held.
    std::string TEXTO() const;
    // {key, value} pairs in key order.
    std::vector<std::pair<std::string, std::string>> LISTACLAVESVALORES() const;

    std::string NOMBRE;

  private:
    std::vector<std::string> values_;
    // Key and 1-based position of its value in values_, in key order; and the same by key, so
    // a section of thousands of keys (a chart of accounts) fills in linear time.
    std::vector<std::pair<std::string, size_t>> keys_;
    std::unordered_map<std::string, size_t> index_;
};

// The list of sections and the reader of one translation file.
class CLLL_BASE {
  public:
    CLLL_BASE() = default;
    CLLL_BASE(const CLLL_BASE&) = delete;
    CLLL_BASE& operator=(const CLLL_BASE&) = delete;
    virtual ~CLLL_BASE() = default;

    // Creates a section named exactly cName and appends it to the list.
    CLLL_BLOQUE* _CREABLOQUE(std::string cName);
    // The first section whose name equals cName exactly, or nullptr.
    CLLL_BLOQUE* _DAMEBLOQUE(std::string_view cName) const;
    // Reads one translation file (CR LF lines, a path in the suite's form) into the sections.
    // A missing or unreadable file adds nothing.
    // Outside add mode (lAdd false) only existing sections and keys receive texts.
    void _LEEFICHERO(const std::string& cFile, bool lAdd);

    // The sections in creation order. Pointers stay valid for the object's life.
    const std::vector<std::unique_ptr<CLLL_BLOQUE>>& LIBLOQUES() const { return LIBLOQUES_; }

  private:
    std::vector<std::unique_ptr<CLLL_BLOQUE>> LIBLOQUES_;
};

// The translation-file syntax, exposed for the readers of closely related files.
namespace trd {

// Replaces the escapes %n %t %b %p %- %: of a value, each everywhere, in that order; without
// colonEscape "%:" stays as written (files whose values may hold "=" after the first one).
std::string replaceEscapes(std::string_view value, bool colonEscape = true);
// An entry key: upper case, with every blank and tab removed.
std::string entryKey(std::string_view rawKey);

// What one line of a translation file says.
struct Line {
    enum class Kind { Ignored, Section, Entry };
    Kind kind = Kind::Ignored;
    std::string name;   // section name (Section) or key (Entry)
    std::string value;  // Entry: the value, escapes replaced
};
Line parseLine(std::string_view line, bool colonEscape = true);

}  // namespace trd

}  // namespace startup
