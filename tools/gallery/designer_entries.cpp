// The sheet designer over the sample invoice sheet of company 1 (type "01", stored there the
// first time): a title, the customer, two detail columns (one of them in capitals), a rule and
// a three-row remark.
#include <memory>

#include "common/arrays.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/element_editors.h"
#include "formats/sheet.h"
#include "printing/widgets/qt_printing.h"
#include "tools/gallery/gallery.h"

namespace {

std::string line(std::string_view key, std::string_view fields) {
    std::string out = std::string(key) + "=";
    for (char c : fields)
        out += c == '|' ? std::string(formats::kDot) : std::string(1, c);
    return out + "\r\n";
}

constexpr const char* kName = "Factura de muestra";

// The stored text of the company's sample invoice sheet, stored first when it is not there.
std::string sampleSheetText() {
    const std::string sample = line("TEXTO", "FACTURA|4|3|30|2|16|2|1|1|0|0|A") +
                               line("TEXTO", "Observaciones|50|3|40|2|6|1|1|3|0|0|A") +
                               line("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|A") +
                               line("VARIABLE", "_XNDETHojas|62|40|20|1|6|1|1|1|0|0|A") +
                               line("APUNTE", "REF|2|3|22|6|1|1|0|N|1|0|0|B") +
                               line("APUNTE", "IMPORTE|1|27|10|6|1|1|0|N|1|0|0|A") +
                               line("LINEA", "1|1|14|3|14|60|1|0|0") +
                               "APNUMERO=6\r\nAPFILA=16\r\n";
    data::GSERVIDORES->DBFCIERRA(24);
    PONGSITUACION("");
    data::JTABLE& sheets = data::GSERVIDORES->N(24);
    std::string stored;
    for (sheets.GOTOP(); !sheets.EOF_() && stored.empty(); sheets.SKIP(1))
        if (sheets.get("TIPO").asString() == "01" &&
            rt::rTrim(sheets.get("TEXTO").asString()) == kName)
            stored = sheets.get("DATOS").asString();
    if (stored.empty()) {
        formats::FORMATOHOJA(nullptr, sample).GRABA(true, "01", kName);
        sheets.COMMIT();
        stored = sample;
    }
    data::GSERVIDORES->DBFCIERRA(24);
    return stored;
}

QWidget* makeDesigner(const gallery::Context&) {
    printing::installQtPrinting();
    designer::installEditors();
    // The sheet lives as long as the gallery.
    static std::unique_ptr<formats::FORMATOHOJA> sheet;
    sheet = std::make_unique<formats::FORMATOHOJA>(
        nullptr, sampleSheetText(),
        std::vector<formats::CLAPUFORM>{{{"REF"}, "Referencia"}, {{"IMPORTE"}, "Importe"}},
        std::vector<formats::OfferedVariable>{{"Cliente", "CLIENTE"}});
    auto* dialog = new designer::VMODELO(nullptr);
    dialog->resize(1000, 760);
    dialog->SETUP(kName, *sheet, std::nullopt, true, 0);
    return dialog;
}

gallery::Registration designerEntry{
    {"designer", "El diseñador de hojas sobre una hoja de factura de ejemplo", makeDesigner}};

}  // namespace
