#pragma once
// What the table layer tells the layers above of a table's file beyond its records: the code
// page its header declares for its text, and the run time's code for a damaged file.
#include "platform/dbf/code_page.h"
#include "platform/dbf/file_io.h"

namespace data {

class JSERVER;

// Windows ANSI (1252), DOS Multilingual (850), nothing, or another code page.
using DeclaredText = dbf::DeclaredText;
// What the open table's header declares (its language driver mark).
DeclaredText declaredText(const JSERVER& table);

// The generic code of the run time for a damaged file, for a report of what
// JSERVER::damage() found.
inline constexpr int kGenDamaged = dbf::kGenCorruption;

}  // namespace data
