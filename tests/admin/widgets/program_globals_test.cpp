// The one reset point every test runs before and after it puts back a process-wide value of each
// layer: every value is set away from its start, then reset and checked.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "common/arrays.h"
#include "common/info_bag.h"
#include "common/services.h"
#include "controls/edit/masked_text.h"
#include "data/globals.h"
#include "formats/document_formats.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "printing/preview_launcher.h"
#include "reports/report_engine.h"
#include "startup/parametros.h"
#include "startup/widgets/window_translation.h"
#include "tests/common/fake_translator.h"
#include "tests/support/program_globals.h"
#include "windows/data_dialog.h"

namespace {

// Answers for the single section VPRUEBA, and gives an empty string for any key but V_TITULO, so a
// changed title can only come from here.
class TitleTexts : public startup::SectionSource {
  public:
    bool hasSection(std::string_view section) const override { return section == "VPRUEBA"; }
    std::string value(std::string_view, std::string_view key) const override {
        return key == "V_TITULO" ? "Traducido" : "";
    }
};

// Does nothing when called; the test needs only its address, to tell whether it is still the
// installed output.
class NoOutput : public formats::DocumentOutput {
  public:
    void preview(QWidget*, const std::string&, data::JSERVER&, JPRINT&, bool) override {}
};

// A window named for the texts' section, titled by them while they are installed.
std::string titleGiven() {
    // A new window on each call starts from "Original", so a title translated by an earlier call
    // cannot carry over into the next check.
    QWidget window;
    window.setObjectName("VPRUEBA");
    window.setWindowTitle("Original");
    startup::W(&window);
    return gui::fromQt(window.windowTitle());
}

TEST(ProgramGlobals, TheResetPointPutsBackAValueOfEveryLayer) {
    FakeTranslator texts;
    texts.set("COMUN", "SI", "Vale");
    TitleTexts titles;
    NoOutput output;
    // The starting root is read before it is changed, as the reset is compared with whatever it
    // was and not with a fixed path.
    const std::filesystem::path startRoot = os::driveRoot();

    // One value of each layer, from the platform up.
    rt::settings().century = true;
    os::setDriveRoot("/elsewhere");
    GDIGITOSCUENTA = 9;
    GINFO.MAS("DOCUMENTO", "Factura 1");
    common::installTranslator(&texts);
    GRAIZ = "c:\\otra\\";
    data::setCompanyPath("c:\\otra\\EMP\\");
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::setWindowTexts(&titles);
    // Proves that the installed texts really reach a window; without this, finding "Original"
    // after the reset would say nothing.
    ASSERT_EQ(titleGiven(), "Traducido");
    controls::flipInsertToggle();
    windows::GAYUDALANZADA = true;
    printing::setPreviewLauncher([](const printing::PreviewRequest&) {});
    formats::installDocumentOutput(&output);
    reports::setReportDialogOpener([](reports::ReportRequest) {});

    // The translator, the titles and the output were installed by address and are locals of this
    // test, so the reset must also let go of them before they are destroyed.
    testsupport::resetProgramGlobals();

    EXPECT_FALSE(rt::settings().century);
    EXPECT_EQ(os::driveRoot(), startRoot);
    EXPECT_EQ(GDIGITOSCUENTA, 7);
    EXPECT_EQ(GINFO.VALOR("DOCUMENTO"), "");
    // With the fake gone, the default translator hands back the key itself, "SI", where the fake
    // would have answered "Vale".
    EXPECT_EQ(common::translator().text("COMUN", "SI"), "SI");
    EXPECT_EQ(GRAIZ, "");
    EXPECT_EQ(data::companyPath(), "");
    EXPECT_EQ(startup::GPARAMETROS, nullptr);
    EXPECT_EQ(titleGiven(), "Original");
    EXPECT_FALSE(controls::insertToggle());
    EXPECT_FALSE(windows::GAYUDALANZADA);
    // showPreview returns false when no launcher is installed, which is how the removal is seen
    // from outside.
    EXPECT_FALSE(printing::showPreview({}));
    EXPECT_NE(&formats::documentOutput(), &output);
    EXPECT_FALSE(reports::reportDialogInstalled());
}

}  // namespace
