/*
 * Parses translation files and keeps their texts in memory by section and key. _LEEFICHERO hands
 * each line to trd::parseLine, lets a section line choose the current section, and passes entries
 * to that section's PONVALOR. Since sections and keys persist between files, a later file replaces
 * or extends the texts of an earlier one. Within a section, values_, keys_ and index_ grow
 * together, and positions count from 1.
 */
#include "startup/translation_file.h"

#include "common/text_file.h"

#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

namespace startup {

namespace {

// V returns a reference, so an absent key needs an empty string that outlives the call.
const std::string kEmpty;

// Blank for translation purposes: nothing, or only blanks, tabs and line breaks.
bool isBlankText(std::string_view s) {
    return rt::empty(rt::Value(s));
}

}  // namespace

void CLLL_BLOQUE::PONVALOR(std::string_view cKey, std::string_view cValue, bool lAdd) {
    if (isBlankText(cValue)) return;
    bool append = false;
    // Only the first "+" is removed. If A holds "one", the key "+A" with the value "two" leaves
    // "onetwo", while plain "A" leaves "two".
    if (!cKey.empty() && cKey.front() == '+') {
        cKey.remove_prefix(1);
        append = true;
    }
    if (const auto it = index_.find(std::string(cKey)); it != index_.end()) {
        std::string& held = values_[it->second - 1];
        if (append)
            held += cValue;
        else
            held = std::string(cValue);
        return;
    }
    if (!lAdd) return;
    // The value goes in first, so that values_.size() is already its 1-based position: the first
    // key gets 1 and is read back from values_[0].
    values_.emplace_back(cValue);
    keys_.emplace_back(std::string(cKey), values_.size());
    index_.emplace(std::string(cKey), values_.size());
}

const std::string& CLLL_BLOQUE::V(std::string_view cKey) const {
    const auto it = index_.find(std::string(cKey));
    return it == index_.end() ? kEmpty : values_[it->second - 1];
}

std::string CLLL_BLOQUE::TEXTO() const {
    std::string text = "[" + NOMBRE + "]\r\n";
    for (const auto& [key, position] : keys_)
        text += key + "=" + values_[position - 1] + "\r\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> CLLL_BLOQUE::LISTACLAVESVALORES() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(keys_.size());
    for (const auto& [key, position] : keys_)
        pairs.emplace_back(key, values_[position - 1]);
    return pairs;
}

CLLL_BLOQUE* CLLL_BASE::_CREABLOQUE(std::string cName) {
    auto section = std::make_unique<CLLL_BLOQUE>();
    section->PONNOMBRE(std::move(cName));
    // The list holds pointers, so when it grows the section itself does not move and the address
    // returned here stays good.
    LIBLOQUES_.push_back(std::move(section));
    return LIBLOQUES_.back().get();
}

CLLL_BLOQUE* CLLL_BASE::_DAMEBLOQUE(std::string_view cName) const {
    for (const auto& section : LIBLOQUES_)
        if (section->NOMBRE == cName) return section.get();
    return nullptr;
}

void CLLL_BASE::_LEEFICHERO(const std::string& cFile, bool lAdd) {
    // Every file starts without a current section, so entries before its first section line
    // cannot land in the last section of the previous file.
    CLLL_BLOQUE* current = nullptr;
    MDTEXTFILE file(cFile, MDTEXTFILE::ReadOnly{});
    while (!file.EOF_()) {
        const trd::Line line = trd::parseLine(file.READLN());
        switch (line.kind) {
            case trd::Line::Kind::Ignored:
                break;
            case trd::Line::Kind::Section:
                // parseLine gives names in upper case and the search is exact, so a section
                // created elsewhere with lower-case letters is not found here. Outside add mode an
                // unknown section leaves current null, which skips its entries instead of putting
                // them in the section before.
                current = _DAMEBLOQUE(line.name);
                if (!current && lAdd) current = _CREABLOQUE(line.name);
                break;
            case trd::Line::Kind::Entry:
                if (current) current->PONVALOR(line.name, line.value, lAdd);
                break;
        }
    }
    file.CLOSE();
}

namespace trd {

std::string replaceEscapes(std::string_view value, bool colonEscape) {
    // The order matters: "%p" is turned into "%" only after "%n", "%t" and "%b" are done, so
    // "%pn" stays the literal "%n"; "%-" and "%:" come last, so "%p-" gives "#".
    std::string s = rt::strTran(value, "%n", "\r\n");
    s = rt::strTran(s, "%t", "\t");
    s = rt::strTran(s, "%b", " ");
    s = rt::strTran(s, "%p", "%");
    s = rt::strTran(s, "%-", "#");
    return colonEscape ? rt::strTran(s, "%:", "=") : s;
}

std::string entryKey(std::string_view rawKey) {
    std::string key;
    for (char c : rawKey)
        if (c != ' ' && c != '\t') key += c;
    return rt::upper(key);
}

// "Ok Button = Yes%n # note" becomes the key "OKBUTTON" and the value " Yes" followed by CR LF.
// The blank after "=" stays, because only the ends of the whole line are trimmed.
Line parseLine(std::string_view raw, bool colonEscape) {
    Line line;
    std::string text = rt::allTrim(raw);
    if (text.empty() || text.front() == '#') return line;
    // The comment starts at the last "#", so "A=1 # x # y" keeps "1 # x". The cut comes before the
    // escapes are replaced, which lets a "#" written as "%-" survive.
    if (const size_t hash = text.rfind('#'); hash != std::string::npos) {
        text = rt::rTrim(std::string_view(text).substr(0, hash));
        if (text.empty()) return line;
    }
    if (text.front() == '[') {
        // The last character is dropped whatever it is; a lone "[" names the empty section.
        const std::string_view inner =
            text.size() >= 2 ? std::string_view(text).substr(1, text.size() - 2) : "";
        line.kind = Line::Kind::Section;
        line.name = rt::upper(rt::allTrim(inner));
        return line;
    }
    // The first "=" ends the key, so "A=b=c" gives "b=c" as the value. A line without one stays
    // Ignored.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return line;
    line.kind = Line::Kind::Entry;
    line.name = entryKey(std::string_view(text).substr(0, equals));
    line.value = replaceEscapes(std::string_view(text).substr(equals + 1), colonEscape);
    return line;
}

}  // namespace trd

}  // namespace startup
