#include "windows/grid.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "platform/gui/dialog_units.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/parametros.h"
#include "windows/flag_guard.h"

namespace windows {

namespace {

constexpr const char* kSample = "pWHX123IiL";
constexpr const char* kIntegerPicture = "999,999,999,999";

}  // namespace

std::string textOf(const rt::Value& v) {
    if (v.isNumeric()) return rt::lTrim(rt::str(v));
    if (v.isNil()) return std::string();
    return rt::asText(v);
}

Colour VTDARKCOLOR(Colour nColor, int nPercent) {
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int byte = static_cast<int>((nColor >> shift) & 0xFF);
        out |= static_cast<Colour>(gui::mulDiv(byte, 100 - nPercent, 100) & 0xFF) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Construction and columns

GridCore::GridCore(GridView& view) : view_(view) {
    const startup::DLVCONFDEFECTO& look = startup::listLook();
    font_.face = look.TIPOLETRA;
    font_.bold = look.SINEGRITA;
    font_.italic = look.SICURSIVA;
    COLORTEXTO = look.COLORTEXTO;
    colorFondo_ = look.COLORFONDO;
    COLORTEXTOCA = look.COLORTEXTOCA;
    COLORFONDOCA = look.COLORFONDOCA;
    COLORNUMEROSNEGATIVOS = look.COLORNUMEROSNEGATIVOS;
    COLORLINEAS = VTDARKCOLOR(colorFondo_, 35);
    COLORTEXTOH = look.COLORTEXTOH;
    COLORFONDOH = look.COLORFONDOH;
    COLORRECUADROH = look.COLORRECUADROH;
    TAMFILA = TAMCABECERA = look.ALTURALINEA;
    BUFFERRESET();
}

void GridCore::INIT() {
    const startup::DLVCONFDEFECTO& look = startup::listLook();
    ASSIGNFONT(look.TIPOLETRA, look.TAMLETRA, look.SINEGRITA, look.SICURSIVA);
    ESCONDECOLHASTA(0);
}

void GridCore::SETUP(data::TableProtocol* oServer, const rt::Value& aDLV, const rt::Value& aCols) {
    PICNUMERO = kIntegerPicture;
    if (startup::GDECIMALESGRID >= 1) {
        PICNUMERO += "." + std::string(static_cast<size_t>(startup::GDECIMALESGRID), '9');
    }
    ADLVRACIONALIZA(aDLV);
    rt::Value cols = aCols;
    if (!cols.isArray() || cols.len() == 0) {
        cols = rt::Value::array();
        const int t = TAM10X();
        for (int i = 1; i <= columns_.definitionCount(); ++i) {
            cols.add(rt::Value::array({i, columns_.definitionWidth(i, t)}));
        }
    }
    PONERCOLUMNAS(cols);
    server_ = oServer;
    fieldsResolved_ = false;
}

void GridCore::PONDB(data::TableProtocol* oServer) {
    server_ = oServer;
    fieldsResolved_ = false;
}

void GridCore::ADDCOLUMN(std::string cHeader, int nDef, int nWidth, int nAlign,
                         std::optional<Colour> uTextColor, std::optional<Colour> uBackColor) {
    // A number that names no definition would read outside ADLV later: it is skipped.
    if (columns_.definition(nDef).isNil()) return;
    columns_.ADDCOLUMN(std::move(cHeader), nDef, nWidth, nAlign, uTextColor, uBackColor);
}

void GridCore::PONERCOLUMNAS(const rt::Value& aCols) {
    SIPREPARADO = false;
    columns_.clear();
    if (aCols.isArray()) {
        for (size_t i = 1; i <= aCols.len(); ++i) {
            const rt::Value& pair = aCols[i];
            if (!pair.isArray() || pair.len() < 2) continue;
            columns_.addFromDefinition(static_cast<int>(pair[1].asInt()),
                                       static_cast<int>(pair[2].asInt()));
        }
    }
    ESCONDECOLHASTA(0);
    RESETCOLUMNAS();
    SIPREPARADO = true;
}

void GridCore::NUEVACOLUMNA(int nDef) {
    SIPREPARADO = false;
    columns_.addFromDefinition(
        nDef, static_cast<int>(definitionSlot(columns_.definition(nDef), kLongitud).asInt()));
    RESETCOLUMNAS();
    SIPREPARADO = true;
    if (owner_) owner_->PANTALLAREHACERANCHO();
}

void GridCore::BORRACOLUMNA(int nDef) {
    SIPREPARADO = false;
    const bool removed = columns_.BORRACOLUMNA(nDef, columnAvailableWidth());
    if (removed) RESETCOLUMNAS();
    SIPREPARADO = true;
    if (removed && owner_) owner_->PANTALLAREHACERANCHO();
}

bool GridCore::MUEVEACOLUMNA(int nTarget) {
    if (!columns_.MUEVEACOLUMNA(hit_.column, nTarget)) return false;
    RESETCOLUMNAS();
    return true;
}

bool GridCore::MUEVECOLUMNA() {
    if (dragX_ == 0) return false;
    const int draggedLeft = dragX_ - hit_.grabOffset;
    int target = NCOLVISIBLES() + 1;
    for (int c = columns_.COLOCULTAS + 1; c <= NCOLVISIBLES(); ++c) {
        if (columns_.screenLeft(c) > draggedLeft) {
            target = c;
            break;
        }
    }
    return MUEVEACOLUMNA(target);
}

void GridCore::ESCONDECOLHASTA(int n) {
    columns_.ESCONDECOLHASTA(n, NCOLVISIBLES() > 0 ? columnAvailableWidth() : 0);
}

void GridCore::RESETCOLUMNAS() {
    columns_.layOut();
    fieldsResolved_ = false;
    BUFFERRESET();
}

void GridCore::RELEECABECERAS() {
    columns_.RELEECABECERAS();
    view_.invalidate();
}

rt::Value GridCore::columnField(int c) const {
    return definitionSlot(columns_.columnDefinition(c), kSimbolo);
}

// ---------------------------------------------------------------------------------------------
// Fonts and measuring

const gui::CanvasFont& GridCore::ASSIGNFONT(std::string cFace, int nPoints, bool lBold,
                                            bool lItalic) {
    font_ = gui::CanvasFont{};
    font_.face = std::move(cFace);
    font_.pixelSize = gui::mulDiv(nPoints, view_.logicalDpiY(), 72);
    font_.bold = lBold;
    font_.italic = lItalic;
    return font_;
}

const gui::CanvasFont& GridCore::ASSIGNFIXEDFONT() {
    return ASSIGNFONT("Courier", 8, false, false);
}

int GridCore::TAM10X() const {
    return view_.textWidth(kSample);
}

int GridCore::TAMTXT(std::string_view cText) const {
    const int sample = TAM10X();
    return sample > 0 ? view_.textWidth(cText) * 10 / sample : 0;
}

void GridCore::COLORFONDO(Colour c) {
    colorFondo_ = c;
    COLORLINEAS = VTDARKCOLOR(c, 30);
}

// ---------------------------------------------------------------------------------------------
// Page and cache

void GridCore::BUFFERRESET() {
    cache_.reset();
    FILASPAGINA = 0;
}

bool GridCore::READPAGE(int64_t nRecno, int64_t nSelect) {
    if (!server_) return false;
    data::TableProtocol& s = *server_;
    int64_t entry = s.RECNO();
    if (SIPAGINANDO || !SIPREPARADO) return false;
    FlagGuard paging(SIPAGINANDO, true, false);
    const int64_t oldFirstKey =
        anchorRow_ > 0 && anchorGeneration_ == dataGeneration_ ? anchorKey_ - (anchorRow_ - 1) : 0;
    anchorRow_ = 0;
    FILASPAGINA = 0;
    if (nRecno == 0) {
        nRecno = s.RECNO();
        FILAACTUAL = 1;
    }
    if (nRecno == 0) {
        s.GOTOP();
        SIPRIMERAPAGINA = true;
    } else {
        s.GOTO(nRecno);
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
        if (SIPRIMERAPAGINA) {
            setAnchor(1, 1);
        } else if (pendingDelta_ != 0 && oldFirstKey > 0 && rowRecno_[1] == pendingDeltaRecno_) {
            setAnchor(1, oldFirstKey + pendingDelta_);
        }
        takePendingKey();
    }
    pendingDelta_ = pendingDeltaRecno_ = pendingKeyRecno_ = 0;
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

void GridCore::resolveFields() {
    fieldPos_.assign(static_cast<size_t>(NCOLVISIBLES()) + 1, 0);
    for (int c = 1; c <= NCOLVISIBLES() && server_; ++c) {
        const std::string name = definitionField(columns_.columnDefinition(c));
        if (!name.empty()) fieldPos_[c] = server_->FIELDPOS(name);
    }
    fieldsResolved_ = true;
}

rt::Value GridCore::displayValue(int col) {
    const rt::Value def = columns_.columnDefinition(col);
    const int kind = definitionKind(def);
    if (kind == kOwnerValue) {
        return owner_ ? owner_->COLUMNA(definitionSlot(def, kSimbolo)) : rt::Value();
    }
    if (kind == kNothing) return rt::Value("");
    const int pos = fieldPos_[col];
    ++fieldReads_;
    const rt::Value v = pos > 0 ? server_->FIELDGET(pos) : rt::Value();
    switch (kind) {
        case kTrimRight:
            return v.isString() ? rt::Value(rt::rTrim(v.asString())) : v;
        case kNumberText:
            return rt::lTrim(textOf(v));
        case kAmountBlankZero:
            if (ESCERO3(v.asNumber())) return rt::Value("");
            return rt::lTrim(rt::transform(v, PICNUMERO));
        case kAmount:
            return rt::lTrim(rt::transform(v, PICNUMERO));
        case kIntegerBlankZero:
            if (ESCERO3(v.asNumber())) return rt::Value("");
            return rt::lTrim(rt::transform(v, kIntegerPicture));
        case kDateText:
            return textOf(v);
        case kNumberBlankZero:
            if (v.isNumeric() && v.asNumber() == 0) return rt::Value("");
            return rt::lTrim(textOf(v));
        case kDateBlankEmpty:
            if (v.isDate() && v.asDate().isEmpty()) return rt::Value("");
            return textOf(v);
        default:
            return v;
    }
}

void GridCore::BUFFERLEEDBF(int nRow) {
    if (nRow < 1 || nRow > kSlots) return;
    if (ROWCOUNT > 0 && nRow > ROWCOUNT + 1) return;
    const int64_t r = rowRecno_[nRow];
    FILASPAGINA = nRow;
    if (nRow == 1) cache_.newPage();
    if (const int held = cache_.find(r)) {
        rowSlot_[nRow] = held;
        return;
    }
    const int s = cache_.victim();
    // The values are formed before the slot takes the record: a read that fails half-way
    // leaves no slot claiming a record it does not hold.
    if (!fieldsResolved_) resolveFields();
    std::vector<rt::Value> values(static_cast<size_t>(NCOLVISIBLES()));
    for (int j = 1; j <= NCOLVISIBLES(); ++j)
        values[j - 1] = displayValue(j);
    rowSlot_[nRow] = s;
    cache_.store(s, r, std::move(values));
}

rt::Value GridCore::BUFFERVALOR(int nRow, int nCol) const {
    if (nRow < 1 || nRow > FILASPAGINA) return rt::Value("");
    const std::vector<rt::Value>& values = cache_.values(rowSlot_[nRow]);
    if (nCol < 1 || static_cast<size_t>(nCol) > values.size()) return rt::Value("");
    return values[nCol - 1];
}

bool GridCore::UPDATEROW(int nRow) {
    if (nRow == 0) nRow = FILAACTUAL;
    GridRect r;
    if (!GETROWRECT(nRow, r)) return false;
    view_.invalidateRect(r);
    return true;
}

int64_t GridCore::GETCURREC() const {
    if (FILASLEIDAS == 0) return 0;
    return rowRecno_[clampRow(FILAACTUAL)];
}

bool GridCore::UPDATEREC(int64_t nRecno) {
    if (!server_) return false;
    data::TableProtocol& s = *server_;
    int n = FILAACTUAL;
    int64_t start = nRecno;
    if (nRecno == 0) {
        s.GOTOP();
        nRecno = start = s.RECNO();
    } else {
        s.GOTO(nRecno);
        if (n > 1 && s.LASTREC() > 0) {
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

void GridCore::setAnchor(int row, int64_t key) {
    anchorRow_ = row;
    anchorKey_ = key;
    anchorGeneration_ = dataGeneration_;
}

void GridCore::expectShift(int64_t delta) {
    if (!server_ || server_->EOF_() || server_->BOF()) return;
    pendingDelta_ = delta;
    pendingDeltaRecno_ = server_->RECNO();
}

void GridCore::takePendingKey() {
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

void GridCore::REFRESH(int nMode) {
    ++dataGeneration_;  // the owner may have changed records: keys are counted again
    refreshAt(nMode);
}

void GridCore::refreshAt(int nMode) {
    if (!server_) return;
    data::TableProtocol& s = *server_;
    bool reset = nMode == 2;
    int64_t r = s.RECNO();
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

void GridCore::REFRESCACROW() {
    if (FILAACTUAL >= 1 && FILAACTUAL <= FILASPAGINA) {
        cache_.forgetSlot(rowSlot_[FILAACTUAL]);
        rowSlot_[FILAACTUAL] = 0;
        const int filled = FILASPAGINA;
        BUFFERLEEDBF(FILAACTUAL);
        FILASPAGINA = filled;
    }
    REFRESH(3);  // the record changed, and with it maybe its key
}

void GridCore::ACTUALIZA(int nMode) {
    if (nMode != 1 || !server_) return;
    data::TableProtocol& s = *server_;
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

// ---------------------------------------------------------------------------------------------
// Scrolling and sizing

void GridCore::SETUPSIZE() {
    const int height = view_.controlHeight();
    ROWCOUNT = TAMFILA > 0 ? std::max(0, (height - TAMCABECERA) / TAMFILA) : 0;
    FILASLEIDAS = ROWCOUNT;
    SIPREPARADO = true;
    REFRESH(3);
    BTBARSITUA();
}

bool GridCore::GETROWRECT(int nRow, GridRect& r) const {
    if (nRow <= 0 || nRow > ROWCOUNT) return false;
    r.left = 0;
    r.right = columns_.totalWidth();
    r.top = TAMCABECERA + (nRow - 1) * TAMFILA;
    r.bottom = r.top + TAMFILA;
    return true;
}

int GridCore::ANCHURA() const {
    return ANCHODESDE(1) + 3 + (SISCROLL ? view_.scrollBarWidth() : 0);
}

int GridCore::availableWidth() const {
    return view_.controlWidth() - view_.scrollBarWidth() - 2;
}

int GridCore::columnAvailableWidth() const {
    return view_.controlWidth() - view_.scrollBarWidth() - 10;
}

void GridCore::VSCROLL(int nCode, int nPos) {
    if (!hasFocus_) view_.takeFocus();
    if (FILASLEIDAS == 0 || !server_) {
        view_.invalidate();
        return;
    }
    data::TableProtocol& srv = *server_;
    const int s = FILAACTUAL;
    bool whole = false;
    switch (nCode) {
        case SB_THUMBPOSITION: {
            int64_t p = nPos;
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
                if (srv.EOF_()) srv.GOBOTTOM();
                if (READPAGE(srv.RECNO(), 0)) {
                    whole = true;
                    if (FILAACTUAL > FILASLEIDAS) FILAACTUAL = FILASLEIDAS;
                }
            }
            break;
        case SB_LINEUP:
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

void GridCore::MOVEPTR(int nMove) {
    switch (nMove) {
        case 1:
            VSCROLL(SB_LINEUP, 0);
            break;
        case 2:
            VSCROLL(SB_LINEDOWN, 0);
            break;
        case 3:
        case 4:
            if (!server_) return;
            if (nMove == 3) {
                server_->GOTOP();
            } else {
                server_->GOBOTTOM();
            }
            UPDATEREC(server_->RECNO());
            break;
        default:
            break;
    }
}

void GridCore::AJUSTASCROLL(int nRow) {
    if (!SISCROLL || !server_) return;
    if (!scrollBarMade_) BTBARCREA();
    data::TableProtocol& s = *server_;
    const int64_t rec = rowRecno_[clampRow(nRow)];
    if (s.RECNO() != rec) s.GOTO(rec);
    if (countGeneration_ != dataGeneration_) {
        countGeneration_ = dataGeneration_;
        keyCount_ = s.ORDERKEYCOUNT();
    }
    if (anchorGeneration_ != dataGeneration_) anchorRow_ = 0;
    if (anchorRow_ == 0 && SIPRIMERAPAGINA && FILASPAGINA > 0) setAnchor(1, 1);
    if (anchorRow_ == 0 && SIULTIMAPAGINA && FILASPAGINA > 0) setAnchor(FILASPAGINA, keyCount_);
    const int64_t k = keyCount_;
    const int m = static_cast<int>(std::min<int64_t>(k, kScrollScale));
    if (k != RANGOSCROLL) {
        RANGOSCROLL = static_cast<int>(k);
        scrollMax_ = m;
        view_.setScrollRange(1, m);
    }
    int position = 0;
    if (nRow == 1 && SIPRIMERAPAGINA) {
        position = 1;
    } else if (SIULTIMAPAGINA && nRow == FILASPAGINA) {
        position = m;
    } else {
        int64_t keyNo = 0;
        if (anchorRow_ > 0) {
            keyNo = anchorKey_ + (nRow - anchorRow_);
        } else {
            keyNo = s.ORDERKEYNO();
            if (keyNo > 0) setAnchor(nRow, keyNo);
        }
        position = k > kScrollScale
                       ? gui::mulDiv(static_cast<int>(keyNo), kScrollScale, static_cast<int>(k))
                       : static_cast<int>(keyNo);
    }
    scrollPos_ = position;
    view_.setScrollPos(position);
}

void GridCore::computeMarkers() {
    const int w = ANCHODESDE(columns_.COLOCULTAS + 1);
    const int a = view_.controlWidth() - 2 - (SISCROLL ? view_.scrollBarWidth() : 0);
    SIMASDERECHA = a < w;
    SIMASIZQUIERDA = columns_.COLOCULTAS > 0 || columns_.DESPLAZAEXTRA > 0;
}

void GridCore::BTBARCREA() {
    view_.createScrollBar(owner_ && owner_->hasGRIDCONFIGURACION());
    scrollBarMade_ = true;
}

void GridCore::BTBARSITUA() {
    if (!scrollBarMade_) {
        if (!SISCROLL) return;
        BTBARCREA();
    }
    view_.placeControls();
}

void GridCore::BTMIRARCONF() {
    view_.takeFocus();
    if (owner_ && owner_->hasGRIDCONFIGURACION()) owner_->GRIDCONFIGURACION();
}

}  // namespace windows
