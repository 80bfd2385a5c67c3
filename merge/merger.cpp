#include "merge/merger.h"

#include <cstring>
#include <stdexcept>

#include "common/files.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "merge/xfusion.h"
#include "platform/dbf/cdx_file.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/work_area.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace merge {

namespace {

constexpr size_t kBlock = 64 * 1024;
// "AÑO" in the suite's code page.
constexpr std::string_view kYear = "A\xD1O";
constexpr uint64_t kHeaderFlags = 28;  // the table header's byte of flags

// The index of data keys is made anew from a copy of the key file and put in place of the one
// beside it whole: an index a kill or a full disk left empty or damaged is never read, and it
// does not grow from one merge to the next. The copy and the index are opened by their names
// again and again, so they are made in a folder of the user's own, and only the finished index
// is copied beside the key file, where others may write.
// Throws rt::RuntimeError naming the index when no folder takes the new files.
void indexKeyFile(const std::string& keyFile) {
    const std::filesystem::path table = dbf::withTableExtension(data::tablePath(keyFile));
    const std::filesystem::path index = dbf::siblingPath(table, "cdx");
    bool made = false;
    int error = 0;  // why the index was not replaced, kept past the private folder's removal
    try {
        made =
            os::replaceFileBuiltApart(index, "indice.cdx", [&](const std::filesystem::path& built) {
                const std::filesystem::path copy = built.parent_path() / "claves.dbf";
                dbf::copyFile(table, copy);
                {
                    // The copy has no index of its own to open: the one the key file's header
                    // announces is not the copy's.
                    dbf::File header(copy, dbf::File::Mode::ReadWrite, "CREATEORDER");
                    char flags = 0;
                    header.readAt(kHeaderFlags, &flags, 1);
                    flags = static_cast<char>(flags & ~dbf::kFlagStructuralIndex);
                    header.writeAt(kHeaderFlags, &flags, 1);
                }
                dbf::WorkArea keys;
                keys.open(copy, false, false);
                keys.attachIndex(dbf::cdx::File::create(built));
                keys.createOrder("principal", "nombre", "clase#\"C\"");
                keys.close();
                return true;
            });
        error = errno;
    } catch (const std::filesystem::filesystem_error& e) {
        dbf::raise(dbf::kGenCreate, e.what(), "CREATEORDER", index,
                   dbf::osCodeOf(e.code().value()));
    }
    if (!made)
        dbf::raise(dbf::kGenCreate, "index not replaced", "CREATEORDER", index,
                   dbf::osCodeOf(error));
}

}  // namespace

void KeyScanner::feed(std::string_view bytes, std::string& out) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        if (!inside_) {
            const void* open = std::memchr(bytes.data() + i, '[', n - i);
            const size_t at = open ? static_cast<const char*>(open) - bytes.data() : n;
            out.append(bytes.data() + i, at - i);
            if (at == n) return;
            inside_ = true;
            key_.clear();
            i = at + 1;
            continue;
        }
        const char c = bytes[i++];
        if (c == ']') {
            out += convert_(key_);
            inside_ = false;
        } else if (c == '[') {
            out += '[';
            out += key_;
            key_.clear();
        } else {
            key_ += c;
            if (key_.size() > kMaxKey) {
                out += '[';
                out += key_;
                inside_ = false;
            }
        }
    }
}

void KeyScanner::finish(std::string& out) {
    if (!inside_) return;
    out += '[';
    out += key_;
    inside_ = false;
}

std::string mergeErrorFile() {
    return GTMP + "FusionError.txt";
}

BASEFUSION::BASEFUSION(QWidget* oOwner, CLFUSIONFICHERO& oFichero)
    : owner_(oOwner), fichero_(oFichero) {
    fichero_.DB.reset();
    indexKeyFile(fichero_.CNOMBRE);
    fichero_.REABRIR();
    LEECABECERAS();
    fichero_.DB->SETORDER("principal");
    answered.clear();
}

BASEFUSION::~BASEFUSION() {
    CERRAR();
}

void BASEFUSION::LEECABECERAS() {
    FFUSION& db = *fichero_.DB;
    // A key file merged before has its index of data keys, which would hide the parameters.
    db.SETORDER(0);
    for (db.GOTOP(); !db.EOF_(); db.SKIP()) {
        if (db.CLASE() != "C") continue;
        const std::string name = rt::allTrim(db.NOMBRE());
        if (name == "TIPO")
            cTipo = rt::allTrim(db.TEXTO());
        else if (name == kYear)
            nAnyo = static_cast<int>(db.NUMERO());
        else if (name == "ORIGEN")
            cOrigen = rt::allTrim(db.TEXTO());
        else if (name == "DESTINO")
            cDestino = rt::allTrim(db.TEXTO());
        else if (name == "DECIMALES")
            nDecimales = static_cast<int>(db.NUMERO());
    }
}

bool BASEFUSION::ABRIR() {
    model_ = std::fopen(os::resolve(cOrigen).c_str(), "rb");
    if (model_ == nullptr) {
        ERROR(texts::COMUN("NO_SE_HA_PODIDO_ABRIR", os::displayPath(cOrigen)));
        return false;
    }
    return true;
}

void BASEFUSION::CERRAR() {
    if (model_) std::fclose(model_);
    model_ = nullptr;
}

bool BASEFUSION::put(std::string_view bytes) {
    if (destination_ == nullptr) return false;
    destination_->writeAt(written_, bytes.data(), bytes.size());
    written_ += bytes.size();
    return true;
}

bool BASEFUSION::writeDestination(const std::function<void()>& copy) {
    // The document is made beside the destination and put in its place only when whole: a
    // kill or a full disk leaves the document that stood there, and a model merged onto itself
    // is read to its end before its name is taken. It is written only through the file made
    // there: the folder may be one others write, who may swap that name for a link meanwhile.
    bool made = false;
    const std::filesystem::path destination = os::resolve(cDestino);
    try {
        made = os::replaceFileThrough(destination, [&](int fd) {
            dbf::File out = dbf::File::share(fd, destination);
            destination_ = &out;
            written_ = 0;
            copy();
            out.sync();
            destination_ = nullptr;
            return true;
        });
    } catch (const std::exception&) {
        made = false;
    }
    destination_ = nullptr;
    if (!made) ERROR(texts::COMUN("NO_SE_HA_PODIDO_CREAR", os::displayPath(cDestino)));
    return made;
}

void BASEFUSION::FINAL() {
    if (fichero_.DB) fichero_.DB->CLOSE();
}

void BASEFUSION::ERROR(std::string_view cTexto) {
    // Written anew, never through what someone else left at the name in the shared folder.
    os::writeAnew(os::resolve(mergeErrorFile()), cTexto);
}

void BASEFUSION::BUSCARCLAVE(std::string_view cClave) {
    result = KeyResult{"C", rt::Value("[" + std::string(cClave) + "]"), 0, true};
    const std::string key = rt::upper(rt::allTrim(cClave));
    if (!key.empty() && key[0] == '?') {
        INTERACTIVASLEE(rt::lTrim(std::string_view(key).substr(1)));
        return;
    }
    if (INTERACTIVASMIRA(key)) return;
    if (key.compare(0, kYear.size(), kYear) == 0) {
        // Without a base year the key is nobody's: it stays as it stood.
        if (nAnyo) {
            const std::string rest = key.size() > 4 ? key.substr(4) : std::string();
            result = KeyResult{"N", rt::Value(static_cast<double>(*nAnyo) + rt::val(rest))};
            result.year = true;
        }
        return;
    }
    FFUSION& db = *fichero_.DB;
    if (key.empty() || !db.SEEK(rt::Value(key), true)) return;
    const std::string name = rt::allTrim(db.NOMBRE());
    if (name != key && name != key + ".1") return;
    const std::string type = db.TIPO();
    if (type == "N")
        result = KeyResult{type, rt::Value(db.NUMERO()), db.DECIMALES()};
    else
        result = KeyResult{type, rt::Value(rt::allTrim(db.TEXTO())), db.DECIMALES()};
}

std::string BASEFUSION::valueText() const {
    // A year reads "2009", never "2.009".
    if (result.year) return rt::allTrim(rt::str(result.value, -1, 0));
    if (result.type == "N") return CPNUMERO0(result.value, 0, result.decimals);
    return rt::asText(result.value);
}

void FUSIONTXTRTF::DETERMINATIPO() {
    if (cTipo == "RTF") {
        nTipo = Rtf;
        rtf_ = std::make_unique<RTFTXT>();
    } else if (cTipo == "HTM") {
        nTipo = Html;
    } else {
        nTipo = Text;
    }
}

std::string FUSIONTXTRTF::CONVERTIRCLAVETXT(std::string_view cClave) {
    BUSCARCLAVE(cClave);
    return valueText();
}

std::string FUSIONTXTRTF::CONVERTIRCLAVERTF(std::string_view cClave) {
    if (!rtf_) rtf_ = std::make_unique<RTFTXT>();
    BUSCARCLAVE(rtf_->RTFENTXT(cClave));
    // A key nothing answers stays exactly as the model wrote it, formatting codes included.
    if (result.unanswered) return "[" + std::string(cClave) + "]";
    return rtf_->TXTENRTF(valueText());
}

std::string FUSIONTXTRTF::CONVERTIRCLAVEHTM(std::string_view cClave) {
    BUSCARCLAVE(cClave);
    return result.type == "N" ? valueText() : rt::htmlEscape(valueText());
}

std::string FUSIONTXTRTF::convert(std::string_view cClave) {
    switch (nTipo) {
        case Rtf:
            return CONVERTIRCLAVERTF(cClave);
        case Html:
            return CONVERTIRCLAVEHTM(cClave);
        default:
            return CONVERTIRCLAVETXT(cClave);
    }
}

void FUSIONTXTRTF::CONVERTIRCLAVE(std::string_view cClave) {
    put(convert(cClave));
}

bool FUSIONTXTRTF::FUSIONAR() {
    return writeDestination([this] {
        KeyScanner scanner([this](std::string_view key) { return convert(key); });
        std::string in(kBlock, '\0');
        std::string out;
        out.reserve(2 * kBlock);
        for (;;) {
            const size_t got = std::fread(in.data(), 1, in.size(), model_);
            if (got == 0) break;
            scanner.feed(std::string_view(in.data(), got), out);
            if (out.size() >= kBlock) put(out), out.clear();
        }
        if (std::ferror(model_)) throw std::runtime_error("model unreadable");
        scanner.finish(out);
        put(out);
    });
}

void FUSIONARTXTRTFHTM(QWidget* oOwner, CLFUSIONFICHERO& oFichero) {
    FUSIONTXTRTF merger(oOwner, oFichero);
    if (merger.ABRIR()) {
        merger.DETERMINATIPO();
        merger.FUSIONAR();
        merger.CERRAR();
    }
    merger.FINAL();
}

}  // namespace merge
