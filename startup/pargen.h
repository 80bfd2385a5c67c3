#pragma once
// The general parameters: the settings every company of the installation shares, kept as
// key/value entries in the common folder's "Pargen" and copied into typed fields. Reading them
// also applies the century display, the separators, the currencies and the list look.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "startup/network.h"
#include "startup/parameter_store.h"

class QWidget;

namespace startup {

// A record mark of one kind of document.
struct Marca {
    std::string tabla;  // table code ("EMI")
    std::string letra;  // "A".."X"
    std::string nombre;
    uint32_t color = 0;
    friend bool operator==(const Marca&, const Marca&) = default;
};

// The registry tables whose records carry marks, in registry order.
inline constexpr int kMarkedTables[] = {2, 4, 7, 9, 13, 14, 28, 30, 31, 33, 40, 47};

// Another application started from the suite's menu; a free one has both texts empty.
struct OtraAplicacion {
    std::string nombre;
    std::string comando;
    friend bool operator==(const OtraAplicacion&, const OtraAplicacion&) = default;
};

// The password the general parameters get when their table cannot be read: a setting of the
// installation, never written in the program. Empty until start-up sets it.
void setDefaultPargenPassword(std::string password);

// The general parameters every company shares, read from "Pargen" into typed fields.
class RPARGEN : public BASEPARAMETROS {
  public:
    // Over the common folder's "Pargen". Reads nothing.
    RPARGEN();
    // Over another record source (tests).
    explicit RPARGEN(std::shared_ptr<ParameterRecordSource> source);

    // Reads the table, fills every field, the list look and the process-wide values.
    RPARGEN& LEER();
    // Writes every field into the store and saves it.
    RPARGEN& GRABAR();
    // The colour under the key; the default when it is 0, absent or not a number.
    uint32_t LEERFONDO(std::string_view key, uint32_t defaultColour) const;

    // Lists kept in the store.
    void LEERMARCAS();
    void LEERMARCASTIPO(std::string_view tableCode);
    void GRABARMARCAS();
    void LEERDIASIVA();
    void LEEROTRASAPLICACIONES();
    void GRABAROTRASAPLICACIONES();
    void LEERDECLTERCEROS();
    void GRABARDECLTERCEROS();
    void LEEUSUARIOS();
    void GRABAUSUARIOS();

    // Warnings the data windows give through the warning window of the dialog service; each
    // true when the user chose to cancel.
    bool ADVIERTEVTOSPAGADOS(QWidget* owner);
    bool ADVIERTEBANCOSENEXTRAS(QWidget* owner, std::string_view account);
    bool ADVIERTESTOCKNEGATIVO(QWidget* owner, bool several, std::string_view articles);

    std::string PASS;
    bool SIGLO = false;
    std::string DESTINOCS;
    std::string IMPEXPOR;
    std::vector<int> DIASIVA;
    int32_t NTIPOIVA = 0;
    bool FACTNUEPAGOS = false;
    bool PREGENTSUCESIVAS = false;
    bool BUSQRAPCLPR = false;
    uint16_t FONDORED = 0;
    uint16_t FONDOGREEN = 0;
    uint16_t FONDOBLUE = 0;
    uint32_t FONDODEXTRAS = 0;
    uint32_t FONDODEMITIDAS = 0;
    uint32_t FONDODRECIBIDAS = 0;
    uint32_t FONDODTESORERIA = 0;
    uint32_t FONDODCOMPENSACION = 0;
    uint32_t FONDODREMESAS = 0;
    uint32_t FONDOPUNTEADOS = 0;
    uint32_t FONDOPTECOBRAR = 0;
    uint32_t FONDOPTEPAGAR = 0;
    std::vector<Marca> MARCAS;
    bool RECNUEFECHA = false;
    bool ERVENCIMIENTOS = false;
    std::string MONEDA0;
    std::string MONEDA2;
    double CAMBIO02 = 0.0;
    std::string SIMBOLO0;
    std::string SIMBOLO2;
    bool ADVVTOSPAGADOS = false;
    bool ADVBANCOSENEXTRAS = false;
    bool ADVSTOCKNEGATIVO = false;
    int16_t CSDIARIAS = 0;
    int16_t CSSEMANALES = 0;
    int16_t CSMENSUALES = 0;
    int16_t CSANUALES = 0;
    int16_t RESRAPIDOS = 0;
    std::string PARAMCONTROL;
    std::string BANDAS;
    bool SIBANDAPRINCIPAL = false;
    bool SIFACTURACION = false;
    bool SIANALITICA = false;
    std::vector<OtraAplicacion> OTRASAPLICACIONES;
    std::vector<std::string> DECLTERCEROS;
    std::string SIGNODECIMAL;
    std::string TRADUCCION;
    bool SITESPLANTINI = false;
    bool SIEXTPLANTINI = false;
    bool SIAUTOASIENTO = false;
    bool SIMINUSCULAS = false;
    bool SIIAEMITIDAS = false;
    bool SIIARECIBIDAS = false;
    bool SIIAEXTRAS = false;
    bool SIIATESORERIA = false;
    bool SIIAALBEMI = false;
    bool SIIAALBREC = false;
    bool SIIAALBPRE = false;
    bool SIIAALBPED = false;
    bool SIIAALBPEDE = false;
    int32_t NPREFORMATO = 0;
    int32_t NPREFORMATONV = 0;
    int32_t NAJUSTEIMPRESIONANCHO = 0;
    int32_t NAJUSTEIMPRESIONALTO = 0;
    std::vector<std::shared_ptr<CLUSUARIO>> AUSUARIOS;
    bool SILOGRED = false;
    int32_t NREFRESCORED = 0;
    bool SIMENSCANCELAR = false;

  private:
    bool warn(QWidget* owner, bool& flag, const std::string& text, bool canCancel);
    std::string usersText() const;
    std::string usersReadText_;  // the joined text of the users as read
};

// The general parameters, made and read by start-up.
extern std::unique_ptr<RPARGEN> GPARGEN;

// Process-wide values taken from the general parameters.
extern std::string GIMPEXPOR;  // folder last used for exports
// Width and height reductions of the printable page, tenths of a millimetre.
extern int32_t GAJIMPANCHO;
extern int32_t GAJIMPALTO;
// The other names the suite's programs know them by: the same two variables.
inline int32_t& GAJUSTEIMPRESIONANCHO = GAJIMPANCHO;
inline int32_t& GAJUSTEIMPRESIONALTO = GAJIMPALTO;
inline int32_t& GAJUSTEIMPANCHO = GAJIMPANCHO;
inline int32_t& GAJUSTEIMPALTO = GAJIMPALTO;
extern int32_t GREFRESCORED;  // refresh period of list windows, seconds

}  // namespace startup
