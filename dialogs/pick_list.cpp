#include "dialogs/pick_list.h"

#include <algorithm>
#include <string>

#include "common/dialog_result.h"
#include "platform/runtime/strings.h"

namespace dialogs {

namespace {

constexpr int kRowHeight = 20;
constexpr int kButtonHeight = 24;

int64_t numberOf(const rt::Value& v) {
    return v.isNumeric() ? v.asInt() : 0;
}

}  // namespace

PickHeight pickHeight(const PickMetrics& m, int64_t nRows, bool multiple) {
    const int limit = m.workHeight - (multiple ? kButtonHeight : 0);
    const int frame = m.captionHeight + 2 * m.frameHeight + 8;
    const int64_t wanted = kRowHeight * nRows + frame;
    if (wanted <= limit) return {static_cast<int>(wanted), false};
    return {std::max(0, (limit - frame) / kRowHeight) * kRowHeight + frame, true};
}

int pickWidth(const PickMetrics& m, int gridWidth) {
    return std::min(gridWidth + 2 * m.frameWidth + 6, m.workWidth);
}

PickOrigin pickOrigin(const PickMetrics& m, bool multiple, int width, int height, int pointerX,
                      int pointerY) {
    const int limit = m.workHeight - (multiple ? kButtonHeight : 0);
    PickOrigin o{pointerX, pointerY - height / 2};
    if (pointerX + width > m.screenWidth)
        o.x = std::max(pointerX - width, m.screenWidth - m.workWidth);
    if (pointerY + height / 2 > limit) o.y = limit - height;
    return o;
}

void PickList::SETUP(const rt::Value& aRows, const rt::Value& columns, bool multiple,
                     const rt::Value& aPreselection) {
    multiple_ = multiple;
    const bool several = columns.isArray();
    const size_t nRows = aRows.isArray() ? aRows.len() : 0;
    size_t nCols = 1;
    if (several && nRows > 0 && aRows[1].isArray()) nCols = aRows[1].len();
    const size_t first = multiple ? 2 : 1;  // the first data column

    rt::Value data = rt::Value::array();
    for (size_t r = 1; r <= nRows; ++r) {
        const rt::Value& source = aRows[r];
        rt::Value row = rt::Value::array();
        if (multiple) row.add(false);
        for (size_t c = 1; c <= nCols; ++c) {
            // Rows shorter than the first leave blank cells; longer ones lose the extra texts.
            rt::Value cell;
            if (several && source.isArray())
                cell = c <= source.len() ? source[c] : rt::Value("");
            else
                cell = c == 1 ? source : rt::Value("");
            row.add(cell.isString() ? cell : rt::Value(rt::asText(cell)));
        }
        data.add(row);
    }

    rt::Value structure = rt::Value::array();
    columns_ = rt::Value::array();
    if (multiple) {
        columns_.add(rt::Value::array({rt::Symbol{"C1"}, 1, 3, "", 4, 3}));
        structure.add(rt::Value::array({"C1", "L", 1, 0}));
    }
    for (size_t c = 1; c <= nCols; ++c) {
        int width = 10;
        int align = 2;
        if (several) {
            const rt::Value pair = c <= columns.len() ? columns[c] : rt::Value();
            if (pair.isArray() && pair.len() >= 2) {
                width = static_cast<int>(numberOf(pair[1]));
                align = static_cast<int>(numberOf(pair[2]));
            }
        } else {
            width = static_cast<int>(numberOf(columns));
        }
        width = std::max(width, 1);
        const std::string name = "C" + std::to_string(c + first - 1);
        columns_.add(rt::Value::array({rt::Symbol{name}, 2, width, "", align}));
        structure.add(rt::Value::array({name, "C", width, 0}));
    }
    table_.PONSTRU(structure);
    table_.PONDATOS(data);

    if (multiple && aPreselection.isArray()) {
        for (size_t i = 1; i <= aPreselection.len(); ++i) {
            const int64_t n = numberOf(aPreselection[i]);
            if (n >= 1 && n <= table_.RECCOUNT() && table_.GOTO(n)) table_.FIELDPUT(1, true);
        }
    } else if (multiple && aPreselection.isLogical() && aPreselection.asLogical()) {
        for (table_.GOTOP(); !table_.EOF_(); table_.SKIP())
            table_.FIELDPUT(1, true);
    }
    table_.GOTOP();
    GR_LIMPIA();
}

bool PickList::ticked(int64_t nRecno) {
    if (!multiple_ || nRecno < 1 || nRecno > table_.RECCOUNT()) return false;
    const int64_t keep = table_.RECNO();
    table_.GOTO(nRecno);
    const bool on = table_.FIELDGET(1).isLogical() && table_.FIELDGET(1).asLogical();
    table_.GOTO(keep);
    return on;
}

void PickList::toggle(int64_t nRecno) {
    if (!multiple_) return;
    PONVALOR(nRecno, rt::Symbol{"C1"}, !ticked(nRecno));
}

void PickList::PONVALOR(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue) {
    if (nRecno < 1 || nRecno > table_.RECCOUNT()) return;
    const int64_t keep = table_.RECNO();
    table_.GOTO(nRecno);
    table_.FIELDPUT(symField.isSymbol() ? rt::Value(symField.asString()) : symField, xValue);
    table_.GOTO(keep);
}

int64_t PickList::search(int nChar, int64_t nFrom) {
    const int64_t n = table_.RECCOUNT();
    if (n == 0) return 0;
    const char wanted = rt::upperChar(static_cast<char>(nChar));
    const int field = multiple_ ? 2 : 1;
    const int64_t keep = table_.RECNO();
    int64_t found = 0;
    for (int64_t step = 1; step < n; ++step) {
        const int64_t r = (nFrom - 1 + step) % n + 1;
        table_.GOTO(r);
        const std::string text = table_.FIELDGET(field).asString();
        if (!text.empty() && text[0] == wanted) {
            found = r;
            break;
        }
    }
    table_.GOTO(keep);
    return found;
}

void PickList::TERMINA(bool lAccept, int64_t nCurrent) {
    if (!lAccept) return;
    if (multiple_) {
        rt::Value chosen = rt::Value::array();
        for (int64_t r = 1; r <= table_.RECCOUNT(); ++r)
            if (ticked(r)) chosen.add(r);
        GR_DATOS = chosen;
    } else {
        GR_DATOS = rt::Value::array({nCurrent});
    }
}

rt::Value PickList::RESULTADO() {
    if (!GR_CONDATOS()) {
        // An accepted multiple choice with nothing ticked left an empty array: no choice.
        if (multiple_) return rt::Value::array();
        return rt::Value(0);
    }
    rt::Value result = multiple_ ? GR_DATOS.clone() : GR_DATOS[1];
    GR_LIMPIA();
    return result;
}

}  // namespace dialogs
