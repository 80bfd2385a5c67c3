// Headers of delivery notes, quotations, inventory documents and orders, and the distribution
// of delivery notes over invoices.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// Numbers sort within year and series: number 57 of series "A" in 2024 gives "2024A" and
// STR(57,9), 14 characters in all. The five header layouts below use this key, so each needs
// FECHA, TIPONUM and CNUMERO.
constexpr std::string_view kNumberKey = "STR(YEAR(FECHA),4)+TIPONUM+STR(CNUMERO,9)";
// Eight characters of date instead of four of year make this key 18 long. The inventory documents
// do not use it.
constexpr std::string_view kDateKey = "DTOS(FECHA)+TIPONUM+STR(CNUMERO,9)";

// NUMERO has 8 digits, as ALBARAN has in the lines and in F_albRep; CNUMERO, the one that sorts
// with year and series, has 9. The two are not interchangeable.
constexpr FieldDef kAlbEmiFields[] = {
    {"NUMERO", 'N', 8, 0},   {"CNUMERO", 'N', 9, 0},  {"TIPONUM", 'C', 1, 0},
    {"CNUMALT", 'C', 20, 0}, {"FECHA", 'D', 8, 0},    {"CLIENTE", 'N', 5, 0},
    {"FACTURA", 'N', 6, 0},  {"IMPORTE", 'N', 14, 2}, {"APUNTES", 'N', 3, 0},
    {"CPI", 'C', 3, 0},      {"ORDEN", 'N', 2, 0},    {"ESTADOREP", 'C', 1, 0},
    {"ESTADO", 'C', 1, 0},   {"MARCA", 'C', 1, 0},    {"NOTAS", 'M', 10, 0},
};
// The descending tag names its members because a third positional value would be the FOR
// condition. Descending turns the whole key round: a customer's newest documents come first, but
// customer 8 also comes before customer 7.
constexpr TagDef kAlbEmiTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", kNumberKey},
    {.tag = "CLIENTE", .key = "STR(CLIENTE,5)+DTOS(FECHA)", .descending = true},
    {"FECHA", kDateKey},
    {"FACTURA", "FACTURA"},
};

constexpr FieldDef kAlbRecFields[] = {
    {"NUMERO", 'N', 8, 0},   {"CNUMERO", 'N', 9, 0},    {"TIPONUM", 'C', 1, 0},
    {"CNUMALT", 'C', 20, 0}, {"FECHA", 'D', 8, 0},      {"PROVEEDOR", 'N', 5, 0},
    {"FACTURA", 'N', 6, 0},  {"PRALBARAN", 'C', 20, 0}, {"PRFECHA", 'D', 8, 0},
    {"IMPORTE", 'N', 14, 2}, {"APUNTES", 'N', 3, 0},    {"CPI", 'C', 3, 0},
    {"ORDEN", 'N', 2, 0},    {"ESTADOREP", 'C', 1, 0},  {"PEDIDO", 'N', 8, 0},
    {"ESTADO", 'C', 1, 0},   {"MARCA", 'C', 1, 0},      {"NOTAS", 'M', 10, 0},
};
// Orders 1 to 5 match those of F_albEmi, with the supplier in place of the customer, and REPETIDA
// follows as 6. Its key puts records with the same supplier's note number, supplier and date side
// by side, so a repeated entry is found by one seek.
constexpr TagDef kAlbRecTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", kNumberKey},
    {.tag = "PROVEEDOR", .key = "STR(PROVEEDOR,5)+DTOS(FECHA)", .descending = true},
    {"FECHA", kDateKey},
    {"FACTURA", "FACTURA"},
    {"REPETIDA", "PRALBARAN+STR(PROVEEDOR,5)+DTOS(PRFECHA)"},
};

constexpr FieldDef kAlbRepFields[] = {
    {"TIPO", 'C', 1, 0},    {"ALBARAN", 'N', 8, 0}, {"FACTURA", 'N', 8, 0}, {"IMPORTE", 'N', 14, 2},
    {"APUNTES", 'N', 3, 0}, {"CPI", 'C', 3, 0},     {"ORDEN", 'N', 2, 0},   {"REPARTO", 'C', 1, 0},
};
// The two tags walk the distribution from either end. FACTURA is a text key here, TIPO and then
// STR(FACTURA,8), whereas F_albEmi and F_albRec index the bare number, so a search value for one
// does not suit the other.
constexpr TagDef kAlbRepTags[] = {
    {"ALBARAN", "TIPO+STR(ALBARAN,8)"},
    {"FACTURA", "TIPO+STR(FACTURA,8)"},
};

// Quotations and customer orders share one layout; orders to suppliers name the supplier.
constexpr FieldDef kCustomerDocFields[] = {
    {"NUMERO", 'N', 8, 0}, {"CNUMERO", 'N', 9, 0}, {"TIPONUM", 'C', 1, 0},  {"CNUMALT", 'C', 20, 0},
    {"FECHA", 'D', 8, 0},  {"CLIENTE", 'N', 5, 0}, {"IMPORTE", 'N', 14, 2}, {"APUNTES", 'N', 3, 0},
    {"ESTADO", 'C', 1, 0}, {"MARCA", 'C', 1, 0},   {"NOTAS", 'M', 10, 0},
};
// Only four orders: there is no FACTURA field, so tagPos answers 0 for that tag.
constexpr TagDef kCustomerDocTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", kNumberKey},
    {.tag = "CLIENTE", .key = "STR(CLIENTE,5)+DTOS(FECHA)", .descending = true},
    {"FECHA", kDateKey},
};

// Position for position this is the layout of kCustomerDocFields, except that field 6 is PROVEEDOR
// instead of CLIENTE.
constexpr FieldDef kAlbPedFields[] = {
    {"NUMERO", 'N', 8, 0},   {"CNUMERO", 'N', 9, 0}, {"TIPONUM", 'C', 1, 0},
    {"CNUMALT", 'C', 20, 0}, {"FECHA", 'D', 8, 0},   {"PROVEEDOR", 'N', 5, 0},
    {"IMPORTE", 'N', 14, 2}, {"APUNTES", 'N', 3, 0}, {"ESTADO", 'C', 1, 0},
    {"MARCA", 'C', 1, 0},    {"NOTAS", 'M', 10, 0},
};
constexpr TagDef kAlbPedTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", kNumberKey},
    {.tag = "PROVEEDOR", .key = "STR(PROVEEDOR,5)+DTOS(FECHA)", .descending = true},
    {"FECHA", kDateKey},
};

// TIPO in second place moves CNUMERO to 3, and there is no customer, supplier or amount. Without a
// party tag, FECHA is order 3 here, not 4 as in the other headers.
constexpr FieldDef kAlbInvFields[] = {
    {"NUMERO", 'N', 8, 0},  {"TIPO", 'C', 1, 0},     {"CNUMERO", 'N', 9, 0},
    {"TIPONUM", 'C', 1, 0}, {"CNUMALT", 'C', 20, 0}, {"FECHA", 'D', 8, 0},
    {"APUNTES", 'N', 3, 0}, {"MARCA", 'C', 1, 0},    {"NOTAS", 'M', 10, 0},
};
// Inventory documents of one day sort by number alone, without the series.
constexpr TagDef kAlbInvTags[] = {
    {"NUMERO", "NUMERO"},
    {"CNUMERO", kNumberKey},
    {"FECHA", "DTOS(FECHA)+STR(CNUMERO,9)"},
};

// FALBPRE and FALBPEDE differ only in class, file, number and title: editing the shared arrays
// changes both files. The number is the registry's and does not follow from the place in this
// array.
constexpr TableDef kTables[] = {
    {.className = "FALBEMI",
     .baseClass = "JSERVER",
     .file = "F_albEmi",
     .number = 30,
     .titleKey = "ALBARANES_EMITIDOS",
     .fields = kAlbEmiFields,
     .tags = kAlbEmiTags},
    {.className = "FALBREC",
     .baseClass = "JSERVER",
     .file = "F_albRec",
     .number = 31,
     .titleKey = "ALBARANES_RECIBIDOS",
     .fields = kAlbRecFields,
     .tags = kAlbRecTags},
    {.className = "FALBREP",
     .baseClass = "JSERVER",
     .file = "F_albRep",
     .number = 32,
     .titleKey = "REPARTO_ALBARANES",
     .fields = kAlbRepFields,
     .tags = kAlbRepTags},
    {.className = "FALBPRE",
     .baseClass = "JSERVER",
     .file = "F_albPre",
     .number = 33,
     .titleKey = "PRESUPUESTOS",
     .fields = kCustomerDocFields,
     .tags = kCustomerDocTags},
    {.className = "FALBINV",
     .baseClass = "JSERVER",
     .file = "F_albInv",
     .number = 34,
     .titleKey = "INVENTARIO",
     .fields = kAlbInvFields,
     .tags = kAlbInvTags},
    {.className = "FALBPED",
     .baseClass = "JSERVER",
     .file = "F_albPed",
     .number = 40,
     .titleKey = "PEDIDOS_PROVEEDORES",
     .fields = kAlbPedFields,
     .tags = kAlbPedTags},
    {.className = "FALBPEDE",
     .baseClass = "JSERVER",
     .file = "F_albPedE",
     .number = 47,
     .titleKey = "PEDIDOS_CLIENTES",
     .fields = kCustomerDocFields,
     .tags = kCustomerDocTags},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep
// pointers to its entries.
std::span<const TableDef> documentTables() {
    return kTables;
}

}  // namespace data::tables
