#pragma once
// Process-wide values of the table layer that start-up sets once, and the services of higher
// layers that the table layer calls (boxes, the wait window, the event pump, ending the
// program). Start-up installs the real services; tests install fakes and put every
// value back through common::resetCommonGlobals().
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Installation root, Windows form ending in "\" ("Modelos\" hangs from it).
extern std::string GRAIZ;
// Folder of the tables shared by every company, ending in "\".
extern std::string GCOMUN;

namespace data {

// Folder of the open company (PATH of the company parameters), ending in "\"; "" while no
// company is open. Bare table names open in it.
const std::string& companyPath();
void setCompanyPath(std::string path);
// Name of the open company (EMPRESA of the company parameters), for report and wait headings.
const std::string& companyName();
void setCompanyName(std::string name);

// What the registry reads when it is created to decide its read-only mode: the SOLOLECTURA of
// the company parameters and the read-only mark of the network user, each nullopt while the
// company parameters or the network layer do not exist.
struct ReadOnlySources {
    std::optional<bool> companyParameters;
    std::optional<bool> networkUser;
};
ReadOnlySources& readOnlySources();

// The windows of the start-up layer that this layer shows. The defaults use gui::dialogs() for
// the boxes and do nothing for the wait window and the event pump.
class Ui {
  public:
    virtual ~Ui() = default;
    virtual void MENSAJE(std::string_view text);
    virtual void MUESTRAERROR(std::string_view text);
    // Wait window: open over the active window (with its total), total, heading, text line,
    // position, close.
    virtual void MENSESPERA(int /*total*/) {}
    virtual void MENSESPERATOTAL(int /*total*/) {}
    virtual void MENSESPERAPRINCIPAL(std::string_view /*text*/) {}
    virtual void MENSESPERATEXTO(std::string_view /*text*/) {}
    virtual void MENSESPERAPOSICION(int /*n*/) {}
    virtual void FINMENSESPERA() {}
    // Lets pending window events run.
    virtual void LIMPIAMEMORIA() {}
};
Ui& ui();
// nullptr puts the default back. The caller keeps `u` alive while it is installed.
void installUi(Ui* u);

// How the program ends when the user refuses to wait for a table another user holds. Called
// after every open table was committed and closed; the default is std::exit. A hook that
// returns makes the open throw the sharing error instead.
using TerminateHook = std::function<void(int exitCode)>;
void setTerminateHook(TerminateHook hook);

// The pause between two open attempts (one second); tests shorten it.
using RetryDelay = std::function<void(std::chrono::milliseconds)>;
void setRetryDelay(RetryDelay delay);

namespace detail {
void terminate(int exitCode);
void retryDelay(std::chrono::milliseconds ms);
// Text of a translation key with "%1", "%2" filled in.
// A run-time error of this layer, for the standard error handler.
[[noreturn]] void fail(std::string description, std::string operation, std::string fileName = {});
std::string tr(std::string_view section, std::string_view key, std::string_view p1 = {},
               std::string_view p2 = {});
}  // namespace detail

}  // namespace data
