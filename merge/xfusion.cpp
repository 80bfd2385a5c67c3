/*
 * Writes the named values of a document job into a key table, then runs an external program on
 * that table and polls it until it ends or the user cancels. A job goes through CREAFICHERO, then
 * GRABA and GRABACOMUNES, then CIERRA, and last LANZA or LANZAW; the writing calls use the table
 * without checking that it exists. An amount the table cannot hold leaves its reason in refusal_,
 * which stops the launch later instead of interrupting the writing. Each launch leaves its outcome
 * in lastRun, from which LANZA words its error, while KeptAside protects the earlier result file
 * during the run.
 */
#include "merge/xfusion.h"

#include <cmath>
#include <thread>

#include "common/files.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/process.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace merge {

namespace {

class TaskProcess : public JobProcess {
  public:
    bool start(const std::filesystem::path& program,
               const std::vector<std::string>& args) override {
        // The program's own path goes first, as argv[0], in Windows form; the caller's arguments
        // follow unchanged.
        std::vector<std::string> argv{os::toWindows(program)};
        argv.insert(argv.end(), args.begin(), args.end());
        task_.ARGUMENTS(std::move(argv));
        task_.LAUNCH();
        // Both are needed: an empty error text alone does not count as a start unless there is
        // also a task number.
        return task_.STARTERROR().empty() && task_.TASKID() != 0;
    }
    bool running() override { return task_.STILLRUNNING(); }
    int exitCode() override { return static_cast<int>(task_.RETURNCODE()); }
    std::string startError() const override { return task_.STARTERROR(); }

  private:
    TKTASK task_;
};

}  // namespace

JobWaiting JobWaiting::system() {
    return {[] { return std::make_unique<TaskProcess>(); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

ProgramRun runAndWait(JobWaiting& waiting, const std::filesystem::path& program,
                      const std::vector<std::string>& args) {
    ProgramRun run;
    std::unique_ptr<JobProcess> process = waiting.newProcess();
    if (!process->start(program, args)) {
        run.startError = process->startError();
        return run;
    }
    run.started = true;
    waiting.pause(kPollInterval);
    // Waiting lasts while the program runs, not while its code looks like "still active": a
    // program ended by a signal reads 128 + n and would otherwise be waited for forever.
    while (process->running()) {
        waiting.pause(kPollInterval);
        // Asked after the pause, so a Cancel confirmed while the program was just ending still
        // counts as cancelled, and its real exit code is not read.
        if (MENSESPERACANCELADO()) {
            run.cancelled = true;
            run.exitCode = 10;
            return run;
        }
    }
    run.exitCode = process->exitCode();
    return run;
}

XFUSION::XFUSION(QWidget* oOwner, JobWaiting waiting)
    : CGENERADOR(GRAIZ + "exten\\bin\\ZadadiRudivu.exe"),
      owner_(oOwner),
      waiting_(std::move(waiting)) {}

void XFUSION::CREAFICHERO() {
    fichero_ = std::make_unique<CLFUSIONFICHERO>();
}

void XFUSION::GRABA(std::string_view cClase, std::string_view cNombre, std::string_view cTipo,
                    const rt::Value& xValor, int nDecimales) {
    FFUSION& db = *fichero_->DB;
    db.APPEND();
    db.FIELDPUT("CLASE", rt::Value(cClase));
    db.FIELDPUT("NOMBRE", rt::Value(cNombre));
    db.FIELDPUT("TIPO", rt::Value(cTipo));
    if (cTipo == "C") {
        db.FIELDPUT("TEXTO", rt::Value(rt::asText(xValor)));
    } else {
        const double number = xValor.asNumber();
        // NUMERO keeps four decimals. An amount whose whole part leaves them no room (from
        // 10^11, or -10^10, on) keeps the decimals its key is shown with: the four would leave
        // the overflow mark, which every reader takes for 0, and the letter would say 0,00.
        // Wider still, only the overflow mark is left, and the letter would say 0,00: the job
        // is refused instead.
        const dbf::FieldDef& field = keyFileStructure()[3];  // NUMERO
        // An infinite amount (a division by zero) has no digits to hold: it is refused too.
        const auto fits = [&](int decimals) {
            // The width counts sign, point and decimals: 123456789012.5 takes 17 characters with
            // four decimals, one too many, but 15 with two, so it is stored with two.
            return std::isfinite(number) &&
                   rt::fixedText(number, decimals).size() <= static_cast<size_t>(field.length);
        };
        if (fits(field.decimals))
            db.FIELDPUT("NUMERO", rt::Value(number));
        else if (fits(nDecimales))
            db.area().fieldPut("NUMERO", number, nDecimales);
        else if (refusal_.empty())
            refusal_ = "El importe " + CPNUMERO0(xValor, 0, nDecimales) + " de la clave " +
                       rt::allTrim(cNombre) + " (registro " + std::to_string(db.RECNO()) +
                       " del fichero de claves del trabajo) no cabe en su campo NUMERO. No se "
                       "hace el trabajo: el documento dir\xED"
                       "a otro importe.";
        // Written for refused amounts too, so the record is complete and later GRABA calls go on
        // as usual; only the first refusal is kept.
        db.FIELDPUT("DECIMALES", rt::Value(nDecimales));
    }
}

std::vector<NamedValue> labelKeys() {
    std::vector<NamedValue> keys;
    for (startup::BASEPARAMETROS* store :
         {static_cast<startup::BASEPARAMETROS*>(startup::GPARAMETROS.get()),
          static_cast<startup::BASEPARAMETROS*>(startup::GPARGEN.get())}) {
        // A parameter store that is not loaded adds no keys. A label present in both stores comes
        // out twice, the company's first.
        if (store == nullptr) continue;
        for (const startup::ParameterLabel& l : store->ETIQUETAS())
            keys.push_back({rt::upper(l.label), store->LEERETIQUETA(l.key)});
    }
    return keys;
}

std::vector<NamedValue> identityKeys() {
    using P = startup::RPARAMETROS;
    // The table holds pointers to members, not values, so it can be static and each call still
    // reads the current parameters.
    static const std::pair<const char*, std::string P::*> identity[] = {
        {"EMPRESA", &P::EMPRESA},
        {"NOMBRE", &P::IDNOMBRE},
        {"COMERCIAL", &P::IDCOMERCIAL},
        {"DOMICILIO", &P::IDDOMICILIO},
        {"LOCALIDAD", &P::IDLOCALIDAD},
        {"PROVINCIA", &P::IDPROVINCIA},
        {"COD_POSTAL", &P::IDCOD_POSTAL},
        {"AP_CORREOS", &P::IDAP_CORREOS},
        {"EMAIL", &P::IDEMAIL},
        {"TELEFONO", &P::IDTELEFONO},
        {"COLONIA", &P::IDCOLONIA},
        {"ESTADO", &P::IDESTADO},
        {"NIF", &P::IDNIF},
        {"ADMINISTRADOR", &P::IDADMINISTRADOR},
    };
    std::vector<NamedValue> keys;
    // Without loaded parameters the names are still listed, with empty values, so the set of keys
    // stays the same.
    for (const auto& [name, field] : identity)
        keys.push_back({name, startup::GPARAMETROS ? (*startup::GPARAMETROS).*field : ""});
    keys.push_back({"FECHA_HOY", rt::dtoc(rt::Date::today())});
    return keys;
}

// Everything goes in as text, type "C", so these records can never cause a refusal.
void XFUSION::GRABACOMUNES() {
    for (const auto& [name, value] : labelKeys())
        GRABA("D", name, "C", rt::Value(value));
    for (const auto& [name, value] : identityKeys())
        GRABA("D", name, "C", rt::Value(value));
}

// Only the table is closed; fichero_ stays, because keyFileArgument still needs its name for the
// launch.
void XFUSION::CIERRA() {
    if (fichero_ && fichero_->DB) fichero_->DB->CLOSE();
}

std::string XFUSION::keyFileArgument() const {
    return rt::cp::utf8ToAnsi(os::resolve(fichero_->CNOMBRE).string());
}

bool XFUSION::LANZAW(std::string_view cMensaje) {
    const std::string message =
        cMensaje.empty() ? common::texts::COMUN("GENERANDO_FICHERO", "") : std::string(cMensaje);
    if (!refusal_.empty()) {
        // Clears the previous run, so started is false and LANZA adds the refusal to its message.
        lastRun = ProgramRun{};
        lastRun.startError = refusal_;
        return false;
    }
    // The window must be open before runAndWait, which asks it about Cancel, and is closed here
    // because runAndWait leaves it open.
    MENSESPERA(owner_, message, true, 0);
    lastRun = runAndWait(waiting_, os::resolveProgram(CGENERADOR), {keyFileArgument()});
    FINMENSESPERA();
    return lastRun.succeeded();
}

bool XFUSION::LANZA(std::string_view cFichero) {
    // Must come before the launch, or the new result would be written over the earlier file.
    KeptAside old(cFichero);
    if (LANZAW()) {
        old.done();
        if (!cFichero.empty()) EJECUTA(cFichero, "", "open");
        return true;
    }
    // Put back before the error box, so the old file is already in place while the message shows.
    old.restore();
    std::string text =
        common::texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(cFichero));
    if (!lastRun.started && !lastRun.startError.empty()) text += "\r\n" + lastRun.startError;
    MUESTRAERROR(nullptr, text);
    return false;
}

KeptAside::KeptAside(std::string_view cFile) {
    // An empty aside_ means nothing was kept, and turns done and restore into no-ops.
    if (cFile.empty()) return;
    file_ = os::resolve(cFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) return;
    std::filesystem::path aside = file_;
    aside += ".old";
    // Takes the first free name: for a.pdf it tries a.pdf.old, then a.pdf.old1, a.pdf.old2 and so
    // on, so earlier kept files are not overwritten.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".old" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    // If the rename fails, the file stays under its own name and there is nothing to restore.
    if (!ec) aside_ = aside;
}

// Covers exits that call neither done nor restore, such as an exception during the run.
KeptAside::~KeptAside() {
    restore();
}

void KeptAside::done() {
    std::error_code ec;
    if (!aside_.empty()) std::filesystem::remove(aside_, ec);
    // Clearing the path keeps the destructor from restoring afterwards.
    aside_.clear();
}

void KeptAside::restore() {
    if (aside_.empty()) return;
    std::error_code ec;
    std::filesystem::rename(aside_, file_, ec);
    aside_.clear();
}

}  // namespace merge
