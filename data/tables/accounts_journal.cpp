// Chart of accounts, journal, journal texts, extra-movement lines, entry templates and the
// direct treasury accounts.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// CUENTA is 12 characters wide here and in the other tables of this group that carry it, so an
// account code taken from one can be looked up in another without padding. Widen it in all of them
// or in none.
constexpr FieldDef kCuentasFields[] = {
    {"CUENTA", 'C', 12, 0},  {"TEXTO", 'C', 128, 0},  {"DEBE", 'N', 14, 2}, {"HABER", 'N', 14, 2},
    {"PENTIDAD", 'N', 3, 0}, {"PDIRECTO", 'L', 1, 0}, {"PTIPO", 'N', 3, 0}, {"MARCA", 'C', 1, 0},
};
constexpr TagDef kCuentasTags[] = {{"CUENTA", "CUENTA"}, {"TEXTO", "TEXTO"}};

// The tag keys join these fields without separators, so each one counts on its full fixed width:
// the key of tag CUENTA is 12+8+1+3+1+4+10+1 = 40 characters. A changed width or a trimmed value
// shifts every part behind it.
constexpr FieldDef kDiarioFields[] = {
    {"ASIENTO", 'N', 8, 0}, {"FECHA", 'D', 8, 0},     {"TPASIENTO", 'C', 1, 0},
    {"CLAVE", 'C', 3, 0},   {"CLAVE_ORI", 'C', 4, 0}, {"TIPO", 'C', 1, 0},
    {"NUMERO", 'N', 10, 0}, {"IMPORTE", 'N', 14, 2},  {"CUENTA", 'C', 12, 0},
    {"SALDO", 'N', 14, 2},  {"MULTI", 'C', 1, 0},     {"MARCA", 'C', 1, 0},
};
// The entry number enters tag FECHA in 7 characters although the field holds 8 digits; files
// of the other programs carry this key, so it stays as it is (see keyOverflowRisks).
constexpr TagDef kDiarioTags[] = {
    {"FECHA",
     R"(DTOS(FECHA)+STR(ASIENTO,7)+TPASIENTO+CLAVE+IF(TIPO="B","Y",TIPO)+CLAVE_ORI+STR(NUMERO,10)+MULTI+IF(CUENTA=" ","A", "B"))"},
    {"NUMERO", "TIPO+STR(NUMERO,10)+MULTI"},
    {"CUENTA",
     R"(CUENTA+DTOS(FECHA)+TPASIENTO+CLAVE+IF(TIPO="B","Y",TIPO)+CLAVE_ORI+STR(NUMERO,10)+MULTI)"},
    {"TPASIENTO", "DTOS(FECHA)+TPASIENTO", R"(TPASIENTO="A".AND.EMPTY(CUENTA))"},
};

constexpr FieldDef kDiatxtFields[] = {
    {"TIPO", 'C', 1, 0},     {"NUMERO", 'N', 10, 0},  {"CUENTA", 'C', 12, 0},
    {"TEXTO", 'C', 128, 0},  {"DOCU", 'C', 15, 0},    {"MULTI", 'C', 1, 0},
    {"NEGATIVO", 'C', 1, 0}, {"ACUMULAR", 'C', 1, 0}, {"ASIENTO", 'N', 7, 0},
    {"FECHA", 'D', 8, 0},    {"NOTAS", 'M', 10, 0},
};
// The first 12 characters, TIPO+STR(NUMERO,10)+MULTI, are built like the whole NUMERO key of the
// journal, so a journal record's key leads to its texts; CUENTA then tells apart the texts that
// share it.
constexpr TagDef kDiatxtTags[] = {{"NUMERO", "TIPO+STR(NUMERO,10)+MULTI+CUENTA"}};

constexpr FieldDef kExapunFields[] = {
    {"NUMERO", 'N', 8, 0}, {"EXTRA", 'N', 8, 0},    {"CUENTA", 'C', 12, 0},  {"AYUDA", 'C', 64, 0},
    {"DH", 'C', 1, 0},     {"IMPORTE", 'N', 14, 2}, {"DECLTERC", 'C', 1, 0},
};
// Both keys are bare numeric fields, so they are searched with a number, not with a STR text, and
// no key width can be exceeded.
constexpr TagDef kExapunTags[] = {{"NUMERO", "NUMERO"}, {"EXTRA", "EXTRA"}};

// CONTENIDO is a memo: its 10 characters in the record only refer to the text in the memo file,
// which has to travel with the table.
constexpr FieldDef kExplantFields[] = {{"TEXTO", 'C', 64, 0}, {"CONTENIDO", 'M', 10, 0}};
constexpr TagDef kExplantTags[] = {{"TEXTO", "TEXTO"}};

constexpr FieldDef kDirectosFields[] = {{"CUENTA", 'C', 12, 0}, {"TEXTO", 'C', 64, 0}};

constexpr std::string_view kCuentaAccount[] = {"CUENTA"};

// Directos gives no tags, so only record order (0) exists for it. Fields left out keep the
// defaults of TableDef: company folder, change flag set.
constexpr TableDef kTables[] = {
    {.className = "FCUENTAS",
     .baseClass = "JSERVER",
     .file = "Cuentas",
     .number = 3,
     .titleKey = "CUENTAS",
     .fields = kCuentasFields,
     .tags = kCuentasTags,
     .accountFields = kCuentaAccount},
    {.className = "FDIARIO",
     .baseClass = "JSERVER",
     .file = "Diario",
     .number = 17,
     .titleKey = "DIARIO",
     .fields = kDiarioFields,
     .tags = kDiarioTags,
     .accountFields = kCuentaAccount},
    {.className = "FDIARIOTXT",
     .baseClass = "JSERVER",
     .file = "Diatxt",
     .number = 18,
     .titleKey = "TEXTOS_DIARIO",
     .fields = kDiatxtFields,
     .tags = kDiatxtTags,
     .accountFields = kCuentaAccount},
    {.className = "FEXAPUNTES",
     .baseClass = "JSERVER",
     .file = "Exapun",
     .number = 5,
     .titleKey = "APUNTES_EXTRA",
     .fields = kExapunFields,
     .tags = kExapunTags,
     .accountFields = kCuentaAccount},
    {.className = "FEXPLANTILLAS",
     .baseClass = "JSERVER",
     .file = "Explant",
     .number = 6,
     .titleKey = "APUNTES_PLANTILLAS",
     .fields = kExplantFields,
     .tags = kExplantTags},
    {.className = "FDIRECTOS",
     .baseClass = "JSERVER",
     .file = "Directos",
     .number = 39,
     .titleKey = "DIRECTOS_TESORERIA",
     .fields = kDirectosFields,
     .accountFields = kCuentaAccount},
};

}  // namespace

std::span<const TableDef> accountsJournalTables() {
    return kTables;
}

}  // namespace data::tables
