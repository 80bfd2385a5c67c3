#pragma once
// The reminder windows: the viewer VAVISOS over AvisosViewerCore, the editor VEAVISOS, and the
// reminder check MIRARAVISOS that the framework's command 7301 runs through the dialog service.
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "common/widgets/popup_menu.h"
#include "controls/widgets/edit/masked_text.h"
#include "dialogs/reminders.h"
#include "windows/widgets/data_dialog.h"

class QLabel;
class QPushButton;

namespace dialogs {

// The reminder viewer: steps through the due reminders, moves, changes or deletes them.
class VAVISOS : public QDialog, public AvisosViewerCore, public common::CommandTarget {
  public:
    explicit VAVISOS(QWidget* oOwner);
    // The list shown and whether the viewer stays open with nothing due.
    void SETUP(CLAVISOS& oAvisos, bool lForce);
    void MENUCOMMAND(int nId) override;
    // The buttons: each runs the viewer operation of its name.
    void PULSADO(const std::string& name);

    QLabel* mensaje() const;
    QLabel* quedan() const;
    QPushButton* button(const std::string& name) const;

    // Ends the viewer, saving as CLOSE decides.
    void done(int r) override;

  protected:
    QWidget* viewerWindow() override { return this; }
    void endDialog() override;
    rt::Date askDate(rt::Date dDate) override;
    void runEditor(const std::string& cMessage, rt::Date dDate, double nDays) override;
    void showState() override;

  private:
    std::map<std::string, QWidget*> controls_;
};

// The editor of one reminder: its text, date and days of notice.
class VEAVISOS : public windows::JDDW {
  public:
    explicit VEAVISOS(QWidget* oOwner);
    // The edits filled with a reminder's text, date and days.
    void SETUP2(const std::string& cMessage, rt::Date dDate, double nDays);
    std::optional<bool> CONTROLERRORES() override;
    // GR_DATOS := {text, date, days}.
    void _GRABADATOS() override;
    void MENUCOMMAND(int nId) override;

    controls::RUNDELSLE* MENSAJE() const { return mensaje_; }
    controls::RUNDELSLE* FECHA() const { return fecha_; }
    controls::RUNDELSLE* PREAVISO() const { return preaviso_; }

  private:
    controls::RUNDELSLE* mensaje_ = nullptr;
    controls::RUNDELSLE* fecha_ = nullptr;
    controls::RUNDELSLE* preaviso_ = nullptr;
};

// CLAVISOS:LANZAR: the viewer over the list, modal and centred, when a reminder is due or
// when forced.
void LANZAR(CLAVISOS& oAvisos, bool lForce);
// The reminder check over the common folder's Avisos.dbf.
void MIRARAVISOS(QWidget* oOwner, bool lForce);

}  // namespace dialogs
