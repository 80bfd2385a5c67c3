// The list-report dialog over company 1's customers: eight offered columns, two of them summed
// amounts, and a variant grouped in two levels; the pre-format editor over a pyjama sheet.
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/runtime/codepage.h"
#include "reports/report_engine.h"
#include "reports/widgets/form_report_dialog.h"
#include "reports/widgets/preformat_editor.h"
#include "tools/gallery/gallery.h"

namespace {

// Numbers print in their field's own form: a whole-number field without decimals.
int fieldDecimals(const data::JTABLE& table, const char* key) {
    const rt::Value structure = table.DBSTRUCT();
    for (size_t i = 1; i <= structure.len(); ++i)
        if (structure[i][1].asString() == key) return static_cast<int>(structure[i][4].asInt());
    return 0;
}

reports::CLCOLREPORT field(const data::JTABLE& table, const char* key, const char* type,
                           const char* description, double mm, bool printed, int level = 1) {
    reports::CLCOLREPORT c =
        reports::CLCOLREPORT::of(true, key, type, rt::cp::utf8ToAnsi(description), mm);
    c.NDECIMALES = c.CTIPO == "N" ? fieldDecimals(table, key) : 0;
    c.SISUMABLE = std::string(key) == "NUMERO" ? 2 : 0;
    c.SIPORDEFECTO = printed;
    c.NNIVEL = level;
    return c;
}

QWidget* customerReport(bool levels) {
    data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
    auto* dialog = new reports::VFORMREPORT(nullptr);
    reports::ReportRequest r;
    r.oServer = &customers;
    r.symNextRecord = reports::everyRecord(customers);
    r.cGeneralTitle = rt::cp::utf8ToAnsi("Empresa de demostración");
    r.cJobTitle = levels ? "Clientes por provincia" : "Listado de clientes";
    r.nJob = levels ? 902 : 901;
    const int l2 = levels ? 2 : 1;
    r.aColumns = {field(customers, "NUMERO", "N", "Número", 15, true),
                  field(customers, "NOMBRE", "C", "Nombre", 60, true),
                  field(customers, "LOCALIDAD", "C", "Localidad", 35, false),
                  field(customers, "PROVINCIA", "C", "Provincia", 25, levels),
                  field(customers, "NIF", "C", "NIF", 25, true, l2),
                  field(customers, "CUENTA", "C", "Cuenta", 25, false, l2),
                  field(customers, "BRUTO", "N", "Importe bruto", 25, true, l2),
                  field(customers, "NETO", "N", "Importe neto", 25, false, l2)};
    dialog->open(std::move(r));
    return dialog;
}

QWidget* preformatEditor() {
    // Pyjama frame in light blue, bold header in font 2, detail bold 7 (shown as default), red
    // carried-forward rows.
    std::string text = "PREFORMATO=";
    for (const char* piece : {"6", "0.50", "3", "0.00", "2", "2",   "1", "0", "1", "7",
                              "1", "0",    "1", "1",    "2", "255", "1", "2", "1", "0"})
        text += std::string(piece) + "\xB7";
    text += "16773344\r\nAPFILA=9.00\r\nAPSALTO=1.00\r\nAPNUMERO=52";
    auto sheet = std::make_shared<formats::FORMATOHOJA>(nullptr, text);
    auto* dialog = new reports::VPREFORMATO(nullptr);
    dialog->SETUP(168, rt::Value(), rt::Value(), "FormatosHojaPreformato");
    dialog->SETUP2(*sheet);
    // The sheet lives as long as the dialog that edits it.
    QObject::connect(dialog, &QObject::destroyed, [sheet] {});
    return dialog;
}

gallery::Registration report{{"reports", "Listado de los clientes de la empresa 1",
                              [](const gallery::Context&) { return customerReport(false); }}};
gallery::Registration levels{{"reports_levels", "Listado de los clientes en dos niveles",
                              [](const gallery::Context&) { return customerReport(true); }}};
gallery::Registration preformat{{"preformat", "El editor de preformatos sobre una hoja de pijama",
                                 [](const gallery::Context&) { return preformatEditor(); }}};

}  // namespace
