/*
 * Edits lists of labels and puts the changes back in the parameter store. A button of the page,
 * told apart by its name, has rows read from the store; EDICIONETIQUETAS copies them into a
 * temporary table, shows that in a modal VETIQUETAS and, if accepted, copies the edited columns
 * back into the rows. The caller then stores the rows where they came from. Until that last step
 * the store is untouched, so cancelling needs no undo.
 */
#include "admin/widgets/labels_marks.h"

#include <QPushButton>

#include "admin/widgets/page_controls.h"
#include "common/lists.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "startup/parametros.h"
#include "windows/grid_columns.h"

namespace texts = common::texts;

namespace admin {

using gui::ControlResource;
using gui::DialogResource;
using namespace layout;

namespace {

// Field positions, counted from 1, in the order in which labelsTable declares the fields; the two
// must change together.
constexpr int kClave = 1, kEtiqueta = 2, kConcepto = 3, kColor = 4;

const DialogResource& etiMarResource() {
    static const DialogResource r = [] {
        std::vector<ControlResource> controls = {
            button(100, "ECCLIENTES", "De Clientes", 16, 20, 110),
            group(101, "Etiquetas comunes", 8, 6, 374, 36),
            button(102, "ECPROVEEDORES", "De Proveedores", 136, 20, 110),
            button(103, "ECFORMATOS", "De Formatos - Informes (fusi\xF3n)", 256, 20, 118),
        };
        ControlResource marks = group(104, "Marcas", 8, 50, 374, 104);
        // group() gives each box the name GROUPBOX1, already taken on this page by the common
        // labels.
        marks.name = "GROUPBOX2";
        controls.push_back(marks);
        int i = 0;
        for (const MarkButton& b : markButtons()) {
            // Buttons fill rows of three: the fifth, i = 4, lands in column 1 of row 1, at x = 16
            // + 120 = 136 and y = 64 + 22 = 86. The box ends at y = 154, which leaves room for
            // four rows, or twelve buttons.
            const int x = 16 + (i % 3) * 120, y = 64 + (i / 3) * 22;
            controls.push_back(button(b.id, b.name.data(), b.caption.data(), x, y, 110));
            ++i;
        }
        return page("VPARGENETIMAR", std::move(controls));
    }();
    return r;
}

}  // namespace

std::unique_ptr<data::JTABLA> labelsTable(const std::vector<LabelRow>& rows) {
    auto table = std::make_unique<data::JTABLA>();
    // CLAVE is declared one character wide and holds the whole key text.
    table->PONSTRU(rt::Value::array(
        {rt::Value::array({"CLAVE", "C", 1, 0}), rt::Value::array({"ETIQUETA", "C", 64, 0}),
         rt::Value::array({"CONCEPTO", "C", 64, 0}), rt::Value::array({"COLOR", "N", 10, 0})}));
    // Row i of the vector becomes record i + 1, and EDICIONETIQUETAS relies on this to bring the
    // edits back.
    for (const LabelRow& row : rows) {
        table->APPEND();
        table->FIELDPUT(rt::Value(kClave), row.clave);
        table->FIELDPUT(rt::Value(kEtiqueta), row.etiqueta);
        table->FIELDPUT(rt::Value(kConcepto), row.concepto);
        // A double holds any 32-bit colour exactly, and the largest, 4294967295, just fits the
        // field's ten digits.
        table->FIELDPUT(rt::Value(kColor), static_cast<double>(row.color));
    }
    table->GOTOP();
    return table;
}

// The editor keeps a reference to the table, which must outlive it. The flags choose the third
// column: colour, concept or none, with colour winning if both are set.
VETIQUETAS::VETIQUETAS(QWidget* oOwner, data::JTABLA& table, bool lColour, bool lConcept,
                       const std::string& cCaption)
    : JDLV(oOwner, &table, {}), table_(table) {
    // Tool 5400 accepts and 5401 cancels; OTROS handles them as 400 and 401.
    const rt::Value tools = rt::Value::array({
        rt::Value::array(
            {5400, 9, texts::ETIQUETAS("ACEPTAR"), texts::ETIQUETAS("GRABAMOS_DATOS"), true}),
        rt::Value::array({5401, 10, texts::ETIQUETAS("CANCELAR"), "", true}),
    });
    SETUPALT("", false, tools, std::nullopt, rt::Value());
    setWindowTitle(gui::toQt(cCaption));
    constexpr int kText = 2, kOwner = 8, kCentre = 1, kLeft = 2;
    constexpr int kMasked = 1, kMethod = 4, kNotEditable = 5;
    // The label column shrinks from 45 to 15 only when a concept column of 45 will stand beside
    // it.
    const bool withConcept = !lColour && lConcept;
    rt::Value columns = rt::Value::array({
        rt::Value::array({rt::Symbol{"CLAVE"}, kText, 5, texts::ETIQUETAS("C_CLAVE"), kCentre,
                          kNotEditable, rt::Value()}),
        rt::Value::array({rt::Symbol{"ETIQUETA"}, kText, withConcept ? 15 : 45,
                          texts::ETIQUETAS("C_ETIQUETA"), kLeft, kMasked,
                          windows::fieldSpecValue(std::make_shared<controls::C64>())}),
    });
    if (lColour) {
        columns.add(rt::Value::array(
            {rt::Symbol{"COLOR"}, kOwner, 5, "Color", kCentre, kMethod, "CAMBIACOLOR"}));
        // The name has to match the one given in the column above, through which the grid reaches
        // the colour chooser.
        registerMethod("CAMBIACOLOR", [this](const rt::Symbol&, int) { return CAMBIACOLOR(); });
    } else if (lConcept) {
        columns.add(rt::Value::array({rt::Symbol{"CONCEPTO"}, kText, 45,
                                      texts::ETIQUETAS("C_CONCEPTO"), kLeft, kMasked,
                                      windows::fieldSpecValue(std::make_shared<controls::C64>())}));
    }
    MINLINEASRECCOUNT();
    SILINEACOMPLETA(false);
    // Turns on the colour question that GRIDPREGUNTACOLOR answers for marked rows.
    grid().SIPREGUNTACOLOR = true;
    // Column 2 is the label; column 1, the key, cannot be edited.
    COLUMNAACTIVA(2);
    SETUPVIDEO(rt::Value(lColour    ? 171
                         : lConcept ? 170
                                    : 169),
               columns, static_cast<int>(columns.len()));
}

// SIACEPTAR is set before the command that ends the dialog, because EDICIONETIQUETAS looks at it
// as soon as exec returns. It starts as false, so a window closed without the accept tool counts
// as cancelled.
rt::Value VETIQUETAS::OTROS(int n) {
    if (n == 400) {
        SIACEPTAR = true;
        COMANDO(windows::CMD_ELEGIR);
    } else if (n == 401) {
        SIACEPTAR = false;
        COMANDO(windows::CMD_CANCELAR);
    }
    return rt::Value();
}

// Supplies the text of the colour column, which the grid does not take from the field itself: an X
// if the current row has a colour, otherwise nothing.
rt::Value VETIQUETAS::COLUMNA(const rt::Value& symField) {
    if (symField.asString() != "COLOR") return rt::Value();
    return table_.FIELDGET(rt::Value(kColor)).asNumber() != 0 ? "X" : "";
}

void VETIQUETAS::GRIDPREGUNTACOLOR(const rt::Symbol&, bool, windows::RowColours& colours) {
    const double colour = table_.FIELDGET(rt::Value(kColor)).asNumber();
    // With a zero colour the row keeps the colours it was given.
    if (colour != 0) colours.TMPCOLORFONDO = static_cast<windows::Colour>(colour);
}

rt::Value VETIQUETAS::CAMBIACOLOR() {
    const auto current = static_cast<uint32_t>(table_.FIELDGET(rt::Value(kColor)).asNumber());
    // The leading :: reaches the global chooser; without it the name would find this method, which
    // takes no arguments. The choice is returned and not written to the table here.
    return static_cast<double>(::CAMBIACOLOR(this, current));
}

bool EDICIONETIQUETAS(QWidget* oOwner, std::vector<LabelRow>& aRows, bool lColour, bool lConcept,
                      const std::string& cCaption) {
    // Declared before the editor and so destroyed after it, which keeps the editor's reference
    // valid.
    const std::unique_ptr<data::JTABLA> table = labelsTable(aRows);
    VETIQUETAS editor(oOwner, *table, lColour, lConcept, cCaption);
    editor.exec();
    if (!editor.SIACEPTAR) return false;
    for (size_t i = 0; i < aRows.size(); ++i) {
        table->GOTO(static_cast<int64_t>(i) + 1);
        aRows[i].etiqueta = table->FIELDGET(rt::Value(kEtiqueta)).asString();
        // Only the column that was on show is copied back, with the same precedence as in the
        // constructor; the other field of the row keeps its value.
        if (lColour)
            aRows[i].color = static_cast<uint32_t>(table->FIELDGET(rt::Value(kColor)).asNumber());
        else if (lConcept)
            aRows[i].concepto = table->FIELDGET(rt::Value(kConcepto)).asString();
    }
    return true;
}

void ETIFORMATOS(QWidget* oOwner, bool lGeneral) {
    // The cast gives both branches one pointer type, so a single path serves the general and the
    // company store. The edited rows return to the store they were read from.
    startup::BASEPARAMETROS* store =
        lGeneral ? static_cast<startup::BASEPARAMETROS*>(startup::GPARGEN.get())
                 : startup::GPARAMETROS.get();
    if (!store) return;
    std::vector<LabelRow> rows = formatLabelRows(*store);
    const std::string caption =
        startup::CLLL::_TINT(texts::ETIQUETAS("TITULO_ETIQUETAS"), lGeneral);
    if (EDICIONETIQUETAS(oOwner, rows, false, true, caption)) storeFormatLabels(rows, *store);
}

VPARGENETIMAR::VPARGENETIMAR(QWidget* owner) : VPARGENPAGE(owner, etiMarResource()) {}

void VPARGENETIMAR::BUTTONCLICK(const std::string& name) {
    // The first letter alone separates marks from labels, so a mark button whose name did not
    // start with M would never reach MARCA.
    if (name.starts_with("M")) {
        auto* b = qobject_cast<QPushButton*>(control(name));
        MARCA(name, b ? gui::fromQt(b->text()) : std::string());
    } else {
        ETIQUETA(name);
    }
}

void VPARGENETIMAR::ETIQUETA(const std::string& name) {
    if (name == "ECCLIENTES")
        ETICLIPROV("EXTRA_CLI_", "CLIENTES");
    else if (name == "ECPROVEEDORES")
        ETICLIPROV("EXTRA_PROV_", "PROVEEDORES");
    else if (name == "ECFORMATOS")
        ETIFORMATOS(this, true);
}

// The prefix selects the fields both for reading and for storing, so the two calls must receive
// the same one; the word only completes the window title.
void VPARGENETIMAR::ETICLIPROV(const std::string& prefix, const std::string& word) {
    if (!startup::GPARGEN) return;
    std::vector<LabelRow> rows = extraFieldRows(*startup::GPARGEN, prefix);
    const std::string caption = texts::COMUN("ETIQUETAS_COMUNES_DE", word);
    if (EDICIONETIQUETAS(this, rows, false, false, caption))
        storeExtraFields(rows, *startup::GPARGEN, prefix);
}

// The button's table gives the code under which its marks are read and stored. A name that is not
// in markButtons opens nothing.
void VPARGENETIMAR::MARCA(const std::string& name, const std::string& caption) {
    if (!startup::GPARGEN) return;
    for (const MarkButton& b : markButtons()) {
        if (b.name != name) continue;
        const std::string code = CLAVESEGUNDBF(b.table);
        std::vector<LabelRow> rows = markRows(*startup::GPARGEN, code);
        const std::string title = texts::COMUN("MARCAS_DE", caption);
        if (EDICIONETIQUETAS(this, rows, true, false, title))
            storeMarks(rows, *startup::GPARGEN, code);
        return;
    }
}

}  // namespace admin
