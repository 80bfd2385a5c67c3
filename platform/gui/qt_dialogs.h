#pragma once
// The dialog service with Qt's own boxes and choosers. The platform has no wait window and no
// calculator: the layers that own those windows derive from this class and start-up installs
// the most derived one.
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

class QtDialogs : public DialogService {
  public:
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
    // A small box with the prompt and an edit limited to the request's type and length. The
    // search button is left to the input dialog of the controls, which knows what to search.
    std::optional<std::string> askValue(QWidget* owner, const ValueRequest& request) override;
    std::optional<ColorRef> chooseColor(QWidget* owner, ColorRef initial) override;
    // A plain list for programs without the suite's own pick list window.
    std::vector<int64_t> pickRows(QWidget* owner, const PickRequest& request) override;
    std::optional<ChosenFont> chooseFont(QWidget* owner, bool effects) override;
    bool printerSetup(QWidget* owner, PrinterSetup& setup) override;
    std::optional<int> popupMenu(QMenu& popup, QWidget* owner) override;
    void processEvents() override;
    SystemMetrics screenMetrics() override;

  protected:
    // The owner a box gets: the one given, else the active window.
    static QWidget* ownerOr(QWidget* owner);
};

}  // namespace gui
