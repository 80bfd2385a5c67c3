// The merge layer's window: the dialog that asks the value of an interactive merge key.
#include "merge/widgets/interactive_keys.h"
#include "tools/gallery/gallery.h"

namespace {

QWidget* makeInteractiveKey(const gallery::Context&) {
    auto* dialog = new merge::VINTERACTIVA(nullptr);
    dialog->SETUP("IMPORTE DEL PRESUPUESTO", "N", 2);
    return dialog;
}

gallery::Registration interactiveKey{{"vinteractiva",
                                      "Valor de una clave de fusión interactiva ([?Importe|N2])",
                                      makeInteractiveKey}};

}  // namespace
