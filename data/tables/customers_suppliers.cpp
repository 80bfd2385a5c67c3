// Customers and suppliers.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// The first 12 fields have the same names and positions as in Proveed, but from 13 on they part:
// NETO is 13 here and 14 there, IVA 18 here and 15 there. A position found with fieldPos for one
// table must not be used on the other.
constexpr FieldDef kClientesFields[] = {
    {"NUMERO", 'N', 5, 0},     {"NOMBRE", 'C', 64, 0},    {"COMERCIAL", 'C', 40, 0},
    {"DOMICILIO", 'C', 40, 0}, {"LOCALIDAD", 'C', 30, 0}, {"PROVINCIA", 'C', 20, 0},
    {"COD_POSTAL", 'C', 5, 0}, {"AP_CORREOS", 'C', 5, 0}, {"NIF", 'C', 20, 0},
    {"CUENTA", 'C', 12, 0},    {"OPERACION", 'N', 3, 0},  {"BRUTO", 'N', 14, 2},
    {"NETO", 'N', 14, 2},      {"PENDIENTE", 'N', 14, 2}, {"BANCO_NOM", 'C', 64, 0},
    {"BANCO_SUC", 'C', 64, 0}, {"BANCO_DIG", 'C', 20, 0}, {"IVA", 'N', 3, 0},
    {"BANCO_TIT", 'C', 64, 0}, {"ANTICIPO", 'C', 12, 0},  {"TIPO", 'C', 1, 0},
    {"DECLTERC", 'C', 1, 0},   {"MARCA", 'C', 1, 0},      {"CONTACTOS", 'M', 10, 0},
    {"NOTAS", 'M', 10, 0},
};

// AP_CORREOS is 4 characters here against 5 in Clientes, so equal names do not mean equal widths
// when a value is carried across.
constexpr FieldDef kProveedFields[] = {
    {"NUMERO", 'N', 5, 0},     {"NOMBRE", 'C', 64, 0},    {"COMERCIAL", 'C', 40, 0},
    {"DOMICILIO", 'C', 40, 0}, {"LOCALIDAD", 'C', 30, 0}, {"PROVINCIA", 'C', 20, 0},
    {"COD_POSTAL", 'C', 5, 0}, {"AP_CORREOS", 'C', 4, 0}, {"NIF", 'C', 20, 0},
    {"CUENTA", 'C', 12, 0},    {"OPERACION", 'N', 3, 0},  {"BRUTO", 'N', 14, 2},
    {"PENDIENTE", 'N', 14, 2}, {"NETO", 'N', 14, 2},      {"IVA", 'N', 3, 0},
    {"CTAIRPF", 'C', 12, 0},   {"ANTICIPO", 'C', 12, 0},  {"TIPO", 'C', 1, 0},
    {"DECLTERC", 'C', 1, 0},   {"MARCA", 'C', 1, 0},      {"CONTACTOS", 'M', 10, 0},
    {"NOTAS", 'M', 10, 0},
};

// Both tables keep the same five tags in the same order, so order numbers mean the same.
constexpr TagDef kPersonTags[] = {
    {"NUMERO", "NUMERO"}, {"NOMBRE", "NOMBRE"}, {"COMERCIAL", "COMERCIAL"},
    {"BRUTO", "BRUTO"},   {"CUENTA", "CUENTA"},
};

constexpr std::string_view kClientesAccounts[] = {"CUENTA", "ANTICIPO"};
// CTAIRPF exists only in this table, hence a list of its own. Each name listed must match a field
// above exactly, and a new field holding an account code has to be added here to be cut to the
// subaccount length.
constexpr std::string_view kProveedAccounts[] = {"CUENTA", "CTAIRPF", "ANTICIPO"};

// One tag list can serve both tables because each of its five key fields exists in both layouts; a
// key on CTAIRPF, for example, could not go into it.
constexpr TableDef kTables[] = {
    {.className = "FCLIENTES",
     .baseClass = "JSERVER",
     .file = "Clientes",
     .number = 2,
     .titleKey = "CLIENTES",
     .fields = kClientesFields,
     .tags = kPersonTags,
     .accountFields = kClientesAccounts},
    {.className = "FPROVEEDORES",
     .baseClass = "JSERVER",
     .file = "Proveed",
     .number = 13,
     .titleKey = "PROVEEDORES",
     .fields = kProveedFields,
     .tags = kPersonTags,
     .accountFields = kProveedAccounts},
};

}  // namespace

std::span<const TableDef> customerSupplierTables() {
    return kTables;
}

}  // namespace data::tables
