// Issued and received invoices and extra movements.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

constexpr FieldDef kEmiFields[] = {
    {"NUMERO", 'N', 8, 0},    {"CNUMERO", 'N', 9, 0},   {"TIPONUM", 'C', 1, 0},
    {"CNUMALT", 'C', 20, 0},  {"FECHA", 'D', 8, 0},     {"FREGISTRO", 'D', 8, 0},
    {"CLIENTE", 'N', 5, 0},   {"CLCUENTA", 'C', 12, 0}, {"TIPOOP", 'N', 3, 0},
    {"TOCUENTA", 'C', 12, 0}, {"TOTAL", 'N', 14, 2},    {"TOTALDECL", 'N', 14, 2},
    {"DECLTERC", 'C', 1, 0},  {"ESTADO", 'C', 1, 0},    {"MARCA", 'C', 1, 0},
    {"NOTAS", 'M', 10, 0},
};
// CNUMERO orders by year, TIPONUM and number: 5 March 2024 with A and 37 gives "2024A       37",
// so the numbers run within each year. In FECHA, DTOS writes the same date as 20240305, which
// makes text order date order.
constexpr TagDef kEmiTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", "STR(YEAR(FECHA),4)+TIPONUM+STR(CNUMERO,9)"},
    {.tag = "CLIENTE", .key = "CLIENTE", .descending = true},
    {"FECHA", "DTOS(FECHA)+TIPONUM+STR(CNUMERO,9)"},
};

constexpr FieldDef kRecFields[] = {
    {"NUMERO", 'N', 8, 0},    {"CNUMERO", 'N', 9, 0},    {"TIPONUM", 'C', 1, 0},
    {"CNUMALT", 'C', 20, 0},  {"FECHA", 'D', 8, 0},      {"REGFECHA", 'D', 8, 0},
    {"PROVEEDOR", 'N', 5, 0}, {"PRCUENTA", 'C', 12, 0},  {"PRFACTURA", 'C', 20, 0},
    {"PRFECHA", 'D', 8, 0},   {"TIPOOP", 'N', 3, 0},     {"TOCUENTA", 'C', 12, 0},
    {"TOTAL", 'N', 14, 2},    {"TOTALDECL", 'N', 14, 2}, {"DECLTERC", 'C', 1, 0},
    {"ESTADO", 'C', 1, 0},    {"MARCA", 'C', 1, 0},      {"NOTAS", 'M', 10, 0},
};
// REPETIDA joins PRFACTURA, PROVEEDOR and PRFECHA into 20 + 5 + 8 = 33 characters, so rows that
// agree in all three stand next to each other. The widths given to STR must follow those of the
// fields.
constexpr TagDef kRecTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", "STR(YEAR(FECHA),4)+TIPONUM+STR(CNUMERO,9)"},
    {.tag = "PROVEEDOR", .key = "PROVEEDOR", .descending = true},
    {"FECHA", "DTOS(FECHA)+TIPONUM+STR(CNUMERO,9)"},
    {"REPETIDA", "PRFACTURA+STR(PROVEEDOR,5)+DTOS(PRFECHA)"},
};

constexpr FieldDef kExtraFields[] = {
    {"NUMERO", 'N', 8, 0}, {"CNUMERO", 'N', 9, 0}, {"TIPONUM", 'C', 1, 0}, {"CNUMALT", 'C', 20, 0},
    {"FECHA", 'D', 8, 0},  {"TIPO", 'C', 1, 0},    {"CLAVE", 'C', 3, 0},   {"TEXTO", 'C', 64, 0},
    {"GRUPO", 'C', 1, 0},  {"ESTADO", 'C', 1, 0},  {"MARCA", 'C', 1, 0},   {"NOTAS", 'M', 10, 0},
};
// FECHA ends in TIPO and CLAVE instead of the number, so movements of one day are grouped by these
// two; rows equal in all three share one key.
constexpr TagDef kExtraTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", "STR(YEAR(FECHA),4)+TIPONUM+STR(CNUMERO,9)"},
    {"FECHA", "DTOS(FECHA)+TIPO+CLAVE"},
};

// These names are plain text that nothing here compares with the field list, so a renamed column
// has to be renamed in both places.
constexpr std::string_view kEmiAccounts[] = {"CLCUENTA", "TOCUENTA"};
constexpr std::string_view kRecAccounts[] = {"PRCUENTA", "TOCUENTA"};

// Designated initialisers have to follow the order in which TableDef declares its members. Members
// left out, such as accountFields of Extra, take their defaults.
constexpr TableDef kTables[] = {
    {.className = "FEMITIDAS",
     .baseClass = "JSERVER",
     .file = "Emi",
     .number = 4,
     .titleKey = "EMITIDAS",
     .fields = kEmiFields,
     .tags = kEmiTags,
     .accountFields = kEmiAccounts},
    {.className = "FRECIBIDAS",
     .baseClass = "JSERVER",
     .file = "Rec",
     .number = 14,
     .titleKey = "RECIBIDAS",
     .fields = kRecFields,
     .tags = kRecTags,
     .accountFields = kRecAccounts},
    {.className = "FEXTRAS",
     .baseClass = "JSERVER",
     .file = "Extra",
     .number = 7,
     .titleKey = "MOV_EXTRAS",
     .fields = kExtraFields,
     .tags = kExtraTags},
};

}  // namespace

std::span<const TableDef> invoiceTables() {
    return kTables;
}

}  // namespace data::tables
