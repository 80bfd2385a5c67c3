#pragma once
// The one seam through which any layer reaches a person or the desktop: message boxes with
// their button sets, the warning with "do not show again", the wait window, the file, folder,
// colour and font choosers, one line of input, the calculator, starting a program, letting
// window events run, the screen's metrics, the pause between retries and ending the program.
//
// Routines call dialogs(). Nothing is installed in a headless program: the default writes
// messages to the standard error, answers every question with its refusing button, cancels
// every chooser and shows no wait window. A program with windows has one service, Qt's
// (gui::programDialogs(), platform/gui/widgets/qt_dialogs.h), which start-up installs
// (startup::installServices) and whose requests the layers above answer with their own windows,
// each layer setting its answers in its installWindows(); tests put a ScriptedDialogs in front of
// whatever is installed. A new kind of request becomes a virtual here, with its Qt and scripted
// answers (and, when a higher layer's window answers it, a slot of gui::LayerWindows), never a
// new setter.
//
// Every request: texts are CP1252; paths handed to and returned by the choosers are native; a
// null owner means the window the user works in; it runs on the GUI thread. A cancel or a refusal
// is an answer, never an exception: the request answers its "nothing" (an empty text or list,
// nullopt, false, Closed); only the errors of what a window reads (the reminders' table) may pass
// through.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/color_ref.h"
#include "platform/gui/system_metrics.h"

class QIcon;
class QLineEdit;
class QMenu;
class QWidget;

namespace gui {

enum class BoxKind { Information, Question, Error, Warning };

// The buttons of a box. Questions default to Yes and No, every other kind to OK.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// What a box returned, with the window system's numbers.
enum class Button { Closed = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// What the warning with "No volver a mostrar esta advertencia" answers.
struct WarningAnswer {
    bool cancelled = false;
    bool dontShowAgain = false;
    friend bool operator==(const WarningAnswer&, const WarningAnswer&) = default;
};

// One value asked of the user: a caption, a prompt and an edit of type "C" (text), "D" (date) or
// "N" (number) of `length` characters and `decimals` decimals, prefilled with `initial`.
struct ValueRequest {
    std::string caption;
    std::string prompt;
    char type = 'C';
    int length = 10;
    int decimals = 0;
    std::string initial;
    bool searchButton = false;  // the edit offers a search button beside it
};

// A choice among rows of texts (the pick list): one row, or with `multiple` any number of them.
// The suite's windows know it as ALTLISTA and ALTLISTAMULTIPLE (dialogs/pick_list.h).
struct PickRequest {
    // Every member has its default here, so a request names only what it sets.
    std::string caption{};
    std::vector<std::vector<std::string>> rows{};  // one text per column
    std::vector<int> widths{};                     // column widths in characters
    std::vector<int> alignments{};                 // 1 centred, 2 left, 3 right; left when absent
    bool multiple = false;
    std::vector<int64_t> ticked{};  // rows (from 1) ticked at the start, multiple choice only
    bool tickAll = false;           // every row ticked at the start

    // A list of lines in one column as wide as the longest line, at least `width` characters.
    static PickRequest ofLines(std::string_view caption, const std::vector<std::string>& lines,
                               int width = 1);
};

struct FileFilter {
    std::string description;  // "Ficheros de datos"
    std::string patterns;     // "*.dbf", several separated by ";"
};

struct FileRequest {
    std::string title;
    std::vector<FileFilter> filters;
    // Folder to start in: the system's path in the suite's code page, as the other texts of the
    // request are; "" = the person's documents.
    std::string folder;
    std::string fileName;
    bool save = false;
};

// A font as the font chooser answers it.
struct ChosenFont {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const ChosenFont&, const ChosenFont&) = default;
};

// A printer and its job settings, as the printer setup dialog shows and returns them.
struct PrinterSetup {
    std::string device;  // "" = the default printer
    int copies = 1;
    int orientation = 1;  // 1 portrait, 2 landscape
    int paperSize = 9;    // Windows paper number
};

// A merge key's value as typed: the text without trailing blanks, and the number it reads as.
struct KeyValueAnswer {
    std::string text;
    double number = 0;
};

class DialogService {
  public:
    virtual ~DialogService() = default;

    // Boxes.
    // The button the person pressed; Closed when the box was closed without one. A service
    // overriding this adds `using DialogService::messageBox;` to keep the overload below.
    virtual Button messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                              std::string_view text, Buttons buttons) = 0;
    // The box with the default buttons of its kind.
    Button messageBox(QWidget* owner, BoxKind kind, std::string_view title, std::string_view text) {
        return messageBox(owner, kind, title, text,
                          kind == BoxKind::Question ? Buttons::YesNo : Buttons::Ok);
    }
    // The conspicuous warning: "&Continuar", "&Si, cancelar" only when canCancel, and the
    // check box "No volver a mostrar esta advertencia": what the person chose. Not shown by
    // default: {not cancelled, not ticked}, the work goes on.
    virtual WarningAnswer warning(QWidget* owner, std::string_view text, bool canCancel);

    // Choosers.
    // The chosen file's full native path (a save may name a file that does not exist yet); ""
    // when cancelled.
    virtual std::string chooseFile(QWidget* owner, const FileRequest& request) = 0;
    // The chosen folder, starting at the native folder `start`; "" when cancelled.
    virtual std::string chooseFolder(QWidget* owner, std::string_view title,
                                     std::string_view start) = 0;
    // The same with the window icon the caller chose (nullptr: the system's); by default the
    // chooser above, which has none.
    virtual std::string chooseFolderWithIcon(QWidget* owner, std::string_view title,
                                             std::string_view start, const QIcon* icon);
    // The text typed, "" included; nothing when cancelled.
    virtual std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                                 std::string_view prompt,
                                                 std::string_view initial) = 0;
    // One value typed in an edit of the request's type, as text ("" for an empty number);
    // nothing when cancelled. Not asked by default: cancelled.
    virtual std::optional<std::string> askValue(QWidget* owner, const ValueRequest& request);
    // The one pick list: the chosen row numbers, ascending, only rows of the list (one at most
    // in single choice); empty when cancelled or nothing was chosen. A request without rows
    // shows nothing and answers empty, as does the default.
    virtual std::vector<int64_t> pickRows(QWidget* owner, const PickRequest& request);
    // The chosen colour (0x00BBGGRR), starting at `initial`; nothing when cancelled, as by
    // default.
    virtual std::optional<ColorRef> chooseColor(QWidget* owner, ColorRef initial);
    // The chosen font; nothing when cancelled, as by default. Without effects, underline stays
    // false.
    virtual std::optional<ChosenFont> chooseFont(QWidget* owner, bool effects);
    // The printer setup dialog over `setup`: true when accepted, and only then `setup` holds
    // the choice. False by default, `setup` untouched.
    virtual bool printerSetup(QWidget* owner, PrinterSetup& setup);
    // Shows a built popup menu over its owner at the pointer: the command number the chosen
    // item carries (its action's data); nothing when dismissed, for an item without a number
    // and by default.
    virtual std::optional<int> popupMenu(QMenu& popup, QWidget* owner);
    // Opens the calculator tied to an edit (nullptr: none), which gets the result when the
    // person takes it; returns at once (the calculator is not modal). Nothing opens by default.
    virtual void calculator(QWidget* owner, QLineEdit* edit);
    // Shows the user's reminders (lAll: every one, not only those due; without lAll and
    // nothing due, no window). Needs the company open; nothing by default.
    virtual void reminders(QWidget* owner, bool lAll);
    // The value of a merge key asked at merge time: `type` "N" asks a number with `decimals`
    // decimals (text written with them, number set), any other type a text of up to 128
    // characters (number 0). Nothing when cancelled, as by default.
    virtual std::optional<KeyValueAnswer> keyValue(QWidget* owner, std::string_view prompt,
                                                   std::string_view type, int decimals);

    // The wait window, one per process; by default none, and every call below does nothing.
    // Opens it (closing one that is open) with a text line, a cancel button when `cancel` and
    // a bar of `total` steps (0 hides the bar and its percentage); the owner stays disabled
    // while it shows.
    virtual void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total);
    // Text line, cancel button and total of the open window; nothing when none is open, as for
    // the five below.
    virtual void waitChange(std::string_view text, bool cancel, int32_t total);
    // The heading above the text line.
    virtual void waitHeading(std::string_view text);
    // The text line.
    virtual void waitText(std::string_view text);
    // A new total (0 hides the bar), the bar back at the start.
    virtual void waitTotal(int32_t total);
    // The steps done, of the total.
    virtual void waitPosition(int64_t n);
    // Lets waiting events run, then answers whether the user confirmed cancelling; false with
    // no window open.
    virtual bool waitCancelled();
    // Closes the window and enables its owner again; harmless when none is open.
    virtual void waitClose();

    // The rest of the desktop.
    // Starts a program with an argument list (native texts) without waiting for it; true when
    // it started, false when it could not (missing, not executable).
    virtual bool startProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& args);
    // Lets the pending window events run; nothing without windows.
    virtual void processEvents();
    // The screen and the style's metrics; 0 in every field without a screen.
    virtual SystemMetrics screenMetrics();
    // Waits `duration` between two attempts at something another user holds.
    virtual void pause(std::chrono::milliseconds duration);
    // Ends the program with `exitCode` (its tables closed before); does not return by default.
    // A service that returns lets the caller go on as if ending had failed.
    virtual void endProgram(int exitCode);
};

// The installed service: what tests put in front, else what start-up installed, else the
// headless default.
DialogService& dialogs();
// Installs the program's service (not owned); nullptr puts the headless default back.
void setDialogs(DialogService* service);

// Scripted answers for tests, in front of whatever is installed while it lives. Each call takes
// the next queued answer of its kind, or the "closed / cancelled" answer when none is queued,
// and is recorded.
class ScriptedDialogs : public DialogService {
  public:
    struct Call {
        // "box", "warning", "file", "folder", "input", "value", "pick", "colour", "font", "popup",
        // "calculator", "reminders",
        // "wait-open", "wait-change", "wait-heading", "wait-text", "wait-total",
        // "wait-position", "wait-cancelled", "wait-close", "start", "pause", "end", "printer",
        // "key-value" (prompt in text, type in title, decimals); a "pick" records its caption
        // as title, the count of rows as number, each row's first text in args and the rows
        // ticked at the start in ticked
        std::string kind;
        BoxKind box = BoxKind::Information;
        std::string title;  // box and chooser titles; a started program
        std::string text;   // box texts, prompts, wait texts
        Buttons buttons = Buttons::Ok;
        int64_t number = 0;             // wait totals and positions, pauses in ms, exit codes
        std::vector<std::string> args;  // a start's arguments; a file chooser's proposed name
        std::vector<int64_t> ticked;    // the rows a multiple-choice pick list starts with
    };

    ScriptedDialogs();            // puts itself in front
    ~ScriptedDialogs() override;  // puts the previous service back
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answerBox(Button b) { boxes_.push_back(b); }
    void answerWarning(WarningAnswer a) { warnings_.push_back(a); }
    void answerFile(std::string path) { files_.push_back(std::move(path)); }
    void answerFolder(std::string path) { folders_.push_back(std::move(path)); }
    void answerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    // The text a one-value request answers; unscripted requests are cancelled.
    void answerValue(std::optional<std::string> text) { values_.push_back(std::move(text)); }
    // The rows a pick list answers (those outside the list are dropped); unscripted pick lists
    // are cancelled.
    void answerPick(std::vector<int64_t> rows) { picks_.push_back(std::move(rows)); }
    void answerColor(std::optional<ColorRef> c) { colors_.push_back(c); }
    void answerFont(std::optional<ChosenFont> f) { fonts_.push_back(std::move(f)); }
    // The printer setup chosen; unscripted setups are cancelled.
    void answerPrinterSetup(std::optional<PrinterSetup> setup) {
        printerSetups_.push_back(std::move(setup));
    }
    // The command number of the popup item chosen; unscripted popups are dismissed.
    void answerPopup(std::optional<int> command) { popups_.push_back(command); }
    // A merge key's value; unscripted ones are cancelled.
    void answerKeyValue(std::optional<KeyValueAnswer> a) { keyValues_.push_back(std::move(a)); }
    // Whether the program starts; unscripted starts fail.
    void answerStart(bool started) { starts_.push_back(started); }
    // Whether the user confirmed cancelling the wait; unscripted answers are no.
    void answerWaitCancelled(bool cancelled) { cancels_.push_back(cancelled); }
    // The metrics answered; a 1024 x 768 screen unless set.
    void setScreenMetrics(SystemMetrics m) { metrics_ = m; }
    const std::vector<Call>& calls() const { return calls_; }
    // The recorded calls of one kind, and their texts or numbers.
    std::vector<Call> calls(std::string_view kind) const;
    std::vector<std::string> texts(std::string_view kind) const;
    std::vector<int64_t> numbers(std::string_view kind) const;
    // The texts of the boxes of one kind.
    std::vector<std::string> boxTexts(BoxKind box) const;

    using DialogService::messageBox;
    Button messageBox(QWidget* owner, BoxKind kind, std::string_view title, std::string_view text,
                      Buttons buttons) override;
    WarningAnswer warning(QWidget* owner, std::string_view text, bool canCancel) override;
    std::string chooseFile(QWidget* owner, const FileRequest& request) override;
    std::string chooseFolder(QWidget* owner, std::string_view title,
                             std::string_view start) override;
    std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                         std::string_view prompt,
                                         std::string_view initial) override;
    // Records the caption as title, the prompt as text and the length as number.
    std::optional<std::string> askValue(QWidget* owner, const ValueRequest& request) override;
    std::vector<int64_t> pickRows(QWidget* owner, const PickRequest& request) override;
    std::optional<ColorRef> chooseColor(QWidget* owner, ColorRef initial) override;
    std::optional<ChosenFont> chooseFont(QWidget* owner, bool effects) override;
    bool printerSetup(QWidget* owner, PrinterSetup& setup) override;
    std::optional<int> popupMenu(QMenu& popup, QWidget* owner) override;
    void calculator(QWidget* owner, QLineEdit* edit) override;
    void reminders(QWidget* owner, bool lAll) override;
    std::optional<KeyValueAnswer> keyValue(QWidget* owner, std::string_view prompt,
                                           std::string_view type, int decimals) override;
    void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) override;
    void waitChange(std::string_view text, bool cancel, int32_t total) override;
    void waitHeading(std::string_view text) override;
    void waitText(std::string_view text) override;
    void waitTotal(int32_t total) override;
    void waitPosition(int64_t n) override;
    bool waitCancelled() override;
    void waitClose() override;
    bool startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override;
    void processEvents() override {}
    SystemMetrics screenMetrics() override { return metrics_; }
    void pause(std::chrono::milliseconds duration) override;
    void endProgram(int exitCode) override;

  private:
    void record(std::string kind, std::string_view title, std::string_view text,
                int64_t number = 0);

    ScriptedDialogs* previous_;
    std::vector<Button> boxes_;
    std::vector<WarningAnswer> warnings_;
    std::vector<std::string> files_, folders_;
    std::vector<std::optional<std::string>> inputs_, values_;
    std::vector<std::vector<int64_t>> picks_;
    std::vector<std::optional<ColorRef>> colors_;
    std::vector<std::optional<ChosenFont>> fonts_;
    std::vector<std::optional<PrinterSetup>> printerSetups_;
    std::vector<std::optional<int>> popups_;
    std::vector<std::optional<KeyValueAnswer>> keyValues_;
    std::vector<bool> starts_, cancels_;
    SystemMetrics metrics_;
    std::vector<Call> calls_;
};

}  // namespace gui
