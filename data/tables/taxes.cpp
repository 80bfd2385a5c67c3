// VAT, operation and reference types, references of records, activities and their
// distribution of amounts.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// IVA and IVA_RE are N 5,2: five characters with the decimal point included, so 99.99 is the
// largest value.
constexpr FieldDef kTipoivaFields[] = {
    {"TIPO", 'C', 1, 0},        {"NUMERO", 'N', 3, 0},     {"TEXTO", 'C', 30, 0},
    {"IVA", 'N', 5, 2},         {"CTA_IVA", 'C', 12, 0},   {"IVA_RE", 'N', 5, 2},
    {"CTA_IVA_RE", 'C', 12, 0}, {"PORDEFECTO", 'L', 1, 0}, {"INACTIVO", 'L', 1, 0},
    {"ABREVIA", 'C', 3, 0},
};

// IVA is a whole number of three digits here, unlike the N 5,2 column of the same name in
// kTipoivaFields, so the two cannot be exchanged.
constexpr FieldDef kTipoopFields[] = {
    {"TIPO", 'C', 1, 0},    {"NUMERO", 'N', 3, 0},     {"TEXTO", 'C', 30, 0},
    {"CUENTA", 'C', 12, 0}, {"PORDEFECTO", 'L', 1, 0}, {"IVA", 'N', 3, 0},
};

constexpr FieldDef kTiporefFields[] = {
    {"TIPO", 'C', 1, 0}, {"NUMERO", 'N', 3, 0}, {"TEXTO", 'C', 30, 0}};

// VAT, operation and reference types list each kind by number and by name.
constexpr TagDef kKindNumberTextTags[] = {
    {"NUMERO", "TIPO+STR(NUMERO,3)"},
    {"TEXTO", "TIPO+TEXTO"},
};

constexpr FieldDef kTiporefaFields[] = {
    {"TIPO", 'C', 1, 0}, {"NUMERO", 'N', 3, 0}, {"TPNUMERO", 'N', 8, 0}};
// NUMERO reaches the rows of one reference number and TPNUMERO those of one record number, each
// within a TIPO. With TIPO A, reference 7 is "A  7" and record 7 is "A       7".
constexpr TagDef kTiporefaTags[] = {
    {"NUMERO", "TIPO+STR(NUMERO,3)"},
    {"TPNUMERO", "TIPO+STR(TPNUMERO,8)"},
};

// ACTIVIDAD has the same N 5 layout as NUMERO in kActividadFields. Rows may share TIPO and NUMERO
// and differ in account or activity, which is how one amount is divided.
constexpr FieldDef kAnaliticaFields[] = {
    {"TIPO", 'C', 1, 0},      {"NUMERO", 'N', 10, 0},  {"CUENTA", 'C', 12, 0},
    {"ACTIVIDAD", 'N', 5, 0}, {"IMPORTE", 'N', 14, 2},
};
// The activity enters the key in 2 characters although the field holds 5 digits; kept as the
// shared index files have it (see keyOverflowRisks).
constexpr TagDef kAnaliticaTags[] = {
    {"TNUMERO", "TIPO+STR(NUMERO,10)+CUENTA+STR(ACTIVIDAD,2)"},
};

// No tags are given for this table in kTables, so a lookup by NUMERO has no index to use.
constexpr FieldDef kActividadFields[] = {
    {"NUMERO", 'N', 5, 0},
    {"NOMBRE", 'C', 64, 0},
    {"ETIQUETA", 'C', 20, 0},
    {"ACTIVA", 'C', 1, 0},
};

constexpr std::string_view kTipoivaAccounts[] = {"CTA_IVA", "CTA_IVA_RE"};
// Shared by Tipoop and Analitica, which both call their account column CUENTA; renaming it in one
// of them calls for a separate list.
constexpr std::string_view kCuentaAccount[] = {"CUENTA"};

// Tipoiva, Tipoop and Tiporef share one tag list, which works because all three have TIPO C 1,
// NUMERO N 3 and TEXTO C 30.
constexpr TableDef kTables[] = {
    {.className = "FIVA",
     .baseClass = "JSERVER",
     .file = "Tipoiva",
     .number = 8,
     .titleKey = "IVA",
     .fields = kTipoivaFields,
     .tags = kKindNumberTextTags,
     .accountFields = kTipoivaAccounts},
    {.className = "FOPERACIONES",
     .baseClass = "JSERVER",
     .file = "Tipoop",
     .number = 10,
     .titleKey = "TIPOS",
     .fields = kTipoopFields,
     .tags = kKindNumberTextTags,
     .accountFields = kCuentaAccount},
    {.className = "FREFERENCIAS",
     .baseClass = "JSERVER",
     .file = "Tiporef",
     .number = 15,
     .titleKey = "REFERENCIAS",
     .fields = kTiporefFields,
     .tags = kKindNumberTextTags},
    {.className = "FREFAPUNTES",
     .baseClass = "JSERVER",
     .file = "Tiporefa",
     .number = 16,
     .titleKey = "APUNTES_REFERENCIAS",
     .fields = kTiporefaFields,
     .tags = kTiporefaTags},
    {.className = "FANALITICA",
     .baseClass = "JSERVER",
     .file = "Analitica",
     .number = 46,
     .titleKey = "CONTROL_ACTIVIDADES",
     .fields = kAnaliticaFields,
     .tags = kAnaliticaTags,
     .accountFields = kCuentaAccount},
    {.className = "FACTIVIDAD",
     .baseClass = "JSERVER",
     .file = "Actividad",
     .number = 45,
     .titleKey = "ACTIVIDADES",
     .fields = kActividadFields},
};

}  // namespace

std::span<const TableDef> taxTables() {
    return kTables;
}

}  // namespace data::tables
