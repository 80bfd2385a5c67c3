// The administration windows: the general-parameter dialog over the installation's parameters.
#include "admin/widgets/pargen_dialog.h"
#include "tools/gallery/gallery.h"

namespace {

gallery::Registration pargen{{"pargen", "The general-parameter dialog with its pages",
                              [](const gallery::Context&) -> QWidget* {
                                  auto* d = new admin::VPARGEN(nullptr);
                                  d->SETUP(0, rt::Value(), rt::Value(), "");
                                  return d;
                              }}};

}  // namespace
