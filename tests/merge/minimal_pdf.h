/*
 * Builds a PDF in memory as one string: the object bodies are gathered first, then written out
 * while their byte offsets are recorded for the closing table.
 */
#pragma once
// The smallest PDF a test can sign.
#include <cstdio>
#include <string>
#include <vector>

namespace merge::testing {

// A PDF of n empty A4 pages, with its cross-reference table.
inline std::string minimalPdf(int n) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    // Objects 1 and 2 are the catalog and page tree, so n = 2 gives "3 0 R 4 0 R ".
    for (int k = 0; k < n; ++k)
        kids += std::to_string(3 + k) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (int k = 0; k < n; ++k)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        // Taken before appending, so it points at "N 0 obj"; the first is 9, the header's length.
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // A table entry must be exactly 20 bytes, hence the space before the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace merge::testing
