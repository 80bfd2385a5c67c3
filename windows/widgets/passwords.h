#pragma once
// The user-and-password dialog and the change-password dialog. They only collect and compare
// texts: the list of users and their passwords belongs to the general parameters, and the
// caller checks or stores what comes back.
#include <QCheckBox>
#include <QComboBox>
#include <string>
#include <vector>

#include "controls/widgets/edit/masked_text.h"
#include "platform/gui/widgets/resource.h"
#include "windows/widgets/data_dialog.h"

namespace windows {

// The password edit: masked, typed in capitals; Esc goes to its dialog's PULSADOESCAPE, Enter
// and Tab to its PULSADOENTER.
class SLEMIRAENTERPASS : public controls::RUNDELSLE {
  public:
    explicit SLEMIRAENTERPASS(QWidget* owner);
    bool DISPATCH(QEvent* event) override;
};

// The resources "vPasswordUsuario" and "vCambiaPassword".
gui::DialogResource passwordUserResource();
gui::DialogResource changePasswordResource();

// The user-and-password dialog: a user chosen from the list and the password typed.
class VPASSWORDUSUARIO : public JDDWUMSLE {
  public:
    explicit VPASSWORDUSUARIO(QWidget* oOwner);

    // Fills the list, selects its first name, offers or hides the exclusive box.
    void SETUP1(const std::vector<std::string>& aUsers, bool lShowExclusive,
                bool lExclusive = false);
    // The box shows only while the first name is selected (when offered at all); the focus
    // goes back to the password.
    void LISTBOXSELECT();
    void BUTTONCLICK();
    // GR_DATOS := {position in the list from 1 (0 for none), password trimmed and upper-cased,
    // the box's state}.
    void _GRABADATOS() override;

    SLEMIRAENTERPASS* PASSWORD = nullptr;
    QComboBox* USUARIO = nullptr;
    QCheckBox* EXCLUSIVO = nullptr;

  private:
    bool offerExclusive_ = false;
};

// Runs VPASSWORDUSUARIO modally over oOwner with screen 201 and help "EntradaUsuario"; the
// answer is in GR_DATOS ({0} when cancelled).
void LEEPASSWORDUSUARIO(QWidget* oOwner, const std::string& cCaption,
                        const std::vector<std::string>& aUsers, bool lShowExclusive,
                        bool lExclusive);

// The change-password dialog: the old password, the new one and its repetition.
class VCAMBIAPASSWORD : public JDDWUMSLE {
  public:
    explicit VCAMBIAPASSWORD(QWidget* oOwner);

    // GR_DATOSLEE := {0}; keeps cOld (the current password) and sets the dialog up.
    void SETUP1(const std::string& cOld);
    // The old password must match, then the new one its repetition; an empty new one is asked
    // about.
    std::optional<bool> CONTROLERRORES() override;
    // GR_DATOSLEE := {1, the new password without trailing blanks}.
    void _GRABADATOS() override;

    SLEMIRAENTERPASS* ANTIGUA = nullptr;
    SLEMIRAENTERPASS* NUEVA = nullptr;
    SLEMIRAENTERPASS* REPITE = nullptr;

  private:
    std::string old_;
};

}  // namespace windows
