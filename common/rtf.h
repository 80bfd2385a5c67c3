#pragma once
// Plain text to and from the escaped form RTF documents need: braces, backslashes and the
// accented characters of Spanish and Catalan as RTF hexadecimal escapes (\'f1).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Converts plain text to RTF's escaped form and back.
class RTFTXT {
  public:
    RTFTXT();
    // Backslashes doubled, braces escaped, table characters as \'xx (lower-case digits).
    std::string TXTENRTF(std::string_view cText) const;
    // The inverse for table characters, braces and backslashes; other escapes and upper-case
    // digits stay as they are.
    std::string RTFENTXT(std::string_view cRtf) const;

  private:
    std::vector<std::pair<std::string, std::string>> table_;  // character, its escape
};
