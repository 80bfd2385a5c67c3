#pragma once
// Simple MAPI as this system offers it: the documented structures, result codes and flags, and
// the twelve entry points of the messaging library. There is no mailbox here: sending with the
// mail program's own window hands the message to the desktop's composer (xdg-email, started
// through the dialog service), logon and logoff succeed without work, and everything that needs
// a mailbox (reading, searching, sending without a window) fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace mapi {

using LHANDLE = uint64_t;
using ULONG = uint32_t;

inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGON_FAILURE = 3;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_NO_MESSAGES = 16;
inline constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

inline constexpr ULONG MAPI_LOGON_UI = 0x00000001;
inline constexpr ULONG MAPI_DIALOG = 0x00000008;
inline constexpr ULONG MAPI_GUARANTEE_FIFO = 0x00000100;

inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;

// Texts are CP1252, as the suite holds them; null pointers read as empty.
struct MapiRecipDesc {
    ULONG ulReserved = 0;
    ULONG ulRecipClass = MAPI_TO;
    const char* lpszName = nullptr;
    const char* lpszAddress = nullptr;
    ULONG ulEIDSize = 0;
    const void* lpEntryID = nullptr;
};

struct MapiFileDesc {
    ULONG ulReserved = 0;
    ULONG flFlags = 0;
    ULONG nPosition = 0;
    const char* lpszPathName = nullptr;
    const char* lpszFileName = nullptr;
    const void* lpFileType = nullptr;
};

struct MapiMessage {
    ULONG ulReserved = 0;
    const char* lpszSubject = nullptr;
    const char* lpszNoteText = nullptr;
    const char* lpszMessageType = nullptr;
    const char* lpszDateReceived = nullptr;  // "yyyy/mm/dd hh:mm"
    const char* lpszConversationID = nullptr;
    ULONG flFlags = 0;
    const MapiRecipDesc* lpOriginator = nullptr;
    ULONG nRecipCount = 0;
    const MapiRecipDesc* lpRecips = nullptr;
    ULONG nFileCount = 0;
    const MapiFileDesc* lpFiles = nullptr;
};

// The library's entry points, as looked up by name once it is loaded.
struct Library {
    ULONG (*MAPIFreeBuffer)(void* pv);
    ULONG (*MAPILogoff)(LHANDLE session, uintptr_t uiParam, ULONG flags, ULONG reserved);
    ULONG(*MAPILogon)
    (uintptr_t uiParam, const char* profile, const char* password, ULONG flags, ULONG reserved,
     LHANDLE* session);
    ULONG(*MAPIDeleteMail)
    (LHANDLE session, uintptr_t uiParam, const char* messageId, ULONG flags, ULONG reserved);
    ULONG(*MAPIFindNext)
    (LHANDLE session, uintptr_t uiParam, const char* messageType, const char* seed, ULONG flags,
     ULONG reserved, char* messageId);
    ULONG(*MAPISendMail)
    (LHANDLE session, uintptr_t uiParam, const MapiMessage* message, ULONG flags, ULONG reserved);
    ULONG(*MAPIReadMail)
    (LHANDLE session, uintptr_t uiParam, const char* messageId, ULONG flags, ULONG reserved,
     MapiMessage** message);
    ULONG(*MAPIResolveName)
    (LHANDLE session, uintptr_t uiParam, const char* name, ULONG flags, ULONG reserved,
     MapiRecipDesc** recip);
    ULONG(*MAPISendDocuments)
    (uintptr_t uiParam, const char* delimiter, const char* paths, const char* names,
     ULONG reserved);
    ULONG(*MAPISaveMail)
    (LHANDLE session, uintptr_t uiParam, const MapiMessage* message, ULONG flags, ULONG reserved,
     char* messageId);
    ULONG(*MAPIAddress)
    (LHANDLE session, uintptr_t uiParam, const char* caption, ULONG editFields, const char* labels,
     ULONG recipCount, const MapiRecipDesc* recips, ULONG flags, ULONG reserved, ULONG* newCount,
     MapiRecipDesc** newRecips);
    ULONG(*MAPIDetails)
    (LHANDLE session, uintptr_t uiParam, const MapiRecipDesc* recip, ULONG flags, ULONG reserved);
};

// Loads the library: nothing when the desktop's composer (xdg-email) cannot be run.
const Library* loadLibrary();

// The addresses of one recipient field (CP1252): split at ";" and ",", blanks trimmed, empty
// entries left out. `refused` names the first entry that is not a plain address (a local part,
// "@" and a domain, with no blank, no control character, no URL and nothing a program could
// take for an option); `addresses` is then empty.
struct Recipients {
    std::vector<std::string> addresses;
    std::string refused;
};
Recipients recipientAddresses(std::string_view field);
// Tells the person that `entry` of a recipient field is no address and nothing is sent.
void showRefusedRecipient(QWidget* owner, std::string_view entry);

// The composer's arguments for a message: --subject, --body, one --attach per file, then the
// recipients' addresses (UTF-8). Nothing when a recipient is not an address (*refused, when
// given, then names it): the composer takes a "mailto:" argument as a whole URL, which may
// attach any file, and one beginning with "-" as an option.
std::optional<std::vector<std::string>> composerArguments(const MapiMessage& message,
                                                          std::string* refused = nullptr);

}  // namespace mapi
