#pragma once
// The message boxes and the shell's "open" that some common routines need. Start-up installs the
// real ones (over its own boxes and the process launcher); tests install fakes. Until then no
// box is shown: questions are answered No, so nothing is overwritten on a guess.
#include <string_view>

namespace common {

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // Information box; true when the user closes it.
    virtual bool MENSAJE(std::string_view text) = 0;
    // Yes/No question; true only for Yes.
    virtual bool PREGUNTA(std::string_view text) = 0;
    // Error box.
    virtual void MUESTRAERROR(std::string_view text) = 0;
};

// Opens a file with the program the user's desktop associates with it.
class Shell {
  public:
    virtual ~Shell() = default;
    // `file` in the suite's Windows form; true when the program was started.
    virtual bool open(std::string_view file) = 0;
};

MessageSink& messages();
// nullptr puts the silent default back. The caller keeps `sink` alive while installed.
void installMessages(MessageSink* sink);
Shell& shell();
void installShell(Shell* s);

}  // namespace common
