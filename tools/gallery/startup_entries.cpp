// The program's own windows: the import dialog, the wait window and the cancel confirmation.
#include "startup/customer_import_dialog.h"
#include "startup/message_boxes.h"
#include "startup/wait_window.h"
#include "tools/gallery/gallery.h"

namespace {

gallery::Registration import{
    {"import", "The GoldMine customer import dialog",
     [](const gallery::Context&) -> QWidget* { return new startup::VVEVUDOREVOZEZORA(nullptr); }}};

gallery::Registration wait{{"wait", "The wait window, halfway through, with its cancel button",
                            [](const gallery::Context&) -> QWidget* {
                                auto* w = new startup::VMENSESPERA(nullptr);
                                w->PRINCIPAL("Procesos iniciales");
                                w->TEXTO("Importando clientes ...");
                                w->PONTOTAL(200);
                                w->POSICION(100);
                                w->showCancel(true);
                                return w;
                            }}};

gallery::Registration cancel{
    {"cancel", "The cancel confirmation",
     [](const gallery::Context&) -> QWidget* { return new startup::VMENSCANCELAR(nullptr); }}};

}  // namespace
