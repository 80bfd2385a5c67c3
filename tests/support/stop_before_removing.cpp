// Loaded into a program under test through LD_PRELOAD: the program stops itself (SIGSTOP) just
// before it first removes a file named as STOP_BEFORE_REMOVING says (unlink or unlinkat), so that a
// test can run another program at that very moment and then let it on (SIGCONT). Chosen by name,
// not by time, the moment is the same on any machine.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// True the first time `path` ends in the name STOP_BEFORE_REMOVING gives: the process stops.
void stopBefore(const char* path) {
    static bool stopped = false;
    const char* wanted = std::getenv("STOP_BEFORE_REMOVING");
    if (wanted == nullptr || stopped) return;
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0) {
        stopped = true;
        ::raise(SIGSTOP);
    }
}

}  // namespace

extern "C" int unlink(const char* path) {
    using Unlink = int (*)(const char*);
    static const Unlink real = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    stopBefore(path);
    return real(path);
}

// Removals by a folder's descriptor (a tree removed without following links) name the entry
// within that folder.
extern "C" int unlinkat(int folder, const char* path, int flags) {
    using Unlinkat = int (*)(int, const char*, int);
    static const Unlinkat real = reinterpret_cast<Unlinkat>(::dlsym(RTLD_NEXT, "unlinkat"));
    stopBefore(path);
    return real(folder, path, flags);
}
