#pragma once
// The words of a PDF file with their boxes in points, as poppler's pdftotext -bbox reads them:
// positions that a reader nobody here wrote finds on the page.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/command_output.h"

namespace testsupport {

struct PdfWord {
    int page = 0;      // from 1
    std::string text;  // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word, page by page, top to bottom, then left to right.
inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    const std::string html = commandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    static const std::regex item(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()),
                         std::stod(m[3].str()), std::stod(m[4].str())});
    }
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::tuple(a.page, std::lround(a.yMin), a.xMin) <
               std::tuple(b.page, std::lround(b.yMin), b.xMin);
    });
    return words;
}

// The words joined by blanks, to look for a phrase.
inline std::string pdfText(const std::vector<PdfWord>& words) {
    std::string text;
    for (const PdfWord& w : words)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
}

// "" when two files hold the same words on the same pages at the same places (each edge within
// `points`); otherwise the first difference.
inline std::string wordsApart(const std::filesystem::path& a, const std::filesystem::path& b,
                              double points) {
    const std::vector<PdfWord> x = pdfWords(a);
    const std::vector<PdfWord> y = pdfWords(b);
    if (y.empty()) return b.string() + " has no words";
    if (pdfText(x) != pdfText(y)) return "'" + pdfText(x) + "' against '" + pdfText(y) + "'";
    for (size_t i = 0; i < y.size(); ++i) {
        const double off =
            std::max({std::abs(x[i].xMin - y[i].xMin), std::abs(x[i].yMin - y[i].yMin),
                      std::abs(x[i].xMax - y[i].xMax), std::abs(x[i].yMax - y[i].yMax)});
        if (x[i].page != y[i].page || off > points)
            return "'" + y[i].text + "' of page " + std::to_string(y[i].page) + " lies " +
                   std::to_string(off) + " points away";
    }
    return "";
}

}  // namespace testsupport
