// Every translation key the program's sources ask for (the windows' and the tools' alike) is in
// the shipped translation file: a missing key shows an empty box, or the key itself where no
// text stands in. The sources are read as text: the calls to the translation
// service with a literal section and key, the calls of its text sections (texts::COMUN("KEY"),
// found where the sections are declared), and the calls to every helper that forwards a key
// (or a section and a key) to them, found by reading the helpers' own bodies, so a new helper
// or section is followed without changing this test.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "startup/clll.h"
#include "tests/startup/trd_test_folder.h"
#include "tests/support/byte_files.h"

namespace startup {
namespace {

namespace fs = std::filesystem;

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text with comments blanked out, literals kept, so a call quoted in a comment is no call.
std::string withoutComments(const std::string& in) {
    std::string out = in;
    size_t i = 0;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '"' || c == '\'') {
            if (c == '"' && i > 0 && out[i - 1] == 'R') {  // raw literal: R"d( ... )d"
                const size_t open = out.find('(', i);
                const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
                const size_t end = out.find(close, open);
                i = end == std::string::npos ? out.size() : end + close.size();
                continue;
            }
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\') ++i;
            ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

void skipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
}

// One or more adjacent string literals ("A\xD1" "ADIDOS") decoded to their bytes, when they
// are a whole argument.
std::optional<std::string> literalAt(const std::string& s, size_t& i) {
    size_t at = i;
    skipBlanks(s, at);
    if (at >= s.size() || s[at] != '"') return std::nullopt;
    std::string value;
    while (at < s.size() && s[at] == '"') {
        for (++at; at < s.size() && s[at] != '"'; ++at) {
            if (s[at] != '\\') {
                value += s[at];
                continue;
            }
            ++at;
            if (s[at] == 'x') {
                size_t used = 0;
                value += static_cast<char>(std::stoi(s.substr(at + 1, 2), &used, 16));
                at += used;
            } else {
                value += s[at] == 'n' ? '\n' : s[at];
            }
        }
        ++at;
        skipBlanks(s, at);
    }
    // A literal that is only the start of a key ("MES" + number) names no key by itself.
    if (at < s.size() && s[at] != ',' && s[at] != ')') return std::nullopt;
    i = at;
    return value;
}

// A plain name as a whole argument (followed by ',' or ')'), else empty.
std::string nameArgument(const std::string& s, size_t& i) {
    size_t at = i;
    skipBlanks(s, at);
    const size_t start = at;
    while (at < s.size() && identChar(s[at]))
        ++at;
    std::string name = s.substr(start, at - start);
    skipBlanks(s, at);
    if (name.empty() || at >= s.size() || (s[at] != ',' && s[at] != ')')) return {};
    i = at;
    return name;
}

bool skipComma(const std::string& s, size_t& i) {
    skipBlanks(s, i);
    if (i >= s.size() || s[i] != ',') return false;
    ++i;
    return true;
}

// Where `name(` is called (or defined) in s: the positions just after the parenthesis.
std::vector<size_t> callsOf(const std::string& s, const std::string& name) {
    std::vector<size_t> found;
    for (size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) {
        if (at > 0 && identChar(s[at - 1])) continue;
        size_t after = at + name.size();
        skipBlanks(s, after);
        if (after < s.size() && s[after] == '(') found.push_back(after + 1);
    }
    return found;
}

size_t matching(const std::string& s, size_t open, char up, char down) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i];
            for (++i; i < s.size() && s[i] != q; ++i)
                if (s[i] == '\\') ++i;
        } else if (s[i] == up) {
            ++depth;
        } else if (s[i] == down && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

struct Function {
    std::string name;
    std::vector<std::string> params;
    std::string body;
};

// Every function definition whose parameters include a std::string_view.
std::vector<Function> definitions(const std::string& s) {
    static const std::set<std::string> keywords = {"if", "for", "while", "switch", "catch"};
    std::vector<Function> found;
    for (size_t open = s.find('('); open != std::string::npos; open = s.find('(', open + 1)) {
        size_t nameEnd = open;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(s[nameEnd - 1])))
            --nameEnd;
        size_t nameStart = nameEnd;
        while (nameStart > 0 && identChar(s[nameStart - 1]))
            --nameStart;
        const std::string name = s.substr(nameStart, nameEnd - nameStart);
        if (name.empty() || keywords.count(name)) continue;
        const size_t close = matching(s, open, '(', ')');
        if (close == std::string::npos) continue;
        const std::string params = s.substr(open + 1, close - open - 1);
        if (params.find("string_view") == std::string::npos &&
            params.find("SV ") == std::string::npos)
            continue;
        size_t at = close + 1;
        for (bool more = true; more;) {
            skipBlanks(s, at);
            more = false;
            for (const char* word : {"const", "override", "noexcept"})
                if (s.compare(at, std::string(word).size(), word) == 0) {
                    at += std::string(word).size();
                    more = true;
                }
        }
        if (at >= s.size() || s[at] != '{') continue;
        const size_t end = matching(s, at, '{', '}');
        if (end == std::string::npos) continue;
        Function f{name, {}, s.substr(at, end - at + 1)};
        size_t from = 0;
        while (from <= params.size()) {
            size_t comma = params.find(',', from);
            if (comma == std::string::npos) comma = params.size();
            std::string p = params.substr(from, comma - from);
            p = p.substr(0, p.find('='));
            while (!p.empty() && !identChar(p.back()))
                p.pop_back();
            size_t b = p.size();
            while (b > 0 && identChar(p[b - 1]))
                --b;
            f.params.push_back(p.substr(b));
            from = comma + 1;
        }
        found.push_back(std::move(f));
    }
    return found;
}

struct Use {
    std::set<std::string> sections;
    std::string key;
    std::string where;
};

class TranslationKeys : public TrdFolderTest {
  protected:
    void SetUp() override {
        TrdFolderTest::SetUp();
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        root_ = source;
        fs::copy_file(root_ / "resources/trad.trd", folder_ / "trad.trd");
        readSources();
        findSections();
        findHelpers();
        findKeyChoosers();
        findUses();
    }

    void readSources() {
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            const fs::path rel = fs::relative(entry.path(), root_);
            const std::string top = rel.begin()->string();
            if (top == "tests" || top == "bench" || top == "fuzz" || top.rfind("build", 0) == 0 ||
                top.front() == '.')
                continue;
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            sources_[rel.string()] = withoutComments(testsupport::readBytes(entry.path()));
        }
    }

    // Each text section (`COMUN{"COMUN"}` in a list of constexpr TextSection) reads one fixed
    // section, called as texts::COMUN.
    void findSections() {
        for (const auto& [path, text] : sources_) {
            const size_t start = text.find("constexpr TextSection");
            if (start == std::string::npos) continue;
            const size_t end = text.find(';', start);
            for (size_t brace = text.find("{\"", start); brace < end;
                 brace = text.find("{\"", brace + 1)) {
                size_t nameStart = brace;
                while (nameStart > 0 && identChar(text[nameStart - 1]))
                    --nameStart;
                const size_t close = text.find('"', brace + 2);
                fixed_["texts::" + text.substr(nameStart, brace - nameStart)].insert(
                    text.substr(brace + 2, close - brace - 2));
            }
        }
    }

    // The service's own entry points take a section and a key; a function that hands one of
    // them its own key (with a fixed section) or its own section and key becomes one too.
    void findHelpers() {
        sectionAndKey_ = {"text", "TC"};
        std::vector<Function> all;
        for (const auto& [path, text] : sources_)
            for (Function& f : definitions(text))
                all.push_back(std::move(f));
        for (bool grew = true; grew;) {
            grew = false;
            for (const Function& f : all) {
                if (f.params.empty() || f.params[0].empty()) continue;
                for (const std::string& callee : sectionAndKey_) {
                    for (size_t at : callsOf(f.body, callee)) {
                        if (const auto section = literalAt(f.body, at)) {
                            if (skipComma(f.body, at) && nameArgument(f.body, at) == f.params[0])
                                grew |= fixed_[f.name].insert(*section).second;
                        } else if (f.params.size() > 1 && nameArgument(f.body, at) == f.params[0] &&
                                   skipComma(f.body, at) &&
                                   nameArgument(f.body, at) == f.params[1]) {
                            grew |= sectionAndKey_.insert(f.name).second;
                        }
                    }
                }
                for (const auto& [callee, sections] : std::map(fixed_)) {
                    for (size_t at : callsOf(f.body, callee))
                        if (nameArgument(f.body, at) == f.params[0])
                            for (const std::string& section : sections)
                                grew |= fixed_[f.name].insert(section).second;
                }
            }
        }
    }

    // Functions that choose a key and return it ("MOTOR_DANADO" for a damaged table): every
    // literal they return, for the calls that hand their result to the service.
    void findKeyChoosers() {
        static const std::regex header(R"((std::string_view|std::string)\s+(\w+)\s*\()");
        for (const auto& [path, text] : sources_) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), header);
                 it != std::sregex_iterator(); ++it) {
                const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
                const size_t close = matching(text, open, '(', ')');
                if (close == std::string::npos) continue;
                size_t at = close + 1;
                skipBlanks(text, at);
                if (text.compare(at, 5, "const") == 0) at += 5;
                skipBlanks(text, at);
                if (at >= text.size() || text[at] != '{') continue;
                const size_t end = matching(text, at, '{', '}');
                if (end == std::string::npos) continue;
                const std::string body = text.substr(at, end - at);
                std::set<std::string> keys;
                for (size_t r = body.find("return"); r != std::string::npos;
                     r = body.find("return", r + 1)) {
                    // return "KEY"; : the literal alone, up to the semicolon.
                    size_t value = r + 6;
                    skipBlanks(body, value);
                    if (value >= body.size() || body[value] != '"') continue;
                    const size_t close = body.find('"', value + 1);
                    size_t after = close + 1;
                    skipBlanks(body, after);
                    if (close == std::string::npos || after >= body.size() || body[after] != ';')
                        continue;
                    const std::string key = body.substr(value + 1, close - value - 1);
                    if (isKeyLike(key)) keys.insert(key);
                }
                if (!keys.empty()) choosers_[it->str(2)].insert(keys.begin(), keys.end());
            }
        }
    }

    static bool isKeyLike(const std::string& s) {
        if (s.empty() || s.find('_') == std::string::npos) return false;
        for (const char c : s)
            if (!(std::isupper(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
                return false;
        return true;
    }

    // The keys an argument that is not a literal may carry: a call of a key chooser, or a name
    // given a chooser's result in the same file.
    std::set<std::string> chosenKeys(const std::string& text, size_t at) const {
        size_t start = at;
        skipBlanks(text, start);
        size_t stop = start;
        while (stop < text.size() && identChar(text[stop]))
            ++stop;
        const std::string name = text.substr(start, stop - start);
        if (name.empty()) return {};
        skipBlanks(text, stop);
        if (stop < text.size() && text[stop] == '(') {
            const auto chooser = choosers_.find(name);
            return chooser == choosers_.end() ? std::set<std::string>() : chooser->second;
        }
        std::set<std::string> keys;
        for (const auto& [chooser, returned] : choosers_)
            if (text.find(" " + name + " = " + chooser + "(") != std::string::npos)
                keys.insert(returned.begin(), returned.end());
        return keys;
    }

    void findUses() {
        for (const auto& [path, text] : sources_) {
            for (const std::string& callee : sectionAndKey_)
                for (size_t at : callsOf(text, callee)) {
                    const auto section = literalAt(text, at);
                    if (!section || !skipComma(text, at)) continue;
                    if (const auto key = literalAt(text, at))
                        uses_.push_back({{*section}, *key, path});
                    else
                        for (const std::string& chosen : chosenKeys(text, at))
                            uses_.push_back({{*section}, chosen, path});
                }
            for (const auto& [callee, sections] : fixed_)
                for (size_t at : callsOf(text, callee)) {
                    if (const auto key = literalAt(text, at))
                        uses_.push_back({sections, *key, path});
                    else
                        for (const std::string& chosen : chosenKeys(text, at))
                            uses_.push_back({sections, chosen, path});
                }
        }
    }

    bool found(const std::string& section, const std::string& key) const {
        for (const Use& u : uses_)
            if (u.key == key && u.sections.count(section)) return true;
        return false;
    }

    fs::path root_;
    std::map<std::string, std::string> sources_;
    std::set<std::string> sectionAndKey_;
    std::map<std::string, std::set<std::string>> fixed_;
    std::map<std::string, std::set<std::string>> choosers_;
    std::vector<Use> uses_;
};

TEST_F(TranslationKeys, EveryKeyTheSourcesAskForIsShipped) {
    const CLLL texts(folder());
    std::set<std::string> missing;
    for (const Use& u : uses_) {
        bool present = false;
        for (const std::string& section : u.sections)
            present |= !texts.TC(section, u.key).empty();
        if (!present) missing.insert(*u.sections.begin() + " " + u.key + " (" + u.where + ")");
    }
    for (const std::string& m : missing)
        ADD_FAILURE() << "missing translation: " << m;
}

// The scan reaches every way the sources call the service, so a clean result means something.
TEST_F(TranslationKeys, EveryCallShapeIsRead) {
    EXPECT_GT(uses_.size(), 300u);
    struct Shape {
        const char* how;
        const char* section;
        const char* key;
    };
    const std::vector<Shape> shapes = {
        {"a text section named in full", "VARIOS", "ACTUALIZADO_EL"},
        {"a text section through its alias", "COMUN", "SIN_PERMISO_PARA_GRABAR"},
        {"a text section with a value", "FORM", "TOTALES_DE"},
        {"a helper over a text section", "FICHEROS", "MOTOR_INDICE_DANADO"},
        {"the service's section accessors", "VREGISTROS", "CONF_TIP"},
        {"the service's accessor with a value", "VARIOS", "CALCULADORA_NO_GRABA"},
        {"a key chosen by a check", "COMUN", "LA_RELACION_CAMBIO_ENTRE_MONEDAS_HA_SER_MAYOR_CERO"},
        {"a key a function chooses", "FICHEROS", "MOTOR_DANADO"},
        {"a key a function chooses, kept in a variable", "FICHEROS", "MOTOR_DISCO_LLENO"},
    };
    for (const Shape& s : shapes)
        EXPECT_TRUE(found(s.section, s.key)) << s.how << ": " << s.section << " " << s.key;
}

}  // namespace
}  // namespace startup
