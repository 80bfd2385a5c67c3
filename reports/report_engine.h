#pragma once
// The list-report engine: what the report dialog holds and does once the user has chosen the
// columns. It reads the caller's records into the report data and totals tables, plans the
// pages, builds the report sheet from a pre-format, renders pages as the sheet's owner, and
// exports. The dialog wraps it and keeps its edits in the fields below.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/jserver.h"
#include "formats/sheet.h"
#include "printing/jprint.h"
#include "printing/page_table.h"
#include "reports/report_column.h"
#include "reports/row_control.h"

class QWidget;

namespace reports {

class ReportEngine;

// The object that answers a report's record and value requests when they do not go to the
// owner window (the text-line report passes itself).
class ReportCaller {
  public:
    virtual ~ReportCaller() = default;
    // The automatic pre-format type of a multi-level report, 1 to 4.
    virtual int32_t TIPOPREFORMATO() const { return 2; }
};

// {kind, count}: "RG" a run of data records, otherwise one control record of that code.
using RecordPlan = std::vector<std::pair<std::string, int64_t>>;

// One page: records of the data table it consumes, detail rows it prints, first record.
struct PagePlan {
    int64_t records = 0;
    int64_t rows = 0;
    int64_t first = 0;
    friend bool operator==(const PagePlan&, const PagePlan&) = default;
};

// A pre-format sheet of the list: {name, record number, sheet number, column gap}.
struct PreformatRow {
    std::string name;
    int64_t record = 0;
    int32_t number = 0;
    double gap = 0.0;
};

// Runs the job of a script export: the job key file and the generator (filled by the merge
// subsystem's job object at start-up; tests record the calls).
class ReportJob {
  public:
    virtual ~ReportJob() = default;
    // A new job key file; false when it cannot be written.
    virtual bool CREAFICHERO() = 0;
    // One key: class "C" (job parameters), key, value (a text or a number).
    virtual void GRABA(const std::string& cClass, const std::string& cKey,
                       const rt::Value& value) = 0;
    virtual void GRABACOMUNES() = 0;
    virtual void CIERRA() = 0;
    // Runs the generator on the job; removes cDestination first and opens it when it succeeds.
    virtual void LANZA(const std::string& cDestination) = 0;
};
using ReportJobFactory = std::function<std::unique_ptr<ReportJob>()>;
void setReportJobFactory(ReportJobFactory factory);

// Sets the process-wide format location to a folder for its lifetime and puts the former one
// back (closing the sheets table both times it changes), so reading the common pre-formats never
// leaves later document printing on the common folder.
class FormatLocationGuard {
  public:
    explicit FormatLocationGuard(const std::string& folder);
    ~FormatLocationGuard();
    FormatLocationGuard(const FormatLocationGuard&) = delete;
    FormatLocationGuard& operator=(const FormatLocationGuard&) = delete;

  private:
    std::string former_;
    bool changed_ = false;
};

class ReportEngine : public formats::SheetOwner, public printing::PageBuilder {
  public:
    ReportEngine();
    ~ReportEngine() override;
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // --- fields of the report dialog the engine reads ---
    uint32_t NAUTDECIMALES = 2;
    double DSEPAPUNTES = 0.3;
    // The record call-back: lFirst -> a code, or an array whose first element is the code.
    std::function<rt::Value(bool lFirst)> SNUEVOREGISTRO;
    // The value call-back: a column's key (or DCON) -> its value for the current record.
    std::function<rt::Value(const rt::Symbol& key, ReportEngine& report)> SFUNCION;
    std::vector<CLCOLREPORT> ACOLUMNAS;
    std::vector<int32_t> ASELIMPRIMIR;  // 1-based positions in ACOLUMNAS, print order
    std::vector<std::pair<int32_t, std::string>> ASELDISPONIBLES;
    RecordPlan AREGISTROS{{"RG", 0}};
    RecordPlan AREGISTROSTOT{{"RG", 0}};
    data::JSERVER* OSERVER = nullptr;
    bool LSERVER = false;
    std::string CFICHERODATOS;
    std::string CFICHEROTOTALES;
    bool SISINLINEAS = false;
    bool SIDCONREGISTRO = false;
    uint32_t NTRABAJO = 0;
    int32_t NPREFORMATO = 0;
    JPRINT* OJPRINT = nullptr;
    std::vector<PreformatRow> APREFORMATOS;
    bool SIRELEER = true;
    bool SIMULTINIVEL = false;
    ReportCaller* OBJPADRE = nullptr;

    // Texts of the dialog's edits (CP1252); the dialog keeps them current.
    std::string CTITULOGENERAL;
    std::string CTITULOTRABAJO;
    std::string CFECHA;
    std::string CPAGINAINICIAL = "1";
    std::string CTOTALPAGINAS;
    // The name of the owner window: which export scripts are offered.
    std::string CCONTEXTO;
    // Parents message boxes, wait windows, file dialogs and the preview.
    QWidget* OWINDOW = nullptr;
    // Ends a cell edit of the dialog's column grid before the data is read.
    std::function<void()> STOPEDIT;

    // --- columns ---
    // Printed column k (1-based).
    CLCOLREPORT& printed(size_t k);
    const CLCOLREPORT& printed(size_t k) const;
    bool NOMISMONIVEL(size_t i, size_t j) const;
    // Sorts the printed columns by level (stable) and the offered ones by their column's level.
    void RECOLOCASEGUNNIVEL();
    // Control text with the caller's column numbers turned into printed positions.
    std::string COMPRUEBADCON(const std::string& cDcon) const;

    // --- data (report data and totals tables) ---
    void CREAFICHERO();

    // --- pagination, printing, preview ---
    // nCommand 100 print, 105 preview; false when no column is printed.
    bool IMPRIMIRDIFERIDO(int32_t nCommand);
    void CALCULAPAGINAS();
    void CALCULAPAGINAS1(size_t nFrom, size_t nTo);
    void CALCULAPAGINAS2(int64_t nRows);
    std::optional<std::string> IMP_HOJADIFERIDA(QWidget* oWindow, int64_t nPage,
                                                bool lSilent) override;
    rt::Value FMAPUNTE(const std::vector<formats::FieldRequest>& aFields, int32_t nRow) override;
    rt::Value FMVARIABLE(const std::string& cName) override;
    QWidget* ownerWindow() const override { return OWINDOW; }

    // --- totals sheet ---
    void IMPRIMIRTOTALES();
    rt::Value FMAPUNTETOTALES(const std::vector<formats::FieldRequest>& aFields, int32_t nRow);

    // --- pre-formats ---
    int32_t TIPOPREFORMATO() const;
    // The stored sheet text the report prints through (chosen sheet, else automatic).
    std::string preformatText();

    // --- exports ---
    // The export menu description, or nothing when no column is printed.
    rt::Value exportMenu() const;
    void EXPORTAREXEC(int32_t k);
    void EXPORTARDBF();
    void EXPORTARDBFTOTALES();
    void EXPORTAREXT(int32_t n);

    // --- state kept for rendering ---
    std::vector<PagePlan> pages;  // the page plan
    int64_t pageCount = 0;
    int64_t linesPerPage = 0;
    int64_t pageOffset = 0;
    int64_t totalPages = 0;
    bool slowFirstPage = false;
    bool printingTotals = false;
    std::unique_ptr<data::JSERVER> renderTable;  // data table (or totals table) while rendering
    std::unique_ptr<formats::FORMATOHOJA> sheet;
    formats::CLFMPREFORMATO preformat;
    std::vector<double> positions;  // p_k + offset
    std::vector<double> widths;     // w_k
    int32_t frameFrom = 1;
    int32_t frameTo = 0;
    size_t firstSubtotal = 0;           // 1-based in AVARIABLES, 0 for none
    std::vector<size_t> summedColumns;  // printed positions

    // The columns the sheet is built for (the printed ones, or the two totals columns).
    std::vector<CLCOLREPORT*> sheetColumns;
    // Builds the sheet for sheetColumns from a stored sheet text.
    void buildSheet(const std::string& cText);
    // Frame, header styles and subtotal rows before page nPage of nPages is rendered.
    void adjustPage(int64_t nPage, int64_t nPages);
    // The sheet's columns (1-based) whose right edge passes the page's: the page leaves them
    // out or cuts them.
    std::vector<size_t> columnsPastThePage() const;
    // The job title as a file name ("." -> "_"), "DATOS" when nothing is left.
    std::string CTITULOFICHERO() const;
    // The title of previews: job title, general title or the suite's name.
    std::string previewTitle() const;

  private:
    void showError(const std::string& key) const;
    std::vector<int32_t> columnIndexList() const;
    // The text of amount v in column c, its picture `digits` digits before the point.
    std::string numberText(const CLCOLREPORT& c, double v, int digits) const;
    void closeRendering();
    // A control record's header change (CA) on the sheet's header and column caption.
    void changeHeader(const Directive& d);
    void changeHeader(const std::string& cDcon);
    std::string defaultExportName() const;
    std::vector<const CLCOLREPORT*> printedColumns() const;
    std::string chooseExportFile(const std::string& defaultName) const;
    std::vector<CLCOLREPORT> totalsColumns_;
    std::vector<formats::CLAPUFORM> captions_;
};

// Fixed text of previews without any title: "Gestión QUB " ending in a non-breaking space.
extern const char* const kDefaultReportTitle;

// The twelve arguments of the list-report entry.
struct ReportRequest {
    QWidget* oOwner = nullptr;
    data::JSERVER* oServer = nullptr;
    std::function<rt::Value(bool)> symNextRecord;
    std::function<rt::Value(const rt::Symbol&, ReportEngine&)> symValue;
    std::string cGeneralTitle;
    std::string cJobTitle;
    uint32_t nJob = 0;
    std::vector<CLCOLREPORT> aColumns;
    bool lDconPerRecord = false;
    bool lNoLines = false;
    ReportCaller* oCaller = nullptr;
    int32_t nOrientation = 1;
};
// The report dialog as the entry opens it (installed by the dialog's library).
using ReportDialogOpener = std::function<void(ReportRequest)>;
void setReportDialogOpener(ReportDialogOpener opener);
// JFORMREPORT: opens the report dialog modally over the request; nothing when none installed.
void JFORMREPORT(ReportRequest request);
// Whether a report dialog is installed for JFORMREPORT to open.
bool reportDialogInstalled();
// Stores the entry's arguments in an engine (titles trimmed), as the dialog's set-up does first.
void applyRequest(ReportEngine& engine, ReportRequest request);
// A record call-back that walks every record of the table from the top, in its current order.
std::function<rt::Value(bool lFirst)> everyRecord(data::JSERVER& table);

// The automatic pre-format text for a printer set-up (null: the default page) and a type.
std::string PREFORMATOAUTO(const JPRINT* oJPrint, int32_t nType);
// Same, by the page height in tenths of a millimetre.
std::string PREFORMATOAUTO(int32_t nAltoDm, int32_t nType);

}  // namespace reports
