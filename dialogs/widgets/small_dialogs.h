#pragma once
// The small dialogs the common routines ask with: one date (VLEEFECHA, LEEFECHA), a period
// (VDESDEHASTA), a whole number (LEENUMERO) and a list of numbers (CADENANUMEROSLEE).
#include <QDialog>
#include <cstdint>
#include <string>

#include "common/lists.h"
#include "controls/widgets/edit/masked_text.h"
#include "platform/runtime/date.h"
#include "platform/runtime/value.h"
#include "windows/widgets/data_dialog.h"

namespace dialogs {

// The dialog that asks for one date.
class VLEEFECHA : public QDialog, public controls::EditOwner {
  public:
    explicit VLEEFECHA(QWidget* oOwner);
    // The edit shows dDate; nothing is accepted yet.
    void SETUP(rt::Date dDate);
    void ACEPTAR();
    bool ESCAPE() override;
    rt::Date FECHA() const { return accepted_; }
    controls::RUNDELSLE* edit() const { return edit_; }

  private:
    controls::RUNDELSLE* edit_ = nullptr;
    rt::Date accepted_;
};

// The accepted date; an empty date when the dialog was left without accepting.
rt::Date LEEFECHA(QWidget* oOwner, rt::Date dDefault, const std::string& cCaption);

// The dialog that asks for a period: a from date and a to date.
class VDESDEHASTA : public windows::JDDWUMSLE {
  public:
    explicit VDESDEHASTA(QWidget* oOwner);
    rt::Date DESDE() const;
    void DESDE(rt::Date d);
    rt::Date HASTA() const;
    void HASTA(rt::Date d);
    std::optional<bool> CONTROLERRORES() override;
    // GR_DATOS := {DESDE, HASTA}.
    void _GRABADATOS() override;
    // The date help: a message only for a period of exactly 465 days.
    void AYUDA() override { AYUDAFECHA(); }
    void AYUDAFECHA();
    windows::UMSLE* desde() const { return desde_; }
    windows::UMSLE* hasta() const { return hasta_; }

  private:
    windows::UMSLE* desde_ = nullptr;
    windows::UMSLE* hasta_ = nullptr;
};

// A whole number of up to 8 digits; 0 when cancelled or not valid.
int64_t LEENUMERO(QWidget* oOwner, const std::string& cTitle);

// A list of numbers such as "-3,5-7,9,12-", asked until it parses: the parsed list (lArray) or
// the text without blanks; nothing when cancelled.
struct NumberListReply {
    std::string text;
    NumberList list;
};
std::optional<NumberListReply> CADENANUMEROSLEE(QWidget* oOwner, const std::string& cWhat,
                                                const std::string& cDefault);

}  // namespace dialogs
