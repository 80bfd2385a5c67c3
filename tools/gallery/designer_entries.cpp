// The sheet designer over a sample invoice sheet: a title, the customer, two detail columns
// (one of them in capitals), a rule, a picture and a three-row remark.
#include <memory>

#include "designer/widgets/element_editors.h"
#include "designer/widgets/vmodelo.h"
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

QWidget* makeDesigner(const gallery::Context&) {
    printing::installQtPrinting();
    designer::installEditors();
    // The sheet lives as long as the gallery.
    static std::unique_ptr<formats::FORMATOHOJA> sheet;
    sheet = std::make_unique<formats::FORMATOHOJA>(
        nullptr,
        line("TEXTO", "FACTURA|4|3|30|2|16|2|1|1|0|0|A") +
            line("TEXTO", "Observaciones|50|3|40|2|6|1|1|3|0|0|A") +
            line("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|A") +
            line("VARIABLE", "_XNDETHojas|62|40|20|1|6|1|1|1|0|0|A") +
            line("APUNTE", "REF|2|3|22|6|1|1|0|N|1|0|0|B") +
            line("APUNTE", "IMPORTE|1|27|10|6|1|1|0|N|1|0|0|A") +
            line("LINEA", "1|1|14|3|14|60|1|0|0") + "APNUMERO=6\r\nAPFILA=16\r\n",
        std::vector<formats::CLAPUFORM>{{{"REF"}, "Referencia"}, {{"IMPORTE"}, "Importe"}},
        std::vector<formats::OfferedVariable>{{"Cliente", "CLIENTE"}});
    auto* dialog = new designer::VMODELO(nullptr);
    dialog->resize(1000, 760);
    dialog->SETUP("Factura de muestra", *sheet, std::nullopt, true, 0);
    return dialog;
}

gallery::Registration designerEntry{
    {"designer", "The sheet designer over a sample invoice sheet", makeDesigner}};

}  // namespace
