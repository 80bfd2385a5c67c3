#pragma once
// The registry of the company's numbered tables: every part of the suite reaches a company
// table by its number (GSERVIDORES->N(2) is the customer table). A table opens on first use,
// from the installation's model copy when its file is missing, is marked by a control file
// "<n>.g" in the company folder while open, and closes with the others.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/jtable.h"
#include "data/record_arrays.h"

class DOCHTM;

namespace data {

// The registry of the company's numbered tables: N(n) opens table n on first use.
class BASESERVIDORES {
  public:
    BASESERVIDORES() = default;
    virtual ~BASESERVIDORES();
    BASESERVIDORES(const BASESERVIDORES&) = delete;
    BASESERVIDORES& operator=(const BASESERVIDORES&) = delete;

    // Registers table n (a table class name, its title and file base name). Registering a
    // number again replaces the registration and leaves an open instance alone.
    BASESERVIDORES& REGISTRAR(int n, std::string_view className, std::string_view title,
                              std::string_view file);
    // Table n, opened when it is not open (again after its user closed it); nOrder other than
    // 0 becomes the controlling order (PONORDEN). Throws rt::RuntimeError for a number that is
    // not registered, or when the table cannot be opened.
    // The reference is the registry's own table object, valid only until table n is closed or
    // reopened: X(n), ZAP(n), DBFCIERRA(n), ABRIR(n) and CERRAR() destroy it, and so does a
    // later N(n) after its user CLOSEd it. Ask N(n) again after any of them; never keep it.
    JTABLE& N(int n, int nOrder = 0);
    // Table n reopened exclusively: a new object, so references from earlier N(n) dangle.
    JTABLE& X(int n, int nOrder = 0);
    // X(n), then every record removed.
    void ZAP(int n);
    void DBFCIERRA(int n);
    // Closes every open table.
    BASESERVIDORES& CERRAR();
    BASESERVIDORES& ABRIR(int n);
    bool SIABIERTO(int n) const;
    int NUMDBFS() const { return static_cast<int>(registry_.size()); }
    std::string TITFICHERO(int n) const;
    std::string NOMFICHERO(int n) const;
    // The class name without its first letter ("CLIENTES").
    std::string QUEFICHERO(int n) const;
    // Read-only mode for the tables opened from now on.
    void SOLOLECTURA(bool on) { readOnly_ = on; }
    bool readOnlyMode() const { return readOnly_; }

    // Stable concurrency for every open table (and those opened until UNLOCK).
    BASESERVIDORES& LOCK();
    // Commits the changed tables, clears their LW, back to optimistic concurrency.
    BASESERVIDORES& UNLOCK();
    bool SISEHAGRABADO() const;
    // Numbers of the open tables with LW set, as a CADBIN64 flag text.
    std::string L64() const;
    // Titles of the registered numbers of a flag text, joined by ",".
    std::string L64EXT(std::string_view cFlags) const;
    BASESERVIDORES& MARCAPOSICIONES();
    // REQUIRES: a previous MARCAPOSICIONES.
    BASESERVIDORES& RECUPERAPOSICIONES();
    BASESERVIDORES& SUSPENDNOTIFICATION();
    BASESERVIDORES& RESETNOTIFICATION() { return *this; }

    // Maintenance over all registered tables.
    // A control file "*.g" is left in the company folder.
    bool HAYMALCERRADOS() const;
    // Titles of the tables with a control file, each followed by CR LF.
    std::string LISTAMALCERRADOS() const;
    void BORRAMALCERRADOS() const;
    // Checks every table against its definition into the report (a wait window must be
    // open); the tables that differ, as {path + name, field list} each.
    rt::Value COMPRUEBAFDTODOS(DOCHTM& oDoc);
    // Packs and reindexes every table; lMensaje opens and closes a wait window of its own.
    virtual BASESERVIDORES& REORDENATODOS(bool lMensaje = true);

  protected:
    bool registered(int n) const {
        return n >= 1 && n <= NUMDBFS() && registry_[n - 1].has_value();
    }

  private:
    struct Registration {
        std::string className;
        std::string title;
        std::string file;
    };
    const Registration& registration(int n) const;

    std::vector<std::optional<Registration>> registry_;  // element n - 1
    std::vector<std::shared_ptr<JTABLE>> servers_;       // element n - 1
    std::unique_ptr<MARCAPOSICION> marks_;
    bool readOnly_ = false;
    bool locked_ = false;
};

// The registry with the suite's own tables registered; GSERVIDORES is the process's one.
class SERVIDORES : public BASESERVIDORES {
  public:
    // Registers the suite's 47 tables (titles translated now) and takes the read-only mode of
    // the company parameters and of the network user (data::readOnlySources()).
    SERVIDORES();
    SERVIDORES& REGISTRARDBFS();
    // Closes every table and erases the company's index files first, so each is rebuilt with
    // exactly its defined tags; erases "reindex.dat" after.
    BASESERVIDORES& REORDENATODOS(bool lMensaje = true) override;
};

// The process's registry, created by start-up.
extern std::unique_ptr<SERVIDORES> GSERVIDORES;

}  // namespace data
