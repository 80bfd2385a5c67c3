/*
 * Decides which way a mail leaves the program and prepares each way: a Simple MAPI session,
 * Foxmail's program and arguments, or a "mailto:" link. The choice rests on the client name in the
 * registry and, for some clients, on whether Simple MAPI is installed. The link is built in full
 * before anything is opened, so a refused recipient stops it early.
 */
#include "merge/mail.h"

#include "common/registry.h"
#include "common/shell.h"
#include "merge/mapi.h"
#include "platform/gui/simple_mapi.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace merge {

namespace {

// RFC 3986 unreserved characters stay; every other byte of the UTF-8 text is escaped. An
// address keeps its "@".
std::string percentEncode(std::string_view cText, bool lAddress) {
    // CP1252 becomes UTF-8 before the escaping: "ñ", the single byte F1, turns into C3 B1 and ends
    // as "%C3%B1".
    return rt::percentEncode(rt::cp::ansiToUtf8(cText), lAddress ? "@" : "");
}

}  // namespace

std::string clienteCorreo() {
    CLASS_HKLM registry;
    return rt::upper(rt::allTrim(registry.GETSTRING("SOFTWARE\\Clients\\Mail", "")));
}

MailWay caminoCorreo(std::string_view cCliente) {
    // The comparison is exact, so the name must come trimmed and in upper case, as clienteCorreo
    // returns it.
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

std::optional<std::string> enlaceCorreo(std::string_view cAddress, std::string_view cSubject,
                                        std::string_view cText, std::string* refused) {
    const mapi::Recipients recipients = mapi::recipientAddresses(cAddress);
    // One refused recipient discards the whole link, even when the others are accepted.
    if (!recipients.refused.empty()) {
        if (refused) *refused = recipients.refused;
        return std::nullopt;
    }
    std::string to;
    // The comma between recipients is added unescaped, because an escaped one would be read as
    // part of an address.
    for (const std::string& a : recipients.addresses)
        to += (to.empty() ? "" : ",") + percentEncode(a, true);
    return "mailto:" + to + "?Subject=" + percentEncode(cSubject, false) +
           "&body=" + percentEncode(cText, false);
}

bool abreEnlaceCorreo(QWidget* oOwner, std::string_view cAddress, std::string_view cSubject,
                      std::string_view cText) {
    std::string refused;
    const std::optional<std::string> link = enlaceCorreo(cAddress, cSubject, cText, &refused);
    if (!link) {
        mapi::showRefusedRecipient(oOwner, refused);
        return false;
    }
    // An opener that does not start is the desktop's to report, as on Windows.
    EJECUTA(*link, "", "open");
    return true;
}

bool MAPIENVIA(std::string_view cAddress, std::string_view cSubject, std::string_view cFile,
               std::string_view cText) {
    MAPISESSION session;
    if (!session.OPEN()) return false;
    // The send's result is kept before logging off, so a failed CLOSE does not turn a sent message
    // into a failure.
    const bool sent = session.ENVIA(cAddress, cSubject, cFile, cText);
    session.CLOSE();
    return sent;
}

}  // namespace merge
