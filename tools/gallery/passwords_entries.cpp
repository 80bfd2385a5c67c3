// The user-and-password dialog (with and without the exclusive box), the change-password
// dialog, and the column caption editor over the customer list's columns. The list window's
// configuration popup opens the same editor, which the gallery installs as the program does.
#include <QObject>

#include "data/jtabla.h"
#include "tools/gallery/gallery.h"
#include "windows/widgets/passwords.h"
#include "windows/widgets/vtrad.h"

namespace {

// Shared by the two entries below, which differ only in whether the exclusive box is offered.
QWidget* userDialog(bool offerExclusive) {
    auto* d = new windows::VPASSWORDUSUARIO(nullptr);
    d->setWindowTitle(QString::fromUtf8("Entrada de usuario"));
    d->SETUP(201, rt::Value(), rt::Value(), "EntradaUsuario");
    d->SETUP1({"ADMINISTRADOR", "CONTABILIDAD", "ALMACEN"}, offerExclusive, false);
    return d;
}

gallery::Registration user{
    {"password_user",
     "Usuario y contraseña, con la casilla de exclusiva ofrecida al primer usuario",
     [](const gallery::Context&) { return userDialog(true); }}};

gallery::Registration userPlain{{"password_user_plain",
                                 "Usuario y contraseña sin la casilla de exclusiva",
                                 [](const gallery::Context&) { return userDialog(false); }}};

gallery::Registration change{{"password_change",
                              "Cambio de contraseña: la antigua, la nueva y repetida",
                              [](const gallery::Context&) -> QWidget* {
                                  auto* d = new windows::VCAMBIAPASSWORD(nullptr);
                                  d->SETUP1("");
                                  return d;
                              }}};

gallery::Registration captions{
    {"caption_editor", "Editor de títulos de columna: los títulos del programa y los del usuario",
     [](const gallery::Context&) -> QWidget* {
         // Each row pairs the program's title with the user's own, blank where there is none.
         // Accents are written as ANSI bytes; a hex escape runs on through any hex digit, so a
         // letter from a to f right after one would need the literal split.
         const char* rows[][2] = {{"N\xFAmero", ""},
                                  {"Nombre", "Raz\xF3n social"},
                                  {"Cuenta", ""},
                                  {"NIF", "CIF"},
                                  {"Localidad", ""}};
         // On the heap because the editor works on it by reference long after this function has
         // returned.
         auto* table = new data::JTABLA(rt::Value::array(
             {rt::Value::array({"CLAVE", "C", 25, 0}), rt::Value::array({"NOMBRE", "C", 64, 0})}));
         for (const auto& row : rows) {
             // Each row needs its own record first, as FIELDPUT writes to the current one.
             table->APPEND();
             table->FIELDPUT(rt::Value("CLAVE"), rt::Value(row[0]));
             table->FIELDPUT(rt::Value("NOMBRE"), rt::Value(row[1]));
         }
         table->GOTOP();
         auto* editor = new windows::VTRAD(nullptr, *table);
         // Ties the table's life to the editor's. Qt emits destroyed from QObject's destructor,
         // after VTRAD's own has finished, so the editor can use the table to its very end. The
         // gallery's window deletes itself on close, which sets this off.
         QObject::connect(editor, &QObject::destroyed, [table] { delete table; });
         return editor;
     }}};

}  // namespace
