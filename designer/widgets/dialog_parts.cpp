#include "designer/widgets/dialog_parts.h"

#include "controls/edit/rundelsle.h"

namespace designer {

gui::ControlResource tabStop(int id, gui::ControlKind kind, const char* name, const char* caption,
                             int x, int y, int w, int h) {
    return gui::control(kind, id, name, caption, x, y, w, h, gui::kTabStop);
}

gui::ControlResource groupBox(int id, const char* name, const char* caption, int x, int y, int w,
                              int h) {
    gui::ControlResource c = tabStop(id, gui::ControlKind::GroupBox, name, caption, x, y, w, h);
    c.style = 0;
    c.font = gui::FontSpec{"MS Sans Serif", 8, true};
    return c;
}

gui::ControlResource rightLabel(int id, const char* name, const char* caption, int x, int y,
                                int w) {
    gui::ControlResource c = tabStop(id, gui::ControlKind::FixedText, name, caption, x, y, w, 12);
    c.style = gui::kRight;
    return c;
}

controls::RUNDELSLE* maskedInPlace(std::map<std::string, QWidget*>& controls,
                                   const std::string& name,
                                   std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    auto it = controls.find(name);
    if (it == controls.end()) return nullptr;
    QWidget* old = it->second;
    auto* edit = new controls::RUNDELSLE(old->parentWidget());
    edit->setObjectName(old->objectName());
    edit->setGeometry(old->geometry());
    edit->FIELDSPEC(std::move(fieldSpec));
    QWidget::setTabOrder(old, edit);
    delete old;
    it->second = edit;
    return edit;
}

}  // namespace designer
