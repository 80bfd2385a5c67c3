#pragma once
// The job object: writes a job key file and hands it to the generator, a merge program or the
// built-in merger. Programs start from a path and an argument list (the key file's path as the
// one argument) and are polled every 200 ms through a JobWaiting, which tests replace so that
// time is theirs and nothing sleeps.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "merge/job_key_file.h"
#include "platform/runtime/value.h"

class QWidget;

namespace merge {

inline constexpr std::chrono::milliseconds kPollInterval{200};

// A started program as its job polls it.
class JobProcess {
  public:
    virtual ~JobProcess() = default;
    // Starts `program` (native path) with `args` (CP1252); false when it could not start.
    virtual bool start(const std::filesystem::path& program,
                       const std::vector<std::string>& args) = 0;
    // Looks again: true while the program runs.
    virtual bool running() = 0;
    // The exit code once it ended (128 + n when signal n ended it).
    virtual int exitCode() = 0;
    // The system's message for a failed start (CP1252).
    virtual std::string startError() const = 0;
};

// What a job waits with: a new process for each program, and the pause between polls.
struct JobWaiting {
    std::function<std::unique_ptr<JobProcess>()> newProcess;
    std::function<void(std::chrono::milliseconds)> pause;
    // Real processes (TKTASK) and the real clock.
    static JobWaiting system();
};

// How a waited-for program ended.
struct ProgramRun {
    bool started = false;
    bool cancelled = false;  // the user confirmed Cancel; the program was left running
    int exitCode = 0;        // when it ended
    std::string startError;  // when it did not start
    bool succeeded() const { return started && !cancelled && exitCode == 0; }
};

// Starts the program and polls it every 200 ms until it ends, asking the open wait window
// after each poll whether the user cancelled. The window stays open.
ProgramRun runAndWait(JobWaiting& waiting, const std::filesystem::path& program,
                      const std::vector<std::string>& args);

using NamedValue = std::pair<std::string, std::string>;
// The labels of the company parameters, then of the general ones: {name upper-cased, value}.
std::vector<NamedValue> labelKeys();
// EMPRESA, the company's identity (NOMBRE ... ADMINISTRADOR) and FECHA_HOY, in that order.
std::vector<NamedValue> identityKeys();

// A merge option: caption, program, type code, filter description, result extension.
struct MergeOption {
    std::string caption;
    std::string program;
    std::string type;
    std::string description;
    std::string extension;
    friend bool operator==(const MergeOption&, const MergeOption&) = default;
};

// One {key, description} pair of the key list page.
struct KeyDescription {
    std::string key;
    std::string description;
};

// A merge job: writes the job key file and hands it to the generator, a program or the merger.
class XFUSION {
  public:
    // oOwner: the window boxes and the wait window open over (nullptr: the active one).
    explicit XFUSION(QWidget* oOwner, JobWaiting waiting = JobWaiting::system());

    // A new job key file. Throws the table layer's rt::RuntimeError when it cannot be made.
    void CREAFICHERO();
    // Appends one record: TEXTO := xValor when cTipo is "C", else NUMERO := xValor and
    // DECIMALES := nDecimales. Names and texts longer than their fields are cut. An amount
    // NUMERO cannot hold even with the decimals it is shown with refuses the job: LANZAW and
    // PROCESOFINAL then run nothing and say which key it was.
    void GRABA(std::string_view cClase, std::string_view cNombre, std::string_view cTipo,
               const rt::Value& xValor, int nDecimales = 0);
    // Company labels, general labels, then the company's identity and FECHA_HOY.
    void GRABACOMUNES();
    // Closes the key file's table; needed before any program or merger reads it.
    void CIERRA();

    // Runs the generator on the key file under the wait window (cMensaje, or
    // "GENERANDO_FICHERO"); true when it ended with exit code 0. A program that does not
    // start, a signal, any other code or Cancel is a failure. A job GRABA refused starts
    // nothing and gives its reason as lastRun.startError.
    bool LANZAW(std::string_view cMensaje = "");
    // LANZAW after moving an earlier cFichero aside; on success the old one goes and the new
    // one opens with the desktop, on failure the old one comes back and
    // "ERROR_GENERANDO_EL_FICHERO" shows (with the system's message when nothing started).
    bool LANZA(std::string_view cFichero);

    // Merge jobs.
    // The three built-in options and those of bin\Fx*.dat, sorted by description.
    std::vector<MergeOption> LEEOPCIONES() const;
    // Asks model and destination, then writes the job parameters; false when the user gives up.
    bool PROCESOINICIO();
    // Common keys, merge, result; true when the destination was made and opened.
    bool PROCESOFINAL();
    // Asks for a model and opens it; false when the user gives up.
    bool ABRIRDOCUMENTO();
    // Writes and shows ejemplos\claves.htm.
    void NOTEPADCLAVES(std::string_view cTitulo, const std::vector<KeyDescription>& aClaves,
                       int nRepeticiones, std::string_view cTituloRepeticion,
                       const std::vector<KeyDescription>& aOtras);

    CLFUSIONFICHERO* fichero() { return fichero_.get(); }
    QWidget* owner() const { return owner_; }
    // Generator path (Windows form), merge program and destination of a merge job.
    std::string CGENERADOR;
    std::string CPROGRAMA;
    std::string CDESTINO;
    // The result of the last run, for callers that report it.
    ProgramRun lastRun;

  private:
    // The key file's native path in the code page the process arguments take.
    std::string keyFileArgument() const;
    // A model path asked with the open-file dialog until it exists; "" when given up.
    std::string askModel(const std::vector<MergeOption>& options, const std::string& folder);
    // Runs a merge program and waits as for the generator, under the open wait window.
    bool runMergeProgram(const std::string& program);

    QWidget* owner_;
    JobWaiting waiting_;
    std::unique_ptr<CLFUSIONFICHERO> fichero_;
    // Why the job may not be handed over (the first amount the key file could not hold); "" when
    // it may.
    std::string refusal_;
};

// Moves a file aside so a run can replace it and a failure can put it back.
class KeptAside {
  public:
    // An empty or missing file is not kept.
    explicit KeptAside(std::string_view cFile);
    // Puts the old file back unless done() was called.
    ~KeptAside();
    KeptAside(const KeptAside&) = delete;
    KeptAside& operator=(const KeptAside&) = delete;
    // The run succeeded: the old file goes.
    void done();
    // The run failed: the old file comes back (replacing whatever the run left).
    void restore();

  private:
    std::filesystem::path file_, aside_;
};

}  // namespace merge
