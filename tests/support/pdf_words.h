#pragma once
// The words of a PDF file with their boxes in points, as poppler's pdftotext -bbox reads them:
// positions that a reader nobody here wrote finds on the page.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/command_output.h"

namespace testsupport {

struct PdfWord {
    std::string text;  // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    const std::string html = commandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()),
                         std::stod(m[3].str()), std::stod(m[4].str())});
    }
    return words;
}

// The words in reading order of their places: top to bottom, then left to right.
inline std::vector<PdfWord> byPlace(std::vector<PdfWord> words) {
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::lround(a.yMin) != std::lround(b.yMin) ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    return words;
}

// The characters of a word (UTF-8), whatever they stand for.
inline size_t characters(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The words joined by blanks, to look for a phrase.
inline std::string pdfText(const std::vector<PdfWord>& words) {
    std::string text;
    for (const PdfWord& w : words)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
}

}  // namespace testsupport
