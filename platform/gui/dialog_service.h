#pragma once
// Everything a routine needs to ask a person: message boxes, file and folder choosers, a line
// of input. Routines call dialogs(); the program installs the Qt implementation and tests a
// ScriptedDialogs with the answers they want, so the same code runs in both. Texts are CP1252.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace gui {

enum class BoxKind { Information, Question, Error, Warning };

// What a box returned, with the window system's numbers.
enum class Button { Closed = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct FileFilter {
    std::string description;  // "Ficheros de datos"
    std::string patterns;     // "*.dbf", several separated by ";"
};

struct FileRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string folder;  // native folder to start in; "" = the current one
    std::string fileName;
    bool save = false;
};

// A printer and its job settings, as the printer setup dialog shows and returns them.
struct PrinterSetup {
    std::string device;  // "" = the default printer
    int copies = 1;
    int orientation = 1;  // 1 portrait, 2 landscape
    int paperSize = 9;    // Windows paper number
};

class DialogService {
  public:
    virtual ~DialogService() = default;
    // Information boxes have one OK button; questions Yes and No.
    virtual Button messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                              std::string_view text) = 0;
    // The chosen file's full native path; "" when cancelled.
    virtual std::string chooseFile(QWidget* owner, const FileRequest& request) = 0;
    // The chosen folder; "" when cancelled.
    virtual std::string chooseFolder(QWidget* owner, std::string_view title,
                                     std::string_view start) = 0;
    // The text typed; nothing when cancelled.
    virtual std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                                 std::string_view prompt,
                                                 std::string_view initial) = 0;
    // The printer setup dialog; true when accepted, and then `setup` holds the choice.
    virtual bool printerSetup(QWidget* owner, PrinterSetup& setup) = 0;
};

// The installed service; the Qt one unless something else was installed.
DialogService& dialogs();
// Installs a service (not owned); nullptr puts the Qt one back.
void setDialogs(DialogService* service);

// Scripted answers for tests. Each call takes the next queued answer of its kind, or the
// "closed / cancelled" answer when none is queued, and is recorded.
class ScriptedDialogs : public DialogService {
  public:
    struct Call {
        std::string kind;  // "box", "file", "folder", "input", "printer"
        BoxKind box = BoxKind::Information;
        std::string title;
        std::string text;
    };

    ScriptedDialogs();            // installs itself
    ~ScriptedDialogs() override;  // puts the previous service back

    void answerBox(Button b) { boxes_.push_back(b); }
    void answerFile(std::string path) { files_.push_back(std::move(path)); }
    void answerFolder(std::string path) { folders_.push_back(std::move(path)); }
    void answerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    // nothing = cancelled
    void answerPrinterSetup(std::optional<PrinterSetup> setup) {
        printerSetups_.push_back(std::move(setup));
    }
    const std::vector<Call>& calls() const { return calls_; }

    Button messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                      std::string_view text) override;
    std::string chooseFile(QWidget* owner, const FileRequest& request) override;
    std::string chooseFolder(QWidget* owner, std::string_view title,
                             std::string_view start) override;
    std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                         std::string_view prompt,
                                         std::string_view initial) override;
    bool printerSetup(QWidget* owner, PrinterSetup& setup) override;

  private:
    DialogService* previous_;
    std::vector<Button> boxes_;
    std::vector<std::string> files_, folders_;
    std::vector<std::optional<std::string>> inputs_;
    std::vector<std::optional<PrinterSetup>> printerSetups_;
    std::vector<Call> calls_;
};

}  // namespace gui
