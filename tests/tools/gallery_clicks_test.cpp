// Every window the gallery offers, over a demo installation, clicked as a person clicks: the
// mouse goes to the window system at the centre of each button a person can see and use, on
// every page of every tab, and the button must be what lies there and must take the click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "merge/widgets/install.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "startup/widgets/start.h"
#include "tests/support/installation_test.h"
#include "tools/gallery/gallery.h"

namespace {

std::vector<std::string> galleryNames() {
    std::vector<std::string> names;
    for (const gallery::Entry& e : gallery::entries())
        names.push_back(e.name);
    return names;
}

std::string describe(const QWidget* w) {
    if (!w) return "nothing";
    std::string d = w->metaObject()->className();
    if (!w->objectName().isEmpty()) d += " " + w->objectName().toStdString();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        d += " \"" + b->text().toStdString() + "\"";
    return d;
}

// The buttons a person sees and can press; check boxes and radio buttons are fields.
std::vector<QAbstractButton*> usableButtons(QWidget* window) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
        if (b->window() != window || !b->isVisible() || !b->isEnabled()) continue;
        if (b->visibleRegion().isEmpty()) continue;  // scrolled out of sight
        buttons.push_back(b);
    }
    return buttons;
}

// Counts the presses of the left button that reach the object it watches.
class MouseWatch : public QObject {
  public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            ++presses;
        return false;
    }
};

// Nobody answers here: whatever a click opens over the window (a modal dialog, a menu, another
// window) is closed again, so the next button can be clicked.
void closeAllBut(QWidget* window) {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

class GalleryClicks : public testsupport::InstallationTest,
                      public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "galleryXXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        const std::string failure = testsupport::makeDemoInstallation(root_, true);
        ASSERT_EQ(failure, "");
        merge::installWindows();
        context_.root = os::toWindows(root_);
        if (!context_.root.ends_with("\\")) context_.root += "\\";
        ASSERT_TRUE(startup::openInstallation(context_.root, 1, &dialogs_));
        for (const gallery::Entry& e : gallery::entries())
            if (e.name == GetParam()) entry_ = e;
        watch_ = std::make_unique<QTimer>();
        QObject::connect(watch_.get(), &QTimer::timeout, [this] {
            closeAllBut(window_);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != window_ && w->isVisible() && !qobject_cast<QMenu*>(w) &&
                    !w->inherits("QTipLabel"))
                    w->close();
        });
        watch_->start(10);
    }
    void TearDown() override {
        watch_.reset();
        delete window_.data();
        InstallationTest::TearDown();
    }

    // The window as the gallery opens it, on the page `view` names (a tab widget of the window
    // and one of its pages; none at first). False when the window cannot be opened again.
    bool open(int tabs, int page) {
        if (window_ && window_->isVisible()) return true;
        delete window_.data();
        window_ = entry_.make(context_);
        if (!window_) return false;
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_)) return false;
        const QList<QTabWidget*> all = window_->findChildren<QTabWidget*>();
        if (tabs >= 0 && tabs < all.size()) all[tabs]->setCurrentIndex(page);
        QApplication::processEvents();
        return window_ != nullptr;
    }

    // Clicks every usable button of the view; what went wrong, one line a button.
    std::vector<std::string> clickEveryButton(int tabs, int page) {
        std::vector<std::string> faults;
        for (size_t i = 0;; ++i) {
            if (!open(tabs, page)) break;
            const std::vector<QAbstractButton*> buttons = usableButtons(window_);
            if (i >= buttons.size()) break;
            QPointer<QAbstractButton> button = buttons[i];
            const std::string name = describe(button);
            const QPoint centre = button->mapTo(window_, button->rect().center());
            QWidget* hit = window_->childAt(centre);
            if (hit != button && !button->isAncestorOf(hit)) {
                faults.push_back(name + ": " + describe(hit) + " lies over its centre");
                continue;
            }
            QSignalSpy pressed(button.data(), &QAbstractButton::pressed);
            QSignalSpy clicked(button.data(), &QAbstractButton::clicked);
            MouseWatch watch;
            button->installEventFilter(&watch);
            const auto* push = qobject_cast<QPushButton*>(button.data());
            // A button with a menu opens it on the press and is never clicked.
            const bool menu = push && push->menu();
            try {
                QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, centre);
            } catch (const std::exception& e) {
                faults.push_back(name + ": the click threw " + e.what());
            }
            if (watch.presses != 1) faults.push_back(name + ": the press did not reach it");
            // A button that acts on the press itself emits nothing; one that Qt presses must
            // also be clicked.
            else if (pressed.count() == 1 && !menu && clicked.count() != 1)
                faults.push_back(name + ": pressed but never clicked");
            if (button) button->removeEventFilter(&watch);
            QApplication::processEvents();
        }
        return faults;
    }

    gui::ScriptedDialogs dialogs_;
    gallery::Context context_;
    gallery::Entry entry_;
    QPointer<QWidget> window_;
    std::unique_ptr<QTimer> watch_;
};

TEST_P(GalleryClicks, EveryButtonTakesTheMouse) {
    ASSERT_TRUE(entry_.make) << "no gallery window " << GetParam();
    std::vector<std::string> faults = clickEveryButton(-1, 0);
    // Then every page of every tab, each tab's pages as a person turns them.
    for (int tabs = 0;; ++tabs) {
        if (!open(-1, 0)) break;
        const QList<QTabWidget*> all = window_->findChildren<QTabWidget*>();
        if (tabs >= all.size()) break;
        const int pages = all[tabs]->count();
        for (int page = 0; page < pages; ++page)
            for (const std::string& f : clickEveryButton(tabs, page))
                faults.push_back("page " + std::to_string(page) + " of tab " +
                                 std::to_string(tabs) + ", " + f);
    }
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << GetParam() << ":\n" << all;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryClicks, ::testing::ValuesIn(galleryNames()), testName);

using GalleryTips = GalleryClicks;

// A tooltip tells a person what a control does: none is a lone letter or sign, such as the
// placeholder caption of a button that shows a picture instead.
TEST_P(GalleryTips, NoTooltipIsALoneCharacter) {
    ASSERT_TRUE(entry_.make) << "no gallery window " << GetParam();
    ASSERT_TRUE(open(-1, 0));
    for (QWidget* w : window_->findChildren<QWidget*>()) {
        const QString tip = w->toolTip().trimmed();
        if (w->isVisible() && tip.size() == 1)
            ADD_FAILURE() << describe(w) << " shows the tooltip \"" << tip.toStdString() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryTips, ::testing::ValuesIn(galleryNames()), testName);

// What a person can type into: every visible, enabled, writable text of the window, by widget.
std::map<QWidget*, QString> typedTexts(QWidget* window) {
    std::map<QWidget*, QString> texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly()) texts[w] = e->text();
        if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && !e->isReadOnly())
            texts[w] = e->toPlainText();
    }
    return texts;
}

using GalleryKeys = GalleryClicks;

// Alt with a letter is a command key: where no command of the window takes it, it types nothing,
// neither into the field that has the focus nor into a grid cell it would start editing.
TEST_P(GalleryKeys, AnAltLetterNoCommandTakesTypesNothing) {
    ASSERT_TRUE(entry_.make) << "no gallery window " << GetParam();
    ASSERT_TRUE(open(-1, 0));
    std::vector<QPointer<QWidget>> targets{QApplication::focusWidget()};
    for (const auto& [w, text] : typedTexts(window_))
        targets.emplace_back(w);
    ASSERT_NE(targets.front(), nullptr) << "nothing has the focus";
    for (const QPointer<QWidget>& target : targets) {
        if (!open(-1, 0) || !target || !target->isVisible()) continue;
        target->setFocus(Qt::TabFocusReason);
        const std::map<QWidget*, QString> before = typedTexts(window_);
        QTest::keyClick(target, Qt::Key_Q, Qt::AltModifier);
        QApplication::processEvents();
        if (!window_ || !window_->isVisible()) continue;
        EXPECT_EQ(typedTexts(window_), before) << describe(target) << " took Alt+Q as typing";
    }
}

INSTANTIATE_TEST_SUITE_P(TextWindows, GalleryKeys,
                         ::testing::Values("reports", "dialog", "list", "caption_editor", "vjmemo",
                                           "edits", "pgc_lookup", "veavisos"),
                         testName);

}  // namespace
