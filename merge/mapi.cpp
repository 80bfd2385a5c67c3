/*
 * Wraps the Simple MAPI calls in sessions and messages that hold their own strings. Each of the
 * four call wrappers goes through _MAPIINIT, which loads the library on first need and shares it
 * through gLibrary. A MAPISESSION must be opened first, since its handle goes into every later
 * call; the inbox walk then advances by feeding each found identifier back as the next seed.
 * Sending works the other way round: MAPI structures are filled with pointers into strings that
 * stay alive during the call.
 */
#include "merge/mapi.h"

#include "common/registry.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace merge {

namespace {

// Shared by all sessions; null means not loaded, and the next wrapper call then tries to load it.
const mapi::Library* gLibrary = nullptr;

std::string text(const char* p) {
    return p ? std::string(p) : std::string();
}

}  // namespace

bool ISMAPIAVAILABLE() {
    CLASS_HKLM registry;
    return registry.GETSTRING("SOFTWARE\\Microsoft\\Windows Messaging Subsystem", "MAPI") == "1";
}

bool _MAPIINIT() {
    // The registry is asked on every call, before the loaded library is considered, so calls start
    // to fail once the setting is gone even with the library in memory.
    if (!ISMAPIAVAILABLE()) return false;
    if (gLibrary) return true;
    gLibrary = mapi::loadLibrary();
    return gLibrary != nullptr;
}

void _MAPIEXIT() {
    gLibrary = nullptr;
}

mapi::ULONG MAPILOGON(uintptr_t uiParam, const char* profile, const char* password,
                      mapi::ULONG flags, mapi::ULONG reserved, mapi::LHANDLE* session) {
    // On this early return *session is not written, so callers must look at the result before
    // using the handle.
    if (!_MAPIINIT()) return mapi::MAPI_E_FAILURE;
    return gLibrary->MAPILogon(uiParam, profile, password, flags, reserved, session);
}

mapi::ULONG MAPILOGOFF(mapi::LHANDLE session, uintptr_t uiParam, mapi::ULONG flags,
                       mapi::ULONG reserved) {
    if (!_MAPIINIT()) return mapi::MAPI_E_FAILURE;
    return gLibrary->MAPILogoff(session, uiParam, flags, reserved);
}

mapi::ULONG MAPISENDMAIL(mapi::LHANDLE session, uintptr_t uiParam, const mapi::MapiMessage* message,
                         mapi::ULONG flags, mapi::ULONG reserved) {
    if (!_MAPIINIT()) return mapi::MAPI_E_FAILURE;
    return gLibrary->MAPISendMail(session, uiParam, message, flags, reserved);
}

mapi::ULONG MAPIFINDNEXT(mapi::LHANDLE session, uintptr_t uiParam, const char* messageType,
                         const char* seed, mapi::ULONG flags, mapi::ULONG reserved,
                         char* messageId) {
    if (!_MAPIINIT()) return mapi::MAPI_E_FAILURE;
    return gLibrary->MAPIFindNext(session, uiParam, messageType, seed, flags, reserved, messageId);
}

MAPIRECIP::MAPIRECIP(const mapi::MapiRecipDesc* p) {
    // A null descriptor leaves the defaults: empty texts and class MAPI_TO. STRUC2OBJ relies on
    // this for a message without an originator.
    if (!p) return;
    NAME = text(p->lpszName);
    ADDRESS = text(p->lpszAddress);
    CLASS = p->ulRecipClass;
}

MAPIFILE::MAPIFILE(const mapi::MapiFileDesc* p) {
    if (!p) return;
    FULLPATH = text(p->lpszPathName);
    FILENAME = text(p->lpszFileName);
}

rt::Date MAPIMSG::DATERECEIVED() const {
    // Positions count from 1: in "2024/03/15 10:30" the year is at 1, the month at 6 and the day
    // at 9, while TIMERECEIVED takes the five characters from 12, "10:30".
    const std::string& d = dateReceived_;
    return rt::Date::fromYmd(static_cast<int>(rt::val(rt::subStr(d, 1, 4))),
                             static_cast<int>(rt::val(rt::subStr(d, 6, 2))),
                             static_cast<int>(rt::val(rt::subStr(d, 9, 2))));
}

std::string MAPIMSG::TIMERECEIVED() const {
    return rt::subStr(dateReceived_, 12, 5);
}

void MAPIMSG::ADDRECIP(const MAPIRECIP& oRecip) {
    recips_.push_back(oRecip);
    // RECIPCOUNT returns this counter and not the list's size, so both must grow together.
    ++recipCount_;
}

// Texts and descriptors are copied into the object's own strings, so it no longer depends on p's
// memory afterwards.
void MAPIMSG::STRUC2OBJ(const mapi::MapiMessage* p) {
    if (!p) return;
    SUBJECT = text(p->lpszSubject);
    NOTETEXT = text(p->lpszNoteText);
    msgType_ = text(p->lpszMessageType);
    dateReceived_ = text(p->lpszDateReceived);
    conversationId_ = text(p->lpszConversationID);
    flags_ = p->flFlags;
    recipCount_ = p->nRecipCount;
    fileCount_ = p->nFileCount;
    originator_ = MAPIRECIP(p->lpOriginator);
    // The array is read only when the count is not zero and the pointer is set, as a message may
    // come without attachments; recipients follow the same rule.
    if (fileCount_ != 0 && p->lpFiles) {
        files_.clear();
        for (mapi::ULONG k = 0; k < fileCount_; ++k)
            files_.emplace_back(&p->lpFiles[k]);
    }
    if (recipCount_ != 0 && p->lpRecips) {
        recips_.clear();
        for (mapi::ULONG k = 0; k < recipCount_; ++k)
            recips_.emplace_back(&p->lpRecips[k]);
    }
}

bool MAPISESSION::OPEN(std::string_view cProfile, std::string_view cPassword) {
    const std::string profile(cProfile), password(cPassword);
    // The logon window is allowed as soon as either the profile or the password is missing; only
    // with both given is the logon silent.
    const mapi::ULONG flags = profile.empty() || password.empty() ? mapi::MAPI_LOGON_UI : 0;
    mapi::LHANDLE session = 0;
    if (MAPILOGON(0, profile.c_str(), password.c_str(), flags, 0, &session) !=
        mapi::SUCCESS_SUCCESS)
        return false;
    handle_ = session;
    return true;
}

bool MAPISESSION::CLOSE() {
    // A failed logoff keeps the handle, so ISOPEN stays true and CLOSE can be tried again.
    if (MAPILOGOFF(handle_, 0, 0, 0) != mapi::SUCCESS_SUCCESS) return false;
    handle_ = 0;
    return true;
}

void MAPISESSION::SEED(std::string_view cSeed) {
    // One byte of the identifier size is left for the terminator: 128 - 1 = 127 characters.
    seed_ = rt::left(rt::allTrim(cSeed), kIdSize - 1);
}

bool MAPISESSION::FINDFIRST() {
    // An empty seed makes the search start from the first message, whatever SEED or an earlier
    // walk left.
    seed_.clear();
    return FINDNEXT();
}

bool MAPISESSION::FINDNEXT() {
    char found[kIdSize] = {};
    if (MAPIFINDNEXT(handle_, 0, nullptr, seed_.c_str(), mapi::MAPI_GUARANTEE_FIFO, 0, found) !=
        mapi::SUCCESS_SUCCESS)
        return false;
    found[kIdSize - 1] = '\0';
    found_ = found;
    // The identifier just found becomes the seed, so the next FINDNEXT goes on after it. A failed
    // search returns earlier and leaves both seed_ and found_ unchanged.
    seed_ = found_;
    return true;
}

bool MAPISESSION::ENVIA(std::string_view cAddress, std::string_view cSubject,
                        std::string_view cFile, std::string_view cText) {
    // The MAPI structures below hold bare pointers, so these null-terminated copies must live
    // until MAPISENDMAIL returns; a string_view need not end in a null.
    const std::string address(cAddress), subject(cSubject), file(cFile), body(cText);
    mapi::MapiRecipDesc recip;
    recip.ulRecipClass = mapi::MAPI_TO;
    recip.lpszAddress = address.c_str();
    mapi::MapiFileDesc attachment;
    attachment.lpszPathName = file.c_str();
    attachment.lpszFileName = file.c_str();
    mapi::MapiMessage message;
    message.lpszSubject = subject.c_str();
    message.lpszNoteText = body.c_str();
    message.lpszMessageType = "IPM.NoteText";
    message.nRecipCount = 1;
    message.lpRecips = &recip;
    message.nFileCount = 1;
    message.lpFiles = &attachment;
    // MAPI_DIALOG lets the user edit or abandon the message, and abandoning it also gives false.
    return MAPISENDMAIL(handle_, 0, &message, mapi::MAPI_DIALOG, 0) == mapi::SUCCESS_SUCCESS;
}

bool MAPISESSION::NEWSENDCUSTOM(std::string_view cType, const MAPIMSG& oMsg) {
    const std::string type = "IPM." + std::string(cType);
    std::vector<mapi::MapiRecipDesc> recips;
    for (const MAPIRECIP& r : oMsg.RECIPLIST()) {
        mapi::MapiRecipDesc d;
        d.ulRecipClass = mapi::MAPI_TO;
        // The descriptors point into oMsg's own strings, which works because RECIPLIST returns a
        // reference and not a copy.
        d.lpszName = r.NAME.c_str();
        d.lpszAddress = r.ADDRESS.c_str();
        recips.push_back(d);
    }
    mapi::MapiMessage message;
    message.lpszSubject = oMsg.SUBJECT.c_str();
    message.lpszNoteText = oMsg.NOTETEXT.c_str();
    message.lpszMessageType = type.c_str();
    message.nRecipCount = static_cast<mapi::ULONG>(recips.size());
    // Taken only after the loop, since push_back may move the array while it grows.
    message.lpRecips = recips.data();
    if (MAPISENDMAIL(handle_, 0, &message, 0, 0) != mapi::SUCCESS_SUCCESS) return false;
    gui::dialogs().messageBox(nullptr, gui::BoxKind::Information, "", "SUCCESS");
    return true;
}

}  // namespace merge
