#include "merge/mail.h"

#include "common/registry.h"
#include "merge/mapi.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace merge {

namespace {

// RFC 3986 unreserved characters stay; every other byte of the UTF-8 text is escaped. An
// address keeps its "@".
std::string percentEncode(std::string_view cText, bool lAddress) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : rt::cp::ansiToUtf8(cText)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           (lAddress && c == '@');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string clienteCorreo() {
    CLASS_HKLM registry;
    return rt::upper(rt::allTrim(registry.GETSTRING("SOFTWARE\\Clients\\Mail", "")));
}

MailWay caminoCorreo(std::string_view cCliente) {
    if (cCliente == "OUTLOOK EXPRESS" || cCliente == "MOZILLA THUNDERBIRD" || cCliente == "MOZILLA")
        return ISMAPIAVAILABLE() ? MailWay::Mapi : MailWay::Link;
    if (cCliente == "FOXMAIL") return MailWay::Foxmail;
    return MailWay::Link;
}

std::string programaFoxmail() {
    CLASS_HKLM registry;
    return registry.GETSTRING("Software\\Aerofox\\Foxmail", "Executable");
}

std::vector<std::string> argumentosFoxmail(std::string_view cFichero) {
    return {"/min", std::string(cFichero)};
}

std::string enlaceCorreo(std::string_view cAddress, std::string_view cSubject,
                         std::string_view cText) {
    return "mailto:" + percentEncode(cAddress, true) +
           "?Subject=" + percentEncode(cSubject, false) + "&body=" + percentEncode(cText, false);
}

bool MAPIENVIA(std::string_view cAddress, std::string_view cSubject, std::string_view cFile,
               std::string_view cText) {
    MAPISESSION session;
    if (!session.OPEN()) return false;
    const bool sent = session.ENVIA(cAddress, cSubject, cFile, cText);
    session.CLOSE();
    return sent;
}

}  // namespace merge
