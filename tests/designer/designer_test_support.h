/*
 * Drives a real DesignerWindow with both of its outlets replaced: the shell handed to its
 * constructor, and the sheet editors registered in SetUp. A test calls open() first, because
 * view(), order(), box() and mark() all go through window_, which is null until then. open()
 * builds the sheet, lets the window read it through SETUP and fixes the zoom, client size and page
 * extent. The test then places boxes and marks, calls the view's methods, and checks the sheet,
 * the view's state or the calls the fakes recorded.
 */
#pragma once
// A designer over a small sheet without any window: a fake shell that records what the window
// would show, a page geometry of A4 at 100 %, and boxes set by hand where a paint would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/dialog_result.h"
#include "designer/designer_window.h"
#include "formats/sheet_editors.h"
#include "tests/formats/formats_test_support.h"
#include "tests/formats/sample_invoice.h"

namespace designer::testing {

using formats::testing::sheetLine;

// Fixed two decimals make positions comparable as text: 5 gives "5.00".
inline std::string fix2(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Menus, zooms and areas are appended, so tests can check their number and order; the caption and
// each button keep only the latest value.
struct FakeShell : DesignerShell {
    std::vector<std::pair<rt::Value, int32_t>> menus;
    std::vector<int32_t> zooms;
    std::string caption;
    int ended = 0;
    int repaints = 0;
    std::vector<std::array<int32_t, 4>> areas;  // client rectangles painted again
    std::map<int32_t, bool> buttons;
    // What ORDENAR answers, whatever list it is offered; empty unless a test fills it.
    std::optional<std::vector<int32_t>> reorder;
    void CAPTION(const std::string& c) override { caption = c; }
    void MENU(const rt::Value& items, int32_t first) override { menus.emplace_back(items, first); }
    void ENDDIALOG() override { ++ended; }
    void REPINTA() override { ++repaints; }
    void REPINTAAREA(int32_t l, int32_t t, int32_t r, int32_t b) override {
        areas.push_back({l, t, r, b});
    }
    void BOTON(int32_t n, bool on) override { buttons[n] = on; }
    void ZOOM(int32_t n) override { zooms.push_back(n); }
    std::optional<std::vector<int32_t>> ORDENAR(
        const std::vector<std::pair<std::string, std::string>>&) override {
        return reorder;
    }
};

// Editors that answer as scripted and record their calls.
struct FakeEditors : formats::SheetEditors {
    // Shared by the five EDITA calls. The default 0 acts as a cancelled edit; tests set 2 for an
    // accepted one.
    int32_t answer = 0;
    std::vector<std::string> calls;
    int32_t EDITALINEAS(formats::FORMATOHOJA&, int32_t k, int32_t n, double, double, double,
                        double) override {
        calls.push_back("lineas " + std::to_string(k) + " " + std::to_string(n));
        return answer;
    }
    int32_t EDITATEXTOS(formats::FORMATOHOJA&, int32_t k, int32_t n, double f, double c,
                        double) override {
        // Row and column are recorded too, so a test can check the position proposed for a new
        // text, as in "textos 4 0 64.00 1.00".
        calls.push_back("textos " + std::to_string(k) + " " + std::to_string(n) + " " + fix2(f) +
                        " " + fix2(c));
        return answer;
    }
    int32_t EDITAAPUNTES(formats::FORMATOHOJA&, int32_t n, double, double) override {
        calls.push_back("apuntes " + std::to_string(n));
        return answer;
    }
    int32_t EDITAVARIABLES(formats::FORMATOHOJA&, int32_t n, double, double, double) override {
        calls.push_back("variables " + std::to_string(n));
        return answer;
    }
    int32_t EDITAGRAFICOS(formats::FORMATOHOJA&, int32_t n, double, double, double, double,
                          double) override {
        calls.push_back("graficos " + std::to_string(n));
        return answer;
    }
    std::optional<formats::CLGENCUADRO> VGENCUADRO(QWidget*, formats::FORMATOHOJA&) override {
        return std::nullopt;
    }
};

// Rows 5, 8 and 11, all at column 3 with width 10. Once opened, the tests address these texts as
// orders 2, 3 and 4.
inline std::string threeTexts() {
    return sheetLine("TEXTO", "Uno|5|3|10|2|1|1|1|1|0|0|A") +
           sheetLine("TEXTO", "Dos|8|3|10|2|1|1|1|1|0|0|A") +
           sheetLine("TEXTO", "Tres|11|3|10|2|1|1|1|1|0|0|A");
}

class DesignerTest : public formats::testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        // The registration keeps the address of a member, so it is of use only while this fixture
        // lives.
        formats::installSheetEditors(&editors_);
    }

    // The designer open over a sheet of this stored text.
    void open(const std::string& text, std::vector<formats::CLAPUFORM> fields = {},
              bool editable = true) {
        sheet_ = std::make_unique<formats::FORMATOHOJA>(nullptr, text, fields);
        window_ = std::make_unique<DesignerWindow>(shell_);
        window_->SETUP("Hoja", *sheet_, editable, 0);
        ViewGeometry& g = view().geo;
        g.zoom = 100;
        g.clientWidth = 800;
        g.clientHeight = 600;
        // Multiplying before dividing keeps the hundredths: 208200 * 100 / 64 gives 325312 in
        // whole numbers, and the rows come to exactly 461250.
        g.colW100 = (210000 - 1800) * 100 / 64;
        g.rowH100 = (297000 - 1800) * 100 / 64;
    }
    DesignerView& view() { return *window_->OVISTA; }
    formats::DesignerOrder& order(int32_t n) { return view().orden(n); }
    void box(int32_t n, int32_t l, int32_t t, int32_t r, int32_t b) {
        order(n).nIzq = l;
        order(n).nSup = t;
        order(n).nDer = r;
        order(n).nInf = b;
    }
    // The index of the order of kind k and number n.
    int32_t indexOf(int32_t k, int32_t n) {
        // Orders are numbered from 1, so the vector index is raised by one and 0 is left to mean
        // not found.
        for (size_t i = 0; i < view().AORDENES.size(); ++i)
            if (view().AORDENES[i].nClase == k && view().AORDENES[i].nNumero == n)
                return static_cast<int32_t>(i + 1);
        return 0;
    }
    // 2 is the principal element, 1 another marked one, 0 unmarked.
    void mark(int32_t n, int32_t m) { order(n).nMarca = m; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : sheet_->ATEXTOS)
            out.push_back(t.CTEXTO + "@" + fix2(t.DFILA));
        return out;
    }

    FakeShell shell_;
    FakeEditors editors_;
    // Declared before window_, so it is destroyed after the window that works on it.
    std::unique_ptr<formats::FORMATOHOJA> sheet_;
    std::unique_ptr<DesignerWindow> window_;
};

}  // namespace designer::testing
