#pragma once
// The page of records a grid shows (GridPage): which records fill its rows and their display
// values, the current row, the moves over the table that read a new page, and where the
// scroll bar's thumb stands over the whole order.
#include <array>
#include <cstdint>
#include <vector>

#include "data/table_protocol.h"
#include "platform/runtime/value.h"
#include "windows/grid_record_cache.h"
#include "windows/grid_view.h"

namespace windows {

class GridCore;

// The picture of whole amounts; the grid's PICNUMERO adds its decimals to it.
inline constexpr const char* kIntegerPicture = "999,999,999,999";

// Scroll request codes.
enum ScrollCode {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5
};

// Rows count from 1; nothing is read or moved while the grid has no server.
class GridPage {
  public:
    static constexpr int kSlots = GridRecordCache::kSlots;
    static constexpr int kMaxPageRows = 255;
    static constexpr int kScrollScale = 32000;

    // The page of `grid`, drawn on `view`; both outlive it. The grid gives the server, the
    // columns, the owner (for owner-value columns) and the row measures.
    GridPage(GridCore& grid, GridView& view);
    GridPage(const GridPage&) = delete;
    GridPage& operator=(const GridPage&) = delete;

    // --- reading the page
    // Empties the page and the cache of display values: the next read asks the server again.
    void BUFFERRESET();
    // The displayed columns or the server changed: the next read looks their fields up again.
    void fieldsChanged() { fieldsResolved_ = false; }
    // Reads up to ROWCOUNT rows from record nRecno (0: the server's record, the current row
    // the first; no record: the top) and makes nSelect the current row when on the page.
    // Asked for the last record, it shows the last screenful. False, reading nothing, without
    // a server, while a read runs or before the grid is prepared (SIPREPARADO). Leaves the
    // server where it stood, or on nSelect when selected.
    bool READPAGE(int64_t nRecno, int64_t nSelect);
    // Fills page row nRow, whose record is noted and current on the server, from the cache
    // when it holds that record, else from the server; the page then ends at nRow. Ignores
    // rows outside 1..kSlots and beyond the row after the last shown.
    void BUFFERLEEDBF(int nRow);
    // The display value of page row nRow, displayed column nCol; "" beyond the filled rows or
    // the displayed columns.
    rt::Value BUFFERVALOR(int nRow, int nCol) const;
    // Repaints page row nRow (0: the current row); false for a row outside 1..ROWCOUNT.
    bool UPDATEROW(int nRow);
    // The record of the current row; 0 before any row was read.
    int64_t GETCURREC() const;
    // The record of the current row; 0 when the current row is not a filled row.
    int64_t currentRecno() const;
    // The record of page row nRow (clamped to the page's slots).
    int64_t RECNOFILA(int nRow) const { return rowRecno_[clampRow(nRow)]; }
    // Reads the page that keeps record nRecno (0: the first record) on the current row, as
    // far as the records before it allow, and repaints; false when no page was read.
    bool UPDATEREC(int64_t nRecno);
    // The owner may have changed records: shows the server's record. nMode 1 reads that
    // record again, 2 reads the whole page, 3 only moves the current row when the record is
    // on the page; a record off the page, deleted or at the end reads the page anew.
    void REFRESH(int nMode = 2);
    // REFRESH for the grid's own moves: the data did not change, so keys are not counted again.
    void refreshAt(int nMode);
    // The current row's record changed: reads it again, then REFRESH(3).
    void REFRESCACROW();
    // nMode 1: reads the page when empty, else sets the first/last page flags and the scroll
    // bar from the server; other modes do nothing.
    void ACTUALIZA(int nMode);
    // Makes row the current row and repaints the old and the new one.
    void setCurrentRow(int row);
    int ROWCOUNT = 0;     // rows the control shows
    int FILASLEIDAS = 0;  // rows the last read filled
    int FILASPAGINA = 0;  // rows filled with a record
    int FILAACTUAL = 0;   // the current row
    bool SIPRIMERAPAGINA = false;
    bool SIULTIMAPAGINA = false;
    bool SIPAGINANDO = false;  // a read runs

    // --- moving and the scroll bar
    // The rectangle of page row nRow across the columns; false for a row outside 1..ROWCOUNT.
    bool GETROWRECT(int nRow, GridRect& r) const;
    // A scroll request (ScrollCode). The line moves with nPos > 0 keep the cursor on its
    // screen row; the thumb drop nPos is a position on the bar (1..kScrollScale). Takes the
    // focus first.
    void VSCROLL(int nCode, int nPos);
    // 1 a row up, 2 a row down, 3 the first record, 4 the last.
    void MOVEPTR(int nMove);
    // Sets the scroll bar's range and thumb for page row nRow, leaving the server on its
    // record; nothing without a scroll bar (SISCROLL) or a server. Counts the keys only when
    // the data may have changed since the last count.
    void AJUSTASCROLL(int nRow);
    int RANGOSCROLL = 0;  // the key count the bar stands for

  private:
    data::TableProtocol* server() const;
    int clampRow(int nRow) const { return nRow < 0 ? 0 : (nRow > kSlots ? kSlots : nRow); }
    void resolveFields();
    rt::Value displayValue(int col);

    GridCore& grid_;
    GridView& view_;

    std::array<int64_t, kSlots + 1> rowRecno_{};
    std::array<int, kSlots + 1> rowSlot_{};
    GridRecordCache cache_;
    std::vector<int> fieldPos_;  // server field of each displayed column, 0 = none
    bool fieldsResolved_ = false;

    // Scroll-bar knowledge. Counting keys or finding a key's number walks the table when
    // deleted records are hidden, so the grid asks the key count again only when the owner
    // may have changed the data (a refresh, an edit), and knows one page row's key number (the
    // anchor) from the move that made the page: page rows are consecutive keys, the first
    // record's key is 1, the last record's is the key count, a skip of n moves n keys, and a
    // thumb drop lands on the key asked.
    int64_t dataGeneration_ = 0;
    int64_t countGeneration_ = -1;
    int64_t keyCount_ = 0;
    int anchorRow_ = 0;
    int64_t anchorKey_ = 0;
    int64_t anchorGeneration_ = -1;
    int64_t pendingDelta_ = 0;       // keys between the old and the new first row
    int64_t pendingDeltaRecno_ = 0;  // the record expected as the new first row
    int64_t pendingKeyRecno_ = 0;    // a record whose key number is known ...
    int64_t pendingKey_ = 0;         // ... and that number
    void setAnchor(int row, int64_t key);
    // The server just skipped `delta` keys from the first row to the next page's first row.
    void expectShift(int64_t delta);
    // Anchors the page at the record whose key the last thumb drop asked for.
    void takePendingKey();
};

}  // namespace windows
