// The controls: masked edits of every field field description with the calendar, easy dates and a
// launch menu to try; the calendar popup, the warning window, the search box and the folder
// chooser.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <vector>

#include "common/dates.h"
#include "common/widgets/popup_menu.h"
#include "controls/field_specs.h"
#include "controls/widgets/advierte.h"
#include "controls/widgets/calendar/calendar_model.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/folder/folder_creation.h"
#include "controls/widgets/vjbuscar.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "tools/gallery/gallery.h"

namespace {

using namespace controls;

// A window holding edits: it answers their launch menu and shows what was chosen.
class EditsWindow : public QWidget, public EditOwner {
  public:
    // Each row is built on its own, so a new field description needs only another entry in the
    // list below. The two edits added after the loop are set up by hand because they need more
    // than a description: one has a mask of its own, the other a launch menu.
    EditsWindow() {
        setWindowTitle("Campos");
        auto* outer = new QVBoxLayout(this);
        auto* help = new QLabel(
            gui::toQt("Bot\xF3n derecho: calculadora en los n\xFAmeros, calendario en las fechas, "
                      "men\xFA de opciones en \"Con men\xFA\". En una fecha, + - d D m M a A * "
                      "y el espacio la cambian."),
            this);
        help->setWordWrap(true);
        outer->addWidget(help);
        auto* form = new QFormLayout;
        outer->addLayout(form);
        // One edit is made for each entry, in this order, and its row is labelled with what NAME()
        // returns. The loop also compares that name to give two of the edits a starting value, so
        // a changed name loses the value without any error.
        const std::vector<std::shared_ptr<gui::FIELDSPEC>> fieldSpecs = {
            std::make_shared<C20>(),      std::make_shared<C20M>(),
            std::make_shared<C5N>(),      std::make_shared<FE2N>(),
            std::make_shared<FE4N>(),     std::make_shared<FE6_2>(),
            std::make_shared<FE10_2>(),   std::make_shared<FEIMPORTES>(),
            std::make_shared<FSCUENTA>(), std::make_shared<FECADENAVAR>(40),
            std::make_shared<D8>(),
        };
        for (const auto& fieldSpec : fieldSpecs) {
            auto* e = new RUNDELSLE(this);
            e->FIELDSPEC(fieldSpec);
            if (fieldSpec->NAME() == "FEIMPORTES") e->__VALUE(-1234.5);
            if (fieldSpec->NAME() == "D8") e->__VALUE(rt::Date::fromYmd(2025, 3, 14));
            form->addRow(QString::fromStdString(fieldSpec->NAME()), e);
        }
        // This edit has a mask but no field description. The value holds five digits and the mask
        // six characters, because the hyphen belongs to the mask: 12345 reads as 12-345.
        auto* postal = new RUNDELSLE(this);
        postal->PICTURE("@R 99-999");
        postal->USUALVALUE(std::string("12345"));
        form->addRow("@R 99-999", postal);
        auto* withMenu = new RUNDELSLE(this);
        withMenu->FIELDSPEC(std::make_shared<C30>());
        withMenu->PONLANZAMENU(
            rt::Value::array({std::string("Buscar cliente"), std::string("%Nuevo cliente")}), 600);
        form->addRow(gui::toQt("Con men\xFA"), withMenu);
        chosen_ = new QLabel(this);
        outer->addWidget(chosen_);
        // Only the width counts here. A height of 10 is less than the rows need, and the layout's
        // minimum size raises it when the window is shown.
        resize(460, 10);
    }
    // The edits report a menu choice here by its number. The label it writes to is created near
    // the end of the constructor, so a choice can be shown only from then on.
    void LANZAMENU(int nId) override {
        chosen_->setText(gui::toQt("Opci\xF3n del men\xFA: ") + QString::number(nId));
    }

  private:
    QLabel* chosen_;
};

// An owner for the search box, which stands over its upper-right corner.
class SearchHost : public QWidget, public SearchOwner {
  public:
    SearchHost() {
        // Texts with accents are written as one-byte codes (\xFA is ú) and go through toQt to
        // become Qt strings; plain ASCII titles can be passed directly.
        setWindowTitle(gui::toQt("Caja de b\xFAsqueda"));
        label_ = new QLabel(gui::toQt("Escriba en la caja y pulse Intro."), this);
        label_->setGeometry(10, 60, 400, 20);
        resize(520, 200);
    }
    void BUSCAR(const std::string& text) override {
        label_->setText(gui::toQt("Buscar: \"" + text + "\""));
    }
    // The interface asks for this method, but nothing in this window changes when the box opens or
    // closes.
    void SIBUSCARABIERTA(bool) override {}

  private:
    QLabel* label_;
};

// Registrations are constructed during static initialisation, when no QApplication can be counted
// on, so the widget is created inside the function and not here.
gallery::Registration edits{
    {"edits",
     "Campos con máscara de las descripciones de campo, con calendario, fechas fáciles y menú",
     [](const gallery::Context&) -> QWidget* { return new EditsWindow; }}};

gallery::Registration calendar{{"calendar", "El calendario desplegable junto a un campo de fecha",
                                [](const gallery::Context&) -> QWidget* {
                                    auto* popup = new DLGPECALENDAR(nullptr, nullptr);
                                    // The popup is set up against a field, so one is made for it.
                                    // As a child of the popup it is destroyed with it, and it is
                                    // hidden so that it does not appear inside the calendar.
                                    auto* target = new QLineEdit(popup);
                                    target->hide();
                                    popup->SETUP(target, rt::Date::today());
                                    return popup;
                                }}};

gallery::Registration advierte{
    {"advierte", "La ventana de advertencia", [](const gallery::Context&) -> QWidget* {
         auto* w = new VADVIERTE(nullptr);
         // The literal is split after \xBF because D and e are hexadecimal digits: written
         // together, the escape would run on into the word "Desea".
         w->ODCTEXTO->setPlainText(
             gui::toQt("Este vencimiento ya est\xE1 pagado. \xBF"
                       "Desea continuar de todos modos?"));
         return w;
     }}};

gallery::Registration vjbuscar{
    {"vjbuscar", "El cuadro de búsqueda sobre su dueño", [](const gallery::Context&) -> QWidget* {
         // The caller receives only the search box, so its owner has to be placed and shown here.
         auto* host = new SearchHost;
         host->move(120, 120);
         host->show();
         // The box takes its place from its owner's once, as it opens: the owner must stand
         // where the window manager put it first, as a window the box is opened from does.
         QElapsedTimer waited;
         waited.start();
         // The native window does not exist at first, so the handle is tested before it is asked
         // whether it is exposed. Processing events lets the window system's answer arrive; after
         // 5 seconds the box is opened anyway.
         while (!(host->windowHandle() && host->windowHandle()->isExposed()) &&
                waited.elapsed() < 5000)
             QApplication::processEvents();
         return new VJBUSCAR(host);
     }}};

gallery::Registration folder{{"folder", "El selector de carpetas con su botón de carpeta nueva",
                              [](const gallery::Context& c) -> QWidget* {
                                  return new FolderChooserWindow(nullptr, "Elija una carpeta",
                                                                 os::resolve(c.root).string());
                              }}};

gallery::Registration file{
    {"file", "El selector de ficheros sobre las tablas de la empresa 1",
     [](const gallery::Context& c) -> QWidget* {
         gui::FileRequest request;
         request.title = "Elija el fichero";
         request.filters = {{"Ficheros de datos", "*.dbf"}, {"Todos los ficheros", "*.*"}};
         // The folder name is added straight after the root, which must therefore already end in a
         // separator.
         request.folder = os::displayPath(c.root + "QUB001\\");
         // release() gives up the smart pointer's ownership, so the dialog outlives this function
         // and belongs to whoever receives it.
         auto* dialog = gui::makeFileDialog(nullptr, request).release();
         // The folder is read in the background: the picture shows its files.
         auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
         QElapsedTimer waited;
         waited.start();
         // Rows are counted under the view's root index, which is the folder being shown. If no
         // view has that name the wait is skipped, and a folder with nothing to list uses up the
         // whole 5 seconds.
         while (view && view->model()->rowCount(view->rootIndex()) == 0 && waited.elapsed() < 5000)
             QApplication::processEvents();
         return dialog;
     }}};

gallery::Registration newFolder{
    {"newfolder", "El nombre de una carpeta nueva",
     [](const gallery::Context&) -> QWidget* { return new DLGNEWFOLDER(nullptr); }}};

}  // namespace
