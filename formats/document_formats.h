#pragma once
// The document formats of one document type: gathered from the three sources (standard,
// common, company), numbered and sorted; their stored text (sheet rows, then an option block
// after "|"); the per-company default format in "FormDef.txt"; the sheets a format names, and
// the plan that shares a document's records among them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/sheet.h"
#include "platform/runtime/value.h"

class QWidget;
class JPRINT;

namespace data {
class JSERVER;
}

namespace formats {

// The company registry's number of the document formats (Formdoc).
inline constexpr int kFormatTable = 23;

// One sheet row of a format text: sheet number, times (1 once, else repeated), condition
// (1 always, else only with detail records).
struct FormatRow {
    int32_t sheet = 0;
    int32_t times = 0;
    int32_t condition = 0;
    friend bool operator==(const FormatRow&, const FormatRow&) = default;
};

// A format text cut into its two parts.
struct FormatText {
    std::vector<FormatRow> rows;
    // The option lines as {key, value}, in order; nullopt when the text has no "|".
    std::optional<std::vector<std::pair<std::string, std::string>>> options;
    // The option block as stored (after the first "|", up to a further "|").
    std::string optionBlock;
};

FormatText parseFormatText(std::string_view cText);
// The value of "VISTA" or "CONFIMP": the first line wins; true when it is absent.
bool formatOptionFlag(const FormatText& text, std::string_view key);

// The fixed print device a format names (key order decides: a later "IMPRESORA" replaces a
// device built from earlier lines). Empty values are skipped.
struct FormatDevice {
    std::string printer;  // empty: the default printer
    std::optional<int32_t> paperSize;
    std::optional<int32_t> orientation;
    friend bool operator==(const FormatDevice&, const FormatDevice&) = default;
};
std::optional<FormatDevice> formatDevice(const FormatText& text);

// "FormDef.txt": records {type, source letter, number text} joined by "·".
struct DefaultFormat {
    std::string type;
    std::string letter;
    std::string number;
};
std::vector<DefaultFormat> parseDefaultFormats(std::string_view cText);
std::string writeDefaultFormats(const std::vector<DefaultFormat>& records);

// One page of a print plan.
struct PlanChunk {
    int32_t sheet = 0;    // 1-based index into the sheet list
    int32_t records = 0;  // blank records included
    bool always = false;
    friend bool operator==(const PlanChunk&, const PlanChunk&) = default;
};
struct PagePlan {
    std::vector<PlanChunk> chunks;
    // Records the sheets had no room for.
    int32_t leftOver = 0;
};
// The plan over sheets of the given capacities (detail records per page), paired with rows.
PagePlan planPages(int32_t nRecords, const std::vector<int32_t>& capacities,
                   const std::vector<FormatRow>& rows);

// The document's data as a format asks for it (besides the sheet requests of SheetOwner).
class FormatProvider : public SheetOwner {
  public:
    // The detail fields of the document.
    virtual std::vector<CLAPUFORM> FMINITRABAJO(const std::string& cWork) = 0;
    // The variables the document offers.
    virtual std::vector<OfferedVariable> FMLISTAVARIABLES() = 0;
    // Told the variable names of every sheet before printing; false: not taken (the default).
    virtual bool FMCONTROL(const std::vector<std::string>& aNames) {
        (void)aNames;
        return false;
    }
    // The number of detail records of the document.
    virtual int32_t FMNUMAPUNTES(QWidget* oOwner) = 0;
    // The document window's data server, whose position printing keeps; nullptr for none.
    virtual data::JSERVER* DB() { return nullptr; }
};

// Where finished documents go: the preview (installed by the widget layer) or the printer.
class DocumentOutput {
  public:
    virtual ~DocumentOutput() = default;
    // Shows the pages modally over the owner.
    virtual void preview(QWidget* oOwner, const std::string& cTitle, data::JSERVER& oPages,
                         JPRINT& oDevice, bool lTest) = 0;
    // Prints every page on the device.
    virtual void print(QWidget* oOwner, const JPRINT& oDevice, data::JSERVER& oPages);
    // Shows a popup description (LANZAMENU) over the owner, items numbered from nFirstId; the
    // owner receives the chosen command. Nothing without widgets.
    virtual void popup(QWidget* oOwner, const rt::Value& aItems, int32_t nFirstId) {
        (void)oOwner, (void)aItems, (void)nFirstId;
    }
};
// The installed output; without one, previews go to the preview the program installed
// (printing::showPreview) and printing to the printer.
DocumentOutput& documentOutput();
// Installs an output (not owned); nullptr puts the default back.
void installDocumentOutput(DocumentOutput* output);

class CLFORMATOS;
// The document-format editor the designer installs.
class FormatEditor {
  public:
    virtual ~FormatEditor() = default;
    // Edits format p of the set (0: a new one) modally; an accepted edit leaves the format
    // record in GR_DATOS.
    virtual void VEFORMATODOC(QWidget* oOwner, int32_t p, CLFORMATOS& oFormats) = 0;
};
// The installed editor; nullptr while none is.
FormatEditor* formatEditor();
void installFormatEditor(FormatEditor* editor);

// A format's source: 1 standard, 2 common, 3 company.
inline constexpr int32_t kStandardSource = 1;
inline constexpr int32_t kCommonSource = 2;
inline constexpr int32_t kCompanySource = 3;

struct FormatEntry {
    int32_t source = 0;
    // {record number, TIPO, NUMERO, TEXTO, ENBLANCO, COPIAS, DATOS}
    rt::Value record;
};

// The document formats of one document type, from the standard, common and company sources.
class CLFORMATOS {
  public:
    CLFORMATOS(std::string_view cTipo, QWidget* oOwner, FormatProvider* oProvider);
    ~CLFORMATOS();
    CLFORMATOS(const CLFORMATOS&) = delete;
    CLFORMATOS& operator=(const CLFORMATOS&) = delete;

    const std::string& CTIPO() const { return tipo_; }
    const std::string& CTIPO(std::string cTipo) { return tipo_ = std::move(cTipo); }
    FormatProvider* OWNERFM() const { return provider_; }
    const std::vector<FormatEntry>& ADOCS();
    std::vector<OfferedVariable> ACMASVARIABLES();
    // The detail fields, empty captions filled.
    std::vector<CLAPUFORM> ACAPUNTES();

    // Builds the sheets of format p; rows of missing sheets leave aRows.
    std::vector<FORMATOHOJA> POSICIONHOJAS(int32_t p, std::vector<FormatRow>& aRows);
    std::vector<FormatRow> POSICIONPARAM(int32_t p);
    int32_t POSICIONTIPO(int32_t p);
    int32_t LEEDOCS();
    // The page plan (leftOver: records no sheet took).
    PagePlan REPARTE(int32_t nRecords, std::vector<FORMATOHOJA>& aSheets,
                     const std::vector<FormatRow>& aRows);
    int32_t PORDEFECTOPOSICION();
    void PORDEFECTOGRABA(int32_t p);
    // True when declined; false when deleted or refused.
    bool BORRA(int32_t p);
    void PONGSITUACION(int32_t s) const;
    // Lets the user choose a source (lAll: the standard one too) and points the format
    // location at it: the choice's number in the list shown, 0 when cancelled.
    int32_t ELIGETIPO(bool lAll) const;
    // Stores a format (p 0: new in source s); the new count. Throws rt::RuntimeError when a
    // new format finds no free number in the source.
    int32_t GRABA(int32_t p, int32_t s, const rt::Value& aRecord);
    void MIRADOCS();
    rt::Value POSICIONDATO(int32_t p, int32_t k);
    bool POSICIONVISTAPREVIA(int32_t p);
    bool POSICIONCONFIMPRESORA(int32_t p);
    std::optional<FormatDevice> POSICIONDRIVER(int32_t p);
    std::string COPIAHOJAS(int32_t p, int32_t d);
    // Prints document cName through format p (see document_print.cpp). Throws rt::RuntimeError
    // for a call that adds to a job no earlier call opened.
    void IMPRIMEV(int32_t p, bool lTest, JPRINT* oDevice, bool lNewJob, bool lFinish,
                  std::string_view cName);
    // The format menu: its description (and the deletable count kept for MENUEDITA), then
    // shown through the output.
    rt::Value MENUDESCRIPCION();
    void MENULANZA();
    void MENUEJECUTA(int32_t nCommand, std::string_view cName);
    void MENUEDITA(int32_t e);
    void MENUEDMODIFICAR(int32_t p);
    void MENUEDBORRAR(int32_t e);
    void MENUEDNUEVO(int32_t s);
    void MENUEDCOPIADE(int32_t s, int32_t p);
    void MENUEDITAUNO(int32_t p, int32_t s);
    // PORDEFECTOIMPRIME: prints through the default format, else shows the menu.
    void PORDEFECTOIMPRIME(std::string_view cName);

    // The page table of the job under way; nullptr between jobs.
    data::JSERVER* pageTable() const { return pages_.get(); }

    // The folder of source s.
    static std::string sourceFolder(int32_t s);
    static std::string sourceLetter(int32_t s);

  private:
    const FormatEntry& entry(int32_t p);
    std::string formatText(int32_t p);
    std::string defaultFile() const;

    std::string tipo_;
    QWidget* owner_ = nullptr;
    FormatProvider* provider_ = nullptr;
    bool read_ = false;
    int32_t deletable_ = 0;
    std::vector<FormatEntry> docs_;
    std::unique_ptr<data::JSERVER> pages_;
};

}  // namespace formats
