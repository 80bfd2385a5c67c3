#pragma once
// The PDF a tool prints into, which takes the place of the file named on the command line only
// once it is whole.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/files.h"
#include "printing/widgets/qt_printing.h"

namespace tools {

// Runs `print` with every job of the "PDF" printer going into a PDF of width x height tenths of
// a millimetre, which replaces `target` when `print` answers true and the PDF ends with its
// end-of-file mark (Qt goes on quietly after a write fails, so a full disk leaves a PDF cut
// short). False otherwise, `target` then as it was. Qt opens the PDF by its name, so it is
// printed in a folder of the user's own and copied beside `target` through the descriptor of
// the file made there alone: a link swapped in there by whoever may write the folder leads
// nothing out.
inline bool printPdf(const std::filesystem::path& target, int32_t width, int32_t height,
                     const std::function<bool()>& print) {
    return os::replaceFileBuiltApart(target, "hoja.pdf", [&](const std::filesystem::path& partial) {
        {
            printing::PdfPrinters printers(partial, width, height);
            printing::setPrinters(&printers);
            const bool printed = print();
            printing::setPrinters(nullptr);
            if (!printed) return false;
        }
        std::ifstream in(partial, std::ios::binary | std::ios::ate);
        const std::streamoff size = in.tellg();
        std::string tail(static_cast<size_t>(std::min<std::streamoff>(size, 16)), '\0');
        in.seekg(size - static_cast<std::streamoff>(tail.size()));
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        return in && tail.find("%%EOF") != std::string::npos;
    });
}

}  // namespace tools
