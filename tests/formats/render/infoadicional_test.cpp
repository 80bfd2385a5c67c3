// The additional-information window over a record with labels, values and two references, one
// of them to a file that is not there.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "formats/widgets/additional_info.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "tests/formats/formats_test_support.h"

namespace formats {
namespace {

class InfoWindowTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        createCompanyTables({41, 42});
        texts_.set("COMUN", "NO_EXISTE_FICHERO", "No existe %1");
    }
};

TEST_F(InfoWindowTest, LabelsValuesAndReferencesAsTheUserSeesThem) {
    writeBytes(root_ / "factura.pdf", "x");
    const std::string present = os::toWindows(root_ / "factura.pdf");
    {
        CLINFOADICIONAL info("C", 1);
        std::vector<std::pair<std::string, std::string>> rows(CLINFOADICIONAL::kLetters);
        rows[0] = {"Color", "Rojo"};
        rows[2] = {"Proveedor", "Tejidos del Norte"};
        info.GRABA(1, rows, std::vector<std::string>{present, "C:\\Docs\\perdida.pdf"});
    }
    VEINFOADICIONAL window;
    window.SETUP("C", 1);
    window.resize(window.sizeHint().expandedTo(window.size()));
    window.show();
    auto* list = static_cast<QTreeWidget*>(window.control("LV"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // References are stored in the suite's Windows form and shown in this system's own.
    EXPECT_EQ(gui::fromQt(list->topLevelItem(0)->text(0)),
              "factura.pdf [ " + os::displayPath(os::toWindows(root_) + "\\") + " ]");
    EXPECT_EQ(gui::fromQt(list->topLevelItem(1)->text(0)),
              "No existe perdida.pdf [ " + os::displayPath("C:\\Docs\\") + " ]");
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(list->topLevelItem(row)->text(0).contains('\\')) << row;
    EXPECT_EQ(window.FMVARIABLE("C"), "Tejidos del Norte");
    // Labels are editable only while the box is ticked: it is not, labels exist.
    const rt::Symbol grid{"DLV"};
    EXPECT_EQ(window.GRIDSIEDITAMOS(grid, 1, rt::Value(rt::Symbol{"ETIQUETA"})), false);
    EXPECT_EQ(window.GRIDSIEDITAMOS(grid, 1, rt::Value(rt::Symbol{"DATO"})), true);
    window.GRIDPONVALOR(grid, 2, rt::Value(rt::Symbol{"DATO"}), rt::Value("Nuevo"));
    window.GRABA(1);
    EXPECT_EQ(CLINFOADICIONAL("C", 1).ADATOS[1], "Nuevo");
    EXPECT_TRUE(window.grab().save(
        QString::fromStdString((outputFolder() / "formats-infoadicional.png").string())));
}

// The file dialog answers a native path in the suite's code page: a document whose folder and
// name hold "ñ" and "€" is referenced in the suite's Windows form and shown by its own name.
TEST_F(InfoWindowTest, ADocumentNamedWithAccentsIsReferencedWhereItIs) {
    const std::filesystem::path folder = root_ / "Año ñ €";
    std::filesystem::create_directories(folder);
    writeBytes(folder / "Señal €.pdf", "x");
    VEINFOADICIONAL window;
    window.SETUP("C", 1);
    dialogs_.answerFile(rt::cp::utf8ToAnsi((folder / "Señal €.pdf").string()));
    window.NUEVO();
    auto* list = static_cast<QTreeWidget*>(window.control("LV"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(gui::fromQt(list->topLevelItem(0)->text(0)),
              rt::cp::utf8ToAnsi("Señal €.pdf [ ") + os::displayPath(os::toWindows(folder) + "\\") +
                  " ]");
    window.GRABA(1);
    EXPECT_EQ(CLINFOADICIONAL("C", 1).AEXTERNOS,
              std::vector<std::string>{os::toWindows(folder / "Señal €.pdf")});
}

}  // namespace
}  // namespace formats
