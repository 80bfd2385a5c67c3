#include "platform/gui/simple_mapi.h"

#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"

namespace mapi {

namespace {

std::string text(const char* p) {
    return p ? rt::cp::ansiToUtf8(p) : std::string();
}

ULONG freeBuffer(void*) {
    return SUCCESS_SUCCESS;
}
ULONG logoff(LHANDLE, uintptr_t, ULONG, ULONG) {
    return SUCCESS_SUCCESS;
}
ULONG logon(uintptr_t, const char*, const char*, ULONG, ULONG, LHANDLE* session) {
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
    return gui::dialogs().startProgram("xdg-email", composerArguments(*message)) ? SUCCESS_SUCCESS
                                                                                 : MAPI_E_FAILURE;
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

constexpr Library kLibrary{freeBuffer, logoff,      logon,         deleteMail, findNext, sendMail,
                           readMail,   resolveName, sendDocuments, saveMail,   address,  details};

}  // namespace

const Library* loadLibrary() {
    return os::isRunnable("xdg-email") ? &kLibrary : nullptr;
}

std::vector<std::string> composerArguments(const MapiMessage& m) {
    std::vector<std::string> args{"--subject", text(m.lpszSubject), "--body", text(m.lpszNoteText)};
    for (ULONG k = 0; k < m.nFileCount && m.lpFiles; ++k) {
        // The suite names files the Windows way; the composer wants the file itself.
        const char* path = m.lpFiles[k].lpszPathName;
        if (path && *path) args.insert(args.end(), {"--attach", os::resolve(path).string()});
    }
    for (ULONG k = 0; k < m.nRecipCount && m.lpRecips; ++k) {
        const std::string a = text(m.lpRecips[k].lpszAddress);
        if (!a.empty()) args.push_back(a);
    }
    return args;
}

}  // namespace mapi
