#pragma once
// VIMPORTA: the choice of a source (another company, the base company, the models or the common
// folder) and of the definition records to copy from it into the open company, ticked in a list
// with check boxes. Accepting imports the ticked rows.
#include <optional>
#include <string>
#include <vector>

#include "admin/import_definitions.h"
#include "windows/widgets/data_dialog.h"

class QLabel;

namespace windows {
class JLISTVIEW;
}

namespace admin {

// The import of definitions: a source company or folder and the ticked records to copy.
class VIMPORTA : public windows::JDDWSINRED, public ImportDefinitions {
  public:
    explicit VIMPORTA(QWidget* oOwner);

    void POSTINIT();
    // The caller's title, table number (15, 3, 8, 10, 6, 19 or 24) and type code.
    void SETUP2(const std::string& cTitle, int nTable, const std::string& cType);
    void EMPRESA();
    void BASE();
    void MODBASE() { BASE(); }
    void MODELOS();
    void MODCOMUN();
    void TODO();
    void NADA();
    void ESCRIBELV();
    // Refuses, keeping the dialog open, ticked rows whose numbers would overflow.
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;

    QLabel* IMPORTARDESDE = nullptr;
    windows::JLISTVIEW* LV = nullptr;

  private:
    std::vector<bool> ticked() const;
    void choose(int nSource, const std::string& cCaption);
};

}  // namespace admin
