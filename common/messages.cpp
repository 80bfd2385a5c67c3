#include "common/messages.h"

#include "common/services.h"

namespace common {

namespace {

class SilentMessages : public MessageSink {
  public:
    bool MENSAJE(std::string_view) override { return true; }
    bool PREGUNTA(std::string_view) override { return false; }
    void MUESTRAERROR(std::string_view) override {}
};

class NoShell : public Shell {
  public:
    bool open(std::string_view) override { return false; }
};

SilentMessages silentMessages;
NoShell noShell;
MessageSink* installedMessages = nullptr;
Shell* installedShell = nullptr;

const ResetRegistration resetMessages([] {
    installedMessages = nullptr;
    installedShell = nullptr;
});

}  // namespace

MessageSink& messages() {
    return installedMessages ? *installedMessages : silentMessages;
}
void installMessages(MessageSink* sink) {
    installedMessages = sink;
}
Shell& shell() {
    return installedShell ? *installedShell : noShell;
}
void installShell(Shell* s) {
    installedShell = s;
}

}  // namespace common
