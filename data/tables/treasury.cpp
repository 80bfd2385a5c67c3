// Due dates and their kinds, payments, receipts, banks and bank movements.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// TIPO and TPNUMERO name the record a due date belongs to, while NUMERO is the due date's own
// number.
constexpr FieldDef kVtosFields[] = {
    {"NUMERO", 'N', 10, 0}, {"TIPO", 'C', 1, 0},       {"TPNUMERO", 'N', 8, 0},
    {"FECHA", 'D', 8, 0},   {"IMPORTE", 'N', 14, 2},   {"PENDIENTE", 'N', 14, 2},
    {"CUENTA", 'C', 12, 0}, {"CUENTADEF", 'C', 12, 0}, {"PENTIDAD", 'N', 3, 0},
    {"PTIPO", 'N', 3, 0},
};
// PENDIENTE indexes the amount itself, so negative amounts come first, then the zeros, then the
// positive ones. TIPO brings all due dates of one record together.
constexpr TagDef kVtosTags[] = {
    {"NUMERO", "NUMERO"},
    {"TIPO", "TIPO+STR(TPNUMERO,8)"},
    {"PENDIENTE", "PENDIENTE"},
    {"FECHA", "DTOS(FECHA)"},
};

constexpr FieldDef kTipoVtosFields[] = {
    {"NUMERO", 'N', 3, 0},  {"TEXTO", 'C', 30, 0},  {"CLIDEF", 'C', 1, 0},
    {"PROVDEF", 'C', 1, 0}, {"ESTADO", 'C', 20, 0},
};
constexpr TagDef kTipoVtosTags[] = {{"NUMERO", "NUMERO"}};

constexpr FieldDef kPagosFields[] = {
    {"BANCO", 'N', 3, 0},  {"NUMERO", 'N', 8, 0},     {"IMPORTE", 'N', 14, 2},
    {"VTO", 'N', 10, 0},   {"DIRSUBCTA", 'C', 12, 0}, {"NUMEROT", 'N', 7, 0},
    {"BANCOT", 'N', 3, 0}, {"DECLTERC", 'C', 1, 0},
};
// VTO leads from a due date to its payments, so that field must stay as wide as NUMERO in
// kVtosFields, N 10 in both.
constexpr TagDef kPagosTags[] = {{"NUMERO", "NUMERO"}, {"VTO", "VTO"}};

// IMPORTE is text of 30 characters here, not the N 14,2 of the other tables, and the date is split
// into DIA, MES and EJERCICIO, so sums and date comparisons need a conversion first.
constexpr FieldDef kRecibosFields[] = {
    {"TIPO", 'C', 1, 0},     {"AGENTE", 'N', 5, 0},    {"TIPOAP", 'C', 1, 0},
    {"DIA", 'N', 2, 0},      {"MES", 'N', 2, 0},       {"EJERCICIO", 'N', 4, 0},
    {"IMPORTE", 'C', 30, 0}, {"CONCEPTO", 'C', 64, 0}, {"RSEPARADO", 'L', 1, 0},
};
// With TIPO A, agent 12 gives "A   12", so the receipts of one agent are adjacent but in no order
// among themselves.
constexpr TagDef kRecibosTags[] = {{"AGENTE", "TIPO+STR(AGENTE,5)"}};

constexpr FieldDef kBancosFields[] = {
    {"NUMERO", 'N', 3, 0},    {"NOMBRE", 'C', 30, 0}, {"SUCURSAL", 'C', 30, 0},
    {"NUMCTA", 'C', 20, 0},   {"CUENTA", 'C', 12, 0}, {"SALDOINI", 'N', 14, 2},
    {"SALDOACT", 'N', 14, 2}, {"NOTAS", 'M', 10, 0},
};
constexpr TagDef kBancosTags[] = {{"NUMERO", "NUMERO"}, {"NOMBRE", "NOMBRE"}};

// BANCO enters the FECHA key below as 100 + BANCO, which makes small numbers three digits long:
// bank 7 on 5 March 2024 gives "10720240305" and then CLAVE. A search has to build its key in the
// same way.
constexpr FieldDef kMovbancoFields[] = {
    {"BANCO", 'N', 3, 0},    {"NUMERO", 'N', 8, 0},    {"CNUMERO", 'N', 9, 0},
    {"TIPONUM", 'C', 1, 0},  {"CNUMALT", 'C', 20, 0},  {"TEXTO", 'C', 64, 0},
    {"AUTOTEXT", 'N', 2, 0}, {"CLAVE", 'C', 3, 0},     {"FECHA", 'D', 8, 0},
    {"TOTAL", 'N', 14, 2},   {"SALDONUE", 'N', 14, 2}, {"ESTADO", 'C', 1, 0},
    {"MARCA", 'C', 1, 0},    {"NOTAS", 'M', 10, 0},
};
// Banks from 900 on do not fit the three characters of the key (see keyOverflowRisks).
constexpr TagDef kMovbancoTags[] = {
    {"NUMERO", "NUMERO"},
    {"FECHA", "STR(100+BANCO,3)+DTOS(FECHA)+CLAVE"},
};

constexpr std::string_view kVtosAccounts[] = {"CUENTA", "CUENTADEF"};
constexpr std::string_view kPagosAccounts[] = {"DIRSUBCTA"};
// CUENTA, not NUMCTA, is the column treated as an account of the books.
constexpr std::string_view kBancosAccounts[] = {"CUENTA"};

// The numbers do not follow the position in the array, so a table must not be identified by its
// index here.
constexpr TableDef kTables[] = {
    {.className = "FVENCIMIENTOS",
     .baseClass = "JSERVER",
     .file = "Vtos",
     .number = 21,
     .titleKey = "VENCIMIENTOS",
     .fields = kVtosFields,
     .tags = kVtosTags,
     .accountFields = kVtosAccounts},
    {.className = "FTIPOVTOS",
     .baseClass = "JSERVER",
     .file = "TipoVtos",
     .number = 25,
     .titleKey = "TIPO_VENCIMIENTOS",
     .fields = kTipoVtosFields,
     .tags = kTipoVtosTags},
    {.className = "FPAGOS",
     .baseClass = "JSERVER",
     .file = "Pagos",
     .number = 11,
     .titleKey = "PAGOS",
     .fields = kPagosFields,
     .tags = kPagosTags,
     .accountFields = kPagosAccounts},
    {.className = "FRECIBOS",
     .baseClass = "JSERVER",
     .file = "Recibos",
     .number = 43,
     .titleKey = "RECIBOS",
     .fields = kRecibosFields,
     .tags = kRecibosTags},
    {.className = "FBANCOS",
     .baseClass = "JSERVER",
     .file = "Bancos",
     .number = 1,
     .titleKey = "BANCOS",
     .fields = kBancosFields,
     .tags = kBancosTags,
     .accountFields = kBancosAccounts},
    {.className = "FMOVBANCOS",
     .baseClass = "JSERVER",
     .file = "Movbanco",
     .number = 9,
     .titleKey = "MOV_TESORERIA",
     .fields = kMovbancoFields,
     .tags = kMovbancoTags},
};

}  // namespace

std::span<const TableDef> treasuryTables() {
    return kTables;
}

}  // namespace data::tables
