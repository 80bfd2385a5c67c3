/*
 * Provides lists of several forms: selections parsed from typed text, numbers in memory, rows in
 * temporary tables, and small numbers packed into text. A typed selection passes through
 * numberListAnswer to the parser, and CADENANUMEROSSIESTA then tests numbers against the result.
 * The table lists share TemporaryTableList, which creates the table, opens it exclusively and owns
 * the work area until CERRAR; after that db_ is null and their methods do nothing or give blanks.
 * LISTAORDENADA works on the table's current record, so the order of its calls matters.
 */
#include "common/lists.h"

#include <algorithm>
#include <type_traits>

#include "common/arrays.h"
#include "common/files.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace {

int64_t wholeNumber(std::string_view piece) {
    return static_cast<int64_t>(rt::val(piece));
}

// The callers treat these lists as plain containers: a failing table operation leaves the
// list as it is and reads give blanks, as for any position outside the list.
template <typename F>
auto guarded(F&& operation) {
    using Result = decltype(operation());
    try {
        return operation();
    } catch (const rt::RuntimeError&) {
        // A failed count or number read becomes 0 and a failed seek false, while void operations
        // simply end. Exceptions of other types still reach the caller.
        if constexpr (!std::is_void_v<Result>) return Result{};
    }
}

}  // namespace

std::optional<NumberList> CADENANUMEROSCAD2ARRAY(std::string_view cText) {
    NumberList list;
    for (const std::string& piece : ADIVPALABRAS(cText, ",")) {
        // One bad piece voids the whole list. A dash is always a range mark, so negative numbers
        // cannot be written: -5 means up to 5.
        if (piece.empty() || piece == "-" || std::count(piece.begin(), piece.end(), '-') > 1)
            return std::nullopt;
        size_t dash = piece.find('-');
        if (dash == std::string::npos) {
            list.push_back({NumberListItem::Exactly, wholeNumber(piece), 0});
            continue;
        }
        // For 17-23 the dash is at 2, giving 17 and 23. In 12- the right side is empty, in -25 the
        // left; both empty was refused above.
        std::string_view left = std::string_view(piece).substr(0, dash);
        std::string_view right = std::string_view(piece).substr(dash + 1);
        if (right.empty()) {
            list.push_back({NumberListItem::AndAbove, wholeNumber(left), 0});
        } else if (left.empty()) {
            list.push_back({NumberListItem::UpTo, wholeNumber(right), 0});
        } else {
            NumberListItem item{NumberListItem::Range, wholeNumber(left), wholeNumber(right)};
            // A reversed range such as 23-17 voids the list, while 17-17 is accepted.
            if (item.b < item.a) return std::nullopt;
            list.push_back(item);
        }
    }
    return list;
}

bool CADENANUMEROSSIESTA(const NumberList& aList, int64_t n) {
    // One matching item is enough, so overlapping or repeated items do no harm, and an empty list
    // matches nothing.
    return std::any_of(aList.begin(), aList.end(), [n](const NumberListItem& item) {
        switch (item.kind) {
            case NumberListItem::Exactly:
                return n == item.a;
            case NumberListItem::AndAbove:
                return n >= item.a;
            case NumberListItem::Range:
                return item.a <= n && n <= item.b;
            case NumberListItem::UpTo:
                return n <= item.a;
        }
        return false;
    });
}

NumberListAnswer numberListAnswer(std::string_view typed) {
    NumberListAnswer answer;
    // Spaces go before the checks, so "3, 5 - 7" is read as 3,5-7, and "1 2" becomes 12.
    answer.cleaned = rt::strTran(typed, " ", "");
    // Typing nothing is a valid answer; the list is left as constructed.
    if (answer.cleaned.empty()) {
        answer.valid = true;
        return answer;
    }
    // The parser does not check for foreign characters itself, so they are refused here, before
    // rt::val sees them.
    if (answer.cleaned.find_first_not_of("0123456789-,") != std::string::npos) return answer;
    std::optional<NumberList> list = CADENANUMEROSCAD2ARRAY(answer.cleaned);
    if (!list) return answer;
    answer.valid = true;
    answer.list = std::move(*list);
    return answer;
}

std::string numberListHelp(std::string_view cWhat) {
    const std::string crlf = "\r\n";
    const std::string indent(10, ' ');
    // Accented letters are written as single-byte hex escapes. When editing, do not let a digit or
    // a letter from a to f follow one directly, since C++ would read it as part of the escape.
    return "Escriba la lista de " + std::string(cWhat) +
           " de la siguiente forma : " + std::string(20, ' ') + crlf + crlf + indent +
           "1. Los n\xFAmeros se separan con comas = 12,23 elegir\xE1 el 12 y el 23." + crlf +
           indent + "2. Se puede indicar un rango:" + crlf + indent +
           "   2.1. Desde un n\xFAmero al final = 12- que elegir\xE1 del 12 al final." + crlf +
           indent + "   2.2. Desde un n\xFAmero a otro = 17-23 elegir\xE1 desde el 17 al 23." +
           crlf + indent + "   2.3. Hasta un n\xFAmero = -25 elegir\xE1 desde el 1 al 25." + crlf +
           crlf + "Por ejemplo = -3,5-7,9, 12- elegir\xE1 el 1, 2, 3, 5, 6, 7, 9, 12, 13, 14, ..." +
           crlf;
}

TABLANUMEROS& TABLANUMEROS::NUEVO(double n) {
    DB.push_back(n);
    return *this;
}

double TABLANUMEROS::NUMERO(int64_t nPos) const {
    // Positions start at 1. Outside the list the result is 0, the same as a stored 0, so ELEMENTOS
    // is what tells them apart.
    if (nPos < 1 || nPos > ELEMENTOS()) return 0;
    return DB[static_cast<size_t>(nPos - 1)];
}

TemporaryTableList::TemporaryTableList(std::string file,
                                       const std::vector<dbf::FieldDef>& structure)
    : file_(std::move(file)) {
    // The table has to exist before the work area can open it. These steps are not guarded: a
    // failure leaves the constructor as an exception and no list is made.
    const auto native = os::resolve(file_);
    dbf::WorkArea::create(native, structure);
    db_ = std::make_unique<dbf::WorkArea>();
    db_->open(native, /*shared=*/false);
}

TemporaryTableList::~TemporaryTableList() {
    CERRAR();
}

int64_t TemporaryTableList::ELEMENTOS() {
    return db_ ? guarded([&] { return static_cast<int64_t>(db_->lastRec()); }) : 0;
}

void TemporaryTableList::ZAP() {
    if (db_) guarded([&] { db_->zap(); });
}

void TemporaryTableList::CERRAR() {
    // The guard matters because the destructor comes through here, and an exception leaving a
    // destructor ends the program. Resetting db_ afterwards makes a second call do nothing.
    if (db_) guarded([&] { db_->close(); });
    db_.reset();
}

LISTANUMEROS::LISTANUMEROS(int nLen, int nDec)
    : TemporaryTableList(FICHEROTEMPORALBASE(GTMP, "DBF"), {{"NUMERO", 'N', nLen, nDec}}) {}

LISTANUMEROS& LISTANUMEROS::NUEVO(double n) {
    if (db_)
        guarded([&] {
            // Both steps share one guard, so when the append fails the number is not written over
            // the current record.
            db_->append();
            db_->fieldPut(1, n);
        });
    return *this;
}

double LISTANUMEROS::NUMERO(int64_t nPos) {
    // The range test comes before the cast to 32 bits, so a negative or too large position cannot
    // turn into some other record number.
    if (!db_ || nPos < 1 || nPos > ELEMENTOS()) return 0;
    return guarded([&] {
        db_->goTo(static_cast<uint32_t>(nPos));
        return db_->fieldGet(1).asNumber();
    });
}

LISTAORDENADA::LISTAORDENADA(const std::vector<dbf::FieldDef>& aStruct)
    : TemporaryTableList(DBFTEMPORAL(), aStruct), fields_(static_cast<int>(aStruct.size())) {
    // The first field's trimmed name is both arguments of the order, which is what BUSCA searches.
    // A structure without fields gets no order.
    if (!aStruct.empty()) {
        const std::string first = rt::rTrim(aStruct.front().name);
        db_->createOrder(first, first);
    }
}

void LISTAORDENADA::NUEVO(const rt::Value& aValues) {
    if (!db_) return;
    guarded([&] { db_->append(); });
    // Stops at the shorter of the structure and the values given, so surplus values are ignored.
    // Each field has its own guard: one refused value does not keep the next from being stored.
    for (int i = 1; i <= fields_ && static_cast<size_t>(i) <= aValues.len(); ++i)
        guarded([&] { db_->fieldPut(i, aValues[i]); });
}

// Adds to the current record, so call it after NUEVO or after a BUSCA that returned true.
void LISTAORDENADA::SUMA(int nField, double nAmount) {
    if (!db_ || nField < 1 || nField > fields_) return;
    guarded([&] { db_->fieldPut(nField, db_->fieldGet(nField).asNumber() + nAmount); });
}

rt::Value LISTAORDENADA::VALOR(int nField) const {
    if (!db_ || nField < 1 || nField > fields_) return {};
    return guarded([&] { return db_->fieldGet(nField); });
}

bool LISTAORDENADA::BUSCA(const rt::Value& xKey) {
    return db_ && guarded([&] { return db_->seek(xKey); });
}

void CADBIN64::ACTIVA(int n) {
    if (n < 1 || n > 63) return;
    // Seven numbers share a cell. For n = 10 the cell is 9 / 7 = 1 and the bit 9 % 7 = 2, so cell
    // 1 gains 4 and TEXTO writes it as character 36. Setting a number twice changes nothing.
    cells_[(n - 1) / 7] |= 1 << ((n - 1) % 7);
}

void CADBIN64::LEETEXTO(std::string_view cText) {
    for (size_t k = 0; k < cells_.size(); ++k) {
        // Read as unsigned because a full cell, 127, is stored as code 159, which would be
        // negative in a signed char.
        int code = k < cText.size() ? static_cast<unsigned char>(cText[k]) : 0;
        // Undoes the offset of 32 that TEXTO adds to keep control characters out. Missing
        // positions and codes below 32 give an empty cell.
        cells_[k] = code < 32 ? 0 : code - 32;
    }
}

std::string CADBIN64::TEXTO() const {
    std::string text;
    for (int cell : cells_)
        text += static_cast<char>(32 + cell);
    return text;
}

std::vector<int> CADBIN64::ALISTA() const {
    std::vector<int> numbers;
    for (size_t k = 0; k < cells_.size(); ++k)
        for (int bit = 0; bit < 7; ++bit)
            if (cells_[k] & (1 << bit)) numbers.push_back(static_cast<int>(7 * k) + bit + 1);
    return numbers;
}

std::string CLAVESEGUNDBF(int nTable) {
    switch (nTable) {
        case 2:
            return "CLI";
        case 3:
            return "CUE";
        case 4:
            return "EMI";
        case 7:
            return "EXT";
        case 9:
            return "BAN";
        case 13:
            return "PRO";
        case 14:
            return "REC";
        case 17:
            return "DIA";
        case 21:
            return "VTO";
        case 26:
            return "LBI";
        case 28:
            return "ART";
        case 30:
            return "AEM";
        case 31:
            return "AREC";
        case 33:
            return "APR";
        case 35:
            return "APU";
        case 40:
            return "APP";
        case 45:
            return "ACT";
        case 47:
            return "APC";
        case -1:
            return "SEG";
        // An unlisted number gives an empty text, not an error, so the caller has to test for it.
        default:
            return "";
    }
}
