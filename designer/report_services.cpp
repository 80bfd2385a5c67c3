/*
 * Keeps two pointers the designer borrows and never deletes, one to the reports' services and one
 * to the sheet list; both start null and are nulled again by the registered reset.
 */
#include "designer/report_services.h"

#include "common/services.h"

namespace designer {

namespace {
ReportServices* gReportServices = nullptr;
SheetList* gSheetList = nullptr;
const common::ResetRegistration resetServices([] {
    gReportServices = nullptr;
    gSheetList = nullptr;
});
}  // namespace

ReportServices* reportServices() {
    return gReportServices;
}

void installReportServices(ReportServices* services) {
    gReportServices = services;
}

SheetList* sheetList() {
    return gSheetList;
}

void installSheetList(SheetList* list) {
    gSheetList = list;
}

}  // namespace designer
