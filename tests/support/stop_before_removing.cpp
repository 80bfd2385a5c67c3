// Loaded into a program under test through LD_PRELOAD: the program stops itself (SIGSTOP) just
// before it first removes a file named as STOP_BEFORE_REMOVING says, so that a test can run
// another program at that very moment and then let it on (SIGCONT). Chosen by name, not by
// time, the moment is the same on any machine.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int unlink(const char* path) {
    using Unlink = int (*)(const char*);
    static const Unlink real = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    static bool stopped = false;
    const char* wanted = std::getenv("STOP_BEFORE_REMOVING");
    if (wanted != nullptr && !stopped) {
        const char* slash = std::strrchr(path, '/');
        if (std::strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0) {
            stopped = true;
            ::raise(SIGSTOP);
        }
    }
    return real(path);
}
