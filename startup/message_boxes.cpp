/*
 * Runs the modal cancel confirmation and puts the focus back on a control after an error box.
 * MENSCANCELAR makes the dialog on the stack; its constructor builds the controls from one static
 * resource and wires the two buttons to SI and NO. Those store RESPUESTA and then close the
 * dialog, so the answer is ready when exec returns and is read before the box is destroyed.
 */
#include "startup/message_boxes.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/resource.h"
#include "startup/window_translation.h"

namespace startup {

namespace {

const gui::DialogResource& cancelResource() {
    static const gui::DialogResource resource = [] {
        const gui::ColorRef brush = gui::rgb(182, 109, 109);
        gui::DialogResource r;
        r.name = "VMENSCANCELAR";
        r.caption = "Comprobaci\xF3n";
        r.x = 16, r.y = 31, r.width = 80, r.height = 42;
        r.systemMenu = false;
        r.backColor = brush;
        r.controls = {
            {100,
             gui::ControlKind::PushButton,
             "SI",
             "SI",
             8,
             20,
             28,
             18,
             gui::kDefault | gui::kTabStop,
             {},
             {},
             {}},
            {101, gui::ControlKind::FixedText, "FIXEDTEXT1", "\xBF Cancelamos ?", 0, 3, 81, 13,
             gui::kCentred, gui::FontSpec{"Microsoft Sans Serif", 10, true},
             gui::predefinedColor(7), brush},
            {102,
             gui::ControlKind::PushButton,
             "NO",
             "NO",
             44,
             20,
             28,
             18,
             gui::kTabStop,
             {},
             {},
             {}},
        };
        return r;
    }();
    return resource;
}

}  // namespace

int MUESTRAERRORF(QWidget* owner, std::string_view text, QWidget* control) {
    const int answer = MUESTRAERROR(owner, text);
    if (control != nullptr) {
        // The focus moves after the box has answered, so the user can correct the value at once. A
        // null control skips this step, and a control that is no QLineEdit gets the focus without
        // a selection.
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    return answer;
}

VMENSCANCELAR::VMENSCANCELAR(QWidget* owner) : QDialog(owner) {
    // CustomizeWindowHint with only the title hint leaves out the close button. Escape still
    // rejects the dialog without passing through NO, and RESPUESTA then keeps its initial false.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // The lookups below go by the control names in cancelResource, and static_cast checks nothing,
    // so "SI" and "NO" must stay push buttons under those names.
    auto controls = gui::buildDialog(this, cancelResource());
    connect(static_cast<QPushButton*>(controls["SI"]), &QPushButton::clicked, this,
            [this] { SI(); });
    connect(static_cast<QPushButton*>(controls["NO"]), &QPushButton::clicked, this,
            [this] { NO(); });
    W(this);
}

void VMENSCANCELAR::SI() {
    RESPUESTA = true;
    accept();
}

void VMENSCANCELAR::NO() {
    RESPUESTA = false;
    reject();
}

bool MENSCANCELAR(QWidget* owner) {
    VMENSCANCELAR box(owner);
    box.exec();
    return box.RESPUESTA;
}

}  // namespace startup
