#pragma once
// The generator's PDF mode: the pages of a PDF orders file drawn onto a PDF through the same
// renderer as the printer, with the document's title, author, subject and keywords.
#include <filesystem>
#include <string>

namespace generator {

struct PdfJob {
    std::filesystem::path orders;                  // FDATOS
    std::filesystem::path target;                  // DESTINO
    std::string author, title, subject, keywords;  // CP1252
};

// Exit codes of the mode.
inline constexpr int kPdfDone = 0;
inline constexpr int kPdfDamagedOrders = 5;
inline constexpr int kPdfNotWritten = 6;

int exportPdf(const PdfJob& job);

}  // namespace generator
