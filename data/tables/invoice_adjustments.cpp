// Adjustment lines of issued and received invoices.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// M-type columns do not occur here; CUENTA is the only one named in kAjustesAccounts.
constexpr FieldDef kAjustesFields[] = {
    {"TIPO", 'C', 1, 0},      {"NUMERO", 'N', 8, 0},   {"CUENTA", 'C', 12, 0},
    {"IMPORTE", 'N', 14, 2},  {"CONTRA", 'C', 1, 0},   {"CAMBIOAS", 'C', 1, 0},
    {"AFECTAIVA", 'C', 1, 0}, {"DECLTERC", 'C', 1, 0},
};
// STR pads NUMERO to 8 characters, the width of its field, so text order is number order: 42
// becomes "      42" and sorts before 100.
constexpr TagDef kAjustesTags[] = {{"NUMERO", "TIPO+STR(NUMERO,8)"}};
constexpr std::string_view kAjustesAccounts[] = {"CUENTA"};

constexpr TableDef kTables[] = {
    {.className = "FAJUSTES",
     .baseClass = "JSERVER",
     .file = "Ajustes",
     .number = 27,
     .titleKey = "AJUSTES_FACTURAS",
     .fields = kAjustesFields,
     .tags = kAjustesTags,
     .accountFields = kAjustesAccounts},
};

}  // namespace

std::span<const TableDef> invoiceAdjustmentTables() {
    return kTables;
}

}  // namespace data::tables
