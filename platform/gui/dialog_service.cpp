/*
 * Gives dialog requests their windowless answers, prints boxes for programs without a screen, and
 * plays back queued answers while keeping a log of what was asked. Callers reach a service through
 * dialogs(), which reads two file-level pointers, the scripted service first and the installed one
 * next, and falls back on the static headless object. A scripted request that has an answer first
 * appends a Call through record() and then pulls the oldest queued answer with takeFront(), so
 * answers must be queued before the code under test asks. Each scripted object remembers the one
 * before it, so they nest like a stack.
 */
#include "platform/gui/dialog_service.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/gui/headless_dialogs.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace gui {

// What every service does unless it knows better: nobody is there to see a window.

WarningAnswer DialogService::warning(QWidget*, std::string_view, bool) {
    return {};
}
std::optional<ColorRef> DialogService::chooseColor(QWidget*, ColorRef) {
    return std::nullopt;
}
std::optional<ChosenFont> DialogService::chooseFont(QWidget*, bool) {
    return std::nullopt;
}
bool DialogService::printerSetup(QWidget*, PrinterSetup&) {
    return false;
}
std::optional<int> DialogService::popupMenu(QMenu&, QWidget*) {
    return std::nullopt;
}
void DialogService::calculator(QWidget*, QLineEdit*) {}
void DialogService::reminders(QWidget*, bool) {}
std::optional<std::string> DialogService::askValue(QWidget*, const ValueRequest&) {
    return std::nullopt;
}
std::vector<int64_t> DialogService::pickRows(QWidget*, const PickRequest&) {
    return {};
}
std::optional<KeyValueAnswer> DialogService::keyValue(QWidget*, std::string_view, std::string_view,
                                                      int) {
    return std::nullopt;
}
PickRequest PickRequest::ofLines(std::string_view caption, const std::vector<std::string>& lines,
                                 int width) {
    PickRequest request;
    request.caption = std::string(caption);
    // The width starts at no less than 1 and grows to the longest line: lines of 2 and 5
    // characters give 5 with width 1, but 10 with width 10. Size counts bytes, which equals
    // characters because the texts are CP1252.
    size_t widest = static_cast<size_t>(std::max(width, 1));
    for (const std::string& line : lines) {
        request.rows.push_back({line});
        widest = std::max(widest, line.size());
    }
    request.widths = {static_cast<int>(widest)};
    return request;
}

void DialogService::waitOpen(QWidget*, std::string_view, bool, int32_t) {}
void DialogService::waitChange(std::string_view, bool, int32_t) {}
void DialogService::waitHeading(std::string_view) {}
void DialogService::waitText(std::string_view) {}
void DialogService::waitTotal(int32_t) {}
void DialogService::waitPosition(int64_t) {}
bool DialogService::waitCancelled() {
    return false;
}
void DialogService::waitClose() {}
// Really launches the program; a service that must not do so has to override this, as the scripted
// one does.
bool DialogService::startProgram(const std::filesystem::path& program,
                                 const std::vector<std::string>& args) {
    return os::startDetached(program, args);
}
void DialogService::processEvents() {}
SystemMetrics DialogService::screenMetrics() {
    return {};
}
// Blocks the calling thread for the whole duration, so no window events run meanwhile.
void DialogService::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}
// std::exit runs the destructors of static objects but not those of locals still on the call
// stack, so whatever callers hold in locals must be closed beforehand.
void DialogService::endProgram(int exitCode) {
    std::exit(exitCode);
}

namespace {

// A program without windows: boxes go to the standard error and answer with the button that
// refuses, so nothing is overwritten or retried on a guess.
class HeadlessDialogs : public DialogService {
  public:
    using DialogService::messageBox;
    Button messageBox(QWidget*, BoxKind, std::string_view title, std::string_view text,
                      Buttons buttons) override {
        // A tool's messages all begin with its name, as its own refusals do; the box's title
        // ("Error", "Aviso") would read as another program's.
        (void)title;
        // Its further lines indented, so that each message reads as one.
        const std::string shown = rt::strTran(rt::cp::ansiToUtf8(text), "\r\n", "\n  ");
        // A text "a\r\nb" comes out as the program's name, a colon and "a", then "b" on a second
        // line indented by two blanks.
        std::cerr << program_invocation_short_name << ": " << shown << '\n';
        switch (buttons) {
            case Buttons::Ok:
                return Button::Ok;
            case Buttons::YesNo:
                return Button::No;
            // Both sets contain a Cancel button, so they leave the switch for the shared return
            // below.
            case Buttons::OkCancel:
            case Buttons::YesNoCancel:
                break;
        }
        return Button::Cancel;
    }
    std::string chooseFile(QWidget*, const FileRequest&) override { return {}; }
    std::string chooseFolder(QWidget*, std::string_view, std::string_view) override { return {}; }
    bool startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override {
        // Only a call of the desktop opener with exactly one argument is turned into output; any
        // other program, or another number of arguments, is started for real.
        if (program != kDesktopOpener || args.size() != 1)
            return DialogService::startProgram(program, args);
        // The target goes to the standard output, apart from the messages on the standard error,
        // and endl flushes it at once. The caller is then told that the start succeeded.
        std::cout << args[0] << std::endl;
        return true;
    }
    std::optional<std::string> inputText(QWidget*, std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }
};

HeadlessDialogs headless;
DialogService* installed = nullptr;
// Top of the stack of living scripted services; null when none is alive.
ScriptedDialogs* scripted = nullptr;

// Removes and returns the oldest answer, or whenEmpty when the queue is empty. T is deduced from
// both arguments, so callers pass a fallback of the exact element type, such as std::string() and
// not "".
template <typename T>
T takeFront(std::vector<T>& queue, T whenEmpty) {
    if (queue.empty()) return whenEmpty;
    // The type must be T and not auto: for a vector<bool>, front() gives a proxy to the bit, which
    // would no longer stand for the removed answer after the erase.
    T front = std::move(queue.front());
    queue.erase(queue.begin());
    return front;
}

}  // namespace

// The call is virtual, so a service that overrides only chooseFolder answers here too, and a
// scripted one records the request as "folder".
std::string DialogService::chooseFolderWithIcon(QWidget* owner, std::string_view title,
                                                std::string_view start, const QIcon*) {
    return chooseFolder(owner, title, start);
}

DialogService& headlessDialogs() {
    return headless;
}

// Chosen afresh on each call, so a caller that keeps the reference misses later changes. A service
// installed while a scripted one lives takes effect only once that one is gone.
DialogService& dialogs() {
    if (scripted) return *scripted;
    return installed ? *installed : headless;
}

void setDialogs(DialogService* service) {
    installed = service;
}

// The initialiser saves the current front before the body replaces it. Objects must be destroyed
// in the reverse order of their creation, since the destructor simply puts this saved pointer
// back.
ScriptedDialogs::ScriptedDialogs() : previous_(scripted) {
    // Fixed numbers make layout results independent of the machine the test runs on.
    metrics_.screenWidth = metrics_.workAreaWidth = 1024;
    metrics_.screenHeight = 768;
    metrics_.workAreaHeight = 728;
    metrics_.dialogFrameX = metrics_.dialogFrameY = 3;
    metrics_.verticalScrollBarWidth = metrics_.verticalScrollArrowHeight = 16;
    metrics_.captionHeight = 20;
    metrics_.captionButtonWidth = 18;
    scripted = this;
}

ScriptedDialogs::~ScriptedDialogs() {
    scripted = previous_;
}

// Returns copies in the order the calls were made, so the result stays valid while further calls
// are recorded.
std::vector<ScriptedDialogs::Call> ScriptedDialogs::calls(std::string_view kind) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::vector<std::string> ScriptedDialogs::texts(std::string_view kind) const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.push_back(c.text);
    return out;
}

std::vector<int64_t> ScriptedDialogs::numbers(std::string_view kind) const {
    std::vector<int64_t> out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.push_back(c.number);
    return out;
}

std::vector<std::string> ScriptedDialogs::boxTexts(BoxKind box) const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (c.kind == "box" && c.box == box) out.push_back(c.text);
    return out;
}

// Copies the views into strings, so the log outlives the caller's buffers. Fields without a
// parameter here are filled in by the caller through calls_.back(), which must happen before
// anything else is recorded.
void ScriptedDialogs::record(std::string kind, std::string_view title, std::string_view text,
                             int64_t number) {
    Call call;
    call.kind = std::move(kind);
    call.title = title;
    call.text = text;
    call.number = number;
    calls_.push_back(std::move(call));
}

Button ScriptedDialogs::messageBox(QWidget*, BoxKind kind, std::string_view title,
                                   std::string_view text, Buttons buttons) {
    record("box", title, text);
    calls_.back().box = kind;
    calls_.back().buttons = buttons;
    return takeFront(boxes_, Button::Closed);
}

// With nothing queued the answer is neither cancelled nor ticked, so here an unscripted request
// lets the work go on.
WarningAnswer ScriptedDialogs::warning(QWidget*, std::string_view text, bool canCancel) {
    record("warning", "", text, canCancel ? 1 : 0);
    return takeFront(warnings_, WarningAnswer{});
}

std::string ScriptedDialogs::chooseFile(QWidget*, const FileRequest& request) {
    record("file", request.title, request.folder);
    calls_.back().args = {request.fileName};
    return takeFront(files_, std::string());
}

std::string ScriptedDialogs::chooseFolder(QWidget*, std::string_view title,
                                          std::string_view start) {
    record("folder", title, start);
    return takeFront(folders_, std::string());
}

std::optional<std::string> ScriptedDialogs::inputText(QWidget*, std::string_view title,
                                                      std::string_view prompt, std::string_view) {
    record("input", title, prompt);
    return takeFront(inputs_, std::optional<std::string>());
}

std::optional<ColorRef> ScriptedDialogs::chooseColor(QWidget*, ColorRef initial) {
    record("colour", "", "", initial);
    return takeFront(colors_, std::optional<ColorRef>());
}

std::optional<ChosenFont> ScriptedDialogs::chooseFont(QWidget*, bool effects) {
    record("font", "", "", effects ? 1 : 0);
    std::optional<ChosenFont> font = takeFront(fonts_, std::optional<ChosenFont>());
    // A font queued with underline still comes back without it when effects were not offered,
    // which keeps the rule of the request.
    if (font && !effects) font->underline = false;
    return font;
}

bool ScriptedDialogs::printerSetup(QWidget*, PrinterSetup& setup) {
    // Recorded before the assignment below, so the log holds the device the caller proposed and
    // not the one answered.
    record("printer", setup.device, "");
    std::optional<PrinterSetup> answer = takeFront(printerSetups_, std::optional<PrinterSetup>());
    if (!answer) return false;
    setup = *answer;
    return true;
}

std::optional<int> ScriptedDialogs::popupMenu(QMenu&, QWidget*) {
    record("popup", "", "");
    return takeFront(popups_, std::optional<int>());
}

void ScriptedDialogs::calculator(QWidget*, QLineEdit* edit) {
    record("calculator", "", "", edit ? 1 : 0);
}

void ScriptedDialogs::reminders(QWidget*, bool lAll) {
    record("reminders", "", "", lAll ? 1 : 0);
}

std::optional<std::string> ScriptedDialogs::askValue(QWidget*, const ValueRequest& request) {
    record("value", request.caption, request.prompt, request.length);
    return takeFront(values_, std::optional<std::string>());
}

std::vector<int64_t> ScriptedDialogs::pickRows(QWidget*, const PickRequest& request) {
    // A list without rows is never shown, so it neither counts as asked nor takes an answer.
    if (request.rows.empty()) return {};
    const auto count = static_cast<int64_t>(request.rows.size());
    record("pick", request.caption, "", count);
    // One entry per row, even for a row without columns, so that args[i] always belongs to row
    // number i + 1.
    for (const std::vector<std::string>& row : request.rows)
        calls_.back().args.push_back(row.empty() ? std::string() : row.front());
    calls_.back().ticked = request.ticked;
    std::vector<int64_t> rows = takeFront(picks_, std::vector<int64_t>());
    // Row numbers count from 1. With three rows, a queued {5, 3, 0, 1} loses 5 and 0 and is sorted
    // to {1, 3}; if no number survives, the result equals a cancel.
    std::erase_if(rows, [&](int64_t n) { return n < 1 || n > count; });
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<KeyValueAnswer> ScriptedDialogs::keyValue(QWidget*, std::string_view prompt,
                                                        std::string_view type, int decimals) {
    record("key-value", type, prompt, decimals);
    return takeFront(keyValues_, std::optional<KeyValueAnswer>());
}

// A Call has no field for the cancel button, so its presence is recorded as the title "cancel".
void ScriptedDialogs::waitOpen(QWidget*, std::string_view text, bool cancel, int32_t total) {
    record("wait-open", cancel ? "cancel" : "", text, total);
}
void ScriptedDialogs::waitChange(std::string_view text, bool cancel, int32_t total) {
    record("wait-change", cancel ? "cancel" : "", text, total);
}
void ScriptedDialogs::waitHeading(std::string_view text) {
    record("wait-heading", "", text);
}
void ScriptedDialogs::waitText(std::string_view text) {
    record("wait-text", "", text);
}
void ScriptedDialogs::waitTotal(int32_t total) {
    record("wait-total", "", "", total);
}
void ScriptedDialogs::waitPosition(int64_t n) {
    record("wait-position", "", "", n);
}
bool ScriptedDialogs::waitCancelled() {
    record("wait-cancelled", "", "");
    // Each poll uses up one answer: queueing false and then true cancels at the second poll, and
    // later polls answer false again.
    return takeFront(cancels_, false);
}
void ScriptedDialogs::waitClose() {
    record("wait-close", "", "");
}

// Nothing is launched; the program's path is kept as the title and its arguments in args.
bool ScriptedDialogs::startProgram(const std::filesystem::path& program,
                                   const std::vector<std::string>& args) {
    record("start", program.string(), "");
    calls_.back().args = args;
    return takeFront(starts_, false);
}

// Returns at once, so retry loops run without delay; the log keeps the milliseconds asked for.
void ScriptedDialogs::pause(std::chrono::milliseconds duration) {
    record("pause", "", "", duration.count());
}

// Unlike the default this returns, so the code after the caller's request to end does run in a
// test.
void ScriptedDialogs::endProgram(int exitCode) {
    record("end", "", "", exitCode);
}

}  // namespace gui
