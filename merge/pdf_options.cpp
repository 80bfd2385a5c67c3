/*
 * Keeps the values of the PDF options form and moves them between stored company parameters, the
 * person's choices and the dialog result. SETUP2 comes first: it decides whether there is a
 * company, sets the fixed defaults, lays the stored values over them and builds the target path.
 * The GUARDAR methods write single values back in the formats PORDEFECTOPARAM reads, so both sides
 * have to change together. On accepting, CONTROLERRORES names the first problem and resultado
 * builds the options that _GRABADATOS stores for the export.
 */
#include "merge/pdf_options.h"

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;

namespace merge {

namespace {

// One byte, the middle dot of Windows-1252, which separates the pieces of a stored value. Alone as
// the author it means "left empty on purpose".
const std::string kDot = "\xB7";

// Shared by the whole process: a path set through setPkcs11Library shows in each later default
// configuration text.
std::string pkcs11LibraryPath = "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so";

// Compares in upper case, so "a.pdf" and "a.PDF" both count and get no second ending.
bool endsInPdf(std::string_view cName) {
    return rt::upper(rt::right(cName, 4)) == ".PDF";
}

}  // namespace

std::string pkcs11ConfigPath() {
    return GRAIZ + "exten\\pdf\\pkcs11.cfg";
}

std::string pkcs11Library() {
    return pkcs11LibraryPath;
}

void setPkcs11Library(std::string path) {
    pkcs11LibraryPath = std::move(path);
}

std::string defaultPkcs11Config() {
    return "name = PKCS11\r\nlibrary = " + pkcs11Library() + "\r\nslot=1";
}

void PdfOptionsCore::SETUP2(std::string_view cDocumento, const CLDEFFIRMADIGITAL* oFirma) {
    // Set before the defaults, because both PORDEFECTOINICIAL and guarda depend on it; the former
    // reads GPARAMETROS without a test of its own when it is true.
    SIEMPRESA = startup::GPARAMETROS && startup::GPARAMETROS->NUMEMPRESA != 0;
    PORDEFECTOINICIAL();
    if (SIEMPRESA) PORDEFECTOPARAM();
    std::string folder = SIEMPRESA ? parametro("DIRPDFGUARDAR") : std::string();
    // Only the fallback folder is created here. A stored folder is taken as it is, apart from the
    // closing backslash that the join with the name needs.
    if (folder.empty()) {
        folder = GRAIZ + "PDFs\\";
        HAZDIRECTORIO(folder);
    } else if (folder.back() != '\\') {
        folder += '\\';
    }
    const std::string prefix = startup::GPARAMETROS ? startup::GPARAMETROS->INICIALEXP : "";
    std::string name = BIENNOMFICHERO(prefix + std::string(cDocumento));
    if (!endsInPdf(name)) name += ".pdf";
    form.fichero = folder + name;
    // Comes last so that the position in the document's own signature order wins over the stored
    // one. The page number and the box text are not taken from it.
    if (oFirma) {
        form.fila = rt::shortestText(oFirma->DFILA);
        form.columna = rt::shortestText(oFirma->DCOLUMNA);
        form.alto = rt::shortestText(oFirma->DALTO);
        form.ancho = rt::shortestText(oFirma->DANCHO);
    }
}

void PdfOptionsCore::PORDEFECTOINICIAL() {
    form.tipo = "ALMACEN";
    // The names in braces stay in the form as they are; resultado puts the values in when the
    // dialog is accepted.
    form.texto = texts::COMUN("FECHA", "") + " : {FECHA}\r\n" + texts::COMUN("MOTIVO", "") +
                 " : {MOTIVO}\r\n" + texts::COMUN("CONTACTO", "") + " : {CONTACTO}\r\n" +
                 texts::COMUN("UBICACION", "") + " : {UBICACION}";
    if (SIEMPRESA) form.autor = rt::rTrim(startup::GPARAMETROS->IDNOMBRE);
}

// An empty parameter means nothing was stored and leaves the default standing. That is why an
// author cleared on purpose is stored as the dot: it is the one text here that can turn a default
// author back into an empty one.
void PdfOptionsCore::PORDEFECTOPARAM() {
    if (const std::string v = parametro("PDFAUTOR"); !v.empty())
        form.autor = rt::allTrim(v) == kDot ? std::string() : v;
    if (const std::string v = parametro("PDFSICORREO"); !v.empty()) form.correo = v == "S";
    if (const std::string v = parametro("PDFSIFIRMA"); !v.empty()) form.firma = v == "S";
    if (const std::string v = parametro("PDFCERTIFICADO"); !v.empty()) {
        // "ALMACEN·X" sets the type and the alias X, "FICHERO·" plus a path sets the type and pfx,
        // and a type alone leaves both untouched.
        const std::vector<std::string> pieces = ADIVPALABRAS(v, kDot);
        if (!pieces.empty()) form.tipo = pieces[0];
        if (pieces.size() > 1) {
            if (form.tipo == "FICHERO") form.pfx = pieces[1];
            if (form.tipo == "ALMACEN") form.alias = pieces[1];
        }
    }
    if (const std::string v = parametro("PDFCONTACTO"); !v.empty()) form.contacto = v;
    if (const std::string v = parametro("PDFMOTIVO"); !v.empty()) form.motivo = v;
    if (const std::string v = parametro("PDFUBICACION"); !v.empty()) form.ubicacion = v;
    form.pagina = "1";
    if (const std::string v = parametro("PDFRECUADRO"); !v.empty()) {
        const std::vector<std::string> p = ADIVPALABRAS(v, kDot);
        form.recuadro = !p.empty() && p[0] == "S";
        // Six pieces are needed for the box and a seventh holds the page: "S·50·10·6·30·Text·2"
        // gives row 50, column 10, height 6, width 30, the text and page 2. With only six the page
        // stays at "1".
        if (p.size() > 5) {
            form.fila = p[1];
            form.columna = p[2];
            form.alto = p[3];
            form.ancho = p[4];
            form.texto = rt::strTran(p[5], "\\n", "\r\n");
        }
        if (p.size() > 6) form.pagina = p[6];
    }
}

bool PdfOptionsCore::BUSCARPDF() {
    gui::FileRequest request;
    request.title = texts::COMUN("NOMBRE_FICHERO", "");
    request.filters = {{texts::COMUN("FICHERO_PDF", ""), "*.pdf"}};
    request.folder = FILEPATH(form.fichero);
    request.fileName = CNOMFICHERO(form.fichero);
    request.save = true;
    std::string file = askForFile(window_, std::move(request));
    if (file.empty()) return false;
    // The ending is added before the overwrite question, so that the question is about the file
    // that will really be written.
    if (!endsInPdf(file)) file += ".pdf";
    if (!LSOBREESCRIBIR(file)) return false;
    // The folder is remembered only once the choice is final; a cancel or a refused overwrite
    // leaves both the parameter and the form as they were.
    guarda("DIRPDFGUARDAR", FILEPATH(file));
    form.fichero = file;
    return true;
}

bool PdfOptionsCore::BUSCARPFX() {
    gui::FileRequest request;
    request.title = texts::COMUN("CERTIFICADO", "");
    request.filters = {{texts::COMUN("FICHERO_CON_FIRMA_*_PFX", ""), "*.pfx"}};
    request.folder = form.pfx.empty() ? std::string() : FILEPATH(form.pfx);
    request.fileName = form.pfx.empty() ? std::string() : CNOMFICHERO(form.pfx);
    request.save = true;
    std::string chosen = askForFile(window_, std::move(request));
    if (chosen.empty()) return false;
    // Changes the form alone. The path is stored only when GUARDARCERTIFICADO runs.
    form.pfx = std::move(chosen);
    return true;
}

std::string PdfOptionsCore::parametro(std::string_view cKey) const {
    return startup::GPARAMETROS ? startup::GPARAMETROS->VALORCOMANDO(cKey) : std::string();
}

void PdfOptionsCore::guarda(std::string_view cKey, std::string_view cValue) {
    if (!SIEMPRESA || !startup::GPARAMETROS) return;
    startup::GPARAMETROS->ESCRIBIRCOMANDO(cKey, cValue);
    startup::GPARAMETROS->GRABARCOMANDOS();
}

void PdfOptionsCore::GUARDARAUTOR() {
    const std::string autor = rt::rTrim(form.autor);
    guarda("PDFAUTOR", autor.empty() ? kDot : autor);
}
void PdfOptionsCore::GUARDARSIFIRMA() {
    guarda("PDFSIFIRMA", form.firma ? "S" : "");
}
void PdfOptionsCore::GUARDARSICORREO() {
    guarda("PDFSICORREO", form.correo ? "S" : "");
}
// Only the piece that belongs to the chosen type is stored, so a path or alias typed for another
// type is not remembered.
void PdfOptionsCore::GUARDARCERTIFICADO() {
    std::string value = form.tipo;
    if (form.tipo == "FICHERO") value += kDot + form.pfx;
    if (form.tipo == "ALMACEN") value += kDot + form.alias;
    guarda("PDFCERTIFICADO", value);
}
void PdfOptionsCore::GUARDARMOTIVO() {
    guarda("PDFMOTIVO", rt::rTrim(form.motivo));
}
void PdfOptionsCore::GUARDARCONTACTO() {
    guarda("PDFCONTACTO", rt::rTrim(form.contacto));
}
void PdfOptionsCore::GUARDARUBICACION() {
    guarda("PDFUBICACION", rt::rTrim(form.ubicacion));
}
void PdfOptionsCore::GUARDARRECUADRO() {
    // An empty value reads back as "not stored", which leaves the box off, its default. The box's
    // position and text are dropped with it.
    if (!form.recuadro) {
        guarda("PDFRECUADRO", "");
        return;
    }
    // Line breaks become a backslash and an n, which PORDEFECTOPARAM turns back. A dot within the
    // text becomes "-", since it would split the text into more pieces and push the page out of
    // its place.
    const std::string text = rt::strTran(rt::strTran(form.texto, "\r\n", "\\n"), kDot, "-");
    guarda("PDFRECUADRO", "S" + kDot + form.fila + kDot + form.columna + kDot + form.alto + kDot +
                              form.ancho + kDot + text + kDot + form.pagina);
}

// Stops at the first problem and names the tab to show. The certificate is checked only when
// signing is on, and a type other than FICHERO or ALMACEN needs nothing further.
PdfCheck PdfOptionsCore::CONTROLERRORES() const {
    if (form.fichero.empty())
        return {false, texts::COMUN("FALTA_NOMBRE_FICHERO_PDF_GENERAR", ""), PdfTab::General};
    if (form.firma) {
        const std::string pfx = rt::allTrim(form.pfx);
        if (form.tipo == "FICHERO" && pfx.empty())
            return {false,
                    texts::COMUN("FALTA_NOMBRE_FICHERO_PFX_NECESARIO_PARA_CERTIFICAR_FIRMA", ""),
                    PdfTab::Firma};
        if (form.tipo == "FICHERO" && !std::filesystem::is_regular_file(os::resolve(pfx)))
            return {false, texts::COMUN("NO_EXISTE_EL_FICHERO", pfx), PdfTab::Firma};
        if (form.tipo == "ALMACEN" && rt::allTrim(form.alias).empty())
            return {false, texts::COMUN("FALTA_ALIAS_UTILIZAR_PARA_CERTIFICAR", ""), PdfTab::Firma};
    }
    return {};
}

PdfOptions PdfOptionsCore::resultado() const {
    PdfOptions o;
    o.fichero = form.fichero;
    o.soloElegidas = form.parcial;
    o.autor = rt::rTrim(form.autor);
    o.titulo = rt::rTrim(form.titulo);
    o.asunto = rt::rTrim(form.asunto);
    o.palClave = rt::rTrim(form.palClave);
    o.correo = form.correo;
    o.firma = form.firma;
    o.tipo = form.tipo;
    // One field serves each type: the certificate's path, the alias, or nothing for a type that
    // needs no value.
    o.valor = form.tipo == "FICHERO"   ? form.pfx
              : form.tipo == "ALMACEN" ? rt::allTrim(form.alias)
                                       : std::string();
    o.motivo = rt::rTrim(form.motivo);
    o.contacto = rt::rTrim(form.contacto);
    o.ubicacion = rt::rTrim(form.ubicacion);
    o.recuadro = form.recuadro;
    o.fila = rt::val(form.fila);
    o.columna = rt::val(form.columna);
    o.alto = rt::val(form.alto);
    o.ancho = rt::val(form.ancho);
    o.pagina = static_cast<int32_t>(rt::val(form.pagina));
    if (form.recuadro) {
        std::string t = rt::rTrim(form.texto);
        const std::pair<const char*, std::string> vars[] = {
            {"{FECHA}", rt::dtoc(rt::Date::today())},
            {"{AUTOR}", o.autor},
            {"{TITULO}", o.titulo},
            {"{ASUNTO}", o.asunto},
            {"{MOTIVO}", o.motivo},
            {"{CONTACTO}", o.contacto},
            {"{UBICACION}", o.ubicacion}};
        // Replaces in the order of the table, so a value that itself contains a later name is
        // expanded too: a title holding {MOTIVO} ends up showing the reason.
        for (const auto& [name, value] : vars)
            t = rt::strTran(t, name, value);
        // The text goes into param.ini as one line of key and value, so its CR LF pairs become
        // dots: "A\r\nB" is passed on as "A·B".
        o.textoRecuadro = rt::strTran(t, "\r\n", kDot);
    }
    return o;
}

void PdfOptionsCore::_GRABADATOS() const {
    GR_DATOS = resultado().toResult();
}

}  // namespace merge
