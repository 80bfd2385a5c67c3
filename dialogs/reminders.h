#pragma once
// The installation's reminders without windows: CLAVISOS holds the list of Avisos.dbf sorted by
// date, finds the due ones and writes the list back; AvisosViewerCore is what the reminder
// viewer VAVISOS does with it (stepping, moving dates, changes, deleting, closing). The windows
// (dialogs/widgets/reminders.h) answer the few hooks that need a person.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/value.h"

class QWidget;

namespace dialogs {

// One reminder: the elements of its record array.
struct Aviso {
    std::optional<int64_t> recno;  // 1: record number when loaded; none for one added since
    rt::Date fecha;                // 2: due date
    double preaviso = 0;           // 3: days of advance notice
    std::string mensaje;           // 4: the text (CP1252)
    friend bool operator==(const Aviso&, const Aviso&) = default;
};

// Due on `today`: an empty date, a date not after today, or one no more than its days of notice
// ahead.
bool avisoVencido(const Aviso& a, rt::Date today);

// The installation's reminders (Avisos.dbf) in memory: read, searched, due ones found, saved.
class CLAVISOS {
  public:
    // INIT: owner and folder (ending in a backslash), then LEER.
    CLAVISOS(QWidget* oOwner, std::string cFolder);

    // The list replaced by the table's records, sorted; a missing table gives an empty list
    // and creates nothing.
    void LEER();
    // Writes the whole list: the new table is filled beside the old one and put in its place.
    // Asks first when the table changed since LEER or lacks the reminder fields; false when
    // that question was declined (nothing written).
    bool GRABAR();

    int64_t BUSCAR(int64_t nFrom) const;
    int64_t ANTERIOR(int64_t nFrom) const;
    int64_t SIGUIENTE(int64_t nFrom) const;
    rt::Value DATO(int64_t nRow, int nCol) const;
    void PONDATO(int64_t nRow, int nCol, const rt::Value& xValue);
    void GRABAUNO(int64_t nRow, const std::string& cMessage, rt::Date dDate, double nDays);
    void ELIMINA(int64_t nRow);
    int64_t NLISTA() const { return static_cast<int64_t>(AAVISOS.size()); }
    int64_t ORDENAR(int64_t nTrack = 0);

    // The entry at a position (from 1).
    Aviso& at(int64_t nRow) { return AAVISOS.at(static_cast<size_t>(nRow - 1)); }
    const Aviso& at(int64_t nRow) const { return AAVISOS.at(static_cast<size_t>(nRow - 1)); }
    std::filesystem::path file() const;

    QWidget* OPROPIETARIO = nullptr;
    std::vector<Aviso> AAVISOS;
    std::string CCARPETA;
    // Today, read afresh by each search; tests fix it.
    std::function<rt::Date()> today = [] { return rt::Date::today(); };

  private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp stampNow() const;
    Stamp loaded_;
    bool incomplete_ = false;  // the table lacks a reminder field
};

// The editor's check: the key of the error to show ("FALTA_MENSAJE", "FALTA_FECHA"), or "".
std::string reminderInputError(std::string_view cMessage, std::string_view cDateText);

// What the viewer shows.
struct AvisosShown {
    std::string mensaje;  // the band's text
    std::string quedan;   // the status line
    bool alarma = true;   // white on dark red, else black on white
    bool anterior = false, siguiente = false, editar = false, eliminar = false, fecha = false;
};

class AvisosViewerCore {
  public:
    AvisosViewerCore() = default;
    virtual ~AvisosViewerCore() = default;
    AvisosViewerCore(const AvisosViewerCore&) = delete;
    AvisosViewerCore& operator=(const AvisosViewerCore&) = delete;

    // SETUP's state and the first reminder shown.
    void SETUP(CLAVISOS& oAvisos, bool lForce);
    // Today's caption: the week day, the date in words and "ETI_AVISOS".
    std::string caption() const;

    void PONACTUAL();
    void PONSINMENSAJES();
    void MIRABOTONES();
    void ANTERIOR();
    void SIGUIENTE();
    void FINAL();
    void REPONER();
    void CAMBIARFECHAS(int nKind);
    void HACERCAMBIOS(int nAction);
    // The reminder at nRow (NACTUAL when 0), after the user confirms.
    void ELIMINAR(int64_t nRow = 0);
    int64_t ELIGEMENSAJE();
    // The popups of FECHA (from 500) and CAMBIOS (from 1000).
    rt::Value fechaMenu() const;
    rt::Value cambiosMenu() const;
    // 500..503, 1000..1006 and 7200; others do nothing.
    void command(int nId);
    // Steps 2 and 3 of closing (the save, asked unless ending through Final); runs once.
    void CLOSE();
    bool ended() const { return ended_; }

    CLAVISOS* OAVISOS = nullptr;
    int64_t NACTUAL = 0;
    bool SIMODIFICADO = false;
    bool SIFINAL = false;
    bool SIFORZADO = false;
    AvisosShown shown;

  protected:
    // The window side: the window questions are asked over, the end of the dialog, the date
    // question (LEEFECHA) and the editor (VEAVISOS), which answers through GR_DATOS.
    virtual QWidget* viewerWindow() { return nullptr; }
    virtual void endDialog() = 0;
    virtual rt::Date askDate(rt::Date dDate) = 0;
    virtual void runEditor(const std::string& cMessage, rt::Date dDate, double nDays) = 0;
    // The shown state reached the window.
    virtual void showState() {}

  private:
    void end();
    bool ended_ = false;
    bool closed_ = false;
};

}  // namespace dialogs
