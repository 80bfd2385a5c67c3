#pragma once
// Process-wide values of the table layer that start-up sets once. Boxes, the wait window, the
// event pump, the pause between open attempts and ending the program go through the dialog
// service (gui::dialogs()). Tests put every value back through common::resetCommonGlobals().
#include <optional>
#include <string>
#include <string_view>

// Installation root, Windows form ending in "\" ("Modelos\" hangs from it).
extern std::string GRAIZ;
// Folder of the tables shared by every company, ending in "\".
extern std::string GCOMUN;

namespace data {

// Folder of the open company (PATH of the company parameters), ending in "\"; "" while no
// company is open. Bare table names open in it.
const std::string& companyPath();
void setCompanyPath(std::string path);
// Name of the open company (EMPRESA of the company parameters), for report and wait headings.
const std::string& companyName();
void setCompanyName(std::string name);

// What the registry reads when it is created to decide its read-only mode: the SOLOLECTURA of
// the company parameters and the read-only mark of the network user, each nullopt while the
// company parameters or the network layer do not exist.
struct ReadOnlySources {
    std::optional<bool> companyParameters;
    std::optional<bool> networkUser;
};
ReadOnlySources& readOnlySources();

namespace detail {
// A run-time error of this layer, for the standard error handler.
[[noreturn]] void fail(std::string description, std::string operation, std::string fileName = {});
}  // namespace detail

}  // namespace data
