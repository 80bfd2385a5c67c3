/*
 * Builds a table of accented characters and their hexadecimal escapes once, in the constructor;
 * both conversions then run whole-text replacements over it and change nothing in the object.
 */
#include "common/rtf.h"

#include "platform/runtime/strings.h"

RTFTXT::RTFTXT() {
    // ñ Ñ á Á é É í Í ó Ó ú Ú ü Ü º ª · ¿ ¡ Ç ç, in CP1252.
    static constexpr unsigned char kCharacters[] = {0xF1, 0xD1, 0xE1, 0xC1, 0xE9, 0xC9, 0xED,
                                                    0xCD, 0xF3, 0xD3, 0xFA, 0xDA, 0xFC, 0xDC,
                                                    0xBA, 0xAA, 0xB7, 0xBF, 0xA1, 0xC7, 0xE7};
    static constexpr char kHex[] = "0123456789abcdef";
    // The high four bits pick the first digit and the low four the second: 0xF1 gives "f" and "1",
    // so \'f1.
    for (unsigned char c : kCharacters)
        table_.emplace_back(std::string(1, static_cast<char>(c)),
                            std::string("\\'") + kHex[c >> 4] + kHex[c & 15]);
}

std::string RTFTXT::TXTENRTF(std::string_view cText) const {
    // Backslashes go first: the later steps add their own, and doubling those would turn "{" into
    // "\\{".
    std::string s = rt::strTran(cText, "\\", "\\\\");
    s = rt::strTran(s, "}", "\\}");
    s = rt::strTran(s, "{", "\\{");
    for (const auto& [character, escape] : table_)
        s = rt::strTran(s, character, escape);
    return s;
}

std::string RTFTXT::RTFENTXT(std::string_view cRtf) const {
    std::string s(cRtf);
    for (const auto& [character, escape] : table_) {
        if (s.find("\\'") == std::string::npos) break;
        s = rt::strTran(s, escape, character);
    }
    s = rt::strTran(s, "\\\\", "\\");
    s = rt::strTran(s, "\\}", "}");
    return rt::strTran(s, "\\{", "{");
}
