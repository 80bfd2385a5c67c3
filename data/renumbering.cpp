#include "data/renumbering.h"

#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/runtime/strings.h"

namespace data {
namespace {

// Columns of the list: old number (its index), record number, new number.
constexpr int kNew = 3;

std::vector<dbf::FieldDef> listStructure() {
    return {{"NUMERO", 'N', 8, 0}, {"REGISTRO", 'N', 8, 0}, {"NUEVO", 'N', 8, 0}};
}

// Visits every row the table shows, in its current order.
template <class Visit>
void eachRow(JSERVER& t, Visit visit) {
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        visit();
}

// What a number written into the field must fit: the key pieces built on it, which would no
// longer find or sort it, and the field itself, whose width a wider number fills with
// asterisks. The limit answered has an empty tag when it is the field's own.
std::optional<KeyOverflowRisk> misfit(const JTABLE& t, std::string_view field, double value) {
    if (const KeyOverflowRisk* r = t.keyOverflow(field, value)) return *r;
    const FieldDef* f = t.definition().field(field);
    if (!f || f->type != 'N') return std::nullopt;
    const int integerWidth = f->decimals > 0 ? f->length - f->decimals - 1 : f->length;
    const KeyOverflowRisk own{.field = f->name, .keyWidth = integerWidth, .fieldWidth = f->length};
    if (own.fits(value)) return std::nullopt;
    return own;
}

std::string overflowText(const std::string& title, double value, const KeyOverflowRisk& r) {
    const std::string where = r.tag.empty() ? "en el campo" : "en la clave " + std::string(r.tag);
    return title + ": el n\xFAmero " + rt::allTrim(rt::str(value, 20, 0)) + " de " +
           std::string(r.field) + " no cabe " + where + " (" + std::to_string(r.keyWidth) +
           " caracteres). No se ha modificado nada.";
}

int numericField(const JTABLE& t, std::string_view cField, int nField) {
    const int pos = cField.empty() ? nField : t.FIELDPOS(cField);
    if (pos < 1 || pos > t.FCOUNT()) {
        detail::fail("no field " + (cField.empty() ? std::to_string(nField) : std::string(cField)),
                     "RECREARINTERNOS", t.FILESPEC());
    }
    if (!t.FIELDGET(pos).isNumeric()) {
        detail::fail("field " + t.FIELDNAME(pos) + " is not numeric", "RECREARINTERNOS",
                     t.FILESPEC());
    }
    return pos;
}

// The numbers that the rows a filter leaves out keep: a filtered run must not hand them out.
std::unordered_set<int64_t> numbersKeptOutside(JTABLE& t, int pos, std::string_view cFilter) {
    std::unordered_set<int64_t> inside;
    t.SETFILTER(cFilter);
    eachRow(t, [&] { inside.insert(t.RECNO()); });
    t.CLEARFILTER();
    std::unordered_set<int64_t> kept;
    eachRow(t, [&] {
        if (inside.contains(t.RECNO())) return;
        const double v = t.FIELDGET(pos).asNumber();
        if (v >= 1 && v == std::floor(v)) kept.insert(static_cast<int64_t>(v));
    });
    return kept;
}

int64_t nextFree(int64_t i, const std::unordered_set<int64_t>& taken) {
    do
        ++i;
    while (taken.contains(i));
    return i;
}

}  // namespace

RECREARINTERNOS::RECREARINTERNOS() : list_(std::make_unique<LISTAORDENADA>(listStructure())) {}

RECREARINTERNOS::~RECREARINTERNOS() = default;

void RECREARINTERNOS::refuse(std::string text) {
    refusal_ = std::move(text);
    MUESTRAERROR(nullptr, refusal_);
}

bool RECREARINTERNOS::PROCESA(int n, std::string_view cFilter) {
    refusal_.clear();
    if (!list_) return false;
    SERVIDORES& registry = *GSERVIDORES;
    MENSESPERAPRINCIPAL(common::texts::COMUN("PROCESANDO", registry.TITFICHERO(n)));
    MENSESPERATEXTO("");
    JTABLE& t = registry.X(n);
    t.SETORDER(0);
    const int pos = numericField(t, "NUMERO", 0);
    std::unordered_set<int64_t> kept;
    if (!cFilter.empty()) {
        kept = numbersKeptOutside(t, pos, cFilter);
        t.SETFILTER(cFilter);
    }
    list_->ZAP();
    highest_ = 0;

    // The numbers only grow, so the last one tells whether any overflows.
    int64_t highest = 0;
    for (uint64_t rows = t.COUNT(); rows > 0; --rows)
        highest = nextFree(highest, kept);
    if (const auto r = misfit(t, "NUMERO", static_cast<double>(highest))) {
        t.CLOSE();
        refuse(overflowText(registry.TITFICHERO(n), static_cast<double>(highest), *r));
        return false;
    }
    highest_ = highest;

    bool changed = false;
    int64_t i = 0;
    eachRow(t, [&] {
        i = nextFree(i, kept);
        const double old = t.FIELDGET(pos).asNumber();
        list_->NUEVO(rt::Value::array({old, t.RECNO(), i}));
        if (old != static_cast<double>(i)) {
            t.FIELDPUT(pos, rt::Value(i));
            changed = true;
        }
    });
    t.CLOSE();
    return changed;
}

RECREARINTERNOS& RECREARINTERNOS::DEPENDIENTE(int n, std::string_view cField,
                                              std::string_view cFilter) {
    return correct(n, cField, 0, cFilter, false);
}

RECREARINTERNOS& RECREARINTERNOS::DEPENDIENTE(int n, int nField, std::string_view cFilter) {
    return correct(n, {}, nField, cFilter, false);
}

RECREARINTERNOS& RECREARINTERNOS::DEPENDIENTEMENOS(int n, std::string_view cField) {
    return correct(n, cField, 0, {}, true);
}

RECREARINTERNOS& RECREARINTERNOS::DEPENDIENTEMENOS(int n, int nField) {
    return correct(n, {}, nField, {}, true);
}

RECREARINTERNOS& RECREARINTERNOS::correct(int n, std::string_view cField, int nField,
                                          std::string_view cFilter, bool negated) {
    refusal_.clear();
    if (!list_) return *this;
    SERVIDORES& registry = *GSERVIDORES;
    MENSESPERATEXTO(common::texts::COMUN("CORRIGIENDO", registry.TITFICHERO(n)));
    JTABLE& t = registry.N(n);
    t.SETORDER(0);
    if (!cFilter.empty()) t.SETFILTER(cFilter);
    const int pos = numericField(t, cField, nField);

    // The new value of the current row's reference, when the list knows its old number.
    const auto newValue = [&]() -> std::optional<double> {
        const double v = t.FIELDGET(pos).asNumber();
        if (negated ? !(v < 0) : !(v > 0)) return std::nullopt;
        if (!list_->BUSCA(rt::Value(negated ? -v : v))) return std::nullopt;
        const double w = list_->VALOR(kNew).asNumber();
        return negated ? -w : w;
    };

    // Only when the highest new number does not fit can some reference overflow; then the
    // references are looked at before anything is written.
    const std::string field = t.FIELDNAME(pos);
    const double highest = static_cast<double>(negated ? -highest_ : highest_);
    if (misfit(t, field, highest)) {
        std::optional<std::string> why;
        eachRow(t, [&] {
            if (why) return;
            const std::optional<double> w = newValue();
            const auto r = w ? misfit(t, field, *w) : std::nullopt;
            if (r) why = overflowText(registry.TITFICHERO(n), *w, *r);
        });
        if (why) {
            t.CLOSE();
            refuse(*why);
            return *this;
        }
    }

    eachRow(t, [&] {
        if (const std::optional<double> w = newValue()) t.FIELDPUT(pos, rt::Value(*w));
    });
    t.CLOSE();
    return *this;
}

RECREARINTERNOS& RECREARINTERNOS::FINAL() {
    if (list_) list_->CERRAR();
    list_.reset();
    return *this;
}

}  // namespace data
