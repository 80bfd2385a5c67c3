/*
 * Offers a table of mail functions backed by the desktop's xdg-email composer. loadLibrary hands
 * out the table if that program can be run; sendMail then turns the message into composer
 * arguments and starts it, while reading, saving and address book calls answer that they are not
 * supported. Recipients are checked before the composer starts, and one bad entry stops the whole
 * message. No session state is kept between calls.
 */
#include "platform/gui/simple_mapi.h"

#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

#include <algorithm>

namespace mapi {

namespace {

// Message strings arrive in the ANSI code page and leave as UTF-8; null counts as empty.
std::string text(const char* p) {
    return p ? rt::cp::ansiToUtf8(p) : std::string();
}

// Nothing to release: no function in the table hands out a buffer.
ULONG freeBuffer(void*) {
    return SUCCESS_SUCCESS;
}
ULONG logoff(LHANDLE, uintptr_t, ULONG, ULONG) {
    return SUCCESS_SUCCESS;
}
ULONG logon(uintptr_t, const char*, const char*, ULONG, ULONG, LHANDLE* session) {
    // A fixed non-zero handle, which the other calls ignore.
    if (session) *session = 1;
    return SUCCESS_SUCCESS;
}
ULONG deleteMail(LHANDLE, uintptr_t, const char*, ULONG, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG findNext(LHANDLE, uintptr_t, const char*, const char*, ULONG, ULONG, char*) {
    return MAPI_E_NO_MESSAGES;
}
ULONG sendMail(LHANDLE, uintptr_t, const MapiMessage* message, ULONG flags, ULONG) {
    if (!message) return MAPI_E_FAILURE;
    // Without the composer's window the message would have to leave through a mailbox, which
    // this system does not have.
    if (!(flags & MAPI_DIALOG)) return MAPI_E_NOT_SUPPORTED;
    std::string refused;
    const auto args = composerArguments(*message, &refused);
    if (!args) {
        showRefusedRecipient(nullptr, refused);
        return MAPI_E_UNKNOWN_RECIPIENT;
    }
    // Success means the composer was started, not that the person sent the message.
    return gui::dialogs().startProgram("xdg-email", *args) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}
ULONG readMail(LHANDLE, uintptr_t, const char*, ULONG, ULONG, MapiMessage**) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG resolveName(LHANDLE, uintptr_t, const char*, ULONG, ULONG, MapiRecipDesc**) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG sendDocuments(uintptr_t, const char*, const char*, const char*, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG saveMail(LHANDLE, uintptr_t, const MapiMessage*, ULONG, ULONG, char*) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG address(LHANDLE, uintptr_t, const char*, ULONG, const char*, ULONG, const MapiRecipDesc*,
              ULONG, ULONG, ULONG*, MapiRecipDesc**) {
    return MAPI_E_NOT_SUPPORTED;
}
ULONG details(LHANDLE, uintptr_t, const MapiRecipDesc*, ULONG, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}

// Filled by position, so the order must follow the fields of Library.
constexpr Library kLibrary{freeBuffer, logoff,      logon,         deleteMail, findNext, sendMail,
                           readMail,   resolveName, sendDocuments, saveMail,   address,  details};

}  // namespace

const Library* loadLibrary() {
    return os::isRunnable("xdg-email") ? &kLibrary : nullptr;
}

// Splits a field at semicolons and commas and skips blank entries, such as the one after a
// trailing semicolon. The first entry that is not a plain address comes back as refused, with the
// addresses gathered so far dropped, so callers can test refused alone.
Recipients recipientAddresses(std::string_view field) {
    // Characters that belong to URLs, lists, quoting or the shell, never to a plain address.
    static constexpr std::string_view kNever = " \t\r\n\"'()<>[]\\,;:/?#&=%`$|";
    Recipients out;
    const std::string list = rt::strTran(field, ",", ";");
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = rt::allTrim(std::string_view(list).substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        const size_t at = entry.find('@');
        // Needs exactly one @ with text on both sides. An entry with a leading hyphen could pass
        // for an option on the composer's command line.
        const bool plain = at != std::string::npos && at > 0 && at + 1 < entry.size() &&
                           entry.find('@', at + 1) == std::string::npos && entry[0] != '-' &&
                           entry[at + 1] != '-' && entry[at + 1] != '.' &&
                           std::none_of(entry.begin(), entry.end(), [](char c) {
                               // The cast keeps bytes from 0x80 up, negative where char is signed,
                               // from counting as control characters.
                               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                                      kNever.find(c) != std::string_view::npos;
                           });
        if (!plain) return {{}, entry};
        out.addresses.push_back(entry);
    }
    return out;
}

void showRefusedRecipient(QWidget* owner, std::string_view entry) {
    // The accented letters are single code page bytes. The literal is split after \xED because the
    // "a" that follows would be read as another hex digit.
    gui::dialogs().messageBox(owner, gui::BoxKind::Error, "Correo",
                              "\"" + std::string(entry) +
                                  "\" no es una direcci\xF3n de correo: el mensaje no se env\xED"
                                  "a.");
}

// Lays out subject and body, then attachments, then addresses. Gives nullopt at the first refused
// recipient, naming it through refused unless that is null; with no recipients the arguments
// simply hold no address.
std::optional<std::vector<std::string>> composerArguments(const MapiMessage& m,
                                                          std::string* refused) {
    std::vector<std::string> args{"--subject", text(m.lpszSubject), "--body", text(m.lpszNoteText)};
    for (ULONG k = 0; k < m.nFileCount && m.lpFiles; ++k) {
        // The suite names files the Windows way; the composer wants the file itself.
        const char* path = m.lpFiles[k].lpszPathName;
        if (path && *path) args.insert(args.end(), {"--attach", os::resolve(path).string()});
    }
    for (ULONG k = 0; k < m.nRecipCount && m.lpRecips; ++k) {
        const char* field = m.lpRecips[k].lpszAddress;
        const Recipients r = recipientAddresses(field ? field : "");
        if (!r.refused.empty()) {
            if (refused) *refused = r.refused;
            return std::nullopt;
        }
        for (const std::string& a : r.addresses)
            args.push_back(rt::cp::ansiToUtf8(a));
    }
    return args;
}

}  // namespace mapi
