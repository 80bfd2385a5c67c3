// The main menu with its toolbar, the list view with check boxes, the reorder dialog, and the
// option bands: the band bar of a main window, the band editor and the picture chooser.
#include <QMainWindow>
#include <QMenu>
#include <memory>

#include "platform/gui/widgets/text.h"
#include "startup/network.h"
#include "tools/gallery/gallery.h"
#include "windows/widgets/band_bar.h"
#include "windows/widgets/band_editor.h"
#include "windows/widgets/listview.h"
#include "windows/widgets/menu.h"
#include "windows/widgets/reorder.h"
#include "windows/widgets/toolbar.h"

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
        menu_.MASTB(19220, 1, 65, "Clientes", "Fichero de clientes")
            .MASTB(19221, 2, 64, "Proveedores", "")
            .MASTBSEP()
            .MASTB(19230, 3, 59, "Facturas", "Facturas emitidas");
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
    {"main_menu", "Una barra de menú principal y la barra de herramientas que guarda",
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

gallery::Registration checks{{"listview_checks", "Una lista con casillas", makeChecks}};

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

gallery::Registration reorder{
    {"reorder", "El diálogo de ordenar sobre tres empresas", makeReorder}};

// A main window whose menu records the eight options the demo installation's standard bands
// are made of (options 1 to 8), showing the main band and both standard bands; the band popup's
// choices reach its bar and the bands are placed again.
class BandWindow : public QMainWindow, public common::CommandTarget {
  public:
    BandWindow() : menu_(true, this), files_(false, this), sales_(false, this), buys_(false, this) {
        setMenuBar(menu_.menuBar());
        struct Option {
            windows::JMENU* group;
            int command;
            int picture;
            const char* caption;
            const char* tip;
        } options[] = {
            // Options meaning what a main-band button means share its picture.
            {&files_, 19350, 65, "Clientes", "Fichero de clientes"},
            {&files_, 19223, 64, "Proveedores", "Fichero de proveedores"},
            {&files_, 19230, 20, "Cuentas", "Plan de cuentas"},
            {&sales_, 19353, 59, "Facturas emitidas", "Facturas a clientes"},
            {&sales_, 19360, 62, "Albaranes", "Albaranes emitidos"},
            {&sales_, 19361, 61, "Presupuestos", "Presupuestos a clientes"},
            {&buys_, 19220, 34, "Facturas recibidas", "Facturas de proveedores"},
            {&buys_, 19362, 66, "Pedidos", "Pedidos a proveedores"},
        };
        int number = 0;
        for (const Option& o : options) {
            o.group->MASOPCION(o.command, o.caption);
            menu_.MASTB(o.command, ++number, o.picture, o.caption, o.tip);
        }
        menu_.MASMENU(files_.menu(), "Ficheros");
        menu_.MASMENU(sales_.menu(), "Ventas");
        menu_.MASMENU(buys_.menu(), "Compras");
        setWindowTitle(QStringLiteral("Bandas de opciones"));
        resize(1100, 170);
    }
    void MENUCOMMAND(int n) override {
        if (bar_ && n >= windows::kFirstBandItem) {
            bar_->MENUEJECUTA(n - windows::kFirstBandItem + 1);
            bar_->COLOCA();
        }
    }
    windows::CLOPBANDAS& bar() {
        if (!bar_) bar_ = std::make_unique<windows::CLOPBANDAS>(this, menu_);
        return *bar_;
    }
    const windows::JMENU& menu() const { return menu_; }

  private:
    windows::JMENU menu_, files_, sales_, buys_;
    std::unique_ptr<windows::CLOPBANDAS> bar_;
};

// The person working: the main band and the two standard bands in use.
void bandUser() {
    if (!startup::GRED) startup::INIRED();
    startup::GRED->USUARIO = std::make_shared<startup::CLUSUARIO>();
    startup::GRED->USUARIO->LBANDAPRINCIPAL = true;
    startup::GRED->USUARIO->CBANDAS = "B001B002";
}

QWidget* makeBandBar(const gallery::Context&) {
    bandUser();
    auto* w = new BandWindow;
    w->bar().COLOCA();
    return w;
}

gallery::Registration bandBar{
    {"band_bar", "La banda principal y las bandas de opciones estándar de una ventana principal",
     makeBandBar}};

// Standard band 1 in the band editor, over the main window whose menu adds options.
QWidget* makeBandEditor(const gallery::Context&) {
    bandUser();
    auto* owner = new BandWindow;
    const windows::CLOPBANDAS& bar = owner->bar();
    auto* editor = new windows::VBANDAS(owner, &owner->menu());
    const windows::BandRow* band = bar.band(true, 1);
    editor->setWindowTitle(band ? gui::toQt(band->name) : QString());
    editor->SETUP(band ? band->name : std::string(),
                  band ? bar.CONTENIDO2LISTA(band->content) : std::vector<windows::OptionRow>(),
                  bar.catalogue());
    // The owner goes with the editor.
    QObject::connect(editor, &QObject::destroyed, owner, &QObject::deleteLater);
    return editor;
}

gallery::Registration bandEditor{{"band_editor",
                                  "El editor de bandas sobre la primera banda estándar de la demo",
                                  makeBandEditor}};

QWidget* makePictureChooser(const gallery::Context&) {
    auto* chooser = new windows::VBANDASIMG(nullptr);
    chooser->SETUP();
    return chooser;
}

gallery::Registration pictureChooser{
    {"picture_chooser", "El selector de dibujos del editor de bandas", makePictureChooser}};

}  // namespace
