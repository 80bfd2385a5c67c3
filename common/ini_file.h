#pragma once
// INI-style files of named blocks holding key=value lines, CR LF ended, no comments or escapes.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One named block of an INI file: its key=value pairs in file order.
class CLINI_BLOQUE {
  public:
    CLINI_BLOQUE() = default;
    void PONNOMBRE(std::string cName) { NOMBRE = std::move(cName); }
    // Position (1-based) of the key's pair, 0 when absent; keys compare exactly.
    size_t POSCLAVE(std::string_view cKey) const;
    // The key's value; "" when absent.
    std::string DAMEVALOR(std::string_view cKey) const;
    // Stores the value; an empty or blank value removes the key instead.
    void PONVALOR(std::string_view cKey, std::string_view cValue);
    // "[" + name + "]" and one key=value line per pair, each CR LF ended.
    std::string TEXTO() const;

    std::string NOMBRE;

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// An INI file: its named blocks read, looked up, changed and written back whole.
class CLINI {
  public:
    // Keeps the name; reads the file when it exists.
    explicit CLINI(std::string cFile);
    // Replaces the blocks by the file's. Pairs before the first block header are kept in a
    // leading block with an empty name, written back without a header, so no line is lost.
    bool LEEFICHERO();
    // Writes the file anew from the blocks; true when every byte was written.
    bool GRABAFICHERO() const;
    // The first block whose name begins with cName (the suite's ordinary text comparison:
    // "" matches the first block); nullptr when none.
    CLINI_BLOQUE* DAMEBLOQUE(std::string_view cName);
    // Appends a new block named cName and returns it.
    CLINI_BLOQUE& CREABLOQUE(std::string cName);
    // The value of cKey in block cBlock; "" when either is missing.
    std::string LEECLAVE(std::string_view cBlock, std::string_view cKey);

  private:
    std::vector<std::unique_ptr<CLINI_BLOQUE>> blocks_;
    std::string file_;
    bool leadingPairs_ = false;  // blocks_[0] holds pairs that came before any header
};
