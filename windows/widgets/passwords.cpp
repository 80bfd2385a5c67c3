/*
 * Builds two password dialogs from resources written in code and packs what was typed into a
 * result array. Each constructor swaps the resource's plain password edits for SLEMIRAENTERPASS,
 * which hands Esc, Enter and Tab to the dialog that owns it. SETUP1 then loads the starting state,
 * and _GRABADATOS writes the answer, to GR_DATOS for the user dialog and to GR_DATOSLEE for the
 * change dialog. LEEPASSWORDUSUARIO performs the whole run of the first; the second leaves its
 * exec to the caller.
 */
#include "windows/widgets/passwords.h"

#include <QKeyEvent>

#include "common/dialog_result.h"
#include "common/texts.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"
#include "windows/widgets/grid.h"

namespace windows {

namespace {

constexpr gui::ColorRef kCream = gui::rgb(255, 248, 220);
constexpr gui::ColorRef kBlue = gui::rgb(80, 149, 182);
constexpr gui::ColorRef kListBack = gui::rgb(224, 227, 228);
constexpr gui::ColorRef kListText = gui::rgb(0, 64, 128);
constexpr uint32_t kPasswordStyle = gui::kPassword | gui::kUpperCase | gui::kTabStop;

// The resource's plain edit of that name gives way to a password edit in its place.
SLEMIRAENTERPASS* passwordEdit(JDDW* dialog, std::map<std::string, QWidget*>& controls,
                               const std::string& name) {
    return gui::takePlace(controls, name, new SLEMIRAENTERPASS(dialog));
}

}  // namespace

SLEMIRAENTERPASS::SLEMIRAENTERPASS(QWidget* owner) : RUNDELSLE(owner) {
    setEchoMode(QLineEdit::Password);
    gui::makeUpperCase(this);
}

bool SLEMIRAENTERPASS::DISPATCH(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = JGRIDE::virtualKey(*static_cast<QKeyEvent*>(e));
        // The owner is looked up at each key press; without one, the three keys fall through to
        // the base class like any other. Returning true ends the handling here, so the base does
        // not act on the same key a second time.
        JDDWUMSLE* owner = chainOwnerOf(this);
        if (owner && key == VK_ESCAPE) {
            owner->PULSADOESCAPE();
            return true;
        }
        if (owner && (key == VK_RETURN || key == VK_TAB)) {
            owner->PULSADOENTER(this);
            return true;
        }
    }
    return RUNDELSLE::DISPATCH(e);
}

gui::DialogResource passwordUserResource() {
    const gui::FontSpec bold10{"Microsoft Sans Serif", 10, true};
    gui::DialogResource r{.name = "VPASSWORDUSUARIO",
                          .width = 238,
                          .height = 64,
                          .font = {"MS Shell Dlg", 8},
                          .backColor = kCream};
    // The caption with \xF1 is split in two because a hex escape swallows every hex digit after
    // it: written in one piece, \xF1a would be read as the single number 0xF1A instead of a letter
    // followed by "a".
    r.controls = {
        {.id = 100,
         .kind = gui::ControlKind::Edit,
         .name = "PASSWORD",
         .x = 84,
         .y = 40,
         .width = 133,
         .height = 12,
         .style = kPasswordStyle},
        {.id = 101,
         .kind = gui::ControlKind::FixedText,
         .name = "TEXTO",
         .caption = "Contrase\xF1"
                    "a :",
         .x = 1,
         .y = 40,
         .width = 79,
         .height = 12,
         .style = gui::kRight,
         .font = bold10,
         .backColor = kCream},
        {.id = 102,
         .kind = gui::ControlKind::FixedText,
         .name = "TEXTO1",
         .caption = "Usuario :",
         .x = 0,
         .y = 17,
         .width = 80,
         .height = 12,
         .style = gui::kRight,
         .font = bold10,
         .backColor = kCream},
        {.id = 103,
         .kind = gui::ControlKind::ComboBox,
         .name = "USUARIO",
         .x = 84,
         .y = 15,
         .width = 133,
         .height = 137,
         .style = gui::kTabStop,
         .font = bold10,
         .textColor = kListText,
         .backColor = kListBack},
        {.id = 104,
         .kind = gui::ControlKind::CheckBox,
         .name = "EXCLUSIVO",
         .caption = "Exclusivo",
         .x = 154,
         .y = 5,
         .width = 63,
         .height = 9,
         .style = gui::kRight | gui::kTabStop,
         .font = gui::FontSpec{"Microsoft Sans Serif", 8, true},
         .textColor = kListText,
         .backColor = kCream},
    };
    return r;
}

gui::DialogResource changePasswordResource() {
    const gui::FontSpec bold8{"MS Sans Serif", 8, true};
    // Right-aligned labels end at 4 + 109 = 113 and the edits start at 117, which leaves a gap of
    // 4 units; a change to either x or width has to keep them apart.
    auto text = [&](int id, const char* name, const char* caption, int y) {
        return gui::ControlResource{.id = id,
                                    .kind = gui::ControlKind::FixedText,
                                    .name = name,
                                    .caption = caption,
                                    .x = 4,
                                    .y = y,
                                    .width = 109,
                                    .height = 12,
                                    .style = gui::kRight,
                                    .font = bold8,
                                    .backColor = kBlue};
    };
    auto edit = [](int id, const char* name, int y) {
        return gui::ControlResource{.id = id,
                                    .kind = gui::ControlKind::Edit,
                                    .name = name,
                                    .x = 117,
                                    .y = y,
                                    .width = 63,
                                    .height = 12,
                                    .style = kPasswordStyle};
    };
    gui::DialogResource r{.name = "VCAMBIAPASSWORD",
                          .caption =
                              "Cambio de contrase\xF1"
                              "a",
                          .width = 200,
                          .height = 84,
                          .font = {"MS Sans Serif", 8},
                          .backColor = kBlue};
    // Each label repeats the y of its edit (12, 40 or 63) to stay on the same row, although the
    // ids run in another order. The group box, 5 units high from y 27, fits between the old
    // password's row, which ends at 24, and the new one's at 40.
    r.controls = {
        edit(100, "ANTIGUA", 12),
        edit(101, "NUEVA", 40),
        edit(102, "REPITE", 63),
        text(103, "TEXTO",
             "Nueva contrase\xF1"
             "a :",
             40),
        text(104, "TEXTO1",
             "Repita nueva contrase\xF1"
             "a :",
             63),
        text(105, "TEXTO2",
             "Antigua contrase\xF1"
             "a :",
             12),
        {.id = 106,
         .kind = gui::ControlKind::GroupBox,
         .name = "GROUPBOX1",
         .x = 0,
         .y = 27,
         .width = 200,
         .height = 5},
    };
    return r;
}

VPASSWORDUSUARIO::VPASSWORDUSUARIO(QWidget* oOwner) : JDDWUMSLE(oOwner, passwordUserResource()) {
    PASSWORD = passwordEdit(this, controls_, "PASSWORD");
    // These casts are unchecked, so the names and control kinds must agree with
    // passwordUserResource.
    USUARIO = static_cast<QComboBox*>(control("USUARIO"));
    EXCLUSIVO = static_cast<QCheckBox*>(control("EXCLUSIVO"));
    EXCLUSIVO->setLayoutDirection(Qt::RightToLeft);  // its text on the left
    setWindowIcon(controls::QUBV());
    startup::W(this);
    connect(USUARIO, &QComboBox::currentIndexChanged, this, [this] { LISTBOXSELECT(); });
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's own click moves
    // the focus; the setChecked calls in SETUP1 and LISTBOXSELECT do not.
    connect(EXCLUSIVO, &QCheckBox::clicked, this, [this] { BUTTONCLICK(); });
}

void VPASSWORDUSUARIO::SETUP1(const std::vector<std::string>& aUsers, bool lShowExclusive,
                              bool lExclusive) {
    offerExclusive_ = lShowExclusive;
    // Clearing and filling the list changes the current index (the first addItem into an empty
    // combo box already selects it), and each change would run LISTBOXSELECT and move the focus.
    // The blocker lasts until the function returns, so the state of the exclusive box is set by
    // hand below.
    const QSignalBlocker quiet(USUARIO);
    USUARIO->clear();
    for (const std::string& user : aUsers)
        USUARIO->addItem(gui::toQt(user));
    USUARIO->setCurrentIndex(aUsers.empty() ? -1 : 0);
    EXCLUSIVO->setChecked(lShowExclusive && lExclusive);
    // With no users the index is -1, not 0, so the box stays hidden even when it is offered.
    EXCLUSIVO->setVisible(lShowExclusive && USUARIO->currentIndex() == 0);
}

void VPASSWORDUSUARIO::LISTBOXSELECT() {
    if (offerExclusive_) {
        const bool first = USUARIO->currentIndex() == 0;
        // Unticked before it is hidden, so a tick made for the first name cannot be saved with
        // another one; coming back to the first name shows the box empty.
        if (!first) EXCLUSIVO->setChecked(false);
        EXCLUSIVO->setVisible(first);
    }
    PASSWORD->setFocus();
}

void VPASSWORDUSUARIO::BUTTONCLICK() {
    PASSWORD->setFocus();
}

void VPASSWORDUSUARIO::_GRABADATOS() {
    // The combo box counts from 0 and the result from 1: the second name has index 1 and gives 2,
    // and no selection, index -1, gives 0. A box that was not offered is reported as false.
    GR_DATOS = rt::Value::array({USUARIO->currentIndex() + 1,
                                 rt::upper(rt::allTrim(gui::fromQt(PASSWORD->text()))),
                                 offerExclusive_ && EXCLUSIVO->isChecked()});
}

void LEEPASSWORDUSUARIO(QWidget* oOwner, const std::string& cCaption,
                        const std::vector<std::string>& aUsers, bool lShowExclusive,
                        bool lExclusive) {
    VPASSWORDUSUARIO dialog(oOwner);
    dialog.setWindowTitle(gui::toQt(cCaption));
    // This dialog's SETUP1 does not call SETUP, as the change dialog's does, so both calls are
    // needed here. The value of exec is dropped; callers learn the outcome from GR_DATOS.
    dialog.SETUP(201, rt::Value(), rt::Value(), "EntradaUsuario");
    dialog.SETUP1(aUsers, lShowExclusive, lExclusive);
    dialog.exec();
}

VCAMBIAPASSWORD::VCAMBIAPASSWORD(QWidget* oOwner) : JDDWUMSLE(oOwner, changePasswordResource()) {
    ANTIGUA = passwordEdit(this, controls_, "ANTIGUA");
    NUEVA = passwordEdit(this, controls_, "NUEVA");
    REPITE = passwordEdit(this, controls_, "REPITE");
    startup::W(this);
}

void VCAMBIAPASSWORD::SETUP1(const std::string& cOld) {
    // The first element tells the caller whether there is a new password: it stays 0 unless
    // _GRABADATOS replaces the array with one that starts with 1.
    GR_DATOSLEE = rt::Value::array({rt::Value(0)});
    old_ = cOld;
    SETUP(201, rt::Value(), rt::Value(), "EntradaCambio");
    ANTIGUA->clear();
}

std::optional<bool> VCAMBIAPASSWORD::CONTROLERRORES() {
    const std::string old = rt::rTrim(gui::fromQt(ANTIGUA->text()));
    // Trailing blanks are ignored on both sides, but leading blanks and case count. As the edit
    // types capitals, a cOld with lower-case letters would not match.
    if (old != rt::rTrim(old_)) {
        startup::MUESTRAERRORF(this,
                               common::texts::VARIOS("CONTRASE\xD1"
                                                     "AS_ERROR_ANTIGUA"),
                               ANTIGUA);
        return false;
    }
    const std::string fresh = rt::rTrim(gui::fromQt(NUEVA->text()));
    if (fresh != rt::rTrim(gui::fromQt(REPITE->text()))) {
        startup::MUESTRAERRORF(this,
                               common::texts::VARIOS("CONTRASE\xD1"
                                                     "AS_ERROR_NO_COINCIDEN"),
                               NUEVA);
        return false;
    }
    // The repetition is already known to match, so both are empty or hold only blanks here. The
    // answer to the question becomes the result of the check.
    if (fresh.empty())
        return PREGUNTA(this, common::texts::VARIOS("CONTRASE\xD1"
                                                    "AS_ERROR_NO_NUEVA"));
    return true;
}

void VCAMBIAPASSWORD::_GRABADATOS() {
    GR_DATOSLEE = rt::Value::array({1, rt::rTrim(gui::fromQt(NUEVA->text()))});
}

}  // namespace windows
