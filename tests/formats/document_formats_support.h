#pragma once
// Document formats laid out for tests: the format and sheet tables of the three sources, formats
// and sheets appended to them, and a printable format over sheets of given capacities.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/arrays.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "formats/document_formats.h"
#include "platform/os/paths.h"
#include "tests/formats/formats_test_support.h"
#include "tests/support/installation_test.h"

namespace formats::testing {

// Format and sheet tables (registries 23 and 24) in the folders of the three sources, empty
// where there were none, and a fresh registry. GRAIZ, GCOMUN and the company path must be set.
inline void createFormatSources() {
    for (int32_t s = kStandardSource; s <= kCompanySource; ++s) {
        const std::string folder =
            s == kCompanySource ? data::companyPath() : CLFORMATOS::sourceFolder(s);
        std::filesystem::create_directories(os::resolve(folder));
        for (int n : {23, 24}) {
            const std::string file = folder + data::findTableByNumber(n)->file.data();
            if (!std::filesystem::exists(os::resolve(file + ".dbf")))
                data::createTableFile(*data::findTableByNumber(n), file);
        }
    }
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
}

// The demo installation laid out at root (native path), opened for the format helpers: GRAIZ,
// GCOMUN and company 1's folder set, its three format sources empty. Answers the program's
// output when it fails, "" otherwise.
inline std::string makeDemoInstallation(const std::filesystem::path& root) {
    if (std::string failed = testsupport::makeDemoInstallation(root, false); !failed.empty())
        return failed;
    fixtures::layOutInstallation(root);
    data::setCompanyPath(fixtures::companyPath());
    createFormatSources();
    return {};
}

// A format row appended to source s; answers its record number.
inline int64_t addFormat(int32_t s, const std::string& tipo, int n, const std::string& name,
                         const std::string& text = {}, int copies = 0, bool blanks = false) {
    data::GSERVIDORES->DBFCIERRA(23);
    PONGSITUACION(CLFORMATOS::sourceFolder(s));
    data::JTABLE& t = data::GSERVIDORES->N(23);
    t.APPEND();
    t.put("TIPO", tipo);
    t.put("NUMERO", n);
    t.put("TEXTO", name);
    t.put("COPIAS", copies);
    t.put("ENBLANCO", blanks);
    t.put("DATOS", text);
    t.COMMIT();
    const int64_t recno = t.RECNO();
    data::GSERVIDORES->DBFCIERRA(23);
    return recno;
}

// A sheet of type tipo in source s with the given detail capacity; answers its number.
inline int32_t addSheet(int32_t s, const std::string& tipo, const std::string& name, int capacity,
                        const std::string& text = {}) {
    data::GSERVIDORES->DBFCIERRA(24);
    PONGSITUACION(CLFORMATOS::sourceFolder(s));
    data::GSERVIDORES->N(24);
    FORMATOHOJA sheet(nullptr, text);
    sheet.APNUMERO = static_cast<uint32_t>(capacity);
    const int32_t n = sheet.GRABA(true, tipo, name);
    data::GSERVIDORES->DBFCIERRA(24);
    return n;
}

// Format 1 of type 01 in the company source over sheets of the given capacities, each holding
// a text naming it ("Hoja" + its row's sheet) and a variable, plus `extra` sheet lines; rows
// as given, then the option block.
inline void makeFormat(const std::vector<std::pair<int, FormatRow>>& sheets,
                       const std::string& options, bool blanks = false, int copies = 0,
                       const std::string& extra = {}) {
    std::string rows;
    for (const auto& [capacity, row] : sheets) {
        const std::string name = "Hoja" + std::to_string(row.sheet);
        const int32_t n = addSheet(kCompanySource, "01", name, capacity,
                                   sheetLine("TEXTO", name + "|1|1|10") +
                                       sheetLine("VARIABLE", "V" + name + "|2|1|10") + extra);
        rows += std::to_string(n) + std::string(kDot) + std::to_string(row.times) +
                std::string(kDot) + std::to_string(row.condition) + "\r\n";
    }
    addFormat(kCompanySource, "01", 1, "Factura", rows + options, copies, blanks);
}

}  // namespace formats::testing
