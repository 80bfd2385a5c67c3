/*
 * Copies records to and from arrays, and returns tables to an earlier position. Both array
 * functions share one layout, with field i at element i + 1. MARCA collects states in snapshots_,
 * and RECUPERA applies and empties them, so a mark serves one restore.
 */
#include "data/record_arrays.h"

namespace data {

rt::Value ADBF2ARRAY(const TableProtocol& oServer) {
    const int n = oServer.FCOUNT();
    rt::Value a = rt::Value::array(static_cast<size_t>(n) + 1);
    a[1] = oServer.RECNO();
    for (int i = 1; i <= n; ++i)
        a[static_cast<size_t>(i) + 1] = oServer.FIELDGET(i);
    return a;
}

void ARRAY2DBF(JSERVER& oServer, const rt::Value& aRec) {
    // Adding to i, rather than subtracting from the unsigned length, keeps an empty array from
    // wrapping round.
    for (size_t i = 1; i + 1 <= aRec.len(); ++i)
        oServer.FIELDPUT(static_cast<int>(i), aRec[i + 1]);
}

void MARCAPOSICION::MARCA(JSERVER* oServer) {
    if (!oServer || !oServer->USED()) return;
    snapshots_.push_back({oServer, oServer->lifeToken(), oServer->INDEXORD(), oServer->RECNO(),
                          oServer->FILTER(), oServer->SCOPETOP(), oServer->SCOPEBOTTOM()});
}

bool MARCAPOSICION::RECUPERA() {
    bool changed = false;
    for (const Snapshot& s : snapshots_) {
        // The token is tested first because the server pointer may dangle once its object is gone.
        if (s.alive.expired() || !s.server->USED()) continue;
        JSERVER& t = *s.server;
        if (t.INDEXORD() != s.order) {
            t.SETORDER(s.order);
            changed = true;
        }
        if (!rt::exactlyEquals(t.SCOPETOP(), s.top)) {
            t.ORDERSCOPE(0, s.top);
            changed = true;
        }
        if (!rt::exactlyEquals(t.SCOPEBOTTOM(), s.bottom)) {
            t.ORDERSCOPE(1, s.bottom);
            changed = true;
        }
        if (t.FILTER() != s.filter) {
            if (s.filter.empty())
                t.CLEARFILTER();
            else
                t.SETFILTER(s.filter);
            changed = true;
        }
        // The record goes last, as changing the order, scopes or filter may move the table.
        if (t.RECNO() != s.recNo) {
            t.GOTO(s.recNo);
            changed = true;
        }
    }
    snapshots_.clear();
    return changed;
}

}  // namespace data
