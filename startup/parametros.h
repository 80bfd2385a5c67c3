#pragma once
// The company parameters: the open company's settings, kept as key/value entries in the
// company table "Param" and copied into typed fields the rest of the suite reads directly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"
#include "startup/numbering.h"
#include "startup/parameter_store.h"

namespace startup {

// One warehouse of the company.
struct Almacen {
    std::string nombre;
    std::string codigo;  // one character
    friend bool operator==(const Almacen&, const Almacen&) = default;
};

// The open company's parameters, read from its table "Param" into typed fields.
class RPARAMETROS : public BASEPARAMETROS {
  public:
    // Over the table "Param" of the folder PATH (of the open company's folder while PATH is
    // empty). Reads nothing.
    RPARAMETROS();
    // Over another record source (tests, other tables of the same layout).
    explicit RPARAMETROS(std::shared_ptr<ParameterRecordSource> source);

    // Loads the store and fills every field, GDIGITOSCUENTA and GDECIMALESGRID.
    RPARAMETROS& LEER();
    // Copies the fields into the store and saves it; with lEmpresas also updates the company's
    // row of the company list.
    RPARAMETROS& GRABAR(bool lEmpresas = true);
    void LEERALMACENES();
    void GRABARALMACENES();

    // Numbering series.
    void LEERNUMERACIONES();
    void GRABARNUMERACIONES();
    std::string PLEMITIDAS(std::string_view code) const;
    std::string PLRECIBIDAS(std::string_view code) const;
    std::string PLEXTRAS(std::string_view code) const;
    std::string PLALBEMITIDAS(std::string_view code) const;
    std::string PLALBRECIBIDAS(std::string_view code) const;
    std::string PLALBPRESUPUESTOS(std::string_view code) const;
    std::string PLALBPEDIDOS(std::string_view code) const;
    std::string PLALBPEDIDOSE(std::string_view code) const;
    std::string PLALBINVENTARIOS(std::string_view code) const;
    // "0" for a table that is not numbered in series.
    std::string TIPONUMDEFECTO(int nTable) const;
    // The type's own list; nullptr for a table that is not numbered in series.
    SeriesList* DAMEPLANTILLAS(int nTable);
    SeriesList* PLNUMSEGUNDBF(int nTable) { return DAMEPLANTILLAS(nTable); }
    std::vector<std::string> DAMENUMS(int nTable);
    std::optional<SeriesList> PLCOMPLETA(int nTable);
    // Takes the edited series from the rows of an in-memory table (arrays {code, name,
    // template, flag}), makes them the type's list and saves the parameters.
    RPARAMETROS& PLGRABADB(int nTable, const rt::Value& rows);

    SeriesList PLNUMEMI, PLNUMREC, PLNUMEXT, PLNUMALBEMI, PLNUMALBREC, PLNUMALBPRE, PLNUMALBPED,
        PLNUMALBINV, PLNUMALBPEDE;
    std::string PLEMICON, PLRECCON;
    std::string PLEMIBAN, PLRECBAN, PLEXTBAN, PLTRABAN, PLPTEBAN, PLDIRBAN, PLCTABAN, PLREMBAN;
    bool ENEUROS = false;
    int16_t DECIMALES = 0;
    std::string PATH;
    uint32_t NUMEMPRESA = 0;
    std::string EMPRESA;
    rt::Date FINIEJE;
    std::string PTEAPLIC, IVADEBE, IVAHABER, PYG, DIFCAMBIO;
    bool SIFCONTRECPROV = false;
    int16_t NORDENEMITIDAS = 0, NORDENRECIBIDAS = 0;
    bool NOIVA = false;
    std::string ETIIVA;
    std::string IRPFCUENTA;
    std::string IRPFPORC;
    std::string GINGRESOS, GGASTOS;
    std::string CLVARIOS, CLOCASIONALES, PRVARIOS, PROCASIONALES;
    std::string FORMCUENTAS;
    std::string VTOIRPFRECIBIDAS;
    bool NOREDUCEAPUNTES = false;
    std::string IDNOMBRE, IDCOMERCIAL, IDDOMICILIO, IDLOCALIDAD, IDPROVINCIA, IDCOD_POSTAL,
        IDAP_CORREOS, IDEMAIL, IDTELEFONO, IDCOLONIA, IDESTADO, IDNIF, IDADMINISTRADOR;
    bool INFNEGPARENTESIS = false;
    std::string INFERROR;
    bool INFIMPRIMECEROS = false;
    std::string IMPALBARANES;
    int32_t IMPALBLINEASANTES = 0, IMPALBLINEASDESPUES = 0;
    std::string IMPALBPLANTILLA;
    int32_t FECHANUEVOSALB = 0;
    std::string VTOAUTOMATICO;
    std::vector<Almacen> AALMACENES;
    int32_t DECPRECIOS = 0, DECCANTIDADES = 0;
    bool SIFIJODECCANTIDADES = false;
    bool SIPREGUNTANOTAS = false;
    rt::Date FECHAINICIO, FECHAFINAL;
    bool SOLOLECTURA = false;
    std::string INICIALEXP;
    std::string PGC;

  private:
    SeriesList* listOf(std::string_view type);
    const SeriesList* listOf(std::string_view type) const;
    std::string templateOf(std::string_view type, std::string_view code) const;
    void updateCompanyList() const;
};

// Decimals of the grid's default number picture; set by RPARAMETROS::LEER.
extern int16_t GDECIMALESGRID;

// The company parameters of the open company; start-up creates them.
extern std::unique_ptr<RPARAMETROS> GPARAMETROS;

// The company list "Empresas" of the common folder, Windows form without extension.
std::string companyListPath();

}  // namespace startup
