/*
 * Keeps the list of files attached to one record and offers a menu to open, add and delete them.
 * LEEDATOS joins the list from rows of the data table, MENUDESCRIPCION turns it into numbered
 * commands, MENUEJECUTA maps a command back to a file, and GRABA writes the list out. Adding and
 * deleting change the disk at once but the list only in files_, so the table follows only when
 * GRABA is called.
 */
#include "formats/supporting_docs.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "common/arrays.h"
#include "common/file_dialogs.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "formats/additional_info.h"
#include "formats/document_formats.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace formats {

namespace {

constexpr size_t kPiece = 64;
// A counter file holding more than this is not used as a starting point; numbering restarts from
// 1.
constexpr int64_t kCounterRestart = 99999999;
constexpr int64_t kHighestRunning = 99999;

std::filesystem::path native(const std::string& path) {
    return os::resolve(path);
}

// Company 7 gives "007"; with no parameters loaded the number is 0 and the text "000".
std::string company3() {
    const uint32_t n = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    return rt::padL(std::to_string(n), 3, '0');
}

}  // namespace

// The kind is cut or padded to exactly one character, because the key, the row comparisons and the
// stored file names all build on that width. It has to be set before LEEDATOS runs.
CLJUSTIFICANTES::CLJUSTIFICANTES(QWidget* oOwner, std::string_view cTipo, int64_t nNumero)
    : owner_(oOwner), tipo_(rt::padR(cTipo.substr(0, std::min<size_t>(cTipo.size(), 1)), 1)) {
    data::GSERVIDORES->N(kDataTable, 1);
    LEEDATOS(nNumero);
}

std::string CLJUSTIFICANTES::folder() {
    return GRAIZ + "Justificantes\\";
}

std::string CLJUSTIFICANTES::key(int64_t nNumero) const {
    return tipo_ + rt::padL(std::to_string(nNumero), 10) + "?";
}

// Number 0 leaves an empty list without touching the table.
void CLJUSTIFICANTES::LEEDATOS(int64_t nNumero) {
    files_.clear();
    if (nNumero == 0) return;
    data::JTABLE& table = data::GSERVIDORES->N(kDataTable, 1);
    std::string joined;
    // SEEK lands on the first row of the key and SKIP walks on; the loop stops at the first row of
    // another kind, number or key.
    for (bool found = table.SEEK(rt::Value(key(nNumero))); found && !table.EOF_(); table.SKIP(1)) {
        if (rt::padR(table.get("TIPO").asString(), 1) != tipo_ ||
            table.get("NUMERO").asInt() != nNumero || table.get("CLAVE").asString() != "?")
            break;
        // Each piece is brought back to 64 characters, so one that comes back shorter, say with
        // its closing blank cut, does not pull the next piece forward inside a file name.
        joined += rt::padR(table.get("TEXTO").asString(), kPiece);
    }
    files_ = ADIVPALABRAS(rt::rTrim(joined), ";");
    // Only a folder that is there tells a file has gone: an unmounted one drops nothing.
    const std::filesystem::path dir = native(folder());
    if (!std::filesystem::is_directory(dir)) return;
    // Going backwards keeps the positions still to be visited valid after an erase.
    for (size_t i = files_.size(); i-- > 0;)
        if (!std::filesystem::exists(native(folder() + files_[i])))
            files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
}

// The number may differ from the one that was read. Since the list is emptied afterwards, a second
// call without LEEDATOS in between would store an empty list.
CLJUSTIFICANTES& CLJUSTIFICANTES::GRABA(int64_t nNumero) {
    std::string joined;
    for (size_t i = 0; i < files_.size(); ++i)
        joined += (i ? ";" : "") + files_[i];
    data::JTABLE& table = data::GSERVIDORES->N(kDataTable, 1);
    // The record numbers of the present rows are gathered before anything is written, so the walk
    // by key does not run over rows that are being changed.
    std::vector<int64_t> existing;
    for (bool found = table.SEEK(rt::Value(key(nNumero))); found && !table.EOF_(); table.SKIP(1)) {
        if (rt::padR(table.get("TIPO").asString(), 1) != tipo_ ||
            table.get("NUMERO").asInt() != nNumero || table.get("CLAVE").asString() != "?")
            break;
        existing.push_back(table.RECNO());
    }
    data::changeWhole(table, [&] { storePieces(table, tipo_, nNumero, "?", joined, existing); });
    files_.clear();
    return *this;
}

// For kind F, "001_F_00012_a.pdf" has "_F_" at 3; adding the kind's 1 and 8 for three underscores
// and five digits gives 12, where "a.pdf" starts. A name without the mark, or too short, is
// returned whole.
std::string CLJUSTIFICANTES::displayName(const std::string& stored) const {
    const size_t at = stored.find("_" + tipo_ + "_");
    const size_t from = at == std::string::npos ? 0 : at + tipo_.size() + 8;
    return at == std::string::npos || from > stored.size() ? stored : stored.substr(from);
}

// The order here fixes the command numbers that MENUEJECUTA decodes. With two files, 1501 and 1502
// open them, 1503 adds and 1504 and 1505 delete; the submenu's own heading takes no number.
rt::Value CLJUSTIFICANTES::MENUDESCRIPCION() const {
    rt::Value menu = rt::Value::array();
    for (const std::string& f : files_)
        menu.add(rt::Value(displayName(f)));
    // The literal is split after \xD1 because the following "AD" would otherwise be read as more
    // hexadecimal digits.
    menu.add(rt::Value((files_.empty() ? "" : "%") + texts::COMUN("A\xD1"
                                                                  "ADIR",
                                                                  "")));
    if (!files_.empty()) {
        rt::Value erase = rt::Value::array({rt::Value("%" + texts::COMUN("BORRAR", ""))});
        for (const std::string& f : files_)
            erase.add(rt::Value(displayName(f)));
        menu.add(erase);
    }
    return menu;
}

void CLJUSTIFICANTES::MENULANZA() const {
    documentOutput().popup(owner_, MENUDESCRIPCION(), kFirstCommand);
}

// The list must be the same as when the menu was built, or the numbers point at other files.
void CLJUSTIFICANTES::MENUEJECUTA(int32_t nCommand) {
    const int64_t n = static_cast<int64_t>(files_.size());
    const int64_t p = nCommand - (kFirstCommand - 1);
    if (p >= 1 && p <= n) {
        EJECUTA(os::toWindows(native(folder() + files_[static_cast<size_t>(p - 1)])));
    } else if (p == n + 1) {
        NUEVO();
    } else if (p >= n + 2 && p <= 2 * n + 1) {
        // With two files, command 1504 gives p = 4 and k = 4 - 2 - 2 = 0, the first file.
        const size_t k = static_cast<size_t>(p - n - 2);
        if (!PREGUNTA(owner_, texts::COMUN("BORRAMOS_JUSTIFICANTE", files_[k]))) return;
        const std::filesystem::path file = native(folder() + files_[k]);
        // A file already gone from the folder is not an error: only its entry is dropped.
        if (std::filesystem::exists(file) && !BORRAFICHERO(os::toWindows(file))) {
            // The file is still there: so is its entry.
            MUESTRAERROR(owner_, rt::cp::utf8ToAnsi(file.string()));
            return;
        }
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void CLJUSTIFICANTES::NUEVO() {
    std::string start = startup::GPARGEN ? startup::GPARGEN->VALORCOMANDO("DIRJUSTIFICANTES") : "";
    if (start.empty()) {
        const char* home = std::getenv("HOME");
        start = os::toWindows(home ? home : "/");
    }
    gui::FileRequest request;
    request.title = texts::COMUN("JUSTIFICANTE", "");
    request.folder = start;
    const std::string chosen = askForFile(owner_, std::move(request));
    if (chosen.empty()) return;
    const std::filesystem::path source = native(chosen);
    if (!std::filesystem::is_regular_file(source)) {
        MUESTRAERROR(owner_, texts::COMUN("NO_EXISTE_FICHERO", os::displayPath(chosen)));
        return;
    }
    // The folder is remembered before copying, so it is kept even if the copy fails.
    if (startup::GPARGEN) {
        startup::GPARGEN->ESCRIBIRCOMANDO("DIRJUSTIFICANTES",
                                          os::toWindows(source.parent_path()) + "\\");
        startup::GPARGEN->GRABAR();
    }
    const std::string prefix0 = company3() + "_" + tipo_ + "_";
    const std::string counterFile = folder() + company3() + "_" + tipo_ + "_Control.num";
    int64_t start_u = 1;
    // A pipe planted in the shared folder under the counter's name is not waited on.
    if (const std::optional<std::string> text = os::readRegularFile(native(counterFile))) {
        start_u = static_cast<int64_t>(rt::val(*text));
        if (start_u > kCounterRestart) start_u = 1;
    }
    const std::filesystem::path dir = native(folder());
    std::error_code ec;
    // A failure here is not reported on the spot; the copy below then fails and shows its message.
    std::filesystem::create_directories(dir, ec);
    // A number counts as used when a file name starts with its prefix, whatever original name
    // follows.
    auto taken = [&](int64_t u) {
        const std::string prefix = prefix0 + rt::padL(std::to_string(u), 5, '0') + "_";
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().filename().string().starts_with(prefix)) return true;
        return false;
    };
    // The search runs from the counter to 99999 and then from 1 up to the counter. Starting at
    // 99998 it tries 99998, 99999, 1, 2 and so on; u stays 0 only when no number is free.
    int64_t u = 0;
    // Five digits are all the name has: past them the search starts again from 1.
    for (int64_t c = std::max<int64_t>(start_u, 1); c <= kHighestRunning && !u; ++c)
        if (!taken(c)) u = c;
    for (int64_t c = 1; c < start_u && c <= kHighestRunning && !u; ++c)
        if (!taken(c)) u = c;
    if (!u) {
        MUESTRAERROR(
            owner_,
            texts::COMUN("NO_HA_SIDO_POSIBLE_COPIAR_JUSTIFICANTE_CARPETA_JUSTIFICANTES_PROGRAMA",
                         ""));
        return;
    }
    // The list is joined by ";": a name holding one would read back as two.
    const std::string stored = prefix0 + rt::padL(std::to_string(u), 5, '0') + "_" +
                               rt::strTran(os::toWindows(source.filename()), ";", "_");
    const std::filesystem::path target = native(folder() + stored);
    if (!COPIAFICHERO(os::toWindows(source), os::toWindows(target))) {
        MUESTRAERROR(
            owner_,
            texts::COMUN("NO_HA_SIDO_POSIBLE_COPIAR_JUSTIFICANTE_CARPETA_JUSTIFICANTES_PROGRAMA",
                         ""));
        return;
    }
    // A counter that cannot be written keeps its old number: the search for a free one
    // starts from there next time instead of from 1.
    os::replaceFileContents(native(counterFile), std::to_string(u));
    // Only a file that was really copied enters the list.
    files_.push_back(stored);
    EJECUTA(os::toWindows(target));
}

}  // namespace formats
