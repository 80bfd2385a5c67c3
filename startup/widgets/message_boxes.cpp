/*
 * Provides the error box that leads the user back to a field, and the SI/NO box that confirms a
 * cancellation. The confirmation runs modally: its buttons store the answer in RESPUESTA and end
 * the box, and MENSCANCELAR reads the answer from there.
 */
#include "startup/widgets/message_boxes.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/widgets/resource.h"
#include "startup/widgets/window_translation.h"

namespace startup {

namespace {

const gui::DialogResource& cancelResource() {
    // One colour serves both the dialog and its label, so the label's background does not stand
    // out.
    static const gui::ColorRef brush = gui::rgb(182, 109, 109);
    static const gui::DialogResource resource{
        .name = "VMENSCANCELAR",
        .caption = "Comprobaci\xF3n",
        .x = 16,
        .y = 31,
        .width = 80,
        .height = 42,
        .systemMenu = false,
        .backColor = brush,
        .controls = {
            {.id = 100,
             .kind = gui::ControlKind::PushButton,
             .name = "SI",
             .caption = "SI",
             .x = 8,
             .y = 20,
             .width = 28,
             .height = 18,
             .style = gui::kDefault | gui::kTabStop},
            {.id = 101,
             .kind = gui::ControlKind::FixedText,
             .name = "FIXEDTEXT1",
             .caption = "\xBF Cancelamos ?",
             .x = 0,
             .y = 3,
             .width = 81,
             .height = 13,
             .style = gui::kCentred,
             .font = gui::FontSpec{.face = "Microsoft Sans Serif", .points = 10, .bold = true},
             .textColor = gui::predefinedColor(7),
             .backColor = brush},
            {.id = 102,
             .kind = gui::ControlKind::PushButton,
             .name = "NO",
             .caption = "NO",
             .x = 44,
             .y = 20,
             .width = 28,
             .height = 18,
             .style = gui::kTabStop},
        }};
    return resource;
}

}  // namespace

// The focus moves only after the error call has returned. A null control is allowed, and one that
// is not a QLineEdit gets the focus without a selection.
int MUESTRAERRORF(QWidget* owner, std::string_view text, QWidget* control) {
    const int answer = MUESTRAERROR(owner, text);
    if (control != nullptr) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    return answer;
}

VMENSCANCELAR::VMENSCANCELAR(QWidget* owner) : QDialog(owner) {
    // With CustomizeWindowHint only the hints named here apply, so the title bar is asked for
    // without a close button. Escape still rejects the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto controls = gui::buildDialog(this, cancelResource());
    connect(static_cast<QPushButton*>(controls["SI"]), &QPushButton::clicked, this,
            [this] { SI(); });
    connect(static_cast<QPushButton*>(controls["NO"]), &QPushButton::clicked, this,
            [this] { NO(); });
    W(this);
}

void VMENSCANCELAR::SI() {
    // Stored before accept(), which ends the exec() that MENSCANCELAR is waiting in.
    RESPUESTA = true;
    accept();
}

void VMENSCANCELAR::NO() {
    RESPUESTA = false;
    reject();
}

bool MENSCANCELAR(QWidget* owner) {
    VMENSCANCELAR box(owner);
    // The result of exec() is not needed: RESPUESTA starts false, so leaving with Escape answers
    // the same as NO.
    box.exec();
    return box.RESPUESTA;
}

}  // namespace startup
