#pragma once
// The object layer over Simple MAPI: the library loaded on the first call that needs it and
// only while the registry says Simple MAPI is installed, a session (log on, log off, send with
// the mail program's window, send a custom message, walk the inbox), messages, recipients and
// attachments.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/simple_mapi.h"
#include "platform/runtime/date.h"

namespace merge {

// The registry's "MAPI" value of the Windows Messaging Subsystem reads "1".
bool ISMAPIAVAILABLE();
// Makes sure the library is loaded; false when Simple MAPI is not installed or cannot load.
bool _MAPIINIT();
// Forgets the entry points and frees the library.
void _MAPIEXIT();

mapi::ULONG MAPILOGON(uintptr_t uiParam, const char* profile, const char* password,
                      mapi::ULONG flags, mapi::ULONG reserved, mapi::LHANDLE* session);
mapi::ULONG MAPILOGOFF(mapi::LHANDLE session, uintptr_t uiParam, mapi::ULONG flags,
                       mapi::ULONG reserved);
mapi::ULONG MAPISENDMAIL(mapi::LHANDLE session, uintptr_t uiParam, const mapi::MapiMessage* message,
                         mapi::ULONG flags, mapi::ULONG reserved);
mapi::ULONG MAPIFINDNEXT(mapi::LHANDLE session, uintptr_t uiParam, const char* messageType,
                         const char* seed, mapi::ULONG flags, mapi::ULONG reserved,
                         char* messageId);

// A mail recipient: its name, its address and its recipient class (To, Cc, Bcc).
class MAPIRECIP {
  public:
    MAPIRECIP() = default;
    explicit MAPIRECIP(const mapi::MapiRecipDesc* p);
    std::string NAME;
    std::string ADDRESS;
    mapi::ULONG CLASS = mapi::MAPI_TO;
};

// A mail attachment: its path and the name it is shown with.
class MAPIFILE {
  public:
    explicit MAPIFILE(const mapi::MapiFileDesc* p);
    std::string FULLPATH;
    std::string FILENAME;
};

// A mail message: subject, text, recipients, attachments and dates.
class MAPIMSG {
  public:
    MAPIMSG() = default;
    std::string SUBJECT;
    std::string NOTETEXT;
    std::string MSGTYPE() const { return msgType_; }
    // The date-received text "yyyy/mm/dd hh:mm".
    std::string FULLDATE() const { return dateReceived_; }
    std::string CONVERSATIONID() const { return conversationId_; }
    std::string MSGID() const { return msgId_; }
    mapi::ULONG RECIPCOUNT() const { return recipCount_; }
    mapi::ULONG FILECOUNT() const { return fileCount_; }
    const std::vector<MAPIRECIP>& RECIPLIST() const { return recips_; }
    const std::vector<MAPIFILE>& FILELIST() const { return files_; }
    rt::Date DATERECEIVED() const;
    std::string TIMERECEIVED() const;
    std::string ORIGINATOR() const { return originator_.NAME; }
    void ADDRECIP(const MAPIRECIP& oRecip);
    void STRUC2OBJ(const mapi::MapiMessage* p);

  private:
    std::string msgType_, dateReceived_, conversationId_, msgId_;
    mapi::ULONG flags_ = 0, recipCount_ = 0, fileCount_ = 0;
    std::vector<MAPIRECIP> recips_;
    std::vector<MAPIFILE> files_;
    MAPIRECIP originator_;
};

// A Simple MAPI session: log on and off, send messages and walk the inbox.
class MAPISESSION {
  public:
    // The size of the identifier buffers; one byte is the terminator.
    static constexpr size_t kIdSize = 128;

    bool OPEN(std::string_view cProfile = "", std::string_view cPassword = "");
    bool CLOSE();
    bool ISOPEN() const { return handle_ != 0; }
    MAPIMSG& MESSAGE() { return message_; }
    void MESSAGE(const MAPIMSG& oMsg) { message_ = oMsg; }
    // The seed from which the next search starts: trimmed, at most 127 characters.
    void SEED(std::string_view cSeed);
    std::string seed() const { return seed_; }
    bool FINDFIRST();
    bool FINDNEXT();
    // One message through the mail program's own window: the address, subject, attachment
    // and text.
    bool ENVIA(std::string_view cAddress, std::string_view cSubject, std::string_view cFile,
               std::string_view cText);
    // The message with type "IPM." + cType to each of its recipients, without a window.
    bool NEWSENDCUSTOM(std::string_view cType, const MAPIMSG& oMsg);
    mapi::LHANDLE handle() const { return handle_; }

  private:
    mapi::LHANDLE handle_ = 0;
    std::string seed_;
    std::string found_;
    MAPIMSG message_;
};

}  // namespace merge
