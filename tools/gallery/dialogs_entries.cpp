// The small dialogs: the pick list over company 1's customers, single and multiple choice, and
// the one-value, memo, date and period dialogs.
#include <QWidget>

#include "data/jtable.h"
#include "data/servidores.h"
#include "dialogs/widgets/calculator.h"
#include "dialogs/widgets/image_fit.h"
#include "dialogs/widgets/input_dialogs.h"
#include "dialogs/widgets/pick_list.h"
#include "dialogs/widgets/reminders.h"
#include "dialogs/widgets/small_dialogs.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "tools/gallery/gallery.h"

#include <filesystem>
#include <memory>

#include "data/globals.h"

namespace {

// Name and number of every customer of company 1.
gui::PickRequest customers(bool multiple) {
    // Inside this function the local table hides the function's own name. The loop moves the
    // table's current record and leaves it at the end, so code that uses the same table afterwards
    // must position it again.
    data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
    gui::PickRequest request;
    request.caption = multiple ? "Clientes" : "Cliente";
    for (customers.GOTOP(); !customers.EOF_(); customers.SKIP())
        request.rows.push_back(
            {rt::allTrim(customers.get("NOMBRE").asString()), rt::asText(customers.get("NUMERO"))});
    // An empty table still gives the list one row to show, with an empty number.
    if (request.rows.empty()) request.rows.push_back({"(sin clientes)", ""});
    // Widths and alignments follow the order of the cells in each row: name first, number second.
    request.widths = {30, 7};
    request.alignments = {2, 3};
    request.multiple = multiple;
    if (multiple) request.ticked = {1, 3};
    return request;
}

QWidget* makePickList(bool multiple) {
    auto* d = new dialogs::VALTLISTA(nullptr);
    d->setPointer(QPoint(200, 300));
    d->SETUP(customers(multiple));
    return d;
}

QWidget* makeValue(const gallery::Context&) {
    auto* d = new dialogs::VJLEE(nullptr);
    // The value is numeric, 12 characters wide with 2 decimals; the sample text below writes its
    // decimals after a comma.
    d->SETUP(true, "Importe", "Importe de la factura", "N", 12, 2);
    d->AYUDA("Alt+1: la calculadora.");
    d->CADENA("1234,50");
    return d;
}

QWidget* makeMemo(const gallery::Context&) {
    auto* d = new dialogs::VJMEMO(nullptr);
    d->setWindowTitle("Notas");
    // The dialog is given ANSI text, so the UTF-8 literal is converted first. The CR LF pair
    // separates the two lines.
    d->SETUP(rt::cp::utf8ToAnsi("Primera línea de la nota.\r\nSegunda línea."));
    return d;
}

QWidget* makeDate(const gallery::Context&) {
    auto* d = new dialogs::VLEEFECHA(nullptr);
    d->SETUP(rt::Date::today());
    d->setWindowTitle("Fecha del asiento");
    return d;
}

QWidget* makePeriod(const gallery::Context&) {
    auto* d = new dialogs::VDESDEHASTA(nullptr);
    // The date is read once so that both ends come from the same day: opened on 14 March 2025, the
    // period runs from 1 January 2025 to 14 March 2025.
    const rt::Date today = rt::Date::today();
    d->DESDE(rt::Date::fromYmd(today.year(), 1, 1));
    d->HASTA(today);
    return d;
}

// The calculator over the installation's Calcu.dat, with a little tape.
QWidget* makeCalculator(const gallery::Context&) {
    auto* c = new dialogs::VCALCUDW(nullptr);
    // For "100+16%" the digits 1, 0, 0 are entered, + is run as an operation, then 1 and 6 are
    // entered and % is run. The second text continues on the same core, with whatever the first
    // one left there.
    for (const char* step : {"100+16%", "80+100i"}) {
        for (const char* k = step; *k; ++k) {
            // Only digits count as input; any other character, a decimal comma included, would be
            // run as an operation.
            if (*k >= '0' && *k <= '9')
                c->core().ENTRADA.INSERTA(*k);
            else
                c->core().OPERACION(std::string(1, *k));
        }
    }
    // The keys went straight to the core and not through the window, so the window is brought up
    // to date once they are all in.
    c->refresh(true);
    return c;
}

// The reminders of the installation's Comun\, shown even when none is due; two examples are
// added (not saved) when the table has none.
QWidget* makeReminders(const gallery::Context&) {
    // The viewer is given this list by reference, so it has to outlive the function. Opening the
    // entry again destroys the previous list, so an earlier viewer must no longer be using it.
    static std::unique_ptr<dialogs::CLAVISOS> list;
    list = std::make_unique<dialogs::CLAVISOS>(nullptr, GCOMUN);
    if (list->NLISTA() == 0) {
        // One example falls three days ahead and the other was yesterday, so the list holds both a
        // coming and a past date. It is sorted once, after both are in.
        const rt::Date today = rt::Date::today();
        list->GRABAUNO(0, rt::cp::utf8ToAnsi("Presentar el modelo 303 del trimestre"),
                       today.addDays(3), 5);
        list->GRABAUNO(0, "Llamar al gestor", today.addDays(-1), 0);
        list->ORDENAR();
    }
    auto* v = new dialogs::VAVISOS(nullptr);
    v->SETUP(*list, true);
    return v;
}

QWidget* makeReminderEditor(const gallery::Context&) {
    auto* e = new dialogs::VEAVISOS(nullptr);
    e->SETUP(789, rt::Value(), rt::Value(), "");
    e->SETUP2("Llamar al gestor", rt::Date::today(), 3);
    return e;
}

QWidget* makeImage(const gallery::Context&) {
    // The picture is read from the source tree whose path is fixed when the program is built, so
    // that tree must still be there when the gallery runs.
    const std::filesystem::path photo =
        std::filesystem::path(GALLERY_SOURCE_DIR) / "tests/fixtures/pages/foto.png";
    return new dialogs::VIMAGEN(nullptr, os::toWindows(photo));
}

gallery::Registration calculator{
    {"vcalcudw", "Calculadora de rollo sobre Comun\\Calcu.dat (Alt+1 en vjlee la une al campo)",
     makeCalculator}};
gallery::Registration reminders{
    {"vavisos", "Visor de avisos sobre Comun\\Avisos.dbf (Alt+2 en vjlee)", makeReminders}};
gallery::Registration reminderEditor{{"veavisos", "Editor de avisos", makeReminderEditor}};
gallery::Registration image{{"vimagen", "Visor de imágenes", makeImage}};
gallery::Registration date{{"vleefecha", "Una fecha", makeDate}};
gallery::Registration period{{"vdesdehasta", "Un periodo de dos fechas", makePeriod}};
// makePickList takes the kind of choice and not a context, so a small function adapts it for each
// of the two entries.
gallery::Registration single{{"altlista", "Lista de elección de los clientes, una elección",
                              [](const gallery::Context&) { return makePickList(false); }}};
gallery::Registration multiple{{"altlista_multiple",
                                "Lista de elección de los clientes, filas marcadas",
                                [](const gallery::Context&) { return makePickList(true); }}};
gallery::Registration value{{"vjlee", "Diálogo de entrada de un valor (un número)", makeValue}};
gallery::Registration memo{{"vjmemo", "Diálogo de entrada de un memo", makeMemo}};

}  // namespace
