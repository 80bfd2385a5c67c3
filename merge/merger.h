#pragma once
// The built-in merger: copies a plain-text, RTF or HTML model into the destination and puts in
// place of every key in square brackets ("[NOMBRE]") the value the job key file gives for it,
// asking the user the keys that begin with "?". Failures go to the merge error file
// FusionError.txt of the temporary folder, which the merge job shows.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/rtf.h"
#include "merge/job_key_file.h"
#include "platform/runtime/value.h"

class QWidget;

namespace dbf {
class File;
}

namespace merge {

// The scan of a model: bytes outside keys pass unchanged; the text between "[" and "]" (at most
// 20 bytes) goes to `convert` and its answer takes the key's place. A second "[" inside a key
// gives the first one back with what followed it; a key longer than 20 bytes, or cut by the end
// of the model, is written as it stood.
class KeyScanner {
  public:
    using Convert = std::function<std::string(std::string_view key)>;
    static constexpr size_t kMaxKey = 20;

    explicit KeyScanner(Convert convert) : convert_(std::move(convert)) {}
    // Scans the next bytes of the model, appending what they give to `out`.
    void feed(std::string_view bytes, std::string& out);
    // The model ended: appends a key left open.
    void finish(std::string& out);

  private:
    Convert convert_;
    bool inside_ = false;
    std::string key_;
};

// The result of looking a key up.
struct KeyResult {
    std::string type = "C";  // "C" text, "N" number, or an interactive key's own letter
    rt::Value value;         // number for "N", else text
    int decimals = 0;
    bool unanswered = false;  // the key as it stood: nothing answered it
    bool year = false;        // a year: written without thousands separators
};

// An interactive key answered during one merge.
struct AnsweredKey {
    std::string key;  // the whole text after "?", suffix included
    std::string type;
    rt::Value value;
    int decimals = 0;
};

// The prompt, type and decimals an interactive key's text asks for.
struct InteractiveKeyType {
    std::string prompt;
    std::string type;
    int decimals = 0;
    friend bool operator==(const InteractiveKeyType&, const InteractiveKeyType&) = default;
};

// The built-in merger's base: reads the job key file and copies a model into the destination.
class BASEFUSION {
  public:
    // Reopens the key file, reads the job parameters and indexes the data keys ("principal"
    // on nombre FOR clase#"C", in the ".cdx" beside the table).
    BASEFUSION(QWidget* oOwner, CLFUSIONFICHERO& oFichero);
    virtual ~BASEFUSION();
    BASEFUSION(const BASEFUSION&) = delete;
    BASEFUSION& operator=(const BASEFUSION&) = delete;

    // Job parameters TIPO, AÑO, ORIGEN, DESTINO, DECIMALES; the last record of a name wins.
    void LEECABECERAS();
    // Opens the model; false (after ERROR) when it cannot be read.
    bool ABRIR();
    void CERRAR();
    // Closes the key file's table.
    void FINAL();
    // cTexto becomes the whole content of FusionError.txt in the temporary folder.
    void ERROR(std::string_view cTexto);
    // Looks the key up; the result is left in `result`.
    void BUSCARCLAVE(std::string_view cClave);

    // Interactive keys.
    InteractiveKeyType INTERACTIVASTIPO(std::string_view cClave) const;
    // Asks the value (the dialog service's keyValue); an answer is remembered and becomes the
    // result; Cancel leaves the result alone.
    void INTERACTIVASLEE(std::string_view cClave);
    // Makes the answered entry at nPos (from 1), or the first whose key is exactly cClave,
    // the result; false when there is none.
    bool INTERACTIVASMIRA(std::string_view cClave, std::optional<size_t> nPos = std::nullopt);

    // The job.
    std::string cTipo, cOrigen, cDestino;
    std::optional<int> nAnyo;  // the base year; unset without an AÑO parameter
    int nDecimales = 0;
    KeyResult result;
    std::vector<AnsweredKey> answered;

  protected:
    // The value of the result as text: numbers with CPNUMERO0 and the result's decimals.
    std::string valueText() const;
    // Makes the destination whole from what `copy` puts; false (after ERROR) when it cannot be
    // made or `copy` throws, the destination then as it was.
    bool writeDestination(const std::function<void()>& copy);
    // Appends bytes to the destination being made; false outside writeDestination. Throws
    // rt::RuntimeError when the disk refuses them.
    bool put(std::string_view bytes);

    QWidget* owner_;
    CLFUSIONFICHERO& fichero_;
    std::FILE* model_ = nullptr;
    dbf::File* destination_ = nullptr;
    uint64_t written_ = 0;
};

// The built-in merger for plain-text, RTF and HTML models: puts key values in place of keys.
class FUSIONTXTRTF : public BASEFUSION {
  public:
    using BASEFUSION::BASEFUSION;

    enum Kind { Text = 1, Rtf = 2, Html = 3 };

    // From the job type: "RTF" 2, "HTM" 3, anything else 1.
    void DETERMINATIPO();
    // Scans the model into the destination; false (after ERROR) when a write fails.
    bool FUSIONAR();
    // Writes the text of one key to the destination.
    void CONVERTIRCLAVE(std::string_view cClave);
    std::string CONVERTIRCLAVETXT(std::string_view cClave);
    std::string CONVERTIRCLAVERTF(std::string_view cClave);
    std::string CONVERTIRCLAVEHTM(std::string_view cClave);
    // The text a key becomes for the document kind.
    std::string convert(std::string_view cClave);

    int nTipo = Text;

  private:
    std::unique_ptr<RTFTXT> rtf_;
};

// One merge over the closed key file; failures only in the error file.
void FUSIONARTXTRTFHTM(QWidget* oOwner, CLFUSIONFICHERO& oFichero);

// The merge error file, Windows form.
std::string mergeErrorFile();

}  // namespace merge
