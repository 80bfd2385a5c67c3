/*
 * Holds the screenful of table records that a grid shows and moves it through the table. READPAGE
 * walks the table from a first record, noting record numbers in rowRecno_ while BUFFERLEEDBF forms
 * the display values in cache_, from which BUFFERVALOR answers. Scrolling and refreshing choose a
 * starting record, then read a page or just repaint rows. The table's position is shared with the
 * edit and the owner, so it is put back where it matters. AJUSTASCROLL places the scroll box from
 * an anchor, a row whose key number is known, valid for one dataGeneration_.
 */
#include "windows/grid_page.h"

#include <algorithm>

#include "common/numbers.h"
#include "platform/gui/dialog_units.h"
#include "platform/runtime/strings.h"
#include "windows/flag_guard.h"
#include "windows/grid.h"

namespace windows {

GridPage::GridPage(GridCore& grid, GridView& view) : grid_(grid), view_(view) {}

data::TableProtocol* GridPage::server() const {
    return grid_.SERVIDOR();
}

void GridPage::BUFFERRESET() {
    cache_.reset();
    FILASPAGINA = 0;
}

bool GridPage::READPAGE(int64_t nRecno, int64_t nSelect) {
    if (!server()) return false;
    data::TableProtocol& s = *server();
    int64_t entry = s.RECNO();
    // A read started by a callback during paging is refused here, as it would overwrite the rows
    // being filled.
    if (SIPAGINANDO || !grid_.SIPREPARADO) return false;
    FlagGuard paging(SIPAGINANDO, true, false);
    // Key number of the old first row, while the anchor is still valid: an anchor on row 3 with
    // key 12 gives 12 - 2 = 10. It is worked out before the anchor is cleared, and 0 means
    // unknown.
    const int64_t oldFirstKey =
        anchorRow_ > 0 && anchorGeneration_ == dataGeneration_ ? anchorKey_ - (anchorRow_ - 1) : 0;
    anchorRow_ = 0;
    FILASPAGINA = 0;
    if (nRecno == 0) {
        // Record 0 means the table's current record, and the top when there is none.
        nRecno = s.RECNO();
        FILAACTUAL = 1;
    }
    if (nRecno == 0) {
        s.GOTOP();
        SIPRIMERAPAGINA = true;
    } else {
        s.GOTO(nRecno);
        // Stepping back one record is the test for the first page: hitting BOF means nothing
        // precedes nRecno. The second GOTO undoes the step.
        s.SKIP(-1);
        SIPRIMERAPAGINA = s.BOF();
        s.GOTO(nRecno);
    }
    SIULTIMAPAGINA = false;
    FILASLEIDAS = 0;
    int i = 0;
    bool restarted = false;
    if (s.EOF_()) {
        SIULTIMAPAGINA = true;
    } else {
        while (i < kMaxPageRows) {
            ++i;
            ++FILASLEIDAS;
            // BUFFERLEEDBF takes the record number from rowRecno_ and the fields from the table,
            // so both must agree before the call.
            rowRecno_[i] = s.RECNO();
            BUFFERLEEDBF(i);
            s.SKIP(1);
            if (i == ROWCOUNT) {
                SIULTIMAPAGINA = s.EOF_();
                break;
            }
            if (s.EOF_()) {
                SIULTIMAPAGINA = true;
                // Asked for the last record: show the last screenful instead, once. An unsized
                // grid has no screenful to show.
                if (i == 1 && !restarted && ROWCOUNT > 0) {
                    restarted = true;
                    // From EOF, going back ROWCOUNT records lands on the start of the last
                    // screenful: with 50 records and 10 rows the page becomes 41 to 50.
                    s.SKIP(-ROWCOUNT);
                    i = 0;
                    FILASLEIDAS = 0;
                    continue;
                }
                break;
            }
        }
    }
    if (restarted) FILAACTUAL = FILASPAGINA;
    if (FILASPAGINA > 0) {
        // The first page starts at key 1. Otherwise the old first key moves by the scrolled rows,
        // but only if the page begins on the record expectShift noted: key 10 scrolled down by 1
        // gives 11.
        if (SIPRIMERAPAGINA) {
            setAnchor(1, 1);
        } else if (pendingDelta_ != 0 && oldFirstKey > 0 && rowRecno_[1] == pendingDeltaRecno_) {
            setAnchor(1, oldFirstKey + pendingDelta_);
        }
        takePendingKey();
    }
    pendingDelta_ = pendingDeltaRecno_ = pendingKeyRecno_ = 0;
    // A record found on the page becomes the current row and the table stays on it; otherwise the
    // table returns to where it stood on entry.
    if (nSelect > 0) {
        for (int r = 1; r <= FILASPAGINA; ++r) {
            if (rowRecno_[r] == nSelect) {
                FILAACTUAL = r;
                s.GOTO(nSelect);
                entry = nSelect;
                break;
            }
        }
    }
    if (entry > 0 && entry != s.RECNO()) s.GOTO(entry);
    return true;
}

void GridPage::resolveFields() {
    // Slot 0 is unused so that positions are indexed by column number from 1. A column without a
    // field name keeps 0 and reads as nil.
    fieldPos_.assign(static_cast<size_t>(grid_.NCOLVISIBLES()) + 1, 0);
    for (int c = 1; c <= grid_.NCOLVISIBLES() && server(); ++c) {
        const std::string name = definitionField(grid_.columns().columnDefinition(c));
        if (!name.empty()) fieldPos_[c] = server()->FIELDPOS(name);
    }
    fieldsResolved_ = true;
}

rt::Value GridPage::displayValue(int col) {
    const rt::Value def = grid_.columns().columnDefinition(col);
    const int kind = definitionKind(def);
    if (kind == kOwnerValue) {
        return grid_.owner() ? grid_.owner()->COLUMNA(definitionSlot(def, kSimbolo)) : rt::Value();
    }
    if (kind == kNothing) return rt::Value("");
    const int pos = fieldPos_[col];
    const rt::Value v = pos > 0 ? server()->FIELDGET(pos) : rt::Value();
    const auto fieldText = [&] {
        return rt::lTrim(textOf(v, pos > 0 ? server()->fieldDecimals(pos) : -1));
    };
    switch (kind) {
        case kTrimRight:
            return v.isString() ? rt::Value(rt::rTrim(v.asString())) : v;
        case kNumberText:
            return fieldText();
        case kAmountBlankZero:
            if (ESCERO3(v.asNumber())) return rt::Value("");
            return rt::lTrim(rt::transform(v, grid_.PICNUMERO));
        case kAmount:
            return rt::lTrim(rt::transform(v, grid_.PICNUMERO));
        case kIntegerBlankZero:
            if (ESCERO3(v.asNumber())) return rt::Value("");
            return rt::lTrim(rt::transform(v, kIntegerPicture));
        case kDateText:
            return textOf(v);
        case kNumberBlankZero:
            if (v.isNumeric() && v.asNumber() == 0) return rt::Value("");
            return fieldText();
        case kDateBlankEmpty:
            if (v.isDate() && v.asDate().isEmpty()) return rt::Value("");
            return textOf(v);
        default:
            // Other kinds keep their raw type; a toggle edit later reads the value as a logical
            // through BUFFERVALOR.
            return v;
    }
}

void GridPage::BUFFERLEEDBF(int nRow) {
    if (nRow < 1 || nRow > kSlots) return;
    if (ROWCOUNT > 0 && nRow > ROWCOUNT + 1) return;
    const int64_t r = rowRecno_[nRow];
    FILASPAGINA = nRow;
    if (nRow == 1) cache_.newPage();
    // A record still held needs no reading: when a page of 20 rows scrolls by one, 19 can be found
    // here.
    if (const int held = cache_.find(r)) {
        rowSlot_[nRow] = held;
        return;
    }
    const int s = cache_.victim();
    // The values are formed before the slot takes the record: a read that fails half-way
    // leaves no slot claiming a record it does not hold.
    if (!fieldsResolved_) resolveFields();
    std::vector<rt::Value> values(static_cast<size_t>(grid_.NCOLVISIBLES()));
    for (int j = 1; j <= grid_.NCOLVISIBLES(); ++j)
        values[j - 1] = displayValue(j);
    rowSlot_[nRow] = s;
    cache_.store(s, r, std::move(values));
}

rt::Value GridPage::BUFFERVALOR(int nRow, int nCol) const {
    if (nRow < 1 || nRow > FILASPAGINA) return rt::Value("");
    const std::vector<rt::Value>& values = cache_.values(rowSlot_[nRow]);
    if (nCol < 1 || static_cast<size_t>(nCol) > values.size()) return rt::Value("");
    return values[nCol - 1];
}

bool GridPage::UPDATEROW(int nRow) {
    if (nRow == 0) nRow = FILAACTUAL;
    GridRect r;
    if (!GETROWRECT(nRow, r)) return false;
    view_.invalidateRect(r);
    return true;
}

int64_t GridPage::GETCURREC() const {
    if (FILASLEIDAS == 0) return 0;
    return rowRecno_[clampRow(FILAACTUAL)];
}

bool GridPage::UPDATEREC(int64_t nRecno) {
    if (!server()) return false;
    data::TableProtocol& s = *server();
    int n = FILAACTUAL;
    int64_t start = nRecno;
    if (nRecno == 0) {
        s.GOTOP();
        nRecno = start = s.RECNO();
    } else {
        s.GOTO(nRecno);
        if (n > 1 && s.LASTREC() > 0) {
            // Walks back so that the record keeps its screen row: with the cursor on row 4 the
            // page starts three records earlier, or at the table's first record if that comes
            // sooner.
            while (n > 1) {
                if (!s.SKIP(-1)) break;
                start = s.RECNO();
                if (s.BOF() || s.EOF_()) break;
                --n;
            }
        }
        s.GOTO(nRecno);
    }
    const bool read = READPAGE(start, nRecno);
    if (read) view_.invalidate();
    return read;
}

void GridPage::setAnchor(int row, int64_t key) {
    anchorRow_ = row;
    anchorKey_ = key;
    anchorGeneration_ = dataGeneration_;
}

void GridPage::expectShift(int64_t delta) {
    // Call it after the SKIP and before READPAGE. At either end of the table fewer rows may have
    // been skipped than asked, so no shift is noted.
    if (!server() || server()->EOF_() || server()->BOF()) return;
    pendingDelta_ = delta;
    pendingDeltaRecno_ = server()->RECNO();
}

void GridPage::takePendingKey() {
    if (pendingKeyRecno_ > 0 && anchorRow_ == 0) {
        for (int r = 1; r <= FILASPAGINA; ++r) {
            if (rowRecno_[r] == pendingKeyRecno_) {
                setAnchor(r, pendingKey_);
                break;
            }
        }
    }
    pendingKeyRecno_ = 0;
}

void GridPage::REFRESH(int nMode) {
    ++dataGeneration_;  // the owner may have changed records: keys are counted again
    refreshAt(nMode);
}

void GridPage::refreshAt(int nMode) {
    if (!server()) return;
    data::TableProtocol& s = *server();
    bool reset = nMode == 2;
    int64_t r = s.RECNO();
    // Without a usable current record the table is repositioned; if it is still at EOF, r becomes
    // 0 and UPDATEREC starts from the top.
    if (r == 0 || s.EOF_() || s.DELETED() || s.BOF()) {
        s.SKIP(0);
        r = s.EOF_() ? 0 : s.RECNO();
        reset = true;
    }
    if (!reset) {
        int found = 0;
        for (int row = 1; row <= FILASPAGINA; ++row) {
            if (rowRecno_[row] == r) {
                found = row;
                break;
            }
        }
        // Mode 1 reads the record anew and rebuilds the page around it, while mode 3 just moves
        // the cursor when the record is on the page. Both fall back to a full reset when it is
        // not.
        if (nMode == 1) {
            cache_.forgetRecord(r);
            if (found) {
                FILAACTUAL = found;
            } else {
                reset = true;
            }
        } else if (nMode == 3) {
            if (found) {
                UPDATEROW(FILAACTUAL);
                FILAACTUAL = found;
                UPDATEROW(found);
                return;
            }
            reset = true;
        } else {
            reset = true;
        }
    }
    if (reset) BUFFERRESET();
    UPDATEREC(r);
    if (reset) ACTUALIZA(1);
}

void GridPage::REFRESCACROW() {
    if (FILAACTUAL >= 1 && FILAACTUAL <= FILASPAGINA) {
        // The slot is forgotten first, or BUFFERLEEDBF would find the record in the cache and keep
        // its old values.
        cache_.forgetSlot(rowSlot_[FILAACTUAL]);
        rowSlot_[FILAACTUAL] = 0;
        // BUFFERLEEDBF sets the row count to its own row, so refreshing row 5 of 20 would leave a
        // page of 5.
        const int filled = FILASPAGINA;
        BUFFERLEEDBF(FILAACTUAL);
        FILASPAGINA = filled;
    }
    REFRESH(3);  // the record changed, and with it maybe its key
}

void GridPage::ACTUALIZA(int nMode) {
    if (nMode != 1 || !server()) return;
    data::TableProtocol& s = *server();
    if (FILASPAGINA <= 0) {
        READPAGE(0, 0);
        return;
    }
    s.GOTOP();
    SIPRIMERAPAGINA = s.RECNO() == rowRecno_[1];
    s.GOBOTTOM();
    SIULTIMAPAGINA = s.RECNO() == rowRecno_[FILASPAGINA];
    s.GOTO(rowRecno_[clampRow(FILAACTUAL)]);
    AJUSTASCROLL(FILAACTUAL);
}

bool GridPage::GETROWRECT(int nRow, GridRect& r) const {
    if (nRow <= 0 || nRow > ROWCOUNT) return false;
    r.left = 0;
    r.right = grid_.columns().totalWidth();
    r.top = grid_.TAMCABECERA + (nRow - 1) * grid_.TAMFILA;
    r.bottom = r.top + grid_.TAMFILA;
    return true;
}

void GridPage::VSCROLL(int nCode, int nPos) {
    if (!grid_.hasFocus()) view_.takeFocus();
    if (FILASLEIDAS == 0 || !server()) {
        view_.invalidate();
        return;
    }
    data::TableProtocol& srv = *server();
    const int s = FILAACTUAL;
    bool whole = false;
    switch (nCode) {
        case SB_THUMBPOSITION: {
            int64_t p = nPos;
            // Beyond kScrollScale keys the box works in scaled steps: with four times that many
            // keys, position 10 stands for key 40. The end of the scale maps directly to the last
            // key.
            if (RANGOSCROLL > kScrollScale && p >= 2) {
                p = p == kScrollScale ? RANGOSCROLL
                                      : gui::mulDiv(static_cast<int>(p), RANGOSCROLL, kScrollScale);
            } else if (RANGOSCROLL <= kScrollScale && p < 1) {
                p = 1;
            }
            if (srv.ORDERKEYGOTO(p)) {
                if (srv.DELETED()) {
                    srv.SKIP(1);
                    ++p;
                }
                // The key number is already known for this record; READPAGE can turn it into the
                // anchor if refreshAt has to read a page.
                pendingKeyRecno_ = srv.RECNO();
                pendingKey_ = p;
                refreshAt(3);
                takePendingKey();  // the record was on the page: no page was read
            }
            break;
        }
        case SB_PAGEUP:
            if (SIPRIMERAPAGINA) {
                if (FILAACTUAL >= 2) {
                    FILAACTUAL = 1;
                    UPDATEROW(s);
                    UPDATEROW(1);
                }
            } else {
                // Pages move from the first shown record, as the table normally stands on the
                // cursor's record.
                srv.GOTO(rowRecno_[1]);
                srv.SKIP(-ROWCOUNT);
                expectShift(-ROWCOUNT);
                if (READPAGE(srv.RECNO(), 0)) {
                    whole = true;
                    if (FILAACTUAL > FILASLEIDAS) FILAACTUAL = FILASLEIDAS;
                }
            }
            break;
        case SB_PAGEDOWN:
            if (SIULTIMAPAGINA) {
                if (FILAACTUAL < FILASLEIDAS) {
                    FILAACTUAL = FILASLEIDAS;
                    UPDATEROW(s);
                    UPDATEROW(FILAACTUAL);
                }
            } else {
                srv.GOTO(rowRecno_[1]);
                srv.SKIP(ROWCOUNT);
                expectShift(ROWCOUNT);
                // Past the end, the last record is taken, and READPAGE widens it to the last full
                // screen.
                if (srv.EOF_()) srv.GOBOTTOM();
                if (READPAGE(srv.RECNO(), 0)) {
                    whole = true;
                    if (FILAACTUAL > FILASLEIDAS) FILAACTUAL = FILASLEIDAS;
                }
            }
            break;
        case SB_LINEUP:
            // With nPos 0 the cursor moves and the page scrolls at its edge; with nPos above 0 the
            // page scrolls and the cursor keeps its screen row.
            if (FILAACTUAL >= 2 && nPos == 0) {
                --FILAACTUAL;
                UPDATEROW(s);
                UPDATEROW(FILAACTUAL);
            } else if (!SIPRIMERAPAGINA) {
                srv.GOTO(rowRecno_[1]);
                srv.SKIP(-1);
                expectShift(-1);
                READPAGE(srv.RECNO(), 0);
                whole = true;
                if (nPos > 0 && s <= FILASPAGINA) FILAACTUAL = s;
            } else if (nPos > 0 && s >= 2) {
                FILAACTUAL = s - 1;
                whole = true;
            }
            break;
        case SB_LINEDOWN:
            if (FILAACTUAL < FILASLEIDAS && nPos == 0) {
                ++FILAACTUAL;
                UPDATEROW(s);
                UPDATEROW(FILAACTUAL);
            } else if (!SIULTIMAPAGINA) {
                srv.GOTO(rowRecno_[1]);
                srv.SKIP(1);
                expectShift(1);
                if (READPAGE(srv.RECNO(), 0)) {
                    FILAACTUAL = FILASLEIDAS;
                    whole = true;
                }
                if (nPos > 0 && s <= FILASPAGINA) FILAACTUAL = s;
            } else if (nPos > 0 && s < FILASPAGINA) {
                FILAACTUAL = s + 1;
                whole = true;
            }
            break;
        default:
            break;
    }
    if (whole) view_.invalidate();
}

void GridPage::MOVEPTR(int nMove) {
    switch (nMove) {
        case 1:
            VSCROLL(SB_LINEUP, 0);
            break;
        case 2:
            VSCROLL(SB_LINEDOWN, 0);
            break;
        case 3:
        case 4:
            if (!server()) return;
            if (nMove == 3) {
                server()->GOTOP();
            } else {
                server()->GOBOTTOM();
            }
            UPDATEREC(server()->RECNO());
            break;
        default:
            break;
    }
}

void GridPage::AJUSTASCROLL(int nRow) {
    if (!grid_.SISCROLL || !server()) return;
    if (!grid_.hasScrollBar()) grid_.BTBARCREA();
    data::TableProtocol& s = *server();
    const int64_t rec = rowRecno_[clampRow(nRow)];
    if (s.RECNO() != rec) s.GOTO(rec);
    if (countGeneration_ != dataGeneration_) {
        countGeneration_ = dataGeneration_;
        keyCount_ = s.ORDERKEYCOUNT();
    }
    if (anchorGeneration_ != dataGeneration_) anchorRow_ = 0;
    // On the first page row 1 has key 1, and on the last page the last row has the highest key, so
    // neither needs to ask the table for a key number.
    if (anchorRow_ == 0 && SIPRIMERAPAGINA && FILASPAGINA > 0) setAnchor(1, 1);
    if (anchorRow_ == 0 && SIULTIMAPAGINA && FILASPAGINA > 0) setAnchor(FILASPAGINA, keyCount_);
    const int64_t k = keyCount_;
    const int m = static_cast<int>(std::min<int64_t>(k, kScrollScale));
    // RANGOSCROLL keeps the true key count, while the bar's range stops at kScrollScale; VSCROLL
    // needs the true count to scale back.
    if (k != RANGOSCROLL) {
        RANGOSCROLL = static_cast<int>(k);
        view_.setScrollRange(1, m);
    }
    int position = 0;
    // The ends are set exactly, so rounding cannot leave the box short of them.
    if (nRow == 1 && SIPRIMERAPAGINA) {
        position = 1;
    } else if (SIULTIMAPAGINA && nRow == FILASPAGINA) {
        position = m;
    } else {
        int64_t keyNo = 0;
        if (anchorRow_ > 0) {
            // Rows on a page are taken to have consecutive keys: with row 1 at key 41, row 5 is
            // key 45.
            keyNo = anchorKey_ + (nRow - anchorRow_);
        } else {
            keyNo = s.ORDERKEYNO();
            if (keyNo > 0) setAnchor(nRow, keyNo);
        }
        position = k > kScrollScale
                       ? gui::mulDiv(static_cast<int>(keyNo), kScrollScale, static_cast<int>(k))
                       : static_cast<int>(keyNo);
    }
    view_.setScrollPos(position);
}

int64_t GridPage::currentRecno() const {
    return FILAACTUAL >= 1 && FILAACTUAL <= FILASPAGINA ? rowRecno_[FILAACTUAL] : 0;
}

void GridPage::setCurrentRow(int row) {
    const int old = FILAACTUAL;
    // The table is not moved here; prepareRow does that when the new current row is painted.
    FILAACTUAL = row;
    UPDATEROW(old);
    UPDATEROW(row);
}

}  // namespace windows
