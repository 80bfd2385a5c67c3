#pragma once
// What the list reports lend the sheet designer and what they ask of its sheet list. The list
// reports sit above the designer: they install their half at start-up, the window that shows
// the sheet list installs the other; while one is missing its callers do nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class JPRINT;

namespace formats {
class FORMATOHOJA;
}

namespace designer {

class ReportServices {
  public:
    virtual ~ReportServices() = default;
    // The pre-format editor over the sheet being designed: true when the user accepted and
    // the sheet changed (in memory only).
    virtual bool VPREFORMATO(QWidget* oOwner, formats::FORMATOHOJA& oSheet) = 0;
    // The stored-sheet text of the automatic pre-format of a type, for the page of oJPrint.
    virtual std::string PREFORMATOAUTO(const JPRINT* oJPrint, int32_t nType) = 0;
};

// The installed services; nullptr while none are.
ReportServices* reportServices();
void installReportServices(ReportServices* services);

// The sheet list of one sheet type as a chooser (EDICIONFORMATOSHOJA).
struct SheetListRequest {
    QWidget* oOwner = nullptr;
    std::string cTipo;
    bool lEdit = true;
    bool lCloseOnly = false;
    std::vector<std::string> aDetailFields;
    std::vector<std::pair<std::string, std::string>> aVariables;  // {caption, name}
    bool lEditable = true;
    const JPRINT* oJPrint = nullptr;
    int32_t nPreformatType = 0;
};

class SheetList {
  public:
    virtual ~SheetList() = default;
    // Shows the list modally; a chosen sheet's record array {record number, TIPO, NUMERO,
    // TEXTO, DATOS} is left in GR_DATOS, nothing when none was chosen.
    virtual void EDICIONFORMATOSHOJA(const SheetListRequest& request) = 0;
};

// The installed sheet list; nullptr while none is.
SheetList* sheetList();
void installSheetList(SheetList* list);

}  // namespace designer
