#pragma once
// The PDF options dialog without its window: the values of its two pages, their defaults and
// stored values, the "Recordar" buttons, the choosers, the checks before accepting and the
// result it stores. VPDF shows a PdfForm and runs these on it.
#include <optional>
#include <string>
#include <string_view>

#include "merge/pdf_export.h"

class QWidget;
class CLDEFFIRMADIGITAL;

namespace merge {

// What the controls hold, as texts where they are edits.
struct PdfForm {
    std::string fichero;  // FICHPDF
    std::string autor, titulo, asunto, palClave;
    bool correo = false, firma = false, parcial = false;
    std::string tipo = "ALMACEN";  // "FICHERO", "ALMACEN" or "TARJETA"
    std::string pfx, alias, motivo, contacto, ubicacion;
    bool recuadro = false;
    std::string fila, columna, alto, ancho, pagina;
    std::string texto;  // RECTEXTO, CR LF lines
};

// Which page a refusal selects.
enum class PdfTab { General, Firma };

struct PdfCheck {
    bool ok = true;
    std::string message;
    PdfTab tab = PdfTab::General;
};

// The smart-card configuration file of the installation and its default text.
std::string pkcs11ConfigPath();
// The card library's path, a setting; OpenSC's module by default.
std::string pkcs11Library();
void setPkcs11Library(std::string path);
std::string defaultPkcs11Config();

class PdfOptionsCore {
  public:
    explicit PdfOptionsCore(QWidget* oWindow = nullptr) : window_(oWindow) {}

    PdfForm form;
    bool SIEMPRESA = false;

    void SETUP2(std::string_view cDocumento, const CLDEFFIRMADIGITAL* oFirma);
    void PORDEFECTOINICIAL();
    void PORDEFECTOPARAM();
    // The file chooser for the target; true when the target changed.
    bool BUSCARPDF();
    // The file chooser for the certificate; true when it changed.
    bool BUSCARPFX();
    void GUARDARAUTOR();
    void GUARDARSIFIRMA();
    void GUARDARSICORREO();
    void GUARDARCERTIFICADO();
    void GUARDARMOTIVO();
    void GUARDARCONTACTO();
    void GUARDARUBICACION();
    void GUARDARRECUADRO();
    PdfCheck CONTROLERRORES() const;
    // The result of the form (item 20 built with today's date).
    PdfOptions resultado() const;
    // Stores the result as the dialog result.
    void _GRABADATOS() const;

  private:
    // Writes a company parameter and saves them at once; nothing without a company.
    void guarda(std::string_view cKey, std::string_view cValue);
    std::string parametro(std::string_view cKey) const;

    QWidget* window_;
};

}  // namespace merge
