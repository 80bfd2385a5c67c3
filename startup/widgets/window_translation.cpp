/*
 * Replaces the texts of a window and its controls with those found under their object names.
 * Windows call W(), which does nothing until setWindowTexts() has given it a source. Only a
 * pointer to that source is kept, so it must stay alive while windows are being translated. A
 * blank or absent text leaves what the window already shows.
 */
#include "startup/widgets/window_translation.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "common/services.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"

namespace startup {

namespace {

// Values of blanks, tabs and line breaks only count as absent.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void setCaption(QWidget* control, const QString& caption) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(caption);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(caption);
    } else {
        control->setWindowTitle(caption);
    }
}

}  // namespace

void translateWindow(QWidget* window, const SectionSource& texts) {
    if (window == nullptr) return;
    const std::string section = gui::fromQt(window->objectName());
    if (section.empty() || !texts.hasSection(section)) return;
    // The search goes through all levels, so controls inside group boxes are translated too.
    // Controls that share a name get the same text.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Keys are looked up in upper case: a control named "Aceptar" takes its caption from
        // "ACEPTAR" and its tooltip from "TT_ACEPTAR".
        const std::string name = rt::upper(gui::fromQt(control->objectName()));
        if (name.empty()) continue;
        const std::string caption = texts.value(section, name);
        if (!isBlank(caption)) setCaption(control, gui::toQt(caption));
        const std::string tip = texts.value(section, "TT_" + name);
        if (!isBlank(tip)) control->setToolTip(gui::toQt(tip));
    }
    const std::string title = texts.value(section, "V_TITULO");
    if (!isBlank(title)) window->setWindowTitle(gui::toQt(title));
}

namespace {
const SectionSource* processTexts = nullptr;
// After this reset W() leaves windows with their own texts until a source is set again.
const common::ResetRegistration resetTexts([] { processTexts = nullptr; });
}  // namespace

void setWindowTexts(const SectionSource* texts) {
    processTexts = texts;
}

void W(QWidget* window) {
    if (processTexts != nullptr) translateWindow(window, *processTexts);
}

}  // namespace startup
