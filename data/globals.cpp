/*
 * Holds the program-wide data settings: the root and common strings, the open company's path and
 * name, and the read-only sources. Other code reaches the private ones through the accessors, and
 * a reset registered at program start empties them all together, so a setting added here must also
 * be cleared in resetDataGlobals.
 */
#include "data/globals.h"

#include "common/services.h"
#include "platform/os/files.h"
#include "platform/runtime/error.h"

std::string GRAIZ;
std::string GCOMUN;

namespace data {
namespace {

std::string gCompanyPath;
std::string gCompanyName;
ReadOnlySources gReadOnly;

void resetDataGlobals() {
    GRAIZ.clear();
    GCOMUN.clear();
    gCompanyPath.clear();
    gCompanyName.clear();
    gReadOnly = {};
}
const common::ResetRegistration kReset(resetDataGlobals);
// Every writer keeps to the installation GRAIZ names, however it was set.
const bool kRootKnown = (os::setInstallationRoot([] { return GRAIZ; }), true);

}  // namespace

const std::string& companyPath() {
    return gCompanyPath;
}
void setCompanyPath(std::string path) {
    gCompanyPath = std::move(path);
}
const std::string& companyName() {
    return gCompanyName;
}
void setCompanyName(std::string name) {
    gCompanyName = std::move(name);
}
// Gives out the shared object itself, so changes made through the reference are seen by later
// callers.
ReadOnlySources& readOnlySources() {
    return gReadOnly;
}

namespace detail {

// Does not return: it throws the runtime error built from the three texts.
void fail(std::string description, std::string operation, std::string fileName) {
    rt::ErrorInfo info;
    info.description = std::move(description);
    info.operation = std::move(operation);
    info.fileName = std::move(fileName);
    throw rt::RuntimeError(std::move(info));
}

}  // namespace detail
}  // namespace data
