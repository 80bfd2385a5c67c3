// Lines of delivery notes, inventory documents and quotations.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

constexpr FieldDef kApuFields[] = {
    {"ALBARAN", 'N', 8, 0},  {"TALBARAN", 'C', 1, 0},  {"FECHA", 'D', 8, 0},
    {"TIPO", 'C', 1, 0},     {"ARTICULO", 'N', 8, 0},  {"TEXTO", 'C', 128, 0},
    {"TEXTO2", 'C', 20, 0},  {"DCTO1", 'N', 5, 2},     {"DCTO2", 'N', 5, 2},
    {"DCTO3", 'N', 5, 2},    {"CANTIDAD", 'N', 17, 5}, {"PRECIO", 'N', 17, 5},
    {"IMPORTE", 'N', 14, 2}, {"TIVA", 'N', 3, 0},      {"TIPOOP", 'N', 3, 0},
    {"CUENTA", 'C', 12, 0},  {"REPARTO", 'C', 1, 0},   {"GRUPO", 'C', 3, 0},
    {"ALMACEN", 'C', 1, 0},
};
// TALBARAN leads the first key, so equal numbers of different document kinds stay apart. Article
// 15 on 7 March 2024 has the key "      1520240307": seeking only STR(15,8) reaches the article's
// lines, oldest first.
constexpr TagDef kApuTags[] = {
    {"ALBARAN", "TALBARAN+STR(ALBARAN,8)"},
    {"ARTICULO", "STR(ARTICULO,8)+DTOS(FECHA)"},
    {"FECHA", "DTOS(FECHA)"},
};
constexpr std::string_view kApuAccounts[] = {"CUENTA"};

// Both entries point to the same field, tag and account arrays, so a change to any of these alters
// the layout expected of both files.
constexpr TableDef kTables[] = {
    {.className = "FAPU",
     .baseClass = "JSERVER",
     .file = "F_apu",
     .number = 35,
     .titleKey = "APUNTES_ALBARANES",
     .fields = kApuFields,
     .tags = kApuTags,
     .accountFields = kApuAccounts},
    // Same class and layout as the delivery-note lines, over another file.
    {.className = "FAPUPRE",
     .baseClass = "FAPU",
     .file = "f_ApuPre",
     .number = 36,
     .titleKey = "APUNTES_PRESUPUESTOS",
     .fields = kApuFields,
     .tags = kApuTags,
     .accountFields = kApuAccounts},
};

}  // namespace

std::span<const TableDef> documentLineTables() {
    return kTables;
}

}  // namespace data::tables
