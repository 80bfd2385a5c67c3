// A window's own control put in the place of a control of its resource, used through real
// widgets: Tab has to reach it where it reached the resource's control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/take_place.h"

namespace {

struct PlaceCase {
    gui::ControlKind kind;  // what the resource puts in the place
    bool hidden;            // the window hid it before the swap
};

class GuiPlaceholder : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GuiPlaceholder, TheReplacementKeepsPlaceFontNameAndTabOrder) {
    const PlaceCase c = GetParam();
    gui::DialogResource r{.name = "VPRUEBA", .width = 200, .height = 80};
    r.font = {"MS Sans Serif", 8};
    r.controls = {
        gui::control(gui::ControlKind::Edit, 100, "ANTES", "", 4, 4, 60, 12, gui::kTabStop),
        gui::control(c.kind, 101, "SITIO", "", 4, 20, 120, 30, 0,
                     gui::FontSpec{"Times New Roman", 12, true}),
        gui::control(gui::ControlKind::Edit, 102, "DESPUES", "", 4, 56, 60, 12, gui::kTabStop)};
    QDialog dialog;
    auto controls = gui::buildDialog(&dialog, r);
    QWidget* place = controls.at("SITIO");
    if (c.hidden) place->hide();
    const QRect geometry = place->geometry();
    const QFont font = place->font();

    auto* own = gui::takePlace(controls, "SITIO", new QLineEdit(&dialog));
    EXPECT_EQ(controls.at("SITIO"), own);
    EXPECT_EQ(own->objectName(), "SITIO");
    EXPECT_EQ(own->geometry(), geometry);
    EXPECT_EQ(own->font(), font);
    EXPECT_EQ(dialog.findChildren<QWidget*>().size(), 3);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(own->isVisible(), !c.hidden);
    controls.at("ANTES")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.hidden ? controls.at("DESPUES") : own);
    if (c.hidden) return;
    QTest::keyClick(own, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), controls.at("DESPUES"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GuiPlaceholder,
                         ::testing::Values(PlaceCase{gui::ControlKind::Custom, false},
                                           PlaceCase{gui::ControlKind::Edit, false},
                                           PlaceCase{gui::ControlKind::Custom, true}));

}  // namespace
