// VALTLISTA driven by keys and the mouse, and ALTLISTA through the dialog service.
#include <QPushButton>
#include <QTest>

#include "common/dialog_result.h"
#include "dialogs/install.h"
#include "dialogs/pick_list_window.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/codepage.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "windows/jgride.h"

namespace dialogs {
namespace {

using controls::testing::ControlsTest;
using testing::keepScreenshot;
using testing::whenShown;

using PickListWindowTest = ControlsTest;

rt::Value countries() {
    rt::Value rows = rt::Value::array();
    for (const char* name : {"Alemania", "Bélgica", "España", "Francia", "Italia", "Portugal"}) {
        const std::string ansi = rt::cp::utf8ToAnsi(name);
        rows.add(rt::Value::array({ansi, ansi.substr(0, 2)}));
    }
    return rows;
}

rt::Value twoColumns() {
    return rt::Value::array({rt::Value::array({20, 2}), rt::Value::array({4, 1})});
}

VALTLISTA* pickList(QWidget* w) {
    auto* d = dynamic_cast<VALTLISTA*>(w);
    EXPECT_NE(d, nullptr);
    return d;
}

TEST_F(PickListWindowTest, EmptyRowsShowNothing) {
    EXPECT_EQ(ALTLISTA(nullptr, rt::Value::array(), rt::Value(10), "Nada").asInt(), 0);
    EXPECT_EQ(ALTLISTA(nullptr, rt::Value::array(), rt::Value(10), "Nada", true).len(), 0u);
    EXPECT_EQ(
        ALTLISTAMULTIPLE(nullptr, rt::Value::array(), rt::Value(10), "Nada", rt::Value(true)).len(),
        0u);
}

TEST_F(PickListWindowTest, SingleChoiceByKeys) {
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        EXPECT_EQ(d->windowTitle(), "Países");
        QTest::keyClick(d->grid(), Qt::Key_Down);
        QTest::keyClick(d->grid(), Qt::Key_F);  // "Francia"
        keepScreenshot(d, "altlista_single.png");
        QTest::keyClick(d->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(ALTLISTA(nullptr, countries(), twoColumns(), rt::cp::utf8ToAnsi("Países")).asInt(),
              4);

    whenShown([](QWidget* w) { QTest::keyClick(pickList(w)->grid(), Qt::Key_Escape); });
    EXPECT_EQ(ALTLISTA(nullptr, countries(), twoColumns(), "x").asInt(), 0);
    // Closed from the title bar: no choice.
    whenShown([](QWidget* w) { w->close(); });
    EXPECT_EQ(ALTLISTA(nullptr, countries(), twoColumns(), "x").asInt(), 0);
}

TEST_F(PickListWindowTest, RightClickAsksBeforeChoosing) {
    gui::ScriptedDialogs scripted;
    scripted.answerBox(gui::Button::No);
    scripted.answerBox(gui::Button::Yes);
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        d->GRIDBOTONDERECHO(rt::Symbol{"DLV"});
        EXPECT_TRUE(d->isVisible());  // "No" leaves it open
        QTest::keyClick(d->grid(), Qt::Key_Down);
        d->GRIDBOTONDERECHO(rt::Symbol{"DLV"});
    });
    EXPECT_EQ(ALTLISTA(nullptr, countries(), twoColumns(), "x").asInt(), 2);
    EXPECT_EQ(scripted.calls("box").size(), 2u);
}

TEST_F(PickListWindowTest, MultipleChoiceTicksAndAccepts) {
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        ASSERT_NE(d->acceptButton(), nullptr);
        EXPECT_EQ(d->acceptButton()->text(), "&Aceptar");
        EXPECT_EQ(d->acceptButton()->geometry().bottom(), d->height() - 1);
        QTest::keyClick(d->grid(), Qt::Key_Down);
        QTest::keyClick(d->grid(), Qt::Key_Space);  // ticks "Bélgica"
        d->GRIDDOBLECLICK(rt::Symbol{"DLV"});       // and takes it off again
        QTest::keyClick(d->grid(), Qt::Key_Space);
        QTest::keyClick(d->grid(), Qt::Key_Down);
        keepScreenshot(d, "altlista_multiple.png");
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
    });
    const rt::Value chosen =
        ALTLISTAMULTIPLE(nullptr, countries(), twoColumns(), "Varios", rt::Value::array({5, 1}));
    ASSERT_EQ(chosen.len(), 3u);
    EXPECT_EQ(chosen[1].asInt(), 1);
    EXPECT_EQ(chosen[2].asInt(), 2);
    EXPECT_EQ(chosen[3].asInt(), 5);
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(PickListWindowTest, TickedRowsArePaintedGrey) {
    VALTLISTA d(nullptr);
    d.SETUP(countries(), twoColumns(), "x", true, rt::Value::array({2}));
    windows::RowColours colours;
    d.list().table().GOTO(2);
    d.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, false, colours);
    EXPECT_EQ(colours.TMPCOLORFONDO, PickList::kTickedRowColour);
    windows::RowColours current;
    d.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, true, current);
    EXPECT_EQ(current.TMPCOLORFONDO, 0u);
}

TEST_F(PickListWindowTest, ServiceRoutesThePickList) {
    SuiteDialogs service;
    gui::PickRequest request;
    request.caption = "Bandas";
    request.rows = {{"Cabecera"}, {"Detalle"}, {"Pie"}};
    request.widths = {25};
    request.multiple = true;
    request.tickAll = true;
    whenShown([](QWidget* w) { QTest::mouseClick(pickList(w)->acceptButton(), Qt::LeftButton); });
    EXPECT_EQ(service.pickRows(nullptr, request), (std::vector<int64_t>{1, 2, 3}));
    request.multiple = false;
    whenShown([](QWidget* w) {
        QTest::keyClick(pickList(w)->grid(), Qt::Key_End);
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(service.pickRows(nullptr, request), (std::vector<int64_t>{3}));
    // The one-column list of lines.
    whenShown([](QWidget* w) {
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Down);
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Return);
    });
    gui::PickRequest lines;
    lines.caption = "Tipo";
    lines.rows = {{"Cartas"}, {"Etiquetas"}};
    lines.widths = {9};
    EXPECT_EQ(service.pickRows(nullptr, lines), std::vector<int64_t>{2});
}

}  // namespace
}  // namespace dialogs
