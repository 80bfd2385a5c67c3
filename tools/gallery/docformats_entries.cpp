// The additional information of a record of company 1: labels, values and two references, one
// of them to a file that is not there. A record kind of its own keeps it apart from real data.
#include <filesystem>

#include "data/globals.h"
#include "data/jtable.h"
#include "data/table_def.h"
#include "formats/widgets/additional_info.h"
#include "platform/os/paths.h"
#include "tools/gallery/gallery.h"

namespace {

constexpr const char* kKind = "G";

QWidget* makeInfo(const gallery::Context& context) {
    // The demo installation has no model copies of the label and data tables.
    for (int n : {41, 42}) {
        const data::TableDef* def = data::findTableByNumber(n);
        const std::string file = data::companyPath() + std::string(def->file);
        if (!std::filesystem::exists(os::resolve(file + ".dbf"))) data::createTableFile(*def, file);
    }
    {
        formats::CLINFOADICIONAL info(kKind, 1);
        if (info.AETIQUETAS[0].empty()) {
            std::vector<std::pair<std::string, std::string>> rows(
                formats::CLINFOADICIONAL::kLetters);
            rows[0] = {"Color", "Rojo"};
            rows[1] = {"Talla", "XL"};
            rows[3] = {"Proveedor", "Tejidos del Norte"};
            info.GRABA(1, rows,
                       std::vector<std::string>{context.root + "Comun\\Pargen.dbf",
                                                context.root + "Docs\\factura-perdida.pdf"});
        }
    }
    auto* window = new formats::VEINFOADICIONAL;
    window->setWindowTitle("Informaci\xC3\xB3n adicional");
    window->SETUP(kKind, 1);
    return window;
}

gallery::Registration info{{"infoadicional",
                            "Información adicional de un registro: etiquetas, valores, referencias",
                            makeInfo}};

}  // namespace
