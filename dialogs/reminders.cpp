/*
 * Keeps the reminders in memory and steers a viewer through the due ones. CLAVISOS loads the table
 * into AAVISOS, and rows are named by their position in that list, from 1, so sorting and deleting
 * can change which reminder a number means. AvisosViewerCore holds NACTUAL, the position shown, or
 * 0 for none. Its changes go through CLAVISOS and set SIMODIFICADO, after which REPONER looks for
 * a due reminder to show or ends the dialog. The file is written only when CLOSE calls GRABAR.
 * SETUP must run before any step that uses the list.
 */
#include "dialogs/reminders.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/arrays.h"
#include "common/dates.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/jserver.h"
#include "dialogs/pick_list.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"

namespace texts = common::texts;

namespace dialogs {

namespace {

constexpr std::array<data::FieldDef, 3> kAvisosFields = {{
    {"FECHA", 'D', 8, 0},
    {"PREAVISO", 'N', 2, 0},
    {"MENSAJE", 'M', 10, 0},
}};

// YA1INT: "%1" replaced, then the singular-or-plural choice made.
std::string avisosText1(std::string_view key, std::string_view value, bool plural) {
    return startup::CLLL::_TINT(texts::AVISOS(key, value), plural);
}

std::string wholeNumber(double n) {
    // Cuts the fraction off towards zero, so 2.9 gives "2".
    return std::to_string(static_cast<int64_t>(std::trunc(n)));
}

}  // namespace

bool avisoVencido(const Aviso& a, rt::Date today) {
    if (a.fecha.isEmpty() || a.fecha <= today) return true;
    // With 3 days of notice and today the 10th, a reminder for the 13th is due (3 <= 3) and one
    // for the 14th is not.
    return static_cast<double>(a.fecha.julian() - today.julian()) <= a.preaviso;
}

std::string reminderInputError(std::string_view cMessage, std::string_view cDateText) {
    // The message is checked first, so when both inputs are missing the error is about the
    // message.
    if (rt::allTrim(cMessage).empty()) return "FALTA_MENSAJE";
    if (rt::ctod(rt::allTrim(cDateText)).isEmpty()) return "FALTA_FECHA";
    return std::string();
}

// --- the list

CLAVISOS::CLAVISOS(QWidget* oOwner, std::string cFolder)
    : OPROPIETARIO(oOwner), CCARPETA(std::move(cFolder)) {
    LEER();
}

std::filesystem::path CLAVISOS::file() const {
    return os::resolve(CCARPETA + "Avisos.dbf");
}

CLAVISOS::Stamp CLAVISOS::stampNow() const {
    Stamp s;
    // The error code keeps these calls from throwing. A missing file leaves time and size at their
    // defaults, so two stamps of a missing file compare equal.
    std::error_code ec;
    const std::filesystem::path f = file();
    s.exists = std::filesystem::exists(f, ec);
    if (!s.exists) return s;
    s.time = std::filesystem::last_write_time(f, ec);
    s.size = std::filesystem::file_size(f, ec);
    return s;
}

void CLAVISOS::LEER() {
    AAVISOS.clear();
    incomplete_ = false;
    // Stamped before the table is opened, so a save by someone else during the reading still shows
    // up as a change in GRABAR.
    loaded_ = stampNow();
    if (!loaded_.exists) return;
    {
        data::JSERVER table(os::toWindows(file()));
        // A table of another shape is read as far as its fields go.
        auto position = [&](std::string_view name, char type) {
            const int pos = table.FIELDPOS(name);
            const rt::Value structure = table.DBSTRUCT();
            if (pos == 0 ||
                structure[static_cast<size_t>(pos)][2].asString() != std::string(1, type)) {
                // A field that is absent or of another type is left at its default in each entry,
                // and the mark makes GRABAR ask before it replaces such a table.
                incomplete_ = true;
                return 0;
            }
            return pos;
        };
        const int fecha = position("FECHA", 'D');
        const int preaviso = position("PREAVISO", 'N');
        const int mensaje = position("MENSAJE", 'M');
        for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
            Aviso a;
            a.recno = table.RECNO();
            if (fecha) a.fecha = table.FIELDGET(fecha).asDate();
            if (preaviso) a.preaviso = table.FIELDGET(preaviso).asNumber();
            if (mensaje) a.mensaje = rt::asText(table.FIELDGET(mensaje));
            AAVISOS.push_back(std::move(a));
        }
        table.CLOSE();
    }
    ORDENAR(0);
}

bool CLAVISOS::GRABAR() {
    // Another viewer may have saved since this list was read, or the table is not ours.
    const Stamp now = stampNow();
    std::string question;
    // The different shape matters only while the table is still there; if it has gone since, the
    // stamps differ and the other question is asked.
    if (incomplete_ && now.exists)
        question = "AVISOS_TABLA_DISTINTA";
    else if (now != loaded_)
        question = "AVISOS_CAMBIADOS";
    if (!question.empty() && !PREGUNTA(OPROPIETARIO, texts::AVISOS(question))) return false;
    data::JSERVER::REWRITE(
        os::toWindows(file()),
        std::span<const data::FieldDef>(kAvisosFields.data(), kAvisosFields.size()),
        [this](data::TableWriter& writer) {
            const int fecha = writer.FIELDPOS("FECHA");
            const int preaviso = writer.FIELDPOS("PREAVISO");
            const int mensaje = writer.FIELDPOS("MENSAJE");
            // Records are written in list order. The recno of an entry is not stored, so it still
            // tells only where the entry stood when it was loaded.
            for (const Aviso& a : AAVISOS) {
                writer.APPEND();
                writer.FIELDPUT(fecha, a.fecha);
                writer.FIELDPUT(preaviso, a.preaviso);
                writer.FIELDPUT(mensaje, a.mensaje);
            }
        });
    // Takes the stamp of the table just written, so the next save does not mistake it for someone
    // else's change.
    loaded_ = stampNow();
    incomplete_ = false;
    return true;
}

int64_t CLAVISOS::BUSCAR(int64_t nFrom) const {
    const rt::Date t = today();
    // nFrom itself is included, and values below 1 start at the first entry; 0 means no due
    // reminder from there on.
    for (int64_t i = std::max<int64_t>(nFrom, 1); i <= NLISTA(); ++i)
        if (avisoVencido(at(i), t)) return i;
    return 0;
}

int64_t CLAVISOS::ANTERIOR(int64_t nFrom) const {
    const rt::Date t = today();
    // nFrom itself is left out. It is capped one past the end, so after the last entry was deleted
    // the search still begins at the new last one: with 5 entries, 9 becomes 6 and the loop starts
    // at 5.
    for (int64_t i = std::min(nFrom, NLISTA() + 1) - 1; i >= 1; --i)
        if (avisoVencido(at(i), t)) return i;
    return 0;
}

int64_t CLAVISOS::SIGUIENTE(int64_t nFrom) const {
    // Skips nFrom by starting BUSCAR one further on; from 0 it starts at entry 1.
    return BUSCAR(std::max<int64_t>(nFrom, 0) + 1);
}

rt::Value CLAVISOS::DATO(int64_t nRow, int nCol) const {
    // A row outside the list makes at() throw std::out_of_range; an unknown column just gives nil.
    const Aviso& a = at(nRow);
    switch (nCol) {
        case 1:
            return a.recno ? rt::Value(*a.recno) : rt::Value();
        case 2:
            return rt::Value(a.fecha);
        case 3:
            return rt::Value(a.preaviso);
        case 4:
            return rt::Value(a.mensaje);
        default:
            return rt::Value();
    }
}

// A value of the wrong type clears the element: no record number, the empty date or 0 days. The
// list is not sorted again, so a caller that changes the date has to call ORDENAR.
void CLAVISOS::PONDATO(int64_t nRow, int nCol, const rt::Value& xValue) {
    Aviso& a = at(nRow);
    switch (nCol) {
        case 1:
            a.recno = xValue.isNumeric() ? std::optional<int64_t>(xValue.asInt()) : std::nullopt;
            break;
        case 2:
            a.fecha = xValue.isDate() ? xValue.asDate() : rt::Date();
            break;
        case 3:
            a.preaviso = xValue.isNumeric() ? xValue.asNumber() : 0;
            break;
        case 4:
            a.mensaje = rt::asText(xValue);
            break;
        default:
            break;
    }
}

void CLAVISOS::GRABAUNO(int64_t nRow, const std::string& cMessage, rt::Date dDate, double nDays) {
    // Row 0 means a new entry, appended at the end without a record number. The caller sorts
    // afterwards, as the list is left unsorted here.
    if (nRow == 0) {
        AAVISOS.emplace_back();
        nRow = NLISTA();
    }
    Aviso& a = at(nRow);
    a.mensaje = cMessage;
    a.fecha = dDate;
    a.preaviso = nDays;
}

void CLAVISOS::ELIMINA(int64_t nRow) {
    if (nRow >= 1 && nRow <= NLISTA()) AAVISOS.erase(AAVISOS.begin() + (nRow - 1));
}

int64_t CLAVISOS::ORDENAR(int64_t nTrack) {
    std::optional<Aviso> followed;
    // A copy is kept because the positions move during the sort. The entry is found again by its
    // contents, and among identical entries the last one is taken.
    if (nTrack > 0 && nTrack <= NLISTA()) followed = at(nTrack);
    // The stable sort keeps reminders of the same date in their present order.
    std::stable_sort(AAVISOS.begin(), AAVISOS.end(),
                     [](const Aviso& a, const Aviso& b) { return a.fecha < b.fecha; });
    if (followed)
        for (int64_t i = 1; i <= NLISTA(); ++i)
            if (at(i) == *followed) nTrack = i;
    return nTrack;
}

// --- the viewer

void AvisosViewerCore::SETUP(CLAVISOS& oAvisos, bool lForce) {
    // Only the pointer is kept, so the list must outlive the viewer's use of it.
    OAVISOS = &oAvisos;
    NACTUAL = OAVISOS->BUSCAR(1);
    SIMODIFICADO = false;
    SIFINAL = false;
    SIFORZADO = lForce;
    PONACTUAL();
}

std::string AvisosViewerCore::caption() const {
    // Before SETUP there is no list to ask, so the system date is used.
    const rt::Date t = OAVISOS ? OAVISOS->today() : rt::Date::today();
    return PRIMERAMAYUSCULA(CDIA(t)) + ", " + FULLDATE(t) + " : " + texts::AVISOS("ETI_AVISOS");
}

void AvisosViewerCore::PONACTUAL() {
    if (NACTUAL == 0) {
        PONSINMENSAJES();
        return;
    }
    const Aviso& a = OAVISOS->at(NACTUAL);
    const rt::Date t = OAVISOS->today();
    shown.mensaje = rt::rTrim(a.mensaje);
    const int64_t days = static_cast<int64_t>(a.fecha.julian()) - t.julian();
    // The size without its sign only picks singular or plural. Three days ahead gives the text for
    // 3 in the plural and no alarm; one day past gives "1" in the singular with the alarm.
    const int64_t n = days < 0 ? -days : days;
    std::string status;
    if (days > 0) {
        status = avisosText1("QUEDAN", std::to_string(days), n > 1);
        shown.alarma = false;
    } else if (days < 0) {
        status = avisosText1("HAN_PASADO", std::to_string(-days), n > 1);
        shown.alarma = true;
    } else {
        status = texts::AVISOS("HOY_SE_CUMPLE");
        shown.alarma = true;
    }
    const std::string day = rt::upper(CDIA(a.fecha));
    const std::string date = rt::dtoc(a.fecha);
    const std::string planned = texts::AVISOS("PREVISTO", day, date);
    shown.quedan = status + ", " + planned;
    MIRABOTONES();
}

void AvisosViewerCore::PONSINMENSAJES() {
    shown.mensaje = texts::AVISOS("MENS_NO_HAY_AVISOS");
    shown.quedan.clear();
    shown.alarma = true;
    MIRABOTONES();
}

void AvisosViewerCore::MIRABOTONES() {
    const bool any = NACTUAL != 0;
    shown.editar = shown.eliminar = shown.fecha = any;
    // The step buttons are on only when another due reminder lies on that side, so stepping with
    // them does not land on 0.
    shown.anterior = any && OAVISOS->ANTERIOR(NACTUAL) != 0;
    shown.siguiente = any && OAVISOS->SIGUIENTE(NACTUAL) != 0;
    showState();
}

void AvisosViewerCore::ANTERIOR() {
    NACTUAL = OAVISOS->ANTERIOR(NACTUAL);
    PONACTUAL();
}

void AvisosViewerCore::SIGUIENTE() {
    NACTUAL = OAVISOS->SIGUIENTE(NACTUAL);
    PONACTUAL();
}

void AvisosViewerCore::FINAL() {
    // SIFINAL makes CLOSE save any changes without asking.
    SIFINAL = true;
    end();
}

void AvisosViewerCore::end() {
    // The dialog can be ended from several paths, but endDialog must run once.
    if (ended_) return;
    ended_ = true;
    endDialog();
}

void AvisosViewerCore::REPONER() {
    // A step that already ended the viewer leaves nothing to place.
    if (ended_) return;
    // Looks from the current position onwards, itself included, then backwards. If nothing is due
    // the viewer ends as if through Final, unless it was opened by force, in which case it stays
    // and shows that there are no reminders.
    int64_t n = OAVISOS->BUSCAR(NACTUAL == 0 ? 1 : NACTUAL);
    if (n == 0) {
        n = OAVISOS->ANTERIOR(NACTUAL);
        if (n == 0 && !SIFORZADO) {
            SIFINAL = true;
            end();
            return;
        }
    }
    NACTUAL = n;
    PONACTUAL();
}

void AvisosViewerCore::CAMBIARFECHAS(int nKind) {
    if (NACTUAL == 0) return;
    rt::Date d = OAVISOS->at(NACTUAL).fecha;
    switch (nKind) {
        case 0:
            d = d.addDays(7);
            break;
        case 1:
            d = SUMAMESES(d, 1);
            break;
        case 2:
            d = SUMAMESES(d, 12);
            break;
        case 3:
            d = askDate(d);
            // An empty answer leaves the reminder as it was and marks nothing as modified.
            if (d.isEmpty()) return;
            break;
        default:
            return;
    }
    OAVISOS->PONDATO(NACTUAL, 2, rt::Value(d));
    // The new date can move the entry, so NACTUAL follows it. REPONER then goes on to another
    // reminder if this one is no longer due.
    NACTUAL = OAVISOS->ORDENAR(NACTUAL);
    SIMODIFICADO = true;
    REPONER();
}

void AvisosViewerCore::HACERCAMBIOS(int nAction) {
    if (nAction < 0 || nAction > 6) return;
    int64_t nRow = NACTUAL;
    // The even actions work on a reminder picked from the list, the odd ones on the current one or
    // a blank. Action 0 shows the whole list and then edits the pick, just like 4; picking nothing
    // stops here.
    if (nAction == 0 || nAction == 2 || nAction == 4 || nAction == 6) {
        nRow = ELIGEMENSAJE();
        if (nRow == 0) return;
        if (nAction == 0) nAction = 4;
    }
    if (nAction >= 1 && nAction <= 4) {
        if (nAction != 1 && nRow == 0) return;
        // Copied by value, so the editor's starting values do not depend on the entry staying in
        // place.
        const Aviso preset = nAction == 1 ? Aviso{} : OAVISOS->at(nRow);
        runEditor(preset.mensaje, preset.fecha, preset.preaviso);
        if (GR_CONDATOS()) {
            // Row 0 makes GRABAUNO append, so a copy does not overwrite the reminder it was taken
            // from.
            if (nAction == 1 || nAction == 2) nRow = 0;
            OAVISOS->GRABAUNO(nRow, rt::asText(GR_DATOS[1]),
                              GR_DATOS[2].isDate() ? GR_DATOS[2].asDate() : rt::Date(),
                              GR_DATOS[3].isNumeric() ? GR_DATOS[3].asNumber() : 0);
            nRow = OAVISOS->ORDENAR(nRow);
            // Only an edit of the current reminder moves NACTUAL along with the sorted entry.
            if (nAction == 3) NACTUAL = nRow;
            SIMODIFICADO = true;
            GR_LIMPIA();
        }
    } else if (nAction == 5 || nAction == 6) {
        ELIMINAR(nRow);
    }
    REPONER();
}

void AvisosViewerCore::ELIMINAR(int64_t nRow) {
    if (nRow == 0) nRow = NACTUAL;
    // With no reminder shown, the default row is still 0 and nothing is deleted.
    if (nRow <= 0 || nRow > OAVISOS->NLISTA()) return;
    const std::string question =
        rt::rTrim(OAVISOS->at(nRow).mensaje) + "\r\n" + texts::AVISOS("MENS_ELIMINAR");
    if (!PREGUNTA(viewerWindow(), question)) return;
    OAVISOS->ELIMINA(nRow);
    SIMODIFICADO = true;
    REPONER();
}

int64_t AvisosViewerCore::ELIGEMENSAJE() {
    if (OAVISOS->NLISTA() == 0) return 0;
    gui::PickRequest request;
    request.caption = texts::AVISOS("ELEGIR");
    request.widths = {10, 40, 4};
    request.alignments = {1, 2, 3};
    // Rows are added in list order, so the row number picked is directly a position in AAVISOS.
    for (const Aviso& a : OAVISOS->AAVISOS)
        request.rows.push_back({rt::dtoc(a.fecha), a.mensaje, wholeNumber(a.preaviso)});
    const std::vector<int64_t> chosen = ALTLISTA(viewerWindow(), request);
    return chosen.empty() ? 0 : chosen.front();
}

rt::Value AvisosViewerCore::fechaMenu() const {
    // After the title, the entries stand in the order of the kinds CAMBIARFECHAS takes, 0 to 3;
    // command subtracts 500 to get the kind, so reordering them here would change what they do.
    return rt::Value::array({rt::Value::array(
        {texts::AVISOS("CAMBIAR_A"), texts::AVISOS("SIGUIENTE_SEMANA"),
         "%" + texts::AVISOS("PROXIMO_MES"), "%" + texts::AVISOS("PROXIMO_A\xD1O"),
         "%" + texts::AVISOS("FECHA_CONCRETA")})});
}

rt::Value AvisosViewerCore::cambiosMenu() const {
    // Entries for the current reminder get "#" when none is shown, and those that pick one get it
    // when the list is empty. Their order must match the actions 0 to 6 of HACERCAMBIOS.
    const std::string a = NACTUAL != 0 ? "" : "#";
    const std::string c = OAVISOS->NLISTA() == 0 ? "#" : "";
    const std::string este = texts::AVISOS("ESTE_AVISO");
    const std::string otro = c + "%" + texts::AVISOS("OTRO_AVISO");
    return rt::Value::array({
        c + texts::AVISOS("VER_TODOS"),
        rt::Value::array({"%" + texts::AVISOS("CREAR_NUEVO"), texts::AVISOS("EN_BLANCO"),
                          c + "%" + texts::AVISOS("COPIA_OTRO")}),
        rt::Value::array({"%" + texts::AVISOS("EDITAR"), a + este, otro}),
        rt::Value::array({"%" + texts::AVISOS("ELIMINAR"), a + este, otro}),
    });
}

void AvisosViewerCore::command(int nId) {
    if (nId >= 500 && nId <= 503)
        CAMBIARFECHAS(nId - 500);
    else if (nId >= 1000 && nId <= 1006)
        HACERCAMBIOS(nId - 1000);
    else if (nId == 7200)
        LANZAAYUDA("Avisos", viewerWindow());
}

void AvisosViewerCore::CLOSE() {
    if (closed_) return;
    closed_ = true;
    // Marked as ended first, so that neither end nor REPONER acts on the dialog once it is
    // closing.
    ended_ = true;
    // A refusal clears SIMODIFICADO, which skips the save below.
    if (!SIFINAL && SIMODIFICADO) SIMODIFICADO = PREGUNTA(viewerWindow(), texts::AVISOS("GRABAR"));
    if (SIMODIFICADO) OAVISOS->GRABAR();
}

}  // namespace dialogs
