#pragma once
// The report engine's tests on the tests' installation, its root as the open company's folder,
// with translation texts, scripted dialogs, a recording preview, and a caller whose records are
// given as rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/files.h"
#include "common/numbers.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "printing/page_orders.h"
#include "printing/preview_launcher.h"
#include "reports/report_engine.h"
#include "tests/common/fake_translator.h"
#include "tests/support/byte_files.h"
#include "tests/support/installation_test.h"
#include "tests/support/test_output.h"

namespace reports::testing {

// One record of a test caller: its code, control text (code 2) and values by key.
struct Row {
    Row(int c, std::vector<rt::Value> v = {}, std::string d = {})
        : code(c), values(std::move(v)), dcon(std::move(d)) {}
    int code = 1;
    std::vector<rt::Value> values;  // in the order of the caller's columns
    std::string dcon;               // control text (code 2) or per-record control text
};

inline CLCOLREPORT column(std::string key, std::string type, std::string header, double mm,
                          int decimals = 0, bool sum = false) {
    CLCOLREPORT c = CLCOLREPORT::of(false, std::move(key), std::move(type), std::move(header), mm);
    c.NDECIMALES = decimals;
    c.SISUMAR = sum;
    return c;
}

// A preview that records what it was shown, and builds every pending page on request.
struct RecordedPreview {
    std::string title;
    int64_t pages = 0;
    std::vector<bool> pendingAtOpen;
    std::vector<printing::Page> shown;  // every page, built through the builder when pending
    std::vector<std::string> texts;     // the same pages' texts
};

class ReportsTest : public testsupport::InstallationTest {
  protected:
    // A text-lines table LINEAS of {text, form number, rule} rows.
    static void makeTextLines(const std::vector<std::tuple<std::string, int, int>>& lines) {
        dbf::WorkArea::create(
            data::tablePath("LINEAS"),
            {{"TEXTO", 'C', 60, 0}, {"NUMFORM", 'N', 2, 0}, {"LINEA", 'N', 2, 0}});
        data::JSERVER t("LINEAS");
        for (const auto& [text, form, rule] : lines) {
            t.APPEND();
            t.FIELDPUT("TEXTO", rt::Value(text));
            t.FIELDPUT("NUMFORM", rt::Value(form));
            t.FIELDPUT("LINEA", rt::Value(rule));
        }
        t.CLOSE();
    }

    void SetUp() override {
        InstallationTest::SetUp();
        std::filesystem::create_directories(root_ / "exten" / "report");
        // The tests' tables and files lie in the root itself, where bare table names open.
        data::setCompanyPath(GRAIZ);
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
        common::installTranslator(&texts_);
        texts_.set("FORM", "SI", "Si");
        texts_.set("FORM", "NO", "No");
        texts_.set("FORM", "TOTALES", "Totales");
        texts_.set("FORM", "TOTALES_DE", "Totales de %1");
        texts_.set("FORM", "DATOS", "Datos");
        texts_.set("FORM", "IMP_C_CONCEPTO", "Concepto");
        texts_.set("FORM", "IMP_C_TOTAL", "Total");
        texts_.set("FORM", "EN_FORMATO_DBF_XBASE", "En formato DBF");
        printing::setPreviewLauncher([this](const printing::PreviewRequest& r) {
            preview_.title = r.title;
            preview_.pages = r.pages->LASTREC();
            preview_.pendingAtOpen.clear();
            preview_.shown.clear();
            preview_.texts.clear();
            for (int64_t p = 1; p <= preview_.pages; ++p) {
                r.pages->GOTO(p);
                preview_.pendingAtOpen.push_back(r.pages->FIELDGET("PENDIENTE").asLogical());
            }
            for (int64_t p = 1; p <= preview_.pages; ++p) {
                printing::COLOCAHOJA(*r.pages, p, r.builder, nullptr, false);
                preview_.shown.push_back(printing::LEEHOJA(*r.pages));
                preview_.texts.push_back(r.pages->FIELDGET("HOJA").asString());
            }
        });
    }
    void TearDown() override {
        engine_.reset();
        InstallationTest::TearDown();
    }

    // A fresh engine over the caller's columns and rows, every column printed in order.
    ReportEngine& engine(std::vector<CLCOLREPORT> columns, std::vector<Row> rows) {
        rows_ = std::move(rows);
        engine_ = std::make_unique<ReportEngine>();
        ReportEngine& e = *engine_;
        e.ACOLUMNAS = std::move(columns);
        for (size_t i = 1; i <= e.ACOLUMNAS.size(); ++i)
            e.ASELIMPRIMIR.push_back(static_cast<int32_t>(i));
        e.SNUEVOREGISTRO = [this](bool first) {
            next_ = first ? 0 : next_ + 1;
            if (next_ >= rows_.size()) return rt::Value(0);
            const Row& r = rows_[next_];
            if (r.code == 2) return rt::Value::array({2, r.dcon});
            return rt::Value(r.code);
        };
        e.SFUNCION = [this](const rt::Symbol& key, ReportEngine& report) {
            const Row& r = rows_.at(next_);
            if (key.name == "DCON") return rt::Value(r.dcon);
            for (size_t i = 0; i < report.ACOLUMNAS.size(); ++i)
                if (report.ACOLUMNAS[i].SCLAVE == key)
                    return i < r.values.size() ? r.values[i] : rt::Value();
            return rt::Value();
        };
        return e;
    }

    // Rows of the report data table: {C1.., N.., SIDCON, DCON} as texts.
    std::vector<std::vector<std::string>> dataRows() const {
        std::vector<std::vector<std::string>> out;
        data::JSERVER t(engine_->CFICHERODATOS);
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
            std::vector<std::string> row;
            for (int f = 1; f <= t.FCOUNT(); ++f) {
                const rt::Value v = t.FIELDGET(f);
                row.push_back(v.isString()    ? v.asString()
                              : v.isLogical() ? (v.asLogical() ? "T" : "F")
                                              : rt::fixedText(v.asNumber(), 2));
            }
            out.push_back(row);
        }
        t.CLOSE();
        return out;
    }

    static std::vector<std::string> textsOf(const printing::Page& page) {
        std::vector<std::string> out;
        for (const printing::PageEntry& e : page)
            if (auto* t = printing::orderAs<CLDEFTEXTO>(e)) out.push_back(t->CTEXTO);
        return out;
    }

    static std::filesystem::path outputFolder() { return testsupport::testOutputFolder("reports"); }
    static std::string readBytes(const std::filesystem::path& p) {
        return testsupport::readBytes(p);
    }
    static void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
        testsupport::writeBytes(p, bytes);
    }

    FakeTranslator texts_;
    gui::ScriptedDialogs dialogs_;
    RecordedPreview preview_;
    std::vector<Row> rows_;
    size_t next_ = 0;
    std::unique_ptr<ReportEngine> engine_;
};

}  // namespace reports::testing
