/*
 * Answers the dialog service with Qt's windows. A typical call turns the texts into Qt's, runs a
 * modal window and turns the answer back; a person who gives up shows as an empty text or list,
 * nullopt or false. The slots in windows come first where one is set: several calls have a plain
 * Qt window behind them, while calculator, reminders and the wait calls do nothing without theirs.
 * makeMessageBox and makeFileDialog only build, and their callers run exec.
 */
#include "platform/gui/widgets/qt_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/gui/colors.h"
#include "platform/gui/widgets/system_metrics.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

namespace gui {

QWidget* QtDialogs::ownerOr(QWidget* owner) {
    // Without an owner the window hangs on the active one, which keeps it in front; that too may
    // be null, and the window then stands alone.
    return owner ? owner : QApplication::activeWindow();
}

QtDialogs& programDialogs() {
    static QtDialogs service;
    return service;
}

// An empty slot raises no error when its call is made, so this names each one still to be filled:
// with only warning set, the other fourteen come back. The table is kept by hand, and a slot added
// to LayerWindows needs an entry here to be reported.
std::vector<std::string> LayerWindows::unanswered() const {
    const std::pair<const char*, bool> answered[] = {
        {"warning", bool(warning)},           {"chooseFolder", bool(chooseFolder)},
        {"askValue", bool(askValue)},         {"pickRows", bool(pickRows)},
        {"calculator", bool(calculator)},     {"reminders", bool(reminders)},
        {"keyValue", bool(keyValue)},         {"waitOpen", bool(waitOpen)},
        {"waitChange", bool(waitChange)},     {"waitHeading", bool(waitHeading)},
        {"waitText", bool(waitText)},         {"waitTotal", bool(waitTotal)},
        {"waitPosition", bool(waitPosition)}, {"waitCancelled", bool(waitCancelled)},
        {"waitClose", bool(waitClose)},
    };
    std::vector<std::string> names;
    for (const auto& [name, set] : answered)
        if (!set) names.emplace_back(name);
    return names;
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, BoxKind kind, std::string_view title,
                                            std::string_view text, Buttons buttons) {
    // On the heap because a QMessageBox can be neither copied nor moved, and the caller has still
    // to run it.
    auto made = std::make_unique<QMessageBox>(owner);
    QMessageBox& box = *made;
    box.setWindowTitle(toQt(title));
    box.setText(toQt(text));
    switch (kind) {
        case BoxKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxKind::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    return made;
}

Button QtDialogs::messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                             std::string_view text, Buttons buttons) {
    const std::unique_ptr<QMessageBox> made =
        makeMessageBox(ownerOr(owner), kind, title, text, buttons);
    QMessageBox& box = *made;
    box.exec();
    // Escape and the close box count as the button Qt picks for escape: Cancel where there is one,
    // No in a yes/no box, the lone Ok. Closed remains for a box that ends with no button, for
    // which clickedButton is null.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return Button::Yes;
        case QMessageBox::No:
            return Button::No;
        case QMessageBox::Ok:
            return Button::Ok;
        case QMessageBox::Cancel:
            return Button::Cancel;
        default:
            return Button::Closed;
    }
}

// A plain stand-in until the controls layer's own warning window takes its place.
WarningAnswer QtDialogs::warning(QWidget* owner, std::string_view text, bool canCancel) {
    if (windows.warning) return windows.warning(owner, text, canCancel);
    QMessageBox box(ownerOr(owner));
    box.setWindowTitle(QStringLiteral("Advertencia"));
    box.setIcon(QMessageBox::Warning);
    box.setText(toQt(text));
    QPushButton* goOn = box.addButton(QStringLiteral("&Continuar"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (canCancel) cancel = box.addButton(toQt("&Si, cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(goOn);
    auto* again = new QCheckBox(toQt("No volver a mostrar esta advertencia"));
    box.setCheckBox(again);
    box.exec();
    // The null test matters: a box closed with no button gives a null clickedButton, which would
    // equal an absent cancel button and read as cancelled. The tick is reported whichever button
    // was pressed.
    return {cancel != nullptr && box.clickedButton() == cancel, again->isChecked()};
}

namespace {

// Where a chooser opens: the native folder asked for, else the person's documents (then home),
// never the program's current folder, which means nothing to them.
QString startFolder(const std::filesystem::path& asked) {
    // Given an error_code, is_directory answers false for a path it cannot look up instead of
    // throwing.
    std::error_code ec;
    std::filesystem::path folder = asked;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        // Documents is tested like the folder asked for; home is taken unchecked, as the last
        // resort.
        folder = os::specialFolder(os::SpecialFolder::Documents);
        if (folder.empty() || !std::filesystem::is_directory(folder, ec))
            folder = os::specialFolder(os::SpecialFolder::Home);
    }
    return nativeToQt(folder.string());
}

}  // namespace

// Changes the environment alone, so it must run before the locale is read from it, and before
// other threads start, since setenv is not thread-safe. With LC_ALL=en_US.UTF-8 the person keeps
// English through LANG while dates and numbers turn Spanish.
void prepareSpanishLocale() {
    // LC_ALL would hide the two categories: the person's language for the rest stays in LANG.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        ::setenv("LANG", all, 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_TIME", "es_ES.UTF-8", 1);
    ::setenv("LC_NUMERIC", "es_ES.UTF-8", 1);
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* owner, const FileRequest& request) {
    QStringList filters;
    for (const FileFilter& f : request.filters) {
        // Linux names are case-sensitive: "*.dbf" must also find "CONTACT1.DBF".
        QStringList patterns;
        // Patterns such as "*.dbf;*.txt" become *.dbf, *.DBF, *.txt and *.TXT.
        for (const QString& p : toQt(f.patterns).split(';', Qt::SkipEmptyParts)) {
            patterns << p.toLower() << p.toUpper();
        }
        // "*.*" is the same in both cases and would otherwise stand twice.
        patterns.removeDuplicates();
        // Qt reads the patterns from the parentheses, parted by blanks, and tells the filters
        // apart by the ";;" that joins them below.
        filters << QStringLiteral("%1 (%2)").arg(toQt(f.description), patterns.join(' '));
    }
    // The folder arrives in the ANSI code page and the file system wants its own bytes, so it is
    // turned to UTF-8 before it is looked up.
    auto dialog = std::make_unique<QFileDialog>(owner, toQt(request.title),
                                                startFolder(rt::cp::ansiToUtf8(request.folder)),
                                                filters.join(QStringLiteral(";;")));
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on a file that does.
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.empty()) dialog->selectFile(toQt(request.fileName));
    dialog->setViewMode(QFileDialog::Detail);
    // The name takes the room left; size, kind and date are never cut.
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Found by the name Qt gives the list inside its dialog; where no such child exists the
        // columns stay as they are.
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Each side takes the larger value: a hint of 640 by 480 opens at 760 by 480.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(760, 440)));
    return dialog;
}

std::string QtDialogs::chooseFile(QWidget* owner, const FileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(owner, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return fromQt(dialog->selectedFiles().constFirst());
}

std::string QtDialogs::chooseFolder(QWidget* owner, std::string_view title,
                                    std::string_view start) {
    if (windows.chooseFolder) return windows.chooseFolder(owner, title, start, nullptr);
    // Both start and the answer are native paths, unlike the converted names of chooseFile.
    return nativeFromQt(
        QFileDialog::getExistingDirectory(owner, toQt(title), startFolder(std::string(start))));
}

std::string QtDialogs::chooseFolderWithIcon(QWidget* owner, std::string_view title,
                                            std::string_view start, const QIcon* icon) {
    if (windows.chooseFolder) return windows.chooseFolder(owner, title, start, icon);
    // The icon is dropped here: the slot is empty, so chooseFolder goes on to Qt's own window.
    return chooseFolder(owner, title, start);
}

std::optional<std::string> QtDialogs::inputText(QWidget* owner, std::string_view title,
                                                std::string_view prompt, std::string_view initial) {
    bool ok = false;
    QString text = QInputDialog::getText(owner, toQt(title), toQt(prompt), QLineEdit::Normal,
                                         toQt(initial), &ok);
    // The flag tells a cancelled window from an empty text that was accepted.
    if (!ok) return std::nullopt;
    return fromQt(text);
}

// Row numbers in and out count from 1, and the answer is in list order. An empty answer means no
// rows, a cancelled window or, with several allowed, nothing ticked.
std::vector<int64_t> QtDialogs::pickRows(QWidget* owner, const PickRequest& request) {
    if (request.rows.empty()) return {};
    if (windows.pickRows) return windows.pickRows(owner, request);
    QDialog dialog(ownerOr(owner));
    dialog.setWindowTitle(toQt(request.caption));
    auto* list = new QTreeWidget(&dialog);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The widest row sets the column count; widths and alignments beyond it are ignored.
    size_t columns = 1;
    for (const auto& row : request.rows)
        columns = std::max(columns, row.size());
    list->setColumnCount(static_cast<int>(columns));
    const int charWidth = list->fontMetrics().averageCharWidth();
    // Widths count characters: 10 at 7 pixels each give 78 with the 8 added, and a width below 1
    // counts as 1.
    for (size_t c = 0; c < request.widths.size() && c < columns; ++c)
        list->setColumnWidth(static_cast<int>(c), charWidth * std::max(request.widths[c], 1) + 8);
    for (size_t r = 0; r < request.rows.size(); ++r) {
        QStringList texts;
        for (const std::string& cell : request.rows[r])
            texts << toQt(cell);
        auto* item = new QTreeWidgetItem(texts);
        for (size_t c = 0; c < request.alignments.size() && c < columns; ++c) {
            const int a = request.alignments[c];
            item->setTextAlignment(static_cast<int>(c), a == 1   ? Qt::AlignCenter
                                                        : a == 3 ? Qt::AlignRight
                                                                 : Qt::AlignLeft);
        }
        if (request.multiple) {
            const auto n = static_cast<int64_t>(r + 1);
            const bool on =
                request.tickAll ||
                std::find(request.ticked.begin(), request.ticked.end(), n) != request.ticked.end();
            // Setting a state is what makes the tick box appear, so single-choice lists show none.
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
        list->addTopLevelItem(item);
    }
    // In a single-choice list this makes OK answer row 1 when nothing else is picked.
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // With one choice a double click takes the row at once; with ticks it must not close the
    // window.
    if (!request.multiple)
        QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    std::vector<int64_t> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (request.multiple ? item->checkState(0) == Qt::Checked : item == list->currentItem())
            chosen.push_back(i + 1);
    }
    return chosen;
}

std::optional<std::string> QtDialogs::askValue(QWidget* owner, const ValueRequest& request) {
    if (windows.askValue) return windows.askValue(owner, request);
    QDialog box(ownerOr(owner));
    box.setWindowTitle(toQt(request.caption));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(toQt(request.prompt), &box));
    auto* edit = new QLineEdit(toQt(request.initial), &box);
    if (request.type == 'N') {
        auto* validator = new QDoubleValidator(&box);
        validator->setDecimals(request.decimals);
        // Standard notation keeps out exponents such as 1e5.
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
        // Room for the length, the decimals with their separator and one more character, enough
        // for a sign: length 8 with 2 decimals allows 8 + 3 + 1 = 12.
        edit->setMaxLength(request.length + (request.decimals > 0 ? request.decimals + 1 : 0) + 1);
    } else if (request.type == 'D') {
        edit->setInputMask(QStringLiteral("99/99/9999"));
    } else {
        edit->setMaxLength(request.length);
    }
    // Typing replaces the initial value at once.
    edit->selectAll();
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return fromQt(edit->text().trimmed());
}

std::optional<ColorRef> QtDialogs::chooseColor(QWidget* owner, ColorRef initial) {
    const QColor c = QColorDialog::getColor(toQColor(initial), owner);
    if (!c.isValid()) return std::nullopt;
    return fromQColor(c);
}

bool QtDialogs::printerSetup(QWidget* owner, PrinterSetup& setup) {
    // The printer only carries the settings into the dialog and back; nothing is printed, and
    // setup changes only when the dialog is accepted.
    QPrinter printer(QPrinter::HighResolution);
    if (!setup.device.empty()) printer.setPrinterName(toQt(setup.device));
    printer.setCopyCount(setup.copies);
    // 1 is portrait and other values mean landscape, which goes back as 2.
    printer.setPageOrientation(setup.orientation == 1 ? QPageLayout::Portrait
                                                      : QPageLayout::Landscape);
    // Paper sizes are Windows paper numbers both ways, 9 for A4; QPageSize translates them to its
    // own and windowsId turns them back.
    printer.setPageSize(QPageSize(QPageSize::id(setup.paperSize)));
    QPrintDialog dialog(&printer, ownerOr(owner));
    if (dialog.exec() != QDialog::Accepted) return false;
    setup.device = fromQt(printer.printerName());
    setup.copies = printer.copyCount();
    setup.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
    setup.paperSize = QPageSize::windowsId(printer.pageLayout().pageSize().id());
    return true;
}

std::optional<ChosenFont> QtDialogs::chooseFont(QWidget* owner, bool effects) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(), owner);
    if (!ok) return std::nullopt;
    ChosenFont c;
    c.face = fromQt(font.family());
    // A font sized in pixels has point size -1; QFontInfo then works out the points.
    c.points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    c.bold = font.weight() >= QFont::Bold;
    c.italic = font.italic();
    c.underline = effects && font.underline();
    return c;
}

std::optional<int> QtDialogs::popupMenu(QMenu& popup, QWidget*) {
    // Opens at the mouse pointer and waits; the owner is not used.
    const QAction* chosen = popup.exec(QCursor::pos());
    // An entry without data has no number to give and counts like a menu that was dismissed.
    if (chosen == nullptr || !chosen->data().isValid()) return std::nullopt;
    return chosen->data().toInt();
}

void QtDialogs::calculator(QWidget* owner, QLineEdit* edit) {
    if (windows.calculator) windows.calculator(owner, edit);
}

void QtDialogs::reminders(QWidget* owner, bool lAll) {
    if (windows.reminders) windows.reminders(owner, lAll);
}

std::optional<KeyValueAnswer> QtDialogs::keyValue(QWidget* owner, std::string_view prompt,
                                                  std::string_view type, int decimals) {
    if (windows.keyValue) return windows.keyValue(owner, prompt, type, decimals);
    return DialogService::keyValue(owner, prompt, type, decimals);
}

void QtDialogs::waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) {
    // This and the following wait calls pass their values on unchanged, and with an empty slot the
    // work goes on with no window shown.
    if (windows.waitOpen) windows.waitOpen(owner, text, cancel, total);
}

void QtDialogs::waitChange(std::string_view text, bool cancel, int32_t total) {
    if (windows.waitChange) windows.waitChange(text, cancel, total);
}

void QtDialogs::waitHeading(std::string_view text) {
    if (windows.waitHeading) windows.waitHeading(text);
}

void QtDialogs::waitText(std::string_view text) {
    if (windows.waitText) windows.waitText(text);
}

void QtDialogs::waitTotal(int32_t total) {
    if (windows.waitTotal) windows.waitTotal(total);
}

void QtDialogs::waitPosition(int64_t n) {
    if (windows.waitPosition) windows.waitPosition(n);
}

bool QtDialogs::waitCancelled() {
    // Without a slot the answer is false, so work that asks in a loop is not stopped by it.
    return windows.waitCancelled && windows.waitCancelled();
}

void QtDialogs::waitClose() {
    if (windows.waitClose) windows.waitClose();
}

void QtDialogs::processEvents() {
    // Handlers of the waiting events run before this returns and may re-enter the caller's code.
    QApplication::processEvents();
}

SystemMetrics QtDialogs::screenMetrics() {
    return systemMetrics();
}

}  // namespace gui
