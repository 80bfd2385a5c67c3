// The main menu with its toolbar, the list view with check boxes, the reorder dialog.
#include <QMainWindow>
#include <QMenu>

#include "tools/gallery/gallery.h"
#include "windows/listview.h"
#include "windows/menu.h"
#include "windows/reorder.h"
#include "windows/toolbar.h"

namespace {

// A main window whose menu bar and toolbar come from one JMENU.
class MenuWindow : public QMainWindow {
  public:
    MenuWindow() : menu_(true, this), files_(false, this), sales_(false, this) {
        setMenuBar(menu_.menuBar());
        files_.MASOPCION(19220, "Clientes");
        files_.MASOPCION(19221, "Proveedores");
        menu_.MASMENU(files_.menu(), "Ficheros");
        sales_.MASOPCION(19230, "Facturas");
        menu_.MASMENU(sales_.menu(), "Ventas");
        menu_.MASTB(19220, 1, 34, "Clientes", "Fichero de clientes")
            .MASTB(19221, 2, 35, "Proveedores", "")
            .MASTBSEP()
            .MASTB(19230, 3, 20, "Facturas", "Facturas emitidas");
        addToolBar(menu_.DAMETB());
        setWindowTitle(QStringLiteral("Menú principal"));
        resize(520, 160);
    }

  private:
    windows::JMENU menu_;
    windows::JMENU files_;
    windows::JMENU sales_;
};

gallery::Registration mainMenu{
    {"main_menu", "A main menu bar and the toolbar it records",
     [](const gallery::Context&) -> QWidget* { return new MenuWindow; }}};

// A short list of sheets with check boxes, as the suite's small dialogs show one.
QWidget* makeChecks(const gallery::Context&) {
    auto* owner = new QWidget;
    owner->setWindowTitle("Hojas");
    owner->resize(320, 160);
    auto* list = new windows::JLISTVIEW(owner);
    list->setGeometry(6, 6, 308, 148);
    list->CABECERAS({{"N\xBA", 5, 1}, {"Hoja", 30, {}}});
    list->CHECKBOXES(true);
    const char* sheets[] = {"Balance", "P\xE9rdidas y ganancias", "Memoria", "Anexo"};
    for (int i = 0; i < 4; ++i)
        list->NUEVOREGISTRO({std::to_string(i + 1), sheets[i]}, i == 0, i % 2 == 0);
    return owner;
}

gallery::Registration checks{{"listview_checks", "A list view with check boxes", makeChecks}};

// The companies in their order, ready to be moved.
QWidget* makeReorder(const gallery::Context&) {
    auto* d = new windows::VORDENAR(nullptr);
    d->setWindowTitle("Ordenar empresas");
    d->SETUP(102, rt::Value(), rt::Value(), "Ordenar");
    d->CABECERAS({{"N\xBA", 5, 1}, {"Nombre", 40, {}}});
    const char* names[] = {"Empresa de demostraci\xF3n", "Comercial del Norte", "Talleres Sur"};
    for (int i = 0; i < 3; ++i)
        d->NUEVOREGISTRO({std::to_string(i + 1), names[i]});
    return d;
}

gallery::Registration reorder{{"reorder", "The reorder dialog over three companies", makeReorder}};

}  // namespace
