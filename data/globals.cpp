#include "data/globals.h"

#include "common/services.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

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
ReadOnlySources& readOnlySources() {
    return gReadOnly;
}

namespace detail {

void fail(std::string description, std::string operation, std::string fileName) {
    rt::ErrorInfo info;
    info.description = std::move(description);
    info.operation = std::move(operation);
    info.fileName = std::move(fileName);
    throw rt::RuntimeError(std::move(info));
}

std::string tr(std::string_view section, std::string_view key, std::string_view p1,
               std::string_view p2) {
    std::string text = common::translator().text(section, key);
    if (text.find("%1") != std::string::npos) text = rt::strTran(text, "%1", p1);
    if (text.find("%2") != std::string::npos) text = rt::strTran(text, "%2", p2);
    return text;
}

}  // namespace detail
}  // namespace data
