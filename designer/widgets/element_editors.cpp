// What the element editors share: the colour swatch, the controls by name, their lists and
// number edits, and the checks' error boxes.
#include "designer/widgets/element_editors.h"

#include <QComboBox>
#include <QPushButton>

#include "common/arrays.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/images/pictures.h"
#include "designer/widgets/dialog_parts.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"

namespace designer {

namespace {

// The print orders as caption and value, the number turned into text because the combo's data is
// stored and searched as text: an order 2 is found again by setValue("ORDEN", "2").
std::vector<std::pair<std::string, std::string>> orderPairs() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [caption, value] : AHOJAORDEN())
        out.emplace_back(caption, std::to_string(value));
    return out;
}

// An empty catalogue text counts as missing, so the caller's fallback is shown instead of a blank
// message.
std::string formOr(std::string_view key, std::string_view fallback) {
    const std::string text = common::texts::FORM(key);
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

// ---- HOJACOLOR ----------------------------------------------------------------------------

HOJACOLOR::HOJACOLOR(QWidget* oWindow, QWidget* oFixedText, uint32_t nColor)
    : window_(oWindow), control_(oFixedText) {
    PONCOLOR(nColor);
}

// NCOLOR is set before the control is looked at, so the chosen colour is kept and can be written
// back even when the editor has no swatch control or it has been destroyed. With the bytes in BGR
// order, 0x000000FF paints red as (255, 0, 0).
void HOJACOLOR::PONCOLOR(uint32_t nColor) {
    NCOLOR = nColor;
    if (!control_) return;
    const std::array<int, 3> rgb = INVRGB(nColor);
    QPalette palette = control_->palette();
    palette.setColor(QPalette::Window, QColor(rgb[0], rgb[1], rgb[2]));
    control_->setPalette(palette);
    // A child label does not paint its own background by default; without this the palette change
    // would not show.
    control_->setAutoFillBackground(true);
    control_->update();
}

void HOJACOLOR::CAMBIACOLOR() {
    // The leading :: reaches the free function that opens the dialog, which this method of the
    // same name hides. Its answer goes through PONCOLOR so that value and swatch stay equal.
    PONCOLOR(::CAMBIACOLOR(window_, NCOLOR));
}

// ---- ElementEditor ------------------------------------------------------------------------

ElementEditor::ElementEditor(QWidget* oOwner, const gui::DialogResource& resource)
    : JDDWSINRED(oOwner, resource) {
    struct Picture {
        const char* name;
        QPixmap picture;
    };
    const Picture pictures[] = {
        {"CAMBIACOLOR", controls::BMPBUSCAR()}, {"BORRACOLOR", controls::BMPMENOS()},
        {"TIPOLETRAMAS", controls::BMPMAS()},   {"PBVARIABLES", controls::BMPBUSCAR()},
        {"PBGENERALES", controls::BMPBUSCAR()}, {"PBEMPRESA", controls::BMPBUSCAR()}};
    // The table serves all the editors: a name for which this one has no push button is skipped,
    // and connectButton below does the same.
    for (const Picture& p : pictures)
        if (auto* b = qobject_cast<QPushButton*>(control(p.name))) {
            b->setText(QString());
            b->setIcon(QIcon(p.picture));
        }
    if (auto* b = control("CAMBIACOLOR")) b->setToolTip(QStringLiteral("Cambia el color"));
    if (auto* b = control("BORRACOLOR")) b->setToolTip(QStringLiteral("Pone como color el negro"));
    onButtonOf<ElementEditor>("CAMBIACOLOR", &ElementEditor::CAMBIACOLOR);
    onButtonOf<ElementEditor>("BORRACOLOR", &ElementEditor::BORRACOLOR);
    onButtonOf<ElementEditor>("TIPOLETRAMAS", &ElementEditor::TIPOLETRAMAS);
    setWindowTitle(gui::toQt(resource.caption));
}

ElementEditor::~ElementEditor() = default;

// The line and picture editors call this at the end of their constructors, once their masked edits
// have been put in place.
void ElementEditor::POSTINIT() {
    startup::W(this);
}

// The editor is the context of the connection, so Qt drops it with the editor and the captured
// this cannot outlive it. The action runs inside gui::guard, with the editor as its window.
void ElementEditor::connectButton(const std::string& name, std::function<void()> run) {
    if (auto* b = qobject_cast<QPushButton*>(control(name)))
        connect(b, &QPushButton::clicked, this,
                [this, run = std::move(run)] { gui::guard(this, run); });
}

void ElementEditor::maskedEdit(const std::string& name,
                               std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    controls::maskedEditOver(controls_, name, std::move(fieldSpec));
}

// Answers nullptr when the control is absent or of another class; the fill, read and set methods
// below test for that and then do nothing or give their empty value.
QComboBox* ElementEditor::combo(const std::string& name) const {
    return qobject_cast<QComboBox*>(control(name));
}

// A plain line edit also gives nullptr, so number reads 0 and showNumber does nothing unless the
// control is a masked edit.
controls::RUNDELSLE* ElementEditor::edit(const std::string& name) const {
    return dynamic_cast<controls::RUNDELSLE*>(control(name));
}

// These items carry no data, so their choice is read with item and set with setItem; value would
// give an empty text. Refilling loses the previous choice, so set it afterwards.
void ElementEditor::fillTexts(const std::string& name, const std::vector<std::string>& items) {
    QComboBox* c = combo(name);
    if (!c) return;
    c->clear();
    for (const std::string& item : items)
        c->addItem(gui::toQt(item));
}

// The second text of the pair is kept as the item's data, which is what value returns and setValue
// looks for.
void ElementEditor::fillPairs(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& items) {
    QComboBox* c = combo(name);
    if (!c) return;
    c->clear();
    for (const auto& [caption, v] : items)
        c->addItem(gui::toQt(caption), gui::toQt(v));
}

void ElementEditor::fillOrder() {
    fillPairs("ORDEN", orderPairs());
}

void ElementEditor::fillModifiers() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const formats::CatalogueRow& m : formats::FMMODIFICADORES())
        rows.emplace_back(m.caption, m.value);
    fillPairs("MODIFICADOR", rows);
}

int32_t ElementEditor::item(const std::string& name) const {
    const QComboBox* c = combo(name);
    // Qt's index is -1 with no choice, which becomes 0, the same answer as for a missing combo.
    return c ? c->currentIndex() + 1 : 0;
}

std::string ElementEditor::value(const std::string& name) const {
    const QComboBox* c = combo(name);
    if (!c || c->currentIndex() < 0) return {};
    return gui::fromQt(c->currentData().toString());
}

void ElementEditor::setItem(const std::string& name, int32_t n) {
    // With five items, 3 selects index 2, while 0 or 6 clears the choice.
    if (QComboBox* c = combo(name)) c->setCurrentIndex(n >= 1 && n <= c->count() ? n - 1 : -1);
}

void ElementEditor::setValue(const std::string& name, const std::string& v) {
    // A value the list lacks shows no choice; accepting then asks for one.
    if (QComboBox* c = combo(name)) c->setCurrentIndex(c->findData(gui::toQt(v)));
}

double ElementEditor::number(const std::string& name) const {
    controls::RUNDELSLE* e = edit(name);
    return e ? e->VALUE().asNumber() : 0.0;
}

void ElementEditor::showNumber(const std::string& name, double v) {
    if (controls::RUNDELSLE* e = edit(name)) e->USUALVALUE(rt::Value(v));
}

// Called from SETUP2 with the element's colour. Until then swatch() is null and the two colour
// buttons do nothing.
void ElementEditor::makeSwatch(uint32_t nColor) {
    swatch_ = std::make_unique<HOJACOLOR>(this, control("COLOR"), nColor);
}

void ElementEditor::CAMBIACOLOR() {
    if (swatch_) swatch_->CAMBIACOLOR();
}

void ElementEditor::BORRACOLOR() {
    if (swatch_) swatch_->PONCOLOR(0);
}

// Needs sheet_, which an editor that works without a sheet leaves null. An answer of 0 or less
// keeps the list and its choice as they are; otherwise the list is refilled first, because
// refilling discards the choice that setItem then makes.
void ElementEditor::TIPOLETRAMAS() {
    if (!sheet_) return;
    const auto n = static_cast<int32_t>(sheet_->ACADFUENTES.size());
    const int32_t font = sheet_->CAMBIOFUENTES(this, n, 1);
    if (font <= 0) return;
    fillTexts("FUENTE", sheet_->ACADFUENTES);
    setItem("FUENTE", font);
}

// An empty refusal means the checks passed. A key without a catalogue text is shown as it is, so a
// refusal is never silent.
bool ElementEditor::passes(const Check& refusal) {
    if (!refusal) return true;
    const std::string text = formOr(refusal->key, refusal->key);
    // Without a control to return to, the plain error box is used.
    if (refusal->focus.empty())
        MUESTRAERROR(this, text);
    else
        startup::MUESTRAERRORF(this, text, control(refusal->focus));
    return false;
}

}  // namespace designer
