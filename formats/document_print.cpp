// Printing one document through one of its formats: the format's sheets share the document's
// records, every share becomes a page in the job's page table, pages repeat for the copies,
// and a finishing call shows the preview or prints.
#include <algorithm>

#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/record_arrays.h"
#include "formats/document_formats.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "printing/jprint.h"
#include "printing/page_table.h"
#include "printing/preview_launcher.h"

namespace texts = common::texts;

namespace formats {

namespace {

// Pages go to the preview the program installed, and to the printer from there.
class PrinterOutput : public DocumentOutput {
  public:
    void preview(QWidget* oOwner, const std::string& cTitle, data::JSERVER& oPages, JPRINT& oDevice,
                 bool) override {
        printing::showPreview({oOwner, cTitle, &oPages, &oDevice, nullptr});
    }
};

PrinterOutput gPrinterOutput;
DocumentOutput* gOutput = nullptr;
const common::ResetRegistration resetOutput([] { gOutput = nullptr; });

constexpr int32_t kBlankDigits = 7;

// The number of blank records the user asks for in the one-value dialog: seven digits, no
// decimals; 0 when cancelled or not a number.
int32_t askBlankRecords(QWidget* owner) {
    const std::optional<std::string> answer =
        gui::dialogs().askValue(owner, {.caption = texts::FORM("INDICAR_NUMERO_REGISTROS_BLANCO"),
                                        .prompt = texts::FORM("REG_BLANCO"),
                                        .type = 'N',
                                        .length = kBlankDigits,
                                        .decimals = 0,
                                        .initial = "0",
                                        .searchButton = false});
    if (!answer) return 0;
    const std::string text = rt::allTrim(*answer);
    const double n = rt::val(text);
    return n >= 1 && n < 1e7 && text.size() <= kBlankDigits ? static_cast<int32_t>(n) : 0;
}

// Restores the owner's position once, when asked or when the call ends by an error.
class PositionKeeper {
  public:
    explicit PositionKeeper(data::JSERVER* server) {
        if (server) mark_.emplace(server);
    }
    ~PositionKeeper() { restore(); }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    void restore() {
        if (mark_) mark_->RECUPERA();
        mark_.reset();
    }
    // The position stays as printing leaves it (a call that only adds pages).
    void keep() { mark_.reset(); }

  private:
    std::optional<data::MARCAPOSICION> mark_;
};

}  // namespace

void DocumentOutput::print(QWidget* oOwner, const JPRINT& oDevice, data::JSERVER& oPages) {
    IMPRIMEHOJAS(oOwner, oDevice, oPages);
}

DocumentOutput& documentOutput() {
    return gOutput ? *gOutput : gPrinterOutput;
}

void installDocumentOutput(DocumentOutput* output) {
    gOutput = output;
}

void CLFORMATOS::IMPRIMEV(int32_t p, bool lTest, JPRINT* oDevice, bool lNewJob, bool lFinish,
                          std::string_view cName) {
    MIRADOCS();
    if (!lNewJob && !pages_) {
        throw rt::RuntimeError({.description = "Pages were added to a print job that no call "
                                               "opened (new job false before any new job)",
                                .operation = "IMPRIMEV",
                                .fileName = {}});
    }
    PositionKeeper position(provider_ ? provider_->DB() : nullptr);
    const rt::Value& record = entry(p).record;
    const bool blanksAsked = record[5].asLogical();
    std::vector<FormatRow> rows = POSICIONPARAM(p);
    std::vector<FORMATOHOJA> sheets = POSICIONHOJAS(p, rows);
    const int32_t copies = std::max<int32_t>(1, static_cast<int32_t>(record[6].asInt()));

    int32_t blanks = blanksAsked && lFinish ? askBlankRecords(owner_) : 0;

    if (provider_) {
        std::vector<std::string> names;
        for (const FORMATOHOJA& sheet : sheets)
            for (const CLFMVARIABLE& v : sheet.AVARIABLES)
                names.push_back(v.CVARIABLE);
        provider_->FMCONTROL(names);
        provider_->FMINITRABAJO(std::string());
    }
    const int32_t real = provider_ ? std::max(0, provider_->FMNUMAPUNTES(owner_)) : 0;
    const PagePlan plan = REPARTE(real + blanks, sheets, rows);
    const int32_t total = static_cast<int32_t>(plan.chunks.size());
    if (plan.leftOver > 0) {
        // The sheets have no room for every record: say so rather than print a short document.
        const std::string text = texts::FORM("REGISTROS_SIN_HOJA", std::to_string(plan.leftOver));
        MENSAJE(owner_, text.empty() ? std::to_string(plan.leftOver) +
                                           " registros no caben en las hojas del formato y no "
                                           "se imprimen."
                                     : text);
    }

    std::unique_ptr<JPRINT> chosen;
    JPRINT* device = oDevice;
    if (lFinish && !device) {
        const std::optional<FormatDevice> fixed = POSICIONDRIVER(p);
        if (fixed) {
            chosen = fixed->printer.empty() ? std::make_unique<JPRINT>()
                                            : std::make_unique<JPRINT>(fixed->printer);
            if (fixed->paperSize) chosen->PAPERSIZE(static_cast<int16_t>(*fixed->paperSize));
            if (fixed->orientation) chosen->ORIENTATION(*fixed->orientation);
        }
        bool setup = POSICIONCONFIMPRESORA(p);
        if (!chosen || chosen->CNOMBREPAPEL().empty()) {
            chosen = std::make_unique<JPRINT>();
            setup = true;
        }
        if (setup && !chosen->SETUP(owner_)) return;  // the keeper restores the position
        device = chosen.get();
    }

    if (lNewJob) pages_ = CREADBHOJA();
    data::JSERVER& pages = *pages_;
    int32_t page = 1;
    for (const PlanChunk& chunk : plan.chunks) {
        const int32_t blank = std::min(blanks, chunk.records);
        blanks -= blank;
        page = sheets[static_cast<size_t>(chunk.sheet - 1)].IMPRIMEV(pages, chunk.records - blank,
                                                                     blank, page, total);
        if (copies > 1) {
            const rt::Value added = data::ADBF2ARRAY(pages);
            for (int32_t c = 1; c < copies; ++c) {
                pages.APPEND();
                data::ARRAY2DBF(pages, added);
            }
        }
    }
    pages.COMMIT();

    if (!lFinish) {
        position.keep();
        return;
    }
    if (POSICIONVISTAPREVIA(p)) {
        documentOutput().preview(owner_, rt::allTrim(cName), pages, *device, lTest);
    } else {
        documentOutput().print(owner_, *device, pages);
    }
    pages.CLOSE();
    pages_.reset();
    position.restore();
    gui::dialogs().processEvents();
}

}  // namespace formats
