#include "platform/gui/dialog_service.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include "platform/gui/text.h"

namespace gui {

namespace {

class QtDialogs : public DialogService {
  public:
    Button messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                      std::string_view text) override {
        QMessageBox box(owner);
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
        if (kind == BoxKind::Question) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
            case QMessageBox::Yes:
                return Button::Yes;
            case QMessageBox::No:
                return Button::No;
            case QMessageBox::Ok:
                return Button::Ok;
            default:
                return Button::Closed;
        }
    }

    std::string chooseFile(QWidget* owner, const FileRequest& request) override {
        QStringList filters;
        for (const FileFilter& f : request.filters) {
            // Linux names are case-sensitive: "*.dbf" must also find "CONTACT1.DBF".
            QStringList patterns;
            for (const QString& p : toQt(f.patterns).split(';', Qt::SkipEmptyParts)) {
                patterns << p.toLower() << p.toUpper();
            }
            patterns.removeDuplicates();
            filters << QStringLiteral("%1 (%2)").arg(toQt(f.description), patterns.join(' '));
        }
        QString start = toQt(request.folder);
        if (!request.fileName.empty()) start += QLatin1Char('/') + toQt(request.fileName);
        const QString title = toQt(request.title);
        const QString filter = filters.join(QStringLiteral(";;"));
        QString chosen = request.save ? QFileDialog::getSaveFileName(owner, title, start, filter)
                                      : QFileDialog::getOpenFileName(owner, title, start, filter);
        return fromQt(chosen);
    }

    std::string chooseFolder(QWidget* owner, std::string_view title,
                             std::string_view start) override {
        return fromQt(QFileDialog::getExistingDirectory(owner, toQt(title), toQt(start)));
    }

    std::optional<std::string> inputText(QWidget* owner, std::string_view title,
                                         std::string_view prompt,
                                         std::string_view initial) override {
        bool ok = false;
        QString text = QInputDialog::getText(owner, toQt(title), toQt(prompt), QLineEdit::Normal,
                                             toQt(initial), &ok);
        if (!ok) return std::nullopt;
        return fromQt(text);
    }

    bool printerSetup(QWidget* owner, PrinterSetup& setup) override {
        QPrinter printer(QPrinter::HighResolution);
        if (!setup.device.empty()) printer.setPrinterName(toQt(setup.device));
        printer.setCopyCount(setup.copies);
        printer.setPageOrientation(setup.orientation == 1 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
        printer.setPageSize(QPageSize(QPageSize::id(setup.paperSize)));
        QPrintDialog dialog(&printer, owner);
        if (dialog.exec() != QDialog::Accepted) return false;
        setup.device = fromQt(printer.printerName());
        setup.copies = printer.copyCount();
        setup.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
        setup.paperSize = QPageSize::windowsId(printer.pageLayout().pageSize().id());
        return true;
    }
};

DialogService* installed = nullptr;

}  // namespace

DialogService& dialogs() {
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void setDialogs(DialogService* service) {
    installed = service;
}

ScriptedDialogs::ScriptedDialogs() : previous_(installed) {
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(previous_);
}

namespace {

template <typename T>
T takeFront(std::vector<T>& queue, T whenEmpty) {
    if (queue.empty()) return whenEmpty;
    T front = std::move(queue.front());
    queue.erase(queue.begin());
    return front;
}

}  // namespace

Button ScriptedDialogs::messageBox(QWidget*, BoxKind kind, std::string_view title,
                                   std::string_view text) {
    calls_.push_back({"box", kind, std::string(title), std::string(text)});
    return takeFront(boxes_, Button::Closed);
}

std::string ScriptedDialogs::chooseFile(QWidget*, const FileRequest& request) {
    calls_.push_back({"file", BoxKind::Information, request.title, request.folder});
    return takeFront(files_, std::string());
}

std::string ScriptedDialogs::chooseFolder(QWidget*, std::string_view title,
                                          std::string_view start) {
    calls_.push_back({"folder", BoxKind::Information, std::string(title), std::string(start)});
    return takeFront(folders_, std::string());
}

std::optional<std::string> ScriptedDialogs::inputText(QWidget*, std::string_view title,
                                                      std::string_view prompt, std::string_view) {
    calls_.push_back({"input", BoxKind::Information, std::string(title), std::string(prompt)});
    return takeFront(inputs_, std::optional<std::string>());
}

bool ScriptedDialogs::printerSetup(QWidget*, PrinterSetup& setup) {
    calls_.push_back({"printer", BoxKind::Information, setup.device, std::string()});
    std::optional<PrinterSetup> answer = takeFront(printerSetups_, std::optional<PrinterSetup>());
    if (!answer) return false;
    setup = *answer;
    return true;
}

}  // namespace gui
