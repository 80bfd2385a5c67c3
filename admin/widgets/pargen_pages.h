#pragma once
// The general-parameter dialog: a tab control with one page per group of settings. The dialog
// fills every page once when it opens and, on accept, checks and copies them back and saves
// the general parameters; the pages only show values and offer "Valores por defecto".
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "admin/pargen_pages.h"
#include "data/jtabla.h"
#include "platform/gui/widgets/resource.h"
#include "windows/grid.h"
#include "windows/widgets/data_dialog.h"

class QPixmap;
class QTabWidget;
namespace windows {
class JGRIDE;
}

namespace admin {

class VPARGENFACTURAS;
class VPARGENVIDEO;
class VPARGENETIMAR;
class VPARGENRED;
class PargenSnapshot;

// A page laid out from its resource on the pages' brush; a push button runs the page's
// method of the button's name.
class VPARGENPAGE : public QWidget {
  public:
    VPARGENPAGE(QWidget* owner, const gui::DialogResource& resource);
    // Translates the page in its own section.
    virtual void POSTINIT();
    virtual void BUTTONCLICK(const std::string& name);
    QWidget* control(const std::string& name) const;
    // Every check box, edit and choice list of the page by name; a list gives its item's value.
    PageValues values() const;
    void show(const PageValues& values);

  protected:
    // The grid that takes the place of the named placeholder; the page's owner side answers it.
    windows::JGRIDE* gridOver(const std::string& name, windows::GridOwner* owner);
    // The named button shows the picture in place of its caption.
    void setPicture(const std::string& name, const QPixmap& picture, const char* tip = nullptr);
    // The named plain edit gives way to a masked edit of that field format (e.g. "FE3N").
    void mask(const std::string& name, std::shared_ptr<const gui::FIELDSPEC> fieldSpec);

    std::map<std::string, QWidget*> controls_;
};

// A page whose controls are all bound to fields (switches and whole numbers).
class BoundPage : public VPARGENPAGE {
  public:
    BoundPage(QWidget* owner, const gui::DialogResource& resource, const PageBindings& bindings);
    void fill(const startup::RPARGEN& store);
    void copyBack(startup::RPARGEN& store) const;
    void DEFECTO();
    void BUTTONCLICK(const std::string& name) override;

  private:
    const PageBindings& bindings_;
};

// The general page of the general parameters: the main switches and the print adjustment.
class VPARGENBASE : public BoundPage {
  public:
    explicit VPARGENBASE(QWidget* owner);
};
// The additions page: invoicing, activities and which documents carry additional data.
class VPARGENMAS : public BoundPage {
  public:
    explicit VPARGENMAS(QWidget* owner);
};
// The warnings page: which of the suite's warnings are shown.
class VPARGENADVIERTE : public BoundPage {
  public:
    explicit VPARGENADVIERTE(QWidget* owner);
};

// The currency page: the two currencies, their symbols, the rate and the decimal separator.
class VPARGENMONEDA : public VPARGENPAGE {
  public:
    explicit VPARGENMONEDA(QWidget* owner);
    void POSTINIT() override;
    // The page shows the store's values, the rate with the decimals it has.
    void fill(const startup::RPARGEN& store);
};
// The backups page: how many internal backups of each period are kept, and the quick backups.
class VPARGENCS : public VPARGENPAGE {
  public:
    explicit VPARGENCS(QWidget* owner);
};

// The other-programs page: a grid of programs the suite's menu can start, with their commands.
class VPARGENOTRAS : public VPARGENPAGE, public windows::GridOwner {
  public:
    explicit VPARGENOTRAS(QWidget* owner);
    void POSTINIT() override {}  // the page has no translation step
    void LEER();
    void GRABAR();
    // The command of the current row, picked with the file chooser; nil when cancelled.
    rt::Value GRIDCOMANDO();
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    void MENOS();
    void BUTTONCLICK(const std::string& name) override;
    windows::JGRIDE* grid() const { return grid_; }
    data::JTABLA& table() { return table_; }

  private:
    windows::JGRIDE* grid_ = nullptr;
    data::JTABLA table_;
};

// The general-parameter dialog: the tab control holding every page above.
class VPARGEN : public windows::JDDWSINRED {
  public:
    explicit VPARGEN(QWidget* owner);
    ~VPARGEN() override;

    void POSTINIT();
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;

    QTabWidget* TC() const { return tc_; }
    VPARGENBASE* base() const { return base_; }
    VPARGENMAS* mas() const { return mas_; }
    VPARGENADVIERTE* advierte() const { return advierte_; }
    VPARGENMONEDA* moneda() const { return moneda_; }
    VPARGENCS* cs() const { return cs_; }
    VPARGENOTRAS* otras() const { return otras_; }
    VPARGENFACTURAS* facturas() const { return facturas_; }
    VPARGENVIDEO* video() const { return video_; }
    VPARGENETIMAR* etimar() const { return etimar_; }
    VPARGENRED* red() const { return red_; }

  private:
    // Cancelled (closed without saving): the users, labels and marks the pages changed in the
    // store go back to what they were when the dialog opened.
    void abandon();
    // Wide enough for every tab's caption.
    void fitTabs();

    QTabWidget* tc_ = nullptr;
    VPARGENBASE* base_ = nullptr;
    VPARGENMAS* mas_ = nullptr;
    VPARGENADVIERTE* advierte_ = nullptr;
    VPARGENMONEDA* moneda_ = nullptr;
    VPARGENCS* cs_ = nullptr;
    VPARGENOTRAS* otras_ = nullptr;
    VPARGENFACTURAS* facturas_ = nullptr;
    VPARGENVIDEO* video_ = nullptr;
    VPARGENETIMAR* etimar_ = nullptr;
    VPARGENRED* red_ = nullptr;
    std::unique_ptr<PargenSnapshot> snapshot_;
    bool saved_ = false;
};

}  // namespace admin
