// Merge jobs: the model and destination dialogs, the job parameters, running the merge and
// showing its result; opening a model; the page that lists a model's keys.
#include <algorithm>
#include <fstream>

#include "common/arrays.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/html_report.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/globals.h"
#include "merge/merger.h"
#include "merge/xfusion.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;

namespace merge {

namespace {

// Stands in an option's program field for the merger compiled into this program. PROCESOFINAL
// compares CPROGRAMA with it exactly, case included, and then calls FUSIONARTXTRTFHTM instead of
// starting a process.
constexpr std::string_view kBuiltIn = "FusionarTxtRtfHtm";

// Gives what follows the last dot, without the dot: "Carta.RTF" gives "rtf", and a name with no
// dot gives an empty string. It does not look for folder separators, so pass a bare file name:
// "C:\v1.2\carta" would give "2\carta".
std::string lowerExtension(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    return rt::lower(path.substr(dot + 1));
}

// The folder remembered under a general parameter, or the installation's examples.
std::string rememberedFolder(std::string_view key) {
    std::string folder;
    if (common::GeneralParameters* g = common::generalParameters()) folder = g->VALORCOMANDO(key);
    return folder.empty() ? GRAIZ + "ejemplos" : folder;
}

// The folder of a path as the merge settings keep it: without its final "\" unless a root.
std::string folderToKeep(std::string_view path) {
    std::string folder = FILEPATH(path);
    // "C:\Docs\" becomes "C:\Docs", but "C:\" keeps its separator, because "C:" alone means the
    // current folder of that drive. The size test leaves a lone "\" as it is and guards back()
    // against an empty string.
    if (folder.size() > 1 && folder.back() == '\\' && !folder.ends_with(":\\")) folder.pop_back();
    return folder;
}

// A path without a folder writes nothing, so the folder remembered earlier stands. The callers
// follow this with GRABAR on the same parameters.
void remember(std::string_view key, std::string_view path) {
    common::GeneralParameters* g = common::generalParameters();
    const std::string folder = folderToKeep(path);
    if (g == nullptr || folder.empty()) return;
    g->ESCRIBIRCOMANDO(key, folder);
}

// The error_code form makes a path that cannot be examined count as absent instead of throwing. A
// folder of that name is also answered with false.
bool exists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(os::resolve(path), ec);
}

// One filter per option, in the options' order, with the type as the pattern: "RTF" gives "*.rtf".
// The filter for all files goes last, so a model of an unlisted extension can still be picked.
std::vector<gui::FileFilter> modelFilters(const std::vector<MergeOption>& options) {
    std::vector<gui::FileFilter> filters;
    for (const MergeOption& o : options)
        filters.push_back({o.description, "*." + rt::lower(o.type)});
    filters.push_back({texts::COMUN("TODOS_FICHEROS", ""), "*.*"});
    return filters;
}

int companyDecimals() {
    return startup::GPARAMETROS ? startup::GPARAMETROS->DECIMALES : 0;
}

}  // namespace

// The three built-in kinds are always present, and the fx*.dat files of the bin folder add to
// them. The list is therefore never empty, even when that folder is missing.
std::vector<MergeOption> XFUSION::LEEOPCIONES() const {
    std::vector<MergeOption> options = {
        {texts::COMUN("DOCUMENTO_TEXTO", ""), std::string(kBuiltIn), "TXT",
         texts::COMUN("DOCUMENTO_TEXTO", ""), "txt"},
        {texts::COMUN("FORMATO_TEXTO_ENRIQUECIDO_RTF", ""), std::string(kBuiltIn), "RTF",
         texts::COMUN("FORMATO_TEXTO_ENRIQUECIDO_RTF", ""), "rtf"},
        {texts::COMUN("ARCHIVOS_HTML", ""), std::string(kBuiltIn), "HTM",
         texts::COMUN("ARCHIVOS_HTML", ""), "htm"},
    };
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty range, and the
    // built-in options remain.
    for (const auto& entry : std::filesystem::directory_iterator(os::resolve(GRAIZ + "bin"), ec)) {
        const std::string name = rt::lower(entry.path().filename().string());
        if (entry.is_regular_file(ec) && name.starts_with("fx") && name.ends_with(".dat"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting the paths, together with the stable sort below,
    // keeps options with equal descriptions in the same order from run to run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string text = os::readRegularFile(file).value_or("");
        // Each line describes one option in five fields parted by the byte B7. A line with any
        // other number of fields, a blank one included, is skipped.
        for (const std::vector<std::string>& f : ADIVPALABRAS2(text, "\r\n", "\xB7"))
            if (f.size() == 5) options.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    // The order matters beyond the display: PROCESOINICIO takes the first option whose type
    // matches the model's extension. Among equal descriptions the built-in options stay ahead of
    // those read from files.
    std::stable_sort(
        options.begin(), options.end(),
        [](const MergeOption& a, const MergeOption& b) { return a.description < b.description; });
    return options;
}

// Asks again after naming a file that does not exist, so the answer is either a regular file
// present at that moment or empty when the dialog gave no name.
std::string XFUSION::askModel(const std::vector<MergeOption>& options, const std::string& folder) {
    while (true) {
        const std::string model =
            MDGETFILE(false, owner_, texts::COMUN("INDICA_FICHERO_MODELO", ""), folder, "",
                      modelFilters(options));
        if (model.empty()) return {};
        if (exists(model)) return model;
        MUESTRAERROR(owner_, texts::COMUN("NO_EXISTE_EL_FICHERO", model));
    }
}

// Asks everything first and only then changes anything: a cancel in any dialog returns false
// before the folders are remembered or the key file is created. On true, the key file holds the
// job parameters, and CPROGRAMA and CDESTINO are set for PROCESOFINAL.
bool XFUSION::PROCESOINICIO() {
    const std::vector<MergeOption> options = LEEOPCIONES();
    if (options.empty()) return false;
    const std::string model = askModel(options, rememberedFolder("FUSION_MODELO"));
    if (model.empty()) return false;

    const std::string ext = lowerExtension(CNOMFICHERO(model));
    // The model's extension is compared with the option's type, while the result takes the
    // option's own extension field, which may differ. With the built-in RTF option, "Carta.rtf"
    // leads to the proposal "Carta_Fusion.rtf". Without a match, the result keeps the model's
    // extension and the user picks the merge type further down.
    const auto option = std::find_if(options.begin(), options.end(), [&](const MergeOption& o) {
        return rt::lower(o.type) == ext;
    });
    const bool hasOption = option != options.end();
    const std::string resultExt = hasOption ? rt::lower(option->extension) : ext;
    std::vector<gui::FileFilter> filters;
    if (hasOption) filters.push_back({option->description, "*." + resultExt});
    filters.push_back({texts::COMUN("TODOS_FICHEROS", ""), "*.*"});
    const std::string proposal = CNOMFICHERO(model, false) + "_Fusion." + resultExt;

    const std::string destinationFolder = rememberedFolder("FUSION_DESTINO");
    std::string destination;
    while (true) {
        destination = MDGETFILE(true, owner_, texts::COMUN("INDICA_FICHERO_GENERAR", ""),
                                destinationFolder, proposal, filters);
        if (destination.empty()) return false;
        // Done before the overwrite check, so that the check sees the final name: "Informe"
        // becomes "Informe.rtf" for an RTF result. A name that already has a dot is kept as typed.
        if (CNOMFICHERO(destination).find('.') == std::string::npos) destination += "." + resultExt;
        if (!LSOBREESCRIBIR(destination)) continue;
        // Compared in upper case because Windows file names ignore case.
        if (rt::upper(destination) == rt::upper(model)) {
            MUESTRAERROR(owner_, texts::COMUN("EL_FICHERO_MODELO_Y_FICHERO_GENERAR_SON_MISMO", ""));
            continue;
        }
        break;
    }

    // Points into `options`, which is const and outlives every use of the pointer.
    const MergeOption* chosen = hasOption ? &*option : nullptr;
    if (chosen == nullptr) {
        std::vector<std::string> captions;
        for (const MergeOption& o : options)
            captions.push_back(o.caption);
        const std::vector<int64_t> lines = gui::dialogs().pickRows(
            owner_, gui::PickRequest::ofLines(texts::COMUN("ELIJA_TIPO_FUSION", ""), captions));
        if (lines.empty()) return false;
        // Rows are numbered from 1 and the captions were added in the options' order, so row 2 is
        // options[1].
        chosen = &options[static_cast<size_t>(lines.front() - 1)];
    }

    remember("FUSION_MODELO", model);
    remember("FUSION_DESTINO", destination);
    if (common::GeneralParameters* g = common::generalParameters()) g->GRABAR();

    // The file must exist before GRABA adds to it. These records have class "C", which
    // BASEFUSION::LEECABECERAS reads back by name and which the index of data keys leaves out, so
    // a model key cannot match them.
    CREAFICHERO();
    GRABA("C", "TIPO", "C", rt::Value(chosen->type));
    GRABA("C", "ORIGEN", "C", rt::Value(model));
    GRABA("C", "DESTINO", "C", rt::Value(destination));
    GRABA("C", "DECIMALES", "N", rt::Value(companyDecimals()), 0);
    CPROGRAMA = chosen->program;
    CDESTINO = destination;
    return true;
}

// The outcome stays in lastRun as well as in the returned value, because PROCESOFINAL needs the
// start error for its message.
bool XFUSION::runMergeProgram(const std::string& program) {
    lastRun = runAndWait(waiting_, os::resolveProgram(program), {keyFileArgument()});
    return lastRun.succeeded();
}

// The key file is completed and closed before any merge, since the built-in merger indexes it and
// reopens it itself. A refusal is shown only after the closing, so the file is not left open on
// that path either.
bool XFUSION::PROCESOFINAL() {
    GRABACOMUNES();
    CIERRA();
    if (!refusal_.empty()) {
        MUESTRAERROR(owner_, refusal_);
        return false;
    }
    const std::string errorFile = mergeErrorFile();

    const bool external = CPROGRAMA.size() >= 3 && rt::upper(rt::right(CPROGRAMA, 3)) == "EXE";
    const bool builtIn = CPROGRAMA == kBuiltIn;
    std::string program;
    if (external) {
        // Checked before the destination is set aside and the error file removed, so a module that
        // is not installed leaves both untouched.
        program = GRAIZ + "bin\\" + CPROGRAMA;
        if (!std::filesystem::exists(os::resolveProgram(program))) {
            MUESTRAERROR(owner_, texts::COMUN("NO_INSTALADO_MODULO", program));
            return false;
        }
    }

    // A failed merge must leave the user the destination made before, not an old or cut one.
    std::optional<KeptAside> old;
    if (external || builtIn) old.emplace(CDESTINO);
    MENSESPERA(owner_, texts::COMUN("REALIZANDO_FUSION", ""), external, 0);
    // The merges of the installation's programs take turns at its one error file, from its
    // removal to its reading: another program's merge running meanwhile removed this one's
    // error, or found it and showed it as its own, keeping its own destination from being
    // opened. A merge waiting for its turn keeps its wait window answering.
    const os::FolderLock turn(os::resolve(errorFile).parent_path(),
                              [this] { waiting_.pause(kPollInterval); });
    BORRAFICHERO(errorFile);
    // Only an external program changes this. The built-in merger returns nothing and tells of a
    // failure through the error file alone.
    bool ran = true;
    if (external)
        ran = runMergeProgram(program);
    else if (builtIn)
        FUSIONARTXTRTFHTM(owner_, *fichero_);
    FINMENSESPERA();

    // Only a regular file there is the merge's error: a pipe put in its place is not waited on.
    if (const std::optional<std::string> error = os::readRegularFile(os::resolve(errorFile))) {
        MUESTRAERROR(owner_, *error);
        return false;
    }
    // An external program may fail without writing the error file, so its exit and the presence of
    // the destination are tested too. The reason is added only when the program never started.
    if (external && (!ran || !exists(CDESTINO))) {
        std::string text = texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(CDESTINO));
        if (!lastRun.started && !lastRun.startError.empty()) text += "\r\n" + lastRun.startError;
        MUESTRAERROR(owner_, text);
        return false;
    }
    // Reached only past the failure returns above, so done() is called for a successful merge
    // alone.
    if (old) old->done();
    common::openDocument(CDESTINO);
    return true;
}

// Uses the same dialog and remembered folder as PROCESOINICIO, but creates no key file: the model
// itself is opened, for instance to edit its keys.
bool XFUSION::ABRIRDOCUMENTO() {
    const std::string model = askModel(LEEOPCIONES(), rememberedFolder("FUSION_MODELO"));
    if (model.empty()) return false;
    remember("FUSION_MODELO", model);
    if (common::GeneralParameters* g = common::generalParameters()) g->GRABAR();
    EJECUTA(model, "", "open");
    return true;
}

void XFUSION::NOTEPADCLAVES(std::string_view cTitulo, const std::vector<KeyDescription>& aClaves,
                            int nRepeticiones, std::string_view cTituloRepeticion,
                            const std::vector<KeyDescription>& aOtras) {
    static constexpr std::string_view kTable =
        "border=\"2\" cellpadding=\"2\" cellspacing=\"2\" bordercolor=\"#C0C0C0\" "
        "bordercolordark=\"#C0C0C0\" bordercolorlight=\"#C0C0C0\"";
    // The error is not examined here; a folder that already exists is not an error for this call.
    std::error_code ec;
    std::filesystem::create_directories(os::resolve(GRAIZ + "ejemplos"), ec);
    DOCHTM doc(GRAIZ + "ejemplos\\claves.htm", cTitulo);
    doc.ROTULO(texts::COMUN("LISTA_CLAVES", ""));
    doc.LISTA(true);
    for (const KeyDescription& k : aClaves)
        doc.LISTAELEM(rt::allTrim(k.key) + " : " + rt::allTrim(k.description));
    doc.LISTA(false);
    doc.DIRECTO("<br>");
    doc.ROTULO(texts::COMUN("CLAVES_FORMATO_FUSION", ""));
    doc.DIRECTO("<br><center>");
    doc.TABLA(true, kTable);
    // With two repetitions the heading row is [1], [2] and the title, and a key NOMBRE gives
    // [NOMBRE.1], [NOMBRE.2] and its description. With none there is no heading row and the key
    // stands alone as [NOMBRE]. The built-in merger also answers a bare [NOMBRE] from the record
    // NOMBRE.1, and replaces a key only if it has at most 20 bytes, suffix included.
    if (nRepeticiones > 0) {
        doc.FILA(true);
        for (int i = 1; i <= nRepeticiones; ++i)
            doc.CELDA("[" + std::to_string(i) + "]", "align=\"center\"");
        doc.CELDA(rt::allTrim(cTituloRepeticion));
        doc.FILA(false);
    }
    for (const KeyDescription& k : aClaves) {
        doc.FILA(true);
        const std::string key = rt::allTrim(k.key);
        if (nRepeticiones > 0) {
            for (int i = 1; i <= nRepeticiones; ++i)
                doc.CELDA("[" + key + "." + std::to_string(i) + "]", "align=\"right\"");
        } else {
            doc.CELDA("[" + key + "]", "align=\"right\"");
        }
        doc.CELDA(rt::allTrim(k.description));
        doc.FILA(false);
    }
    doc.TABLA(false);
    doc.DIRECTO("</center>");
    doc.DIRECTO("<br>");
    doc.ROTULO(texts::COMUN("CLAVES_FORMATO_FUSION__RESTO_CLAVES", ""));
    doc.DIRECTO("<br><center>");
    doc.TABLA(true, kTable);
    // Writes one two-column row. It holds `doc` by reference, so it must be called between the
    // opening and closing TABLA calls.
    auto row = [&](const std::string& key, const std::string& value) {
        doc.FILA(true);
        doc.CELDA(key);
        doc.CELDA(value);
        doc.FILA(false);
    };
    // Identity keys come first, without EMPRESA, then the label keys, and last the other keys the
    // caller passed.
    for (const auto& [name, value] : identityKeys())
        if (name != "EMPRESA") row("[" + name + "]", value);
    for (const auto& [name, value] : labelKeys())
        row("[" + name + "]", value);
    for (const KeyDescription& k : aOtras)
        row("[" + k.key + "]", rt::allTrim(k.description));
    doc.TABLA(false);
    doc.DIRECTO("</center>");
    // The page is closed before it is shown.
    doc.CIERRA();
    doc.MUESTRA();
}

}  // namespace merge
