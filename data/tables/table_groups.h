#pragma once
// The table definitions, one group per source file; the lookups of table_def.cpp join them.
#include <span>

#include "data/table_def.h"

namespace data::tables {

// The general parameters ("Pargen") and each company's parameters ("Param") share one layout:
// a value is cut into 64-character pieces, MAS telling that the next row continues it.
inline constexpr FieldDef kParameterTableFields[] = {
    {"ETIQUETA", 'C', 20, 0},
    {"TEXTO", 'C', 64, 0},
    {"MAS", 'L', 1, 0},
};

std::span<const TableDef> customerSupplierTables();
std::span<const TableDef> accountsJournalTables();
std::span<const TableDef> taxTables();
std::span<const TableDef> invoiceTables();
std::span<const TableDef> vatBookTables();
std::span<const TableDef> invoiceAdjustmentTables();
std::span<const TableDef> documentTables();
std::span<const TableDef> documentLineTables();
std::span<const TableDef> articleTables();
std::span<const TableDef> photoLabelTables();
std::span<const TableDef> reportFormatTables();
std::span<const TableDef> treasuryTables();
std::span<const TableDef> startupTables();

}  // namespace data::tables
