#include "startup/video.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/file_names.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/jserver.h"
#include "data/jtabla.h"
#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/own_changes.h"

namespace startup {

std::unique_ptr<DATOSVIDEO> GVIDEO;

namespace {

namespace fs = std::filesystem;

const std::string kDot = "\xB7";
const std::string kCrLf = "\r\n";

const common::ResetRegistration resetVideo([] { GVIDEO.reset(); });

bool exists(const std::string& windowsPath) {
    std::error_code ec;
    return fs::exists(os::resolve(windowsPath), ec);
}

int32_t numberField(const data::JSERVER& t, std::string_view name) {
    return static_cast<int32_t>(t.FIELDGET(name).asNumber());
}

// The layout the table definitions give the two tables, "Video" and "VideoTrad".
const data::TableDef& definition(std::string_view file) {
    return *data::findTableByFile(file);
}

// Creates an empty table of that layout.
void createTable(std::string_view file, std::string_view windowsPath) {
    data::createTableFile(definition(file), windowsPath);
}

// Every program of the installation reads these tables when it starts and saves its changes by
// writing each anew. Each holds the table for itself meanwhile, so a save met another's save or
// read and failed, and a read that met a save remembered nothing. Reads and saves take turns, by
// the lock of the folder, which a save holds from its read of the table to its write.
os::FolderLock takeTurn(const std::string& table) {
    return os::FolderLock(os::resolve(table).parent_path());
}

// A layout replaces the one of its sequence, or is added.
void keepLayout(std::vector<LayoutRecord>& layouts, LayoutRecord r) {
    auto same = std::find_if(layouts.begin(), layouts.end(),
                             [&](const LayoutRecord& m) { return m.SECUENCIA == r.SECUENCIA; });
    if (same != layouts.end())
        *same = std::move(r);
    else
        layouts.push_back(std::move(r));
}

// The sequence as the table's row of a layout holds it, cut by the field.
std::string storedSequence(const LayoutRecord& r) {
    static const size_t width = static_cast<size_t>(definition("Video").field("SECUENCIA")->length);
    return rt::allTrim(std::string_view(r.SECUENCIA).substr(0, width));
}

// The layouts the table holds, a later row of a sequence in place of an earlier one; nullopt
// when it cannot be opened (held by another program, or damaged). A missing table, or one of
// another layout, is created anew, empty.
std::optional<std::vector<LayoutRecord>> storedLayouts(const std::string& file) {
    std::vector<LayoutRecord> layouts;
    if (!exists(file)) {
        createTable("Video", file);
        return layouts;
    }
    std::unique_ptr<data::JSERVER> server = data::ABREDBFDUDOSO(file);
    if (!server) return std::nullopt;
    data::JSERVER& t = *server;
    const bool ourLayout = t.FIELDPOS("X") > 0;
    if (ourLayout) {
        t.SETORDER(0);
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            keepLayout(layouts,
                       {rt::allTrim(t.FIELDGET("SECUENCIA").asString()), numberField(t, "X"),
                        numberField(t, "Y"), numberField(t, "NUMREGS"),
                        rt::allTrim(t.FIELDGET("CAMPOS").asString())});
    }
    server->CLOSE();
    server.reset();
    if (!ourLayout) createTable("Video", file);
    return layouts;
}

using Caption = std::pair<std::string, std::string>;  // {screen code, override lines}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \r\n") == std::string::npos;
}

// The overrides the table holds, in its order; nullopt when it cannot be opened.
std::optional<std::vector<Caption>> storedCaptions(const std::string& file) {
    std::unique_ptr<data::JSERVER> server = data::ABREDBFDUDOSO(file);
    if (!server) return std::nullopt;
    data::JSERVER& t = *server;
    std::vector<Caption> captions;
    t.SETORDER(0);
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        captions.emplace_back(rt::rTrim(t.FIELDGET("SECUENCIA").asString()),
                              t.FIELDGET("CAMPOS").asString());
    server->CLOSE();
    return captions;
}

}  // namespace

std::string columnWidthText(const std::vector<ColumnWidth>& columns, int tam10x) {
    std::string text;
    if (tam10x <= 0) return text;
    for (const ColumnWidth& c : columns)
        text += c.field + kDot + std::to_string(10 * c.pixels / tam10x) + "." +
                std::to_string(10 * c.pixels % tam10x) + kCrLf;
    return text;
}

std::optional<int> storedColumnWidth(std::string_view widthText, int tam10x) {
    const size_t point = widthText.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    const int q = static_cast<int>(rt::val(widthText.substr(0, point)));
    const int r = static_cast<int>(rt::val(widthText.substr(point + 1)));
    if (q == 0) return std::nullopt;
    return (q * tam10x + r) / 10;
}

DATOSVIDEO::DATOSVIDEO(std::string_view cPath) {
    FICHEROVIDEO = rt::allTrim(cPath) + ".dbf";
    LEEVIDEO();
    FICHEROTRAD = FILEPATH(cPath) + "VideoTrad.dbf";
    TRADLEE();
    const gui::SystemMetrics m = gui::dialogs().screenMetrics();
    MAXX = m.screenWidth;
    MAXY = m.screenHeight;
    BORDEX = m.dialogFrameX;
    BORDEY = m.dialogFrameY;
    MAXCLX = m.workAreaWidth;
    MAXCLY = m.workAreaHeight;
    VSCROLLX = m.verticalScrollBarWidth;
    VSCROLLY = m.verticalScrollArrowHeight;
    CABECERAY = m.captionHeight;
    CABECERAX = m.captionButtonWidth;
}

// Window sequence.

void DATOSVIDEO::PUSHSECUENCIA(std::string_view code) {
    VENTANAACTUAL = std::string(code);
    SECUENCIAACTUAL += rt::padL(code, 3, '0');
}

void DATOSVIDEO::POPSECUENCIA() {
    if (SECUENCIAACTUAL.size() > 3) {
        SECUENCIAACTUAL.resize(SECUENCIAACTUAL.size() - 3);
        VENTANAACTUAL = SECUENCIAACTUAL.substr(SECUENCIAACTUAL.size() - 3);
    } else {
        SECUENCIAACTUAL.clear();
        VENTANAACTUAL.clear();
    }
}

size_t DATOSVIDEO::BUSCASECUENCIA() const {
    for (size_t i = 0; i < AVIDEO.size(); ++i)
        if (AVIDEO[i].SECUENCIA == SECUENCIAACTUAL) return i + 1;
    return 0;
}

const LayoutRecord* DATOSVIDEO::currentRecord() const {
    const size_t n = BUSCASECUENCIA();
    return n ? &AVIDEO[n - 1] : nullptr;
}

void DATOSVIDEO::AGREGA(const WindowPosition& window, int32_t rowCount, std::string columnText) {
    CAMBIADO = true;
    size_t n = BUSCASECUENCIA();
    if (n == 0) {
        AVIDEO.emplace_back();
        AVIDEO.back().SECUENCIA = SECUENCIAACTUAL;
        n = AVIDEO.size();
    }
    LayoutRecord& r = AVIDEO[n - 1];
    r.X = window.x;
    r.Y = window.y;
    r.NUMREGS = rowCount;
    r.CAMPOS = std::move(columnText);
}

void DATOSVIDEO::AGREGAVENTANA(const WindowPosition& window) {
    AGREGA(window, 0, "");
}

void DATOSVIDEO::AGREGAGRID(const WindowPosition& window, const std::vector<ColumnWidth>& columns,
                            int32_t rowCount, int tam10x) {
    AGREGA(window, rowCount, columnWidthText(columns, tam10x));
}

void DATOSVIDEO::AGREGASHELL(const WindowPosition& window) {
    AGREGA(window, 0, std::to_string(window.width) + kDot + std::to_string(window.height));
}

std::vector<std::pair<std::string, std::string>> DATOSVIDEO::LISTACAMPOS() const {
    std::vector<std::pair<std::string, std::string>> out;
    const LayoutRecord* r = currentRecord();
    if (!r) return out;
    for (const std::string& line : ADIVPALABRAS(r->CAMPOS, kCrLf)) {
        if (line.empty()) continue;
        const std::vector<std::string> parts = ADIVPALABRAS(line, kDot);
        if (parts.size() == 2 && !rt::allTrim(parts[0]).empty() && rt::val(parts[1]) > 0)
            out.emplace_back(rt::allTrim(parts[0]), parts[1]);
    }
    return out;
}

int32_t DATOSVIDEO::NUMREGS(int32_t nDefault) const {
    const LayoutRecord* r = currentRecord();
    return r ? r->NUMREGS : nDefault;
}

std::optional<StoredOrigin> DATOSVIDEO::storedOrigin() const {
    const LayoutRecord* r = currentRecord();
    return r ? std::optional<StoredOrigin>(StoredOrigin{r->X, r->Y}) : std::nullopt;
}

// The Video table.

void DATOSVIDEO::LEEVIDEO() {
    const os::FolderLock reading = takeTurn(FICHEROVIDEO);
    // Held by another program or damaged: this run remembers nothing and leaves it alone.
    std::optional<std::vector<LayoutRecord>> stored = storedLayouts(FICHEROVIDEO);
    if (!stored) return;
    for (LayoutRecord& r : *stored)
        keepLayout(AVIDEO, std::move(r));
    knownLayouts_ = AVIDEO;
    CAMBIADO = false;
}

bool DATOSVIDEO::CREAVIDEO() {
    createTable("Video", FICHEROVIDEO);
    return true;
}

void DATOSVIDEO::GRABAR() {
    if (!CAMBIADO) return;
    try {
        const os::FolderLock saving = takeTurn(FICHEROVIDEO);
        std::optional<std::vector<LayoutRecord>> layouts = storedLayouts(FICHEROVIDEO);
        if (!layouts) return;  // still changed: a later save writes it
        writeOwnChanges(*layouts, knownLayouts_, AVIDEO, storedSequence,
                        [](const LayoutRecord* was, const LayoutRecord& now) {
                            return !was || !(*was == now);
                        });
        data::JSERVER::REWRITE(FICHEROVIDEO, definition("Video").fields, [&](data::TableWriter& t) {
            for (const LayoutRecord& r : *layouts) {
                t.APPEND();
                t.FIELDPUT("SECUENCIA", rt::Value(r.SECUENCIA));
                t.FIELDPUT("X", rt::Value(placement::clampLayoutNumber(r.X)));
                t.FIELDPUT("Y", rt::Value(placement::clampLayoutNumber(r.Y)));
                t.FIELDPUT("NUMREGS", rt::Value(placement::clampLayoutNumber(r.NUMREGS)));
                t.FIELDPUT("CAMPOS", rt::Value(r.CAMPOS));
            }
        });
    } catch (const std::exception&) {
        return;  // still changed: a later save writes it
    }
    knownLayouts_ = AVIDEO;
    CAMBIADO = false;
}

void DATOSVIDEO::ZAP() {
    const os::FolderLock clearing = takeTurn(FICHEROVIDEO);
    AVIDEO.clear();
    knownLayouts_.clear();
    CAMBIADO = false;
    CREAVIDEO();
}

// Caption overrides.

void DATOSVIDEO::TRADLEE() {
    const os::FolderLock reading = takeTurn(FICHEROTRAD);
    if (!exists(FICHEROTRAD)) {
        createTable("VideoTrad", FICHEROTRAD);
        return;
    }
    std::optional<std::vector<Caption>> stored = storedCaptions(FICHEROTRAD);
    if (!stored) return;
    AVIDEOTRAD.insert(AVIDEOTRAD.end(), stored->begin(), stored->end());
    knownCaptions_ = AVIDEOTRAD;
}

bool DATOSVIDEO::TRADGRABA() {
    if (!exists(FICHEROTRAD)) return false;
    try {
        const os::FolderLock saving = takeTurn(FICHEROTRAD);
        std::optional<std::vector<Caption>> captions = storedCaptions(FICHEROTRAD);
        if (!captions) return false;  // held by another program: the file stays as it was
        // Blank lines are no overrides: a window this program had none for keeps another's,
        // and a window whose overrides it cleared loses its record.
        auto lines = [](const Caption* c) {
            return c && !blank(c->second) ? c->second : std::string();
        };
        writeOwnChanges(
            *captions, knownCaptions_, AVIDEOTRAD, [](const Caption& c) { return c.first; },
            [&](const Caption* was, const Caption& now) { return lines(was) != lines(&now); });
        data::JSERVER::REWRITE(FICHEROTRAD, definition("VideoTrad").fields,
                               [&](data::TableWriter& t) {
                                   for (const auto& [code, text] : *captions) {
                                       if (blank(text)) continue;
                                       t.APPEND();
                                       t.FIELDPUT("SECUENCIA", rt::Value(code));
                                       t.FIELDPUT("CAMPOS", rt::Value(text));
                                   }
                               });
    } catch (const std::exception&) {
        return false;  // held by another program: the file stays as it was
    }
    knownCaptions_ = AVIDEOTRAD;
    return true;
}

std::vector<CaptionOverride> DATOSVIDEO::TRADLISTA() const {
    return TRADLISTA(VENTANAACTUAL);
}

std::vector<CaptionOverride> DATOSVIDEO::TRADLISTA(std::string_view cCode) const {
    std::vector<CaptionOverride> out;
    auto window = std::find_if(AVIDEOTRAD.begin(), AVIDEOTRAD.end(),
                               [&](const auto& pair) { return pair.first == cCode; });
    if (window == AVIDEOTRAD.end()) return out;
    for (const std::string& line : ADIVPALABRAS(window->second, kCrLf)) {
        if (line.empty()) continue;
        const std::vector<std::string> parts = ADIVPALABRAS(line, kDot);
        if (parts.size() != 2) continue;
        std::string field = rt::upper(rt::allTrim(parts[0]));
        std::string caption = rt::allTrim(parts[1]);
        if (!field.empty() && !caption.empty())
            out.push_back({std::move(field), std::move(caption)});
    }
    return out;
}

void DATOSVIDEO::TRADDLV(const rt::Value& aDLV) const {
    TRADDLV(aDLV, VENTANAACTUAL);
}

void DATOSVIDEO::TRADDLV(const rt::Value& aDLV, std::string_view cCode) const {
    if (!aDLV.isArray()) return;
    for (const CaptionOverride& o : TRADLISTA(cCode))
        for (size_t i = 1; i <= aDLV.len(); ++i) {
            const rt::Value& def = aDLV[i];
            if (def.isArray() && def.len() >= 4 && rt::upper(def[1].asString()) == o.field) {
                def[4] = rt::Value(o.caption);
                break;
            }
        }
}

namespace {

// Slots of a column definition the editor reads and writes.
constexpr size_t kSimbolo = 1;
constexpr size_t kCabecera = 4;
constexpr size_t kRotulo = 10;

}  // namespace

DATOSVIDEO::CaptionEditorWindow& DATOSVIDEO::programCaptionEditor() {
    static CaptionEditorWindow window;
    return window;
}

bool DATOSVIDEO::TRADEDITA(QWidget* oOwner, const rt::Value& aDLV) {
    if (!captionEditorWindow || !aDLV.isArray()) return false;
    // The list's code as it was set up: the window sequence gives it back padded with "0"
    // once the editor's own code is dropped, and overrides are found by the set-up code.
    const std::string code = VENTANAACTUAL;
    const std::vector<CaptionOverride> overrides = TRADLISTA(code);

    data::JTABLA table(rt::Value::array(
        {rt::Value::array({"CLAVE", "C", 25, 0}), rt::Value::array({"NOMBRE", "C", 64, 0})}));
    std::vector<bool> hadOverride(aDLV.len() + 1, false);
    for (size_t n = 1; n <= aDLV.len(); ++n) {
        const rt::Value& def = aDLV[n];
        const bool complete = def.isArray() && def.len() >= kRotulo;
        table.APPEND();
        table.FIELDPUT(rt::Value("CLAVE"), complete ? def[kRotulo] : rt::Value(""));
        if (!def.isArray()) continue;
        const std::string field = rt::upper(def[kSimbolo].asString());
        // Two lines for one field: the first is the one shown.
        auto o = std::find_if(overrides.begin(), overrides.end(),
                              [&](const CaptionOverride& c) { return c.field == field; });
        if (o == overrides.end()) continue;
        table.FIELDPUT(rt::Value("NOMBRE"), rt::Value(o->caption));
        hadOverride[n] = true;
    }
    table.GOTOP();

    captionEditorWindow(oOwner, table);
    if (!GR_CONDATOS()) return false;

    std::vector<std::string> lines;
    table.GOTOP();
    for (size_t n = 1; n <= aDLV.len() && n <= static_cast<size_t>(table.RECCOUNT()); ++n) {
        table.GOTO(static_cast<int64_t>(n));
        const std::string caption = rt::rTrim(table.FIELDGET(rt::Value("NOMBRE")).asString());
        const rt::Value& def = aDLV[n];
        if (!def.isArray()) continue;
        if (caption.find_first_not_of(' ') == std::string::npos) {
            if (hadOverride[n] && def.len() >= kRotulo) def[kCabecera] = def[kRotulo];
            continue;
        }
        lines.push_back(def[kSimbolo].asString() + kDot + caption);
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? kCrLf : "") + lines[i];

    auto window = std::find_if(AVIDEOTRAD.begin(), AVIDEOTRAD.end(),
                               [&](const auto& pair) { return pair.first == code; });
    if (window == AVIDEOTRAD.end()) window = AVIDEOTRAD.insert(AVIDEOTRAD.end(), {code, ""});
    window->second = std::move(text);

    // The change stands for the rest of the run whether or not it reached the table.
    if (!TRADGRABA()) MUESTRAERROR(oOwner, common::texts::VREGISTROS("CB_ERROR_GRABAR"));
    TRADDLV(aDLV, code);
    GR_LIMPIA();
    return true;
}

}  // namespace startup
