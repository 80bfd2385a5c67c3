// VAT lines of the invoice books and the register of investment goods.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// A line has two sets of columns, IVA and RE, each with its own rate, account and total over the
// single BASE.
constexpr FieldDef kErivaFields[] = {
    {"TIPO", 'C', 1, 0},  {"FACTURA", 'N', 8, 0},  {"NUMERO", 'N', 3, 0},
    {"IVA", 'N', 5, 2},   {"IVA_CTA", 'C', 12, 0}, {"IVA_TOTAL", 'N', 14, 2},
    {"RE", 'N', 5, 2},    {"RE_CTA", 'C', 12, 0},  {"RE_TOTAL", 'N', 14, 2},
    {"BASE", 'N', 14, 2}, {"NODEDU", 'C', 1, 0},   {"BINVERSION", 'C', 1, 0},
};
// The lines of an invoice share TIPO and FACTURA. NUMERO is not in the key, so they are adjacent
// but tie.
constexpr TagDef kErivaTags[] = {{"FACTURA", "TIPO+STR(FACTURA,8)"}};

// IVA is N 14,2 in this table, wide enough for an amount, and not the N 5,2 of kErivaFields.
constexpr FieldDef kLbiFields[] = {
    {"NOMBRE", 'C', 64, 0},    {"CUENBIEN", 'C', 12, 0}, {"CUENDOTA", 'C', 12, 0},
    {"CUENAMORT", 'C', 12, 0}, {"COSTE", 'N', 14, 2},    {"RESIDUAL", 'N', 14, 2},
    {"FECHA", 'D', 8, 0},      {"FBAJA", 'D', 8, 0},     {"CBAJA", 'C', 15, 0},
    {"COEFI", 'N', 6, 2},      {"PERIODO", 'N', 2, 0},   {"MESES", 'N', 3, 0},
    {"IVA", 'N', 14, 2},       {"MARCA", 'C', 1, 0},     {"RECIBIDA", 'N', 8, 0},
    {"PROVEEDOR", 'N', 5, 0},  {"CUADRO", 'M', 10, 0},   {"NOTAS", 'M', 10, 0},
};
// The date key ends in NOMBRE, so goods of the same day come out by name; the whole key is 8 + 64
// = 72 characters.
constexpr TagDef kLbiTags[] = {{"NOMBRE", "NOMBRE"}, {"FECHA", "DTOS(FECHA)+NOMBRE"}};

constexpr std::string_view kErivaAccounts[] = {"IVA_CTA", "RE_CTA"};
constexpr std::string_view kLbiAccounts[] = {"CUENBIEN", "CUENDOTA", "CUENAMORT"};

constexpr TableDef kTables[] = {
    {.className = "FERIVA",
     .baseClass = "JSERVER",
     .file = "Eriva",
     .number = 22,
     .titleKey = "IVA_REC_Y_EMI",
     .fields = kErivaFields,
     .tags = kErivaTags,
     .accountFields = kErivaAccounts},
    // Writes to the investment-goods book never mark it as changed.
    {.className = "FLBI",
     .baseClass = "JSERVER",
     .file = "Lbi",
     .number = 26,
     .titleKey = "LIBRO_BIENES_INVERSION",
     .fields = kLbiFields,
     .tags = kLbiTags,
     .accountFields = kLbiAccounts,
     .setsChangeFlag = false},
};

}  // namespace

// The span refers to static constexpr data, so it stays valid for the whole run and the caller
// frees nothing.
std::span<const TableDef> vatBookTables() {
    return kTables;
}

}  // namespace data::tables
