#include "tests/platform/dbf/failure_cases.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/byte_files.h"

namespace dbf::testing {

namespace {

namespace fs = std::filesystem;

// A FoxPro table of three accounts with a tag in its .cdx.
fs::path cdxTable(const fs::path& folder) {
    const fs::path table = folder / "cuentas.dbf";
    WorkArea::create(table, {{"CUENTA", 'C', 12, 0}});
    WorkArea w;
    w.open(table, false);
    for (const char* account : {"4300001", "4300002", "4300003"}) {
        w.append();
        w.fieldPut("CUENTA", rt::Value(account));
    }
    w.createOrder("CUENTA", "CUENTA");
    return table;
}

// The same table with its tag's key length zero: the directory takes the first three pages,
// the only tag's header follows.
fs::path damagedCdx(const fs::path& folder) {
    const fs::path table = cdxTable(folder);
    std::string bytes = testsupport::readBytes(folder / "cuentas.cdx");
    bytes.replace(1536 + 12, 2, std::string(2, '\0'));
    testsupport::writeBytes(folder / "cuentas.cdx", bytes);
    return table;
}

// The same table with its .cdx as long as the format addresses (a sparse file): no page is left
// for a new tag.
fs::path fullCdx(const fs::path& folder) {
    const fs::path table = cdxTable(folder);
    fs::resize_file(folder / "cuentas.cdx", 0xFFFFFE00u);
    return table;
}

// A dBASE IV table of three contacts with its production .mdx.
fs::path mdxTable(const fs::path& folder) {
    const fs::path table = folder / "contact1.dbf";
    WorkArea::create(table, {{"ACCOUNTNO", 'C', 20, 0}});
    MdxTagSpec byAccount{"ACCOUNTNO", "ACCOUNTNO", 'C', {}, false, "", 20};
    {
        WorkArea w;
        w.open(table, false);
        for (uint32_t r = 1; r <= 3; ++r) {
            w.append();
            w.fieldPut("ACCOUNTNO", rt::Value("A" + std::to_string(r)));
            byAccount.entries.push_back({encodeCharKey("A" + std::to_string(r), 20), r});
        }
    }
    writeMdx(folder / "contact1.mdx", {byAccount}, table);
    return table;
}

// The same table with the .mdx's root block claiming more keys than a block holds.
fs::path damagedMdx(const fs::path& folder) {
    const fs::path table = mdxTable(folder);
    const fs::path mdx = folder / "contact1.mdx";
    std::string bytes = testsupport::readBytes(mdx);
    const size_t header = uint8_t(bytes[544]) | size_t(uint8_t(bytes[545])) << 8;
    const size_t root = uint8_t(bytes[header * 512]) | size_t(uint8_t(bytes[header * 512 + 1]))
                                                           << 8;
    bytes.replace(root * 512, 4, std::string("\xFF\x7F\0\0", 4));
    testsupport::writeBytes(mdx, bytes);
    return table;
}

// Opens the table's structural index as the work area would and reads every tag.
void walk(const fs::path& table, bool productionMdx) {
    auto index = openStructuralIndex(table, productionMdx, true);
    for (IndexTag* tag : index->tags())
        for (uint32_t r = tag->first(); r != 0; r = tag->next()) {
        }
}

}  // namespace

const std::vector<FailureCase>& engineFailures() {
    static const std::vector<FailureCase> cases = {
        {"damaged CDX", FailureKind::Damaged, "cuentas.cdx",
         [](const fs::path& folder) { walk(damagedCdx(folder), false); }},
        {"CDX of a variant not read", FailureKind::NotThisFormat, "cuentas.cdx",
         [](const fs::path& folder) {
             const fs::path table = cdxTable(folder);
             std::string bytes = testsupport::readBytes(folder / "cuentas.cdx");
             bytes[14] = '\x20';  // not compound
             testsupport::writeBytes(folder / "cuentas.cdx", bytes);
             walk(table, false);
         }},
        {"CDX full", FailureKind::Full, "cuentas.cdx",
         [](const fs::path& folder) {
             auto index = openStructuralIndex(fullCdx(folder), false, false);
             index->createTag({"OTRA", "CUENTA", "", false, 'C', 12}, {});
         }},
        {"damaged MDX", FailureKind::Damaged, "contact1.mdx",
         [](const fs::path& folder) { walk(damagedMdx(folder), true); }},
        {"MDX write refused", FailureKind::ReadOnly, "contact1.mdx",
         [](const fs::path& folder) {
             auto index = openStructuralIndex(mdxTable(folder), true, false);
             index->tags()[0]->insert(encodeCharKey("A9", 20), 1);
         }},
        {"structural index missing", FailureKind::Missing, "contact1.dbf",
         [](const fs::path& folder) {
             const fs::path table = mdxTable(folder);
             fs::remove(folder / "contact1.mdx");
             openStructuralIndex(table, true, false);
         }},
        // A header is parsed from its bytes: the caller that read them names the file.
        {"table header cut short", FailureKind::Damaged, "",
         [](const fs::path& folder) {
             parseHeader(testsupport::readBytes(cdxTable(folder)).substr(0, 40));
         }},
    };
    return cases;
}

const std::vector<WorkAreaFailureCase>& workAreaFailures() {
    static const std::vector<WorkAreaFailureCase> cases = {
        {"damaged CDX", kGenCorruption, "cuentas.cdx",
         [](const fs::path& folder) { WorkArea().open(damagedCdx(folder), false); }},
        {"table header cut short", kGenCorruption, "cuentas.dbf",
         [](const fs::path& folder) {
             const fs::path table = cdxTable(folder);
             testsupport::writeBytes(table, testsupport::readBytes(table).substr(0, 40));
             WorkArea().open(table, false);
         }},
        {"structural index missing", kGenCorruption, "contact1.dbf",
         [](const fs::path& folder) {
             const fs::path table = mdxTable(folder);
             fs::remove(folder / "contact1.mdx");
             WorkArea().open(table, false);
         }},
        {"a tag added to an MDX", kGenReadOnly, "contact1.mdx",
         [](const fs::path& folder) {
             WorkArea w;
             w.open(mdxTable(folder), false);
             w.createOrder("OTRA", "ACCOUNTNO");
         }},
        {"a tag added to a full CDX", kGenWrite, "cuentas.cdx",
         [](const fs::path& folder) {
             WorkArea w;
             w.open(fullCdx(folder), false);
             w.createOrder("OTRA", "CUENTA");
         }},
    };
    return cases;
}

}  // namespace dbf::testing
