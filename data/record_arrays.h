#pragma once
// Record arrays (a record as {record number, field 1, field 2, ...}) and position snapshots
// (order, scopes, filter and record of tables, taken before some work and restored after it).
#include <memory>
#include <vector>

#include "data/jserver.h"
#include "platform/runtime/value.h"

namespace data {

// The current record of any data source: FCOUNT + 1 elements, the record number first, then every
// field as stored.
rt::Value ADBF2ARRAY(const TableProtocol& oServer);
// Writes aRec[i + 1] into field i of the current record, straight through FIELDPUT: no
// comparison and no change flag. Element 1 is not used; the caller positions the server.
void ARRAY2DBF(JSERVER& oServer, const rt::Value& aRec);

// Snapshots of tables' order, scopes, filter and record, restored after some work.
class MARCAPOSICION {
  public:
    MARCAPOSICION() = default;
    explicit MARCAPOSICION(JSERVER* oServer) { MARCA(oServer); }

    // Adds the snapshot of an open server; nothing for nullptr or a closed one.
    void MARCA(JSERVER* oServer);
    // Restores every snapshot in the order taken (order, scopes, filter, record) and empties
    // the list. True when anything changed. Servers closed or gone since are skipped.
    bool RECUPERA();

  private:
    struct Snapshot {
        JSERVER* server;
        std::weak_ptr<const int> alive;
        int order;
        int64_t recNo;
        std::string filter;
        rt::Value top;
        rt::Value bottom;
    };
    std::vector<Snapshot> snapshots_;
};

}  // namespace data
