// Writes the fuzz programs' seed corpus into the folder given, a folder per program: small
// tables, indexes, memo files, records and sheet texts made by the engine itself, so fuzzing
// starts from inputs that are read whole. Rerun after a change of what the programs read:
//   build/fuzz/make_fuzz_seeds fuzz/corpus
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/record_layout.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A FoxPro table with a memo and `records` records, tagged on each kind of key: character
// (plain, upper-cased, descending, filtered), number and date.
fs::path foxproTable(const fs::path& folder, const std::string& name, int records) {
    const fs::path table = folder / (name + ".dbf");
    dbf::WorkArea::create(table, {{"NAME", 'C', 6, 0},
                                  {"AMOUNT", 'N', 9, 2},
                                  {"WHEN", 'D', 8, 0},
                                  {"OK", 'L', 1, 0},
                                  {"NOTES", 'M', 10, 0}});
    dbf::WorkArea area;
    area.open(table, false);
    for (int i = 0; i < records; ++i) {
        area.append();
        area.fieldPut("NAME", std::string(1, char('a' + i * 7 % 26)) + std::to_string(i));
        area.fieldPut("AMOUNT", (i % 5 - 2) * 1234.5);
        area.fieldPut("WHEN", rt::Date::fromYmd(2000 + i % 30, 1 + i % 12, 1 + i % 28));
        area.fieldPut("OK", i % 2 == 0);
        if (i % 3 == 0) area.fieldPut("NOTES", "nota " + std::to_string(i));
    }
    area.createOrder("NAME", "NAME");
    area.createOrder("UNAME", "UPPER(NAME)", "OK", true);
    area.createOrder("AMOUNT", "AMOUNT");
    area.createOrder("WHEN", "WHEN", "", true);
    area.close();
    return table;
}

// A line of a stored sheet: the fields separated by the middle dot (byte 0xB7), CR LF; a
// "|" between ">" and ">" is a line break inside a text.
std::string sheetLine(const std::string& key, std::string fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields.compare(i, 3, ">|>") == 0)
            i += 2;
        else if (fields[i] == '|')
            fields[i] = '\xB7';
    }
    return key + "=" + fields + "\r\n";
}

std::vector<fixtures::Contact> contacts() {
    std::vector<fixtures::Contact> all = fixtures::demoContacts();
    all.resize(3);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: make_fuzz_seeds CARPETA\n");
        return 2;
    }
    const fs::path out = argv[1];
    dbf::testing::ScratchDir scratch;
    try {
        const fs::path small = foxproTable(scratch.path(), "small", 3);
        const fs::path large = foxproTable(scratch.path(), "large", 300);
        const auto goldmine = fixtures::writeGoldMine(scratch / "goldmine", contacts());

        put(out / "fuzz_dbf_header" / "foxpro.dbf", bytesOf(small));
        put(out / "fuzz_dbf_header" / "contact1.dbf", bytesOf(goldmine.contact1));
        put(out / "fuzz_dbf_header" / "contact2.dbf", bytesOf(goldmine.contact2));

        // The first byte picks the kind: FoxPro, dBASE III, dBASE IV.
        const fs::path dbt3 = scratch / "three.dbt";
        {
            dbf::MemoFile memo =
                dbf::MemoFile::create(dbt3, dbf::MemoKind::Dbt3, dbf::kDbtBlockSize);
            memo.write(0, "primera nota");
            memo.write(0, std::string(700, 'x'));
            memo.flush();
        }
        put(out / "fuzz_memo" / "foxpro",
            '\0' + bytesOf(fs::path(small).replace_extension(".fpt")));
        put(out / "fuzz_memo" / "dbase3", '\1' + bytesOf(dbt3));
        put(out / "fuzz_memo" / "dbase4",
            '\2' + bytesOf(fs::path(goldmine.contact1).replace_extension(".dbt")));

        // An odd size makes the program read past the page cache.
        const std::string smallCdx = bytesOf(fs::path(small).replace_extension(".cdx"));
        put(out / "fuzz_cdx" / "small.cdx", smallCdx);
        put(out / "fuzz_cdx" / "small-uncached.cdx", smallCdx + '\0');
        put(out / "fuzz_cdx" / "large.cdx", bytesOf(fs::path(large).replace_extension(".cdx")));

        const fs::path mdx = scratch / "kinds.mdx";
        dbf::testing::MdxTagSpec number, when;
        number.name = "NUMBER";
        number.keyExpr = "AMOUNT";
        number.keyType = 'N';
        number.entries = {{dbf::encodeMdxNumber(-2.5), 2}, {dbf::encodeMdxNumber(1e6), 1}};
        when.name = when.keyExpr = "WHEN";
        when.keyType = 'D';
        when.entries = {{dbf::encodeMdxDate(2451545), 1}, {dbf::encodeMdxDate(2460000), 2}};
        when.descending = true;
        dbf::testing::writeMdx(mdx, {number, when});
        put(out / "fuzz_mdx" / "contact1.mdx",
            bytesOf(fs::path(goldmine.contact1).replace_extension(".mdx")));
        put(out / "fuzz_mdx" / "kinds.mdx", bytesOf(mdx));

        const std::vector<dbf::FieldLayout> fields = fuzzing::recordLayout();
        const std::vector<rt::Value> values[] = {
            {"texto", 1234.56, 42, 3.25, rt::Date::fromYmd(2024, 2, 29), true, 7, 100000, 0.5,
             19.99, rt::Date::fromYmd(1999, 12, 31), 3, "xyz", 0.123},
            {"", -0.01, -9999, -1e6, rt::Date(), false, 0, -1, -2.5e10, -1.0, rt::Date(), 0, "",
             -1.5},
        };
        std::string records;
        for (const auto& row : values) {
            std::string record(fuzzing::recordLength(fields), ' ');
            for (size_t i = 0; i < fields.size(); ++i) {
                char* at = record.data() + fields[i].offset;
                if (dbf::isMemoType(fields[i]))
                    dbf::encodeMemoBlock(fields[i], uint32_t(row[i].asInt()), at);
                else
                    dbf::encodeField(fields[i], row[i], at);
            }
            records += record;
        }
        put(out / "fuzz_dbf_record" / "records", records);

        put(out / "fuzz_sheet_text" / "invoice",
            sheetLine("TEXTO", "FACTURA>|>de prueba|6|3|30|2|16|2|1|2|0|0|A") +
                sheetLine("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|B") +
                sheetLine("APUNTE", "IMPORTE|1|16|10|6|1|1|0|N|1|0|0|T") + "APNUMERO=6\r\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
