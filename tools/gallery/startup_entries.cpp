// The program's own windows: the import dialog, the wait window, the cancel confirmation and
// the box a failure of the table engine shows.
#include <QMessageBox>
#include <filesystem>

#include "common/engine_failure.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"
#include "startup/widgets/customer_import.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/wait_progress.h"
#include "tools/gallery/gallery.h"

namespace {

gallery::Registration import{
    {"import", "El diálogo de importación de clientes de GoldMine",
     [](const gallery::Context&) -> QWidget* { return new startup::VVEVUDOREVOZEZORA(nullptr); }}};

gallery::Registration wait{{"wait",
                            "La ventana de espera, a medio camino, con su botón de cancelar",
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
    {"cancel", "La confirmación de cancelar",
     [](const gallery::Context&) -> QWidget* { return new startup::VMENSCANCELAR(nullptr); }}};

// The customer table copied to the installation's tmp folder without its structural index: the
// engine refuses to open it, as it would if someone had deleted the index.
gallery::Registration engineError{
    {"engine_error", "El aviso de una tabla a la que le falta su índice estructural",
     [](const gallery::Context& c) -> QWidget* {
         // The table and its memo file, without the index.
         const std::filesystem::path copy = os::resolve(c.root + "tmp\\Clientes.dbf");
         for (const char* extension : {".dbf", ".fpt"})
             std::filesystem::copy_file(os::resolve(c.root + "QUB001\\Clientes" + extension),
                                        std::filesystem::path(copy).replace_extension(extension),
                                        std::filesystem::copy_options::overwrite_existing);
         std::string text;
         try {
             dbf::WorkArea().open(copy, false);
         } catch (const std::exception& e) {
             text = common::engineFailureText(e);
         }
         std::filesystem::remove(copy);
         std::filesystem::remove(std::filesystem::path(copy).replace_extension(".fpt"));
         return gui::makeMessageBox(nullptr, gui::BoxKind::Error, "Error", text, gui::Buttons::Ok)
             .release();
     }}};

}  // namespace
