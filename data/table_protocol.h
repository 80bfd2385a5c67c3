#pragma once
// What grids and list windows need of a data source: the operations that a table on disk
// (JSERVER) and a table in memory (JTABLA) both answer.
#include <cstdint>
#include <string_view>

#include "platform/runtime/value.h"

namespace data {

class TableProtocol {
  public:
    virtual ~TableProtocol() = default;
    virtual int64_t RECNO() const = 0;
    virtual bool GOTO(int64_t n) = 0;
    virtual bool SKIP(int64_t n = 1) = 0;
    virtual bool GOTOP() = 0;
    virtual bool GOBOTTOM() = 0;
    // EOF is a C macro, hence the underscore.
    virtual bool EOF_() const = 0;
    virtual bool BOF() const = 0;
    virtual bool DELETED() const = 0;
    virtual int64_t LASTREC() = 0;
    virtual int64_t ORDERKEYNO() = 0;
    virtual int64_t ORDERKEYCOUNT() = 0;
    virtual bool ORDERKEYGOTO(int64_t n) = 0;
    // The number of a field by its name (any case); 0 when the table has no such field.
    virtual int FIELDPOS(std::string_view name) const = 0;
    virtual int FCOUNT() const = 0;
    virtual rt::Value FIELDGET(int pos) const = 0;
    virtual rt::Value FIELDPUT(int pos, const rt::Value& v) = 0;
    virtual int INDEXORD() const = 0;
    virtual int SETORDER(int order) = 0;
    virtual bool CLOSE() = 0;
    virtual bool SOLOLECTURA() const = 0;
    bool ESTAENUNREGISTRO() const { return !EOF_() && !BOF() && !DELETED(); }
};

}  // namespace data
