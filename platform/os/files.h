#pragma once
// File-system services the suite's file routines stand on: directory listings with Windows
// wildcards, exclusive creation, the read-only attribute and the user's trash.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

struct DirEntry {
    std::string name;            // CP1252, as the folder holds it (no folder part)
    std::filesystem::path path;  // native
    uint64_t size = 0;
    std::time_t modified = 0;  // local time of the last change
    bool isFolder = false;
    bool isHidden = false;  // names starting with "." are this system's hidden files
    bool isReadOnly = false;
};

struct ListOptions {
    bool folders = false;  // also folders ("D"); "." and ".." are never listed
    bool hidden = false;   // also hidden entries ("H")
};

// The entries matching a Windows-form pattern ("tmp\*.dbf", "Comun\PARAM.DBF"): the folder
// part is found whatever its case, the last component may hold "*" and "?" and matches
// ignoring case ("*.*" matches every name, with or without a point). Sorted by name.
std::vector<DirEntry> listDirectory(std::string_view windowsPattern, ListOptions options = {});

// True when `name` matches the Windows wildcard `pattern`, ignoring case.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// Creates an empty file only when nothing of that name exists (O_EXCL), so two processes never
// both get it. Returns 0 on success, else the errno value (EEXIST when the name is taken).
int createExclusive(const std::filesystem::path& file);

// Writes every byte of `bytes` to the open descriptor, going on after partial writes and
// interruptions; true when all were written.
bool writeAll(int fd, std::string_view bytes);

// The installation the suite's writers keep to: `source` answers its root folder (Windows form,
// empty while there is none) whenever a write is checked. The data layer installs GRAIZ.
void setInstallationRoot(std::string (*source)());

// True when a writer of the installation may write `file`. Outside the installation it may
// (a link the person made there is theirs to follow); inside it only when no part of the path
// below the root is a symbolic link, so that nothing planted in a shared folder leads a write
// out of the installation. The root itself may be reached through a link.
bool mayWriteAt(const std::filesystem::path& file);

// True when `folder` is a symbolic link or holds one.
bool holdsLink(const std::filesystem::path& folder);

// open(2) for a writer of the installation: `flags` (O_WRONLY or O_RDWR, with O_CREAT, O_TRUNC,
// O_APPEND... as needed; O_CLOEXEC is added) on `file`, new files getting the umask's
// permissions. Inside the installation the whole path below the root is resolved without a link
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS from the root's folder where the kernel
// has it, else folder by folder by descriptors, O_NOFOLLOW at each step), so a folder swapped
// for a link between any look at the path and the open leads nowhere: -1 with errno set (ELOOP
// or ENOTDIR for a link).
int openToWrite(const std::filesystem::path& file, int flags);

// A mark or a flag written in place with `bytes` as its whole content, as openToWrite allows
// (no link followed out of the installation): for small files whose loss costs nothing, where
// replaceFileThrough's flushes would slow every use. Only a regular file is written: a pipe or a
// device at the name is refused without waiting. False when it could not be written whole.
bool writeInPlace(const std::filesystem::path& file, std::string_view bytes);

// A signal or a file for another program, under a name the program makes itself in a folder
// others may write: what stands at the name (unless a folder) goes first, and the file is made
// by this call alone (O_EXCL, no link followed), so nothing planted there leads the write
// elsewhere. False when it could not be written whole.
bool writeAnew(const std::filesystem::path& file, std::string_view bytes);

// open(2) of a file with `flags` (O_RDONLY, O_RDWR, O_NOFOLLOW, O_CREAT...; O_CLOEXEC is added,
// a new file gets the umask's permissions) that keeps it only when the descriptor shows a
// regular file: a pipe put under the name in a folder others may write, even after the caller
// looked at the name, is never waited on for a writer or a reader. Anything else is refused
// (EINVAL). Inside the installation no link is followed anywhere on the path, as openToWrite
// does; outside it, as `flags` say. The descriptor waits as usual afterwards. A descriptor, or
// -1 with errno set.
int openRegular(const std::filesystem::path& file, int flags);

// The bytes of `file` when it is a regular file, else nothing, as openRegular opens it.
std::optional<std::string> readRegularFile(const std::filesystem::path& file);

// What replaceFileThrough does with a link at the name it is handed.
enum class AtLink {
    // A name the person gave (outside the installation it may be a link of theirs): the file
    // the link leads to is replaced and the link kept. In a folder its group or others may
    // write, only a link of the person's own or of the folder's owner is followed; one a
    // neighbour planted there is refused (ELOOP).
    Follow,
    // A name the program made itself beside what the person named (a page's picture, a control
    // file): a link there was put by someone else, and is refused (ELOOP), never followed.
    Refuse,
};

// Replaces `file` whole with what `write` writes into the new file, handed as a descriptor
// open to read and write, never by its name: a file made under a short name of its own beside
// `file` (two processes replacing one file never share it). The temporaries of runs that died
// (a kill, a power cut) are removed from the folder first; those of runs still writing stay. A
// link is kept and the file it leads to is replaced, which mayWriteAt must allow at every step
// of the way; the new file keeps the permissions of the one it replaces when that is the
// person's own, but no more than the umask allows and never a set-user, set-group or sticky bit;
// else (none there, or someone else's) it gets the umask's. What was written reaches the disk, is
// renamed over the file, and the folder's entry is flushed too, so a kill or a power cut leaves the
// old file or the new one, never a part. When `write` returns false or throws, or the data cannot
// be flushed, nothing is renamed: the old file stays byte for byte and the temporary is removed (an
// exception goes on to the caller). Whoever may write the folder may swap the temporary's name for
// a link, a pipe or another file meanwhile: nothing swapped in is flushed or renamed into the
// file's place, and the replacement fails. False on failure, and at once when `file` names
// something other than a file (a device, a pipe, a folder: EINVAL, never opened), a file its user
// may not write (errno EACCES), a place mayWriteAt refuses or a link `atLink` refuses.
bool replaceFileThrough(const std::filesystem::path& file, const std::function<bool(int fd)>& write,
                        AtLink atLink = AtLink::Follow);

// A scratch file of the same short form beside `file`, for work that goes with it: removed
// when the object ends, and if the process dies first, by the next replacement in that folder.
// Throws std::filesystem::filesystem_error when the folder takes no new file.
class ScratchFile {
  public:
    explicit ScratchFile(const std::filesystem::path& file);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_ = -1;  // holds the lock that tells a living run's file from an abandoned one
};

// A folder locked for this object's life against the same lock taken by other processes
// (flock on the folder itself, which no replacement of a file in it moves). It waits for the
// lock; with `whileWaiting`, that is called between tries, so a program can keep its windows
// answering. A folder that cannot be opened is not locked (there is nothing in it to share).
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder,
                        const std::function<void()>& whileWaiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

// replaceFileThrough with `bytes` as the new content.
bool replaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                         AtLink atLink = AtLink::Follow);

// The permissions of a copy: as replaceFileThrough gives them, or with write for the owner
// added (within the umask) for a copy the person works on, whatever the bits of the file it
// replaces (a read-only copy an earlier run left).
enum class CopyBits { AsReplaced, OwnerWrites };

// replaceFileThrough with a copy of `source`, which must be a regular file (opened as
// openRegular does). False when it is not, or the copy fails.
bool replaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source,
                         AtLink atLink = AtLink::Follow, CopyBits bits = CopyBits::AsReplaced);

// replaceFileWithCopy of a file `build` makes by its name `name` in a folder of this user's own
// (os::PrivateFolder), for builders that open their file by name again and again: a folder
// others may write never holds a name they could swap. False when no such folder can be made,
// `build` returns false, or the copy fails; an exception from `build` goes on to the caller.
bool replaceFileBuiltApart(const std::filesystem::path& file, const std::string& name,
                           const std::function<bool(const std::filesystem::path&)>& build);

// Removes `path` and, when it is a folder, everything in it, as a safe `rm -rf` does: each
// folder is opened from its parent's descriptor without following a link, and its entries are
// removed by their names in it (unlinkat), so no path is looked up again once checked. Whoever
// may write a folder of the tree can swap anything in it for a link meanwhile: the link goes, and
// what it leads to is never reached. `beforeRemoving`, when given, is called with each entry's
// path just before it goes (the tree's own folders last). True when nothing is left (a path
// already gone counts); else false, errno telling the first failure, after removing the rest.
bool removeTree(const std::filesystem::path& path,
                const std::function<void(const std::filesystem::path&)>& beforeRemoving = {});

// Read-only here means the owner may not write. A missing file counts as read-only.
bool isReadOnly(const std::filesystem::path& file);
// Gives the owner write permission back; true on success. A link at the name is refused
// (ELOOP), never followed.
bool makeWritable(const std::filesystem::path& file);

}  // namespace os
