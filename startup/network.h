#pragma once
// The network layer windows ask before they lock or change shared data, and the user record
// of the suite. In this program the layer is inert: every question is answered yes and every
// lock succeeds; opening it only switches tables to exclusive use.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

namespace startup {

// One user of the suite.
class CLUSUARIO {
  public:
    // Text forms of the fields, each closed by the middle dot.
    static std::string TEXTOL(bool lValue);
    // Trimmed, without any middle dot or "|" (which separates users in the stored list).
    static std::string TEXTOC(std::string_view cValue);
    static std::string TEXTON(int64_t nValue);
    static std::string TEXTOA(const std::vector<int64_t>& aValues);
    // The numbers of a text joined by ","; an empty piece is 0.
    static std::vector<int64_t> LEEA(std::string_view cText);

    // The record's text in the stored list of users: every field in record order through
    // its encoder. A record read from a text this program could not parse gives that text
    // back unchanged, so saving keeps what the suite stored.
    std::string TEXTO() const;
    // Fills the fields from a record's text. A text that is not fifteen well-formed fields
    // leaves the fields at their initial values and the record unreadable (kept as read).
    void LEE(std::string_view cText);
    // False for a record whose stored text could not be parsed: it must not be edited.
    bool SILEGIBLE() const { return readable_; }
    // The password as stored: a digest of the given password (empty stays empty).
    void PONCLAVE(std::string_view cPassword);
    // Whether the typed password is the user's.
    bool CLAVEVALIDA(std::string_view cTyped) const;
    CLUSUARIO& PONADMINISTRADOR(const rt::Value&) { return *this; }

    std::string CNOMBRE;
    bool LEXCLUSIVO = false;
    bool LADMINISTRADOR = false;
    bool LMENUCOMPLETO = false;
    bool LBANDAPRINCIPAL = false;
    std::string CBANDAS;
    bool LSOLOLECTURA = false;
    bool LNUEVO = false;
    bool LEDITAR = false;
    bool LBORRAR = false;
    bool LIMPRIMIR = false;
    bool LOTROS = false;
    int32_t NEMPRESA = 0;
    std::string CCLAVE;
    bool LALT3 = false;

  private:
    std::string texto_;  // the text an unreadable record was read from
    bool readable_ = true;
};

// The network layer: every answer is yes.
class CLRED {
  public:
    bool BLOQUEAR(const rt::Value& /*oObject*/, const rt::Value& /*xKey*/) { return true; }
    void DESBLOQUEAR() {}
    bool BLOQUEAR_SIUNICO(const rt::Value&) { return true; }
    bool BLOQUEARCONTROL(const rt::Value&) { return true; }
    void DESBLOQUEARCONTROL() {}
    bool NO() { return true; }
    bool SIPERMISOS(const rt::Value&, bool, bool, bool, bool) { return true; }
    // Tables open exclusively from now on.
    bool ABRIR(const rt::Value& oObject);
    void CERRAR() {}
    void COMPROBARDB(const rt::Value&, std::string_view) {}
    bool SICAMBIOS() { return true; }
    rt::Value SIEXCLUSIVO(const rt::Value&) { return true; }
    rt::Value SIADMINISTRADOR(const rt::Value&) { return true; }
    bool SIEXCLUSIVOTOTAL(const rt::Value&) { return true; }
    bool ELUNICO(const rt::Value&, bool) { return true; }
    rt::Value SIEXCLUSIVOEMPRESA(const rt::Value&) { return true; }
    void PONTEEXCLUSIVOTOTAL(const rt::Value&) {}
    void CREADB(std::string_view) {}
    void PONRUTINA(const rt::Value&) {}
    void PONEMPRESA(const rt::Value&, int32_t) {}
    void MOSTRARESTADO(const rt::Value&) {}
    void LOGABRIR() {}
    void LOGCERRAR() {}
    void LOGGRABAR(std::string_view) {}
    CLRED& MIRADOSVECES() { return *this; }

    // The user working in the program: none in this program.
    std::shared_ptr<CLUSUARIO> USUARIO;
    int32_t NUMUSUARIO = 0;
    rt::Value DBLOG;
    bool LEXCLUSIVOTOTAL = false;
};

// The process's network layer, made by start-up (INIRED).
extern std::unique_ptr<CLRED> GRED;
// Makes GRED.
void INIRED();

}  // namespace startup
