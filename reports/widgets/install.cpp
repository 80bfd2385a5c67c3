/*
 * Connects list reports to the sheet designer: a stateless adapter forwards the designer's two
 * requests to this layer's own functions.
 */
#include "reports/widgets/install.h"

#include "designer/report_services.h"
#include "designer/widgets/install.h"
#include "reports/report_engine.h"
#include "reports/widgets/form_report_dialog.h"
#include "reports/widgets/preformat_editor.h"

namespace reports {

namespace {

class ListReportServices : public designer::ReportServices {
  public:
    bool VPREFORMATO(QWidget* oOwner, formats::FORMATOHOJA& oSheet) override {
        return editPreformat(oOwner, oSheet);
    }
    std::string PREFORMATOAUTO(const JPRINT* oJPrint, int32_t nType) override {
        return reports::PREFORMATOAUTO(oJPrint, nType);
    }
};

}  // namespace

void installWindows() {
    designer::installWindows();
    installFormReportDialog();
    // Static, so the address handed over stays valid after this call returns and is the same on a
    // repeated call.
    static ListReportServices services;
    designer::installReportServices(&services);
}

}  // namespace reports
