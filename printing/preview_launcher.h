#pragma once
// The preview dialog as producers of page tables reach it without depending on windows: start-up
// installs the dialog (the PDF-capable one when present); tests install a recording fake.
#include <functional>
#include <string>

#include "data/jserver.h"
#include "printing/page_table.h"

class JPRINT;
class QWidget;

namespace printing {

struct PreviewRequest {
    QWidget* owner = nullptr;
    std::string title;               // CP1252
    data::JSERVER* pages = nullptr;  // the page table, opened
    JPRINT* jprint = nullptr;        // may be null: the default printer
    PageBuilder* builder = nullptr;  // builds the pages still PENDIENTE
};

using PreviewLauncher = std::function<void(const PreviewRequest&)>;

// Installs the preview; an empty launcher removes it.
void setPreviewLauncher(PreviewLauncher launcher);
// Shows the pages modally; false when no preview is installed.
bool showPreview(const PreviewRequest& request);

}  // namespace printing
