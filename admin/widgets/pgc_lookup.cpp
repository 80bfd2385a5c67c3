/*
 * Builds a modal dialog that looks an account up in an explanatory table and shows the label and
 * text found. The constructor only creates and wires the controls; SETUP must follow, because it
 * creates lookup_, on which the searches depend. From then on SETUP itself and the Buscar button
 * go through BUSCAR, which reads CUENTA and fills NOMBRE and TEXTO. Closing runs through
 * closeEvent, where the table is closed before the dialog.
 */
#include "admin/widgets/pgc_lookup.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "common/shell.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/widgets/window_translation.h"
#include "windows/commands.h"

namespace admin {

namespace {

// The names are the keys under which control() finds the built widgets, so renaming one means
// changing the constructor too. BUSCAR uses CUENTA and NOMBRE without a null check, so both must
// stay here as an edit and a label.
const gui::DialogResource& resource() {
    using gui::ControlKind;
    static const gui::DialogResource r{.name = "VPGC",
                                       .caption = "Consulta del Plan General Contable",
                                       .width = 300,
                                       .height = 170,
                                       .font = {"MS Shell Dlg", 8},
                                       .controls = {
                                           {.id = 103,
                                            .kind = ControlKind::FixedText,
                                            .name = "FIXEDTEXT1",
                                            .caption = "Cuenta :",
                                            .x = 7,
                                            .y = 9,
                                            .width = 30,
                                            .height = 10},
                                           {.id = 100,
                                            .kind = ControlKind::Edit,
                                            .name = "CUENTA",
                                            .x = 40,
                                            .y = 7,
                                            .width = 70,
                                            .height = 13,
                                            .style = gui::kTabStop},
                                           {.id = 101,
                                            .kind = ControlKind::PushButton,
                                            .name = "BUSCAR",
                                            .caption = "Buscar",
                                            .x = 115,
                                            .y = 6,
                                            .width = 50,
                                            .height = 14,
                                            .style = gui::kDefault | gui::kTabStop},
                                           {.id = 105,
                                            .kind = ControlKind::PushButton,
                                            .name = "TERMINAR",
                                            .caption = "Terminar",
                                            .x = 243,
                                            .y = 6,
                                            .width = 50,
                                            .height = 14,
                                            .style = gui::kTabStop},
                                           {.id = 104,
                                            .kind = ControlKind::FixedText,
                                            .name = "NOMBRE",
                                            .x = 7,
                                            .y = 26,
                                            .width = 286,
                                            .height = 12,
                                            .style = gui::kStaticEdge,
                                            .font = gui::FontSpec{"MS Shell Dlg", 8, true},
                                            .textColor = gui::predefinedColor(7),
                                            .backColor = gui::rgb(0, 0, 128)},
                                           {.id = 102,
                                            .kind = ControlKind::Edit,
                                            .name = "TEXTO",
                                            .x = 7,
                                            .y = 42,
                                            .width = 286,
                                            .height = 121,
                                            .backColor = gui::rgb(255, 255, 225)},
                                       }};
    return r;
}

}  // namespace

VPGC::VPGC(QWidget* oOwner) : QDialog(oOwner) {
    setModal(true);
    controls_ = gui::buildDialog(this, resource());
    CUENTA = qobject_cast<QLineEdit*>(control("CUENTA"));
    NOMBRE = qobject_cast<QLabel*>(control("NOMBRE"));
    // The explanation runs over several lines: a multi-line edit in place of the resource's.
    const QPalette colours = control("TEXTO")->palette();
    // The palette is read before the swap because it carries the resource's background, 255, 255,
    // 225, which the new QPlainTextEdit would otherwise lack.
    TEXTO = gui::takePlace(controls_, "TEXTO", new QPlainTextEdit(this));
    TEXTO->setPalette(colours);
    TEXTO->setReadOnly(true);
    TEXTO->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner lambdas copy method, since this helper's parameters are gone by the time a click
    // arrives. A name that is missing or is not a push button gets no connection.
    auto button = [this](const char* name, void (VPGC::*method)()) {
        if (auto* b = qobject_cast<QPushButton*>(control(name)))
            connect(b, &QPushButton::clicked, this,
                    [this, method] { gui::guard(this, [this, method] { (this->*method)(); }); });
    };
    button("BUSCAR", &VPGC::BUSCAR);
    button("TERMINAR", &VPGC::TERMINAR);
    startup::W(this);
}

VPGC::~VPGC() = default;

QWidget* VPGC::control(const std::string& name) const {
    // find() leaves the map unchanged for an unknown name, and qobject_cast passes the null result
    // on as null.
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// lookup_ and the text of CUENTA must both be in place before BUSCAR runs, or it would only clear
// the result. Without GPARAMETROS the table is requested with an empty string. Call this once per
// dialog: a second call would add the same shortcuts again, and Qt does not emit activated for
// ambiguous key sequences.
void VPGC::SETUP(std::string_view cAccount) {
    lookup_ = std::make_unique<PgcLookup>(
        explanatoryTable(startup::GPARAMETROS ? startup::GPARAMETROS->PGC : std::string()));
    CUENTA->setText(gui::toQt(std::string(cAccount)));
    BUSCAR();
    for (const windows::Accelerator& a : windows::acceleratorTable("LanzaUnaAyuda")) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(a.keys)), this);
        const int command = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { MENUCOMMAND(command); });
    }
}

// Gives false until SETUP has created lookup_; that test comes first, so a null pointer is not
// followed.
bool VPGC::BUSCAUNA(std::string_view cText, size_t nLength) {
    return lookup_ && lookup_->BUSCAUNA(cText, nLength);
}

// Trimming only decides whether anything was typed; the lookup receives the text as entered,
// spaces included. Blank input, or a call before SETUP, clears both result fields so that no
// earlier account's explanation stays on screen.
void VPGC::BUSCAR() {
    const std::string typed = gui::fromQt(CUENTA->text());
    if (!rt::allTrim(typed).empty() && lookup_) {
        const LookupResult result = lookup_->lookup(typed);
        NOMBRE->setText(gui::toQt(result.label));
        TEXTO->setPlainText(gui::toQt(result.text));
    } else {
        NOMBRE->clear();
        TEXTO->clear();
    }
    // With the whole account selected and focused, the next typing replaces it.
    CUENTA->selectAll();
    CUENTA->setFocus();
}

// Receives the command of each shortcut installed by SETUP; anything other than CMD_AYUDA is
// ignored.
void VPGC::MENUCOMMAND(int nId) {
    if (nId == windows::CMD_AYUDA) LANZAAYUDA("PGC", this);
}

void VPGC::TERMINAR() {
    CLOSE();
}

void VPGC::CLOSE() {
    close();
}

// TERMINAR, CLOSE and the window's close box all arrive here, so the table is closed in one place.
// lookup_ is null if SETUP did not run.
void VPGC::closeEvent(QCloseEvent* e) {
    if (lookup_) lookup_->CLOSE();
    QDialog::closeEvent(e);
}

}  // namespace admin
