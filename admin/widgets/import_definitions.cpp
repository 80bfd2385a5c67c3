/*
 * Runs the dialog that picks definitions to import from another company, the base company, the
 * standard models or the common data. SETUP2 fixes the table and type; a source button then goes
 * through choose, which records the source and refills the list from rows(). Ticks live only in
 * the list widget, and ticked() turns them into marks by position for both the check and the
 * saving. List lines and rows() must therefore stay in the same order from filling to saving.
 */
#include "admin/widgets/import_definitions.h"
#include "admin/pgc.h"

#include <QLabel>
#include <QPushButton>

#include "admin/companies.h"
#include "common/arrays.h"
#include "common/texts.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"
#include "windows/widgets/listview.h"

namespace texts = common::texts;

namespace admin {

namespace {

// The layout is built on the first call and shared by later windows, so it must not depend on a
// particular window or table. What varies is set afterwards by the constructor and SETUP2.
const gui::DialogResource& resource() {
    using gui::ControlKind;
    const gui::FontSpec buttons{"MS Sans Serif", 8, true};
    // BASE covers x 78 to 140, the same strip as MODBASE (78 to 108) and MODCOMUN (110 to 140).
    // They would overlap if shown together, so SETUP2 shows either the one or the pair.
    // IMPORTARDESDE has no caption here because choose writes it.
    static const gui::DialogResource r{.name = "VIMPORTA",
                                       .caption = "Importaci\xF3n de datos de otras empresas",
                                       .width = 300,
                                       .height = 222,
                                       .font = {"MS Shell Dlg", 8},
                                       .controls = {
                                           {.id = 106,
                                            .kind = ControlKind::GroupBox,
                                            .name = "GROUPBOX3",
                                            .caption = "Importar desde :",
                                            .x = 5,
                                            .y = 3,
                                            .width = 290,
                                            .height = 47},
                                           {.id = 100,
                                            .kind = ControlKind::PushButton,
                                            .name = "EMPRESA",
                                            .caption = "Otra empresa",
                                            .x = 12,
                                            .y = 14,
                                            .width = 62,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 101,
                                            .kind = ControlKind::PushButton,
                                            .name = "BASE",
                                            .caption = "Empresa base",
                                            .x = 78,
                                            .y = 14,
                                            .width = 62,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 108,
                                            .kind = ControlKind::PushButton,
                                            .name = "MODBASE",
                                            .caption = "Base",
                                            .x = 78,
                                            .y = 14,
                                            .width = 30,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 109,
                                            .kind = ControlKind::PushButton,
                                            .name = "MODCOMUN",
                                            .caption = "Com\xFAn",
                                            .x = 110,
                                            .y = 14,
                                            .width = 30,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 102,
                                            .kind = ControlKind::PushButton,
                                            .name = "MODELOS",
                                            .caption = "Modelos estandar",
                                            .x = 144,
                                            .y = 14,
                                            .width = 72,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 105,
                                            .kind = ControlKind::FixedText,
                                            .name = "IMPORTARDESDE",
                                            .x = 12,
                                            .y = 33,
                                            .width = 276,
                                            .height = 11,
                                            .font = gui::FontSpec{"Microsoft Sans Serif", 8, true}},
                                           {.id = 107,
                                            .kind = ControlKind::ListView,
                                            .name = "LV",
                                            .x = 5,
                                            .y = 54,
                                            .width = 290,
                                            .height = 145},
                                           {.id = 103,
                                            .kind = ControlKind::PushButton,
                                            .name = "TODO",
                                            .caption = "Marcar todo",
                                            .x = 5,
                                            .y = 203,
                                            .width = 60,
                                            .height = 14,
                                            .font = buttons},
                                           {.id = 104,
                                            .kind = ControlKind::PushButton,
                                            .name = "NADA",
                                            .caption = "Desmarcar",
                                            .x = 69,
                                            .y = 203,
                                            .width = 60,
                                            .height = 14,
                                            .font = buttons},
                                       }};
    return r;
}

}  // namespace

VIMPORTA::VIMPORTA(QWidget* oOwner) : JDDWSINRED(oOwner, resource()) {
    // choose uses this label without testing it, so the resource must keep a fixed text of this
    // name that is a QLabel.
    IMPORTARDESDE = qobject_cast<QLabel*>(control("IMPORTARDESDE"));
    // The list control made from the resource gives way to a JLISTVIEW, which offers the headings,
    // check boxes and line calls used below.
    LV = windows::JLISTVIEW::replace(control("LV"));
    // Registers the new list under the old name, so that a lookup through controls_ does not reach
    // the replaced widget.
    controls_["LV"] = LV;
    LV->CABECERAS({{"Texto", 47, std::nullopt}});
    // Ties a button name to a method of this window. The click runs inside gui::guard, so a new
    // button should be added through this helper and not connected directly. A name that matches
    // no push button is passed over silently, so a misspelt one shows up only as a button that
    // does nothing.
    auto button = [this](const char* name, void (VIMPORTA::*method)()) {
        if (auto* b = qobject_cast<QPushButton*>(control(name)))
            connect(b, &QPushButton::clicked, this,
                    [this, method] { gui::guard(this, [this, method] { (this->*method)(); }); });
    };
    button("EMPRESA", &VIMPORTA::EMPRESA);
    button("BASE", &VIMPORTA::BASE);
    button("MODBASE", &VIMPORTA::MODBASE);
    button("MODELOS", &VIMPORTA::MODELOS);
    button("MODCOMUN", &VIMPORTA::MODCOMUN);
    button("TODO", &VIMPORTA::TODO);
    button("NADA", &VIMPORTA::NADA);
    POSTINIT();
}

void VIMPORTA::POSTINIT() {
    startup::W(this);
}

void VIMPORTA::SETUP2(const std::string& cTitle, int nTable, const std::string& cType) {
    setWindowTitle(gui::toQt(texts::COMUN("IMPORTACION_DE", cTitle)));
    // Comes before ESCRIBELV, which reads the source and the rows from the core being set up here.
    setupCore(nTable, cType);
    ESCRIBELV();
    // Both conditions are needed for the split buttons: table 19 with an empty DAMEGSITUACION()
    // shows MODBASE and MODCOMUN and hides BASE, while table 20, or table 19 with a non-empty one,
    // shows BASE alone.
    const bool formats = (nTable == 19 || nTable == 24) && DAMEGSITUACION().empty();
    control("BASE")->setVisible(!formats);
    control("MODBASE")->setVisible(formats);
    control("MODCOMUN")->setVisible(formats);
}

// The common path of the source buttons. nSource is either a company's number or one of the
// kSource constants, so the two share one set of values and must not collide.
void VIMPORTA::choose(int nSource, const std::string& cCaption) {
    IMPORTARDESDE->setText(gui::toQt(cCaption));
    setSource(nSource);
    // Must follow setSource, since the lines come from the newly chosen source. Rebuilding the
    // list discards the ticks made for the previous one.
    ESCRIBELV();
}

void VIMPORTA::EMPRESA() {
    const std::optional<ChosenCompany> chosen = ELIGEEMPRESA(this, false, false, true);
    // Cancelling the choice leaves the earlier source, its caption and its ticks untouched.
    if (!chosen) return;
    choose(chosen->number, rt::allTrim(chosen->name));
}

void VIMPORTA::BASE() {
    choose(kSourceBase, texts::COMUN("EMPRESA_BASE"));
}

void VIMPORTA::MODELOS() {
    choose(kSourceModels, texts::COMUN("MODELOS_ESTANDAR"));
}

void VIMPORTA::MODCOMUN() {
    choose(kSourceCommon, texts::COMUN("DATOS_COMUNES"));
}

void VIMPORTA::TODO() {
    // Works on the lines now in the list; with no source chosen there are none and nothing
    // happens. The check box sits in column 0, the list's single column.
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        LV->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void VIMPORTA::NADA() {
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        LV->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void VIMPORTA::ESCRIBELV() {
    // Cleared before the source is tested, so that having no source leaves an empty list instead
    // of the lines of an earlier one.
    LV->clear();
    if (source() == kSourceNone) return;
    LV->CHECKBOXES(true);
    // Adds one line per row in the order of rows(). Skipping or sorting lines here would make
    // ticked() mark the wrong definitions.
    for (const ImportRow& row : rows())
        LV->NUEVOREGISTRO({row.text}, std::nullopt, false);
}

// Gives one mark per line: three lines with the first and third ticked yield true, false, true. An
// empty list yields an empty vector, and a state other than fully checked counts as false.
std::vector<bool> VIMPORTA::ticked() const {
    std::vector<bool> marks;
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        marks.push_back(LV->topLevelItem(i)->checkState(0) == Qt::Checked);
    return marks;
}

std::optional<bool> VIMPORTA::CONTROLERRORES() {
    // The verdict belongs to the core; this window only supplies the marks as they stand when the
    // user confirms.
    return numbersFit(ticked());
}

void VIMPORTA::_GRABADATOS() {
    // The qualifier is needed because this method hides the base one of the same name, which takes
    // the marks. They are read afresh from the list, so the saving follows the ticks as shown at
    // that moment.
    ImportDefinitions::_GRABADATOS(ticked());
}

}  // namespace admin
