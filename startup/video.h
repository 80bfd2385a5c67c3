#pragma once
// The screen-layout memory: for every chain of open windows (the window sequence), where the
// innermost window was, how many grid rows it showed and how wide its columns were; kept in the
// common folder's "Video" table and shared with the suite's other programs. It also holds the
// column captions the user gave list windows, in "VideoTrad".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/value.h"

class QWidget;

namespace data {
class JTABLA;
}
#include "startup/window_position.h"

namespace startup {

// One remembered layout.
struct LayoutRecord {
    std::string SECUENCIA;  // the window sequence
    int32_t X = 0;
    int32_t Y = 0;
    int32_t NUMREGS = 0;
    std::string CAMPOS;  // column text
    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// A visible grid column: its field name and width in pixels.
struct ColumnWidth {
    std::string field;
    int pixels = 0;
};

// The column text of a list window: per column "FIELD·q.r" and CR LF, where q and r are the
// quotient and the rest of 10 × width by the pixel width of ten characters of the grid's font.
std::string columnWidthText(const std::vector<ColumnWidth>& columns, int tam10x);
// A stored width ("14.20") in pixels for the current font: (q × tam10x + r) div 10; nullopt
// when q is 0 or the text has no ".".
std::optional<int> storedColumnWidth(std::string_view widthText, int tam10x);

// A column caption the user chose.
struct CaptionOverride {
    std::string field;  // upper case
    std::string caption;
    friend bool operator==(const CaptionOverride&, const CaptionOverride&) = default;
};

// The screen-layout memory: where each window was, its grid rows and its column widths.
class DATOSVIDEO {
  public:
    // cPath: Windows-form path of the Video table without extension. Reads both tables.
    explicit DATOSVIDEO(std::string_view cPath);

    // Window sequence.
    void PUSHSECUENCIA(std::string_view code);
    void POPSECUENCIA();
    // Position (from 1) of the record of the current sequence; 0 when none.
    size_t BUSCASECUENCIA() const;

    // Remembers the window of the current sequence at its screen rectangle.
    void AGREGA(const WindowPosition& window, int32_t rowCount, std::string columnText);
    void AGREGAVENTANA(const WindowPosition& window);
    void AGREGAGRID(const WindowPosition& window, const std::vector<ColumnWidth>& columns,
                    int32_t rowCount, int tam10x);
    // The main window: its size as the column text, "width·height".
    void AGREGASHELL(const WindowPosition& window);

    // {field name, width text} of the current sequence's columns, in order.
    std::vector<std::pair<std::string, std::string>> LISTACAMPOS() const;
    // The remembered row count, whatever it is; nDefault when nothing is remembered.
    int32_t NUMREGS(int32_t nDefault) const;
    // The remembered origin of the current sequence.
    std::optional<StoredOrigin> storedOrigin() const;
    // The record of the current sequence, or nullptr.
    const LayoutRecord* currentRecord() const;

    // Merges the table into memory; creates a missing table, or replaces one of another layout.
    void LEEVIDEO();
    // Creates the empty table, replacing any file of that name.
    bool CREAVIDEO();
    // When the memory changed, writes the layouts it changed since it last read or saved the
    // table over those the table holds by then: what other programs saved meanwhile stays. A
    // table that cannot be opened leaves the memory marked changed.
    void GRABAR();
    void ZAP();

    // Caption overrides.
    void TRADLEE();
    // Writes the windows' overrides AVIDEOTRAD changed since they were read or saved over
    // those the table holds by then; false when it could not (no table at start-up, or held by
    // another program): the overrides then live in memory only.
    bool TRADGRABA();
    // The overrides of the current window, or of the window coded cCode.
    std::vector<CaptionOverride> TRADLISTA() const;
    std::vector<CaptionOverride> TRADLISTA(std::string_view cCode) const;
    // Applies the overrides to column definitions (arrays whose element 1 is the field name
    // and element 4 the header).
    void TRADDLV(const rt::Value& aDLV) const;
    void TRADDLV(const rt::Value& aDLV, std::string_view cCode) const;
    // Lets the user give the columns aDLV of the current list window captions of their own;
    // true when accepted (the overrides are then saved and applied to aDLV). False without an
    // editor window installed.
    bool TRADEDITA(QWidget* oOwner, const rt::Value& aDLV);

    // The editor's window over its table {CLAVE, NOMBRE}: it leaves the dialog result empty
    // when cancelled. The window lives above start-up, so the program installs it.
    using CaptionEditorWindow = std::function<void(QWidget* oOwner, data::JTABLA& table)>;
    CaptionEditorWindow captionEditorWindow = programCaptionEditor();
    // What every layout memory made from now on starts with: the program installs it once,
    // before start-up makes the process's layout memory.
    static CaptionEditorWindow& programCaptionEditor();

    std::vector<LayoutRecord> AVIDEO;
    std::string FICHEROVIDEO;
    bool CAMBIADO = false;
    std::string SECUENCIAACTUAL;
    std::vector<std::pair<std::string, std::string>> AVIDEOTRAD;
    std::string FICHEROTRAD;
    std::string VENTANAACTUAL;
    int32_t MAXX = 0, MAXY = 0;
    int32_t BORDEX = 0, BORDEY = 0;
    int32_t MAXCLX = 0, MAXCLY = 0;
    int32_t VSCROLLX = 0, VSCROLLY = 0;
    int32_t CABECERAY = 0, CABECERAX = 0;

  private:
    // The layouts and overrides as this memory last read or saved them: what differs from
    // them is this program's own change, the only thing its saves write.
    std::vector<LayoutRecord> knownLayouts_;
    std::vector<std::pair<std::string, std::string>> knownCaptions_;
};

// The process's layout memory, made by start-up over the common folder's "Video".
extern std::unique_ptr<DATOSVIDEO> GVIDEO;

}  // namespace startup
