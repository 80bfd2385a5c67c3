/*
 * Gathers the definitions of all table groups into one list, built on first use, and answers
 * lookups by scanning it. A second part reads index key expressions as text, looking for
 * STR(field, width) pieces narrower than the numbers their field can hold; each becomes a
 * KeyOverflowRisk, whose fits() later tests a concrete value. The list holds pointers into the
 * groups, so the definitions must outlive it. Positions count from 1, and 0 means not found.
 */
#include "data/table_def.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "data/tables/table_groups.h"

namespace data {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal gets no end for b and would read past a
    // shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The unsigned char parameters matter: toupper is undefined for the negative values
               // a plain char can hold.
               return std::toupper(x) == std::toupper(y);
           });
}

// Registered tables by number first (the order every caller names them by), then the others.
std::vector<const TableDef*> collectTables() {
    const std::array groups = {
        tables::customerSupplierTables(),
        tables::accountsJournalTables(),
        tables::taxTables(),
        tables::invoiceTables(),
        tables::vatBookTables(),
        tables::invoiceAdjustmentTables(),
        tables::documentTables(),
        tables::documentLineTables(),
        tables::articleTables(),
        tables::photoLabelTables(),
        tables::reportFormatTables(),
        tables::treasuryTables(),
        tables::startupTables(),
    };
    std::vector<const TableDef*> result;
    for (const auto& group : groups) {
        for (const TableDef& table : group)
            result.push_back(&table);
    }
    // Tables without a number share the key 1000 and so follow the numbered ones; the stable sort
    // keeps them in group order.
    std::stable_sort(result.begin(), result.end(), [](const TableDef* a, const TableDef* b) {
        const int ka = a->number > 0 ? a->number : 1000;
        const int kb = b->number > 0 ? b->number : 1000;
        return ka < kb;
    });
    return result;
}

const std::vector<const TableDef*>& tableList() {
    static const std::vector<const TableDef*> list = collectTables();
    return list;
}

// The order in which the registry registers its tables (21 and 22 come before 17).
constexpr int kRegistrationOrder[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 21, 22, 17, 18, 19, 20, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 40, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47,
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::optional<long long> parseInteger(std::string_view s) {
    s = trim(s);
    // Eighteen digits always fit a long long, so the loop cannot overflow. Signs are not accepted:
    // "-5" gives nothing.
    if (s.empty() || s.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The arguments of the call whose "(" is at `open`, split at the commas of its own level;
// nothing when the call is not closed.
std::optional<std::vector<std::string_view>> callArguments(std::string_view text, size_t open) {
    // For "STR(100+NUM,8)" with open at 3 the pieces are "100+NUM" and "8". They are untrimmed
    // views into text, so text must outlive them.
    std::vector<std::string_view> args;
    int depth = 0;
    char quote = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a literal, commas and parentheses are plain characters, and so is the other kind
        // of quote.
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            // Commas of nested calls do not split: in STR(F(A,B),5) the first one is met at depth
            // 1, leaving "F(A,B)" whole.
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if ((c == ')' || c == ',') && depth == 0) {
            args.push_back(text.substr(start, i - start));
            if (c == ')') return args;
            start = i + 1;
        }
    }
    return std::nullopt;
}

// Digits (and sign) of the number as STR writes it without decimals.
int printedWidth(long long n) {
    // Counts the sign and the first digit up front, so 0 gives 1; -120 starts at 2 and two
    // divisions make it 4.
    int width = n < 0 ? 2 : 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10)
        ++width;
    return width;
}

// The largest whole value a numeric field can hold.
long long fieldMaximum(const FieldDef& field) {
    // The decimal point takes a place too: length 10 with 2 decimals leaves 7 digits, a maximum of
    // 9999999.
    const int integerDigits = field.length - (field.decimals > 0 ? field.decimals + 1 : 0);
    long long maximum = 0;
    for (int i = 0; i < integerDigits; ++i)
        maximum = maximum * 10 + 9;
    return maximum;
}

// A STR argument of the form FIELD, CONSTANT+FIELD or FIELD+CONSTANT over a numeric field.
std::optional<std::pair<const FieldDef*, long long>> numericOperand(const TableDef& table,
                                                                    std::string_view expr) {
    expr = trim(expr);
    std::string_view name = expr;
    long long offset = 0;
    // Splits at the first plus only. "100+NUM" gives NUM with offset 100; in "1+A+2" the name
    // becomes "A+2", which is no field, so longer sums are turned down below.
    if (const size_t plus = expr.find('+'); plus != std::string_view::npos) {
        std::string_view left = trim(expr.substr(0, plus));
        std::string_view right = trim(expr.substr(plus + 1));
        if (auto n = parseInteger(left)) {
            offset = *n;
            name = right;
        } else if (auto m = parseInteger(right)) {
            offset = *m;
            name = left;
        } else {
            return std::nullopt;
        }
    }
    const FieldDef* field = table.field(name);
    if (field == nullptr || field->type != 'N') return std::nullopt;
    return std::make_pair(field, offset);
}

}  // namespace

const FieldDef* TableDef::field(std::string_view name) const {
    for (const FieldDef& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

int TableDef::fieldPos(std::string_view name) const {
    const FieldDef* f = field(name);
    // The distance from the first field is zero-based, hence the added 1: the third field gives 2
    // + 1 = 3.
    return f == nullptr ? 0 : static_cast<int>(f - fields.data()) + 1;
}

int TableDef::tagPos(std::string_view tag) const {
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].tag == tag) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool TableDef::isAccountField(std::string_view name) const {
    return std::find(accountFields.begin(), accountFields.end(), name) != accountFields.end();
}

bool TableDef::hasMemo() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldDef& f) { return f.type == 'M'; });
}

std::span<const TableDef* const> allTables() {
    return tableList();
}

const TableDef* findTableByClass(std::string_view className) {
    // An empty name is turned down, so it cannot match a definition that has no class name.
    if (className.empty()) return nullptr;
    for (const TableDef* table : tableList()) {
        if (table->className == className) return table;
    }
    return nullptr;
}

const TableDef* findTableByFile(std::string_view file) {
    for (const TableDef* table : tableList()) {
        if (equalsIgnoringCase(table->file, file)) return table;
    }
    return nullptr;
}

const TableDef* findTableByNumber(int number) {
    // Zero and below mark tables without a number, so they must not find one.
    if (number <= 0) return nullptr;
    for (const TableDef* table : tableList()) {
        if (table->number == number) return table;
    }
    return nullptr;
}

std::span<const int> registrationOrder() {
    return kRegistrationOrder;
}

bool KeyOverflowRisk::fits(double value) const {
    // Rounds before measuring, since rounding can add a digit: 99999.6 becomes 100000, which no
    // longer fits a width of 5.
    const double shifted = std::round(value + static_cast<double>(offset));
    // Checked before the cast, because converting a double outside the range of long long is
    // undefined.
    if (std::abs(shifted) >= 1e18) return false;
    return printedWidth(static_cast<long long>(shifted)) <= keyWidth;
}

std::vector<KeyOverflowRisk> keyOverflowRisks(const TableDef& table) {
    std::vector<KeyOverflowRisk> risks;
    for (const TagDef& tag : table.tags) {
        const std::string_view key = tag.key;
        // One key may hold several STR pieces, and each can add its own risk, so the search
        // resumes after every match.
        for (size_t at = key.find("STR("); at != std::string_view::npos;
             at = key.find("STR(", at + 4)) {
            if (at > 0 && isIdentChar(key[at - 1])) continue;  // SUBSTR( and the like
            const auto args = callArguments(key, at + 3);
            // Pieces that cannot be analysed, such as a STR without a width or over a longer
            // expression, are passed over without a risk.
            if (!args || args->size() < 2) continue;
            const auto width = parseInteger((*args)[1]);
            const auto operand = numericOperand(table, (*args)[0]);
            if (!width || !operand) continue;
            const auto [field, offset] = *operand;
            // Only widths the field can outgrow are kept. A field of 5 digits with offset 100000
            // reaches 199999, so width 6 is no risk; a field of 8 digits in width 6 is one.
            if (printedWidth(fieldMaximum(*field) + offset) <= *width) continue;
            risks.push_back(
                {tag.tag, field->name, static_cast<int>(*width), field->length, offset});
        }
    }
    return risks;
}

}  // namespace data
