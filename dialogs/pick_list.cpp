/*
 * Builds the table behind a pick list, works out the dialog's size and place, and keeps the choice
 * made. PickList::SETUP copies the request's texts into a table whose record numbers are the row
 * numbers handed back, with the ticks in a field of that same table. TERMINA then collects the
 * ticked rows or the current one, and RESULTADO hands them over, so it has to come after TERMINA.
 * ALTLISTA and ALTLISTAMULTIPLE do not touch the class: they adjust a request and pass it to the
 * dialog service.
 */
#include "dialogs/pick_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/runtime/strings.h"

namespace dialogs {

namespace {

constexpr int kRowHeight = 20;
constexpr int kButtonHeight = 24;

}  // namespace

PickHeight pickHeight(const PickMetrics& m, int64_t nRows, bool multiple) {
    const int limit = m.workHeight - (multiple ? kButtonHeight : 0);
    const int frame = m.captionHeight + 2 * m.frameHeight + 8;
    // Computed in 64 bits, so a very long list cannot overflow before it is compared with the
    // limit.
    const int64_t wanted = kRowHeight * nRows + frame;
    if (wanted <= limit) return {static_cast<int>(wanted), false};
    // With a work area of 700, a caption of 22 and frames of 3, frame is 36: 10 rows need 236 and
    // fit, while 50 rows would need 1036 and get (700 - 36) / 20 = 33 whole rows, 696 pixels. The
    // max keeps the height from falling below the frame on a tiny work area.
    return {std::max(0, (limit - frame) / kRowHeight) * kRowHeight + frame, true};
}

int pickWidth(const PickMetrics& m, int gridWidth, int captionWidth) {
    // The title bar holds the caption beside its icon and close button, about a caption's
    // height each.
    const int forCaption =
        captionWidth > 0 ? captionWidth + 2 * m.frameWidth + 3 * m.captionHeight : 0;
    return std::min(std::max(gridWidth + 2 * m.frameWidth + 6, forCaption), m.workWidth);
}

PickOrigin pickOrigin(const PickMetrics& m, bool multiple, int width, int height, int pointerX,
                      int pointerY) {
    const int limit = m.workHeight - (multiple ? kButtonHeight : 0);
    PickOrigin o{pointerX, pointerY - height / 2};
    // On a 1920-pixel screen a 300-pixel list at pointer 1700 would end at 2000, so it goes to the
    // left and starts at 1400.
    if (pointerX + width > m.screenWidth)
        o.x = std::max(pointerX - width, m.screenWidth - m.workWidth);
    if (pointerY + height / 2 > limit) o.y = limit - height;
    return o;
}

void PickList::SETUP(const gui::PickRequest& request) {
    multiple_ = request.multiple;
    const size_t nCols = request.rows.empty() ? 1 : request.rows.front().size();
    const size_t first = multiple_ ? 2 : 1;  // the first data column

    rt::Value data = rt::Value::array();
    for (const std::vector<std::string>& source : request.rows) {
        rt::Value row = rt::Value::array();
        if (multiple_) row.add(false);
        for (size_t c = 0; c < nCols; ++c)
            row.add(c < source.size() ? source[c] : std::string());
        data.add(row);
    }

    rt::Value structure = rt::Value::array();
    columns_ = rt::Value::array();
    if (multiple_) {
        columns_.add(rt::Value::array({rt::Symbol{"C1"}, 1, 3, "", 4, 3}));
        structure.add(rt::Value::array({"C1", "L", 1, 0}));
    }
    for (size_t c = 0; c < nCols; ++c) {
        const int width = std::max(c < request.widths.size() ? request.widths[c] : 10, 1);
        const int align = c < request.alignments.size() ? request.alignments[c] : 2;
        // In multiple choice the data columns start at C2, because C1 is the tick; in single
        // choice they start at C1.
        const std::string name = "C" + std::to_string(c + first);
        columns_.add(rt::Value::array({rt::Symbol{name}, 2, width, "", align}));
        structure.add(rt::Value::array({name, "C", width, 0}));
    }
    table_.PONSTRU(structure);
    table_.PONDATOS(data);

    if (multiple_) {
        for (table_.GOTOP(); !table_.EOF_(); table_.SKIP())
            if (request.tickAll ||
                std::ranges::find(request.ticked, table_.RECNO()) != request.ticked.end())
                table_.FIELDPUT(1, true);
    }
    // The tick loop leaves the table past its last record, so it is put back on the first.
    table_.GOTOP();
    chosen_.clear();
}

bool PickList::ticked(int64_t nRecno) {
    if (!multiple_ || nRecno < 1 || nRecno > table_.RECCOUNT()) return false;
    // Reading a tick moves the table's current record, which the grid also shows, so the position
    // is saved and restored.
    const int64_t keep = table_.RECNO();
    table_.GOTO(nRecno);
    const bool on = table_.FIELDGET(1).isLogical() && table_.FIELDGET(1).asLogical();
    table_.GOTO(keep);
    return on;
}

void PickList::toggle(int64_t nRecno) {
    if (!multiple_) return;
    // Row numbers out of range need no check here, as PONVALOR ignores them.
    PONVALOR(nRecno, rt::Symbol{"C1"}, !ticked(nRecno));
}

void PickList::PONVALOR(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue) {
    if (nRecno < 1 || nRecno > table_.RECCOUNT()) return;
    const int64_t keep = table_.RECNO();
    table_.GOTO(nRecno);
    // A column symbol is turned into the field's name as text; any other field value is passed on
    // as it is.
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
        // Walks the rows as a ring, starting after nFrom and stopping before it: with 5 rows and
        // nFrom 4 it visits 5, 1, 2, 3.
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
    // Cleared before the accept test, so that a cancel cannot leave an earlier choice behind.
    chosen_.clear();
    if (!lAccept) return;
    if (multiple_) {
        for (int64_t r = 1; r <= table_.RECCOUNT(); ++r)
            if (ticked(r)) chosen_.push_back(r);
    } else if (nCurrent > 0) {
        chosen_.push_back(nCurrent);
    }
}

std::vector<int64_t> PickList::RESULTADO() {
    // Moves the choice out and leaves chosen_ empty, so a second call returns nothing.
    return std::exchange(chosen_, {});
}

std::vector<int64_t> ALTLISTA(QWidget* oOwner, gui::PickRequest request) {
    // Only ALTLISTAMULTIPLE ticks rows in advance.
    request.ticked.clear();
    request.tickAll = false;
    std::vector<int64_t> chosen = gui::dialogs().pickRows(oOwner, request);
    // Holds the single-choice promise even if the service returns several rows.
    if (!request.multiple && chosen.size() > 1) chosen.resize(1);
    return chosen;
}

std::vector<int64_t> ALTLISTAMULTIPLE(QWidget* oOwner, gui::PickRequest request,
                                      std::vector<int64_t> aTicked) {
    request.multiple = true;
    request.ticked = std::move(aTicked);
    return gui::dialogs().pickRows(oOwner, request);
}

}  // namespace dialogs
