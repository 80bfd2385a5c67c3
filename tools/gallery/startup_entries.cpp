// The program's own window.
#include "startup/customer_import_dialog.h"
#include "tools/gallery/gallery.h"

namespace {

gallery::Registration import{
    {"import", "The GoldMine customer import dialog",
     [](const gallery::Context&) -> QWidget* { return new startup::VVEVUDOREVOZEZORA(nullptr); }}};

}  // namespace
