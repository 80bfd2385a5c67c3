#pragma once
// The dialog service with Qt's own boxes and choosers, and the one program service every layer
// with windows answers its requests through. The platform has no wait window and no calculator:
// each layer above sets the requests its own windows answer in its installWindows(), which first
// calls the one of the layer below, so a program makes one call, that of its highest layer.
#include <functional>
#include <memory>

#include "platform/gui/dialog_service.h"

class QFileDialog;
class QMessageBox;

namespace gui {

// Called before the QApplication is made: Qt reads the system's dates and numbers (those of the
// file chooser among them) from the environment once, so they are set to the program's Spanish
// there, whatever the desktop's language.
void prepareSpanishLocale();

// The file chooser chooseFile shows, set up but not run: it starts in the request's folder, or
// the person's documents when that is not a folder, with its columns wide enough to read.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* owner, const FileRequest& request);
// The box messageBox shows, set up but not run.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, BoxKind kind, std::string_view title,
                                            std::string_view text, Buttons buttons);

// The requests whose windows live in higher layers, one slot per virtual of the same name. A
// layer sets the slots its windows answer in its installWindows() (startup: the wait window;
// controls: the warning and the folder chooser; dialogs: the one value, the pick list, the
// calculator and the reminders; merge: a merge key's value). An empty slot keeps QtDialogs' own
// answer: Qt's box or chooser, or the service's default.
struct LayerWindows {
    std::function<WarningAnswer(QWidget* owner, std::string_view text, bool canCancel)> warning;
    // Both folder choosers; the icon is nullptr for the one without.
    std::function<std::string(QWidget* owner, std::string_view title, std::string_view start,
                              const QIcon* icon)>
        chooseFolder;
    std::function<std::optional<std::string>(QWidget* owner, const ValueRequest& request)> askValue;
    std::function<std::vector<int64_t>(QWidget* owner, const PickRequest& request)> pickRows;
    std::function<void(QWidget* owner, QLineEdit* edit)> calculator;
    std::function<void(QWidget* owner, bool lAll)> reminders;
    std::function<std::optional<KeyValueAnswer>(QWidget* owner, std::string_view prompt,
                                                std::string_view type, int decimals)>
        keyValue;
    std::function<void(QWidget* owner, std::string_view text, bool cancel, int32_t total)> waitOpen;
    std::function<void(std::string_view text, bool cancel, int32_t total)> waitChange;
    std::function<void(std::string_view text)> waitHeading;
    std::function<void(std::string_view text)> waitText;
    std::function<void(int32_t total)> waitTotal;
    std::function<void(int64_t n)> waitPosition;
    std::function<bool()> waitCancelled;
    std::function<void()> waitClose;

    // The names of the slots still empty, in the order above: what no installed layer answers.
    std::vector<std::string> unanswered() const;
};

class QtDialogs : public DialogService {
  public:
    // What higher layers answer with their own windows.
    LayerWindows windows;

    using DialogService::messageBox;
    Button messageBox(QWidget* owner, BoxKind kind, std::string_view title, std::string_view text,
                      Buttons buttons) override;
    WarningAnswer warning(QWidget* owner, std::string_view text, bool canCancel) override;
    std::string chooseFile(QWidget* owner, const FileRequest& request) override;
    std::string chooseFolder(QWidget* owner, std::string_view title,
                             std::string_view start) override;
    std::string chooseFolderWithIcon(QWidget* owner, std::string_view title, std::string_view start,
                                     const QIcon* icon) override;
    std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                         std::string_view prompt,
                                         std::string_view initial) override;
    // A small box with the prompt and an edit limited to the request's type and length. The
    // search button is left to the input dialog of the controls, which knows what to search.
    std::optional<std::string> askValue(QWidget* owner, const ValueRequest& request) override;
    std::optional<ColorRef> chooseColor(QWidget* owner, ColorRef initial) override;
    // A plain list for programs without the suite's own pick list window.
    std::vector<int64_t> pickRows(QWidget* owner, const PickRequest& request) override;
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
    void processEvents() override;
    SystemMetrics screenMetrics() override;

    // The owner a box gets: the one given, else the active window.
    static QWidget* ownerOr(QWidget* owner);
};

// The program's one service, which start-up installs (startup::installServices) and the layers'
// installWindows() fill.
QtDialogs& programDialogs();

}  // namespace gui
