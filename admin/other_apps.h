#pragma once
// The other-applications list as the page edits it: always 50 rows of name and command.
#include <string_view>
#include <vector>

#include "startup/pargen.h"

namespace admin {

inline constexpr size_t kOtherAppRows = 50;

// The store's list as 50 rows (free rows empty).
std::vector<startup::OtraAplicacion> otherAppRows(const startup::RPARGEN& store);
// The rows into the store's list: a row missing its name or its command becomes free; a name
// loses trailing blanks and its middle dots become full stops.
void copyOtherApps(const std::vector<startup::OtraAplicacion>& rows, startup::RPARGEN& store);
// The stored form separates name and command by a middle dot: a command holding one cannot
// be kept.
bool storableCommand(std::string_view command);

}  // namespace admin
