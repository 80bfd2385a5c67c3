/*
 * Splits a file of page orders into pages at form feeds, and puts a folder before the relative
 * picture paths inside a page.
 */
#include "printing/page_files.h"

#include <fstream>
#include <iterator>

#include "common/arrays.h"
#include "printing/page_orders.h"

namespace printing {

std::vector<std::string> readPageFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> pages;
    for (std::string page : ADIVPALABRAS(bytes, "\f")) {
        // Line ends around a form feed belong to no page; a piece that is empty without them is
        // dropped below.
        while (page.starts_with("\r\n"))
            page.erase(0, 2);
        while (page.ends_with("\r\n"))
            page.resize(page.size() - 2);
        if (!page.empty()) pages.push_back(std::move(page));
    }
    return pages;
}

std::string anchorPictures(std::string_view cPage, std::string_view cFolder) {
    std::string out;
    const std::vector<std::string> lines = ADIVPALABRAS(cPage, kLineSeparator);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.size() > 1 && line[0] == '0' && line[1] == kFieldSeparator) {
            CLDEFSETUP setup;
            setup.setTEXTO(line);
            for (std::string& path : setup.AGRAFICOS) {
                // A colon anywhere, or a leading backslash or slash, marks a path that stays as it
                // is. cFolder is joined without a separator, so it must bring its own.
                const bool absolute = path.find(':') != std::string::npos ||
                                      path.starts_with("\\") || path.starts_with("/");
                if (!path.empty() && !absolute) path = std::string(cFolder) + path;
            }
            line = setup.TEXTO();
        }
        if (i > 0) out += kLineSeparator;
        out += line;
    }
    return out;
}

}  // namespace printing
