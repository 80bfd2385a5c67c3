#include "platform/gui/dialog_service.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "platform/gui/text.h"

namespace gui {

Button QtDialogs::messageBox(QWidget* owner, BoxKind kind, std::string_view title,
                             std::string_view text) {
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

std::string QtDialogs::chooseFile(QWidget* owner, const FileRequest& request) {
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

std::string QtDialogs::chooseFolder(QWidget* owner, std::string_view title,
                                    std::string_view start) {
    return fromQt(QFileDialog::getExistingDirectory(owner, toQt(title), toQt(start)));
}

std::optional<std::string> QtDialogs::inputText(QWidget* owner, std::string_view title,
                                                std::string_view prompt, std::string_view initial) {
    bool ok = false;
    QString text = QInputDialog::getText(owner, toQt(title), toQt(prompt), QLineEdit::Normal,
                                         toQt(initial), &ok);
    if (!ok) return std::nullopt;
    return fromQt(text);
}

// The window system's own rendering of the warning; the controls layer shows its own window.
WarningAnswer QtDialogs::warning(QWidget* owner, std::string_view text, bool canCancel) {
    QMessageBox box(owner);
    box.setWindowTitle(QStringLiteral("Advertencia"));
    box.setIcon(QMessageBox::Warning);
    box.setText(toQt(text));
    QPushButton* cancel =
        canCancel ? box.addButton(QStringLiteral("&Si, cancelar"), QMessageBox::RejectRole)
                  : nullptr;
    QPushButton* goOn = box.addButton(QStringLiteral("&Continuar"), QMessageBox::AcceptRole);
    box.setDefaultButton(cancel ? cancel : goOn);
    auto* again = new QCheckBox(QStringLiteral("No volver a mostrar esta advertencia"));
    box.setCheckBox(again);
    box.exec();
    return {box.clickedButton() != goOn, again->isChecked()};
}

namespace {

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

WarningAnswer ScriptedDialogs::warning(QWidget*, std::string_view text, bool canCancel) {
    calls_.push_back({"warning", BoxKind::Warning, canCancel ? "cancel" : "", std::string(text)});
    return takeFront(warnings_, WarningAnswer{});
}

}  // namespace gui
