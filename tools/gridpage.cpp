// gridpage TABLE.dbf [--order TAG] [--rows N] [--goto RECNO]
// Prints the page the grid reads from a table: every field as a column, one line per row with
// its record number and display values, the current row marked with ">". Deleted records are
// hidden, as the program's start sets them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "windows/grid.h"

namespace {

// The value kind that shows a field of that type as text.
int kindOf(char type) {
    switch (type) {
        case 'C':
            return windows::kTrimRight;
        case 'N':
        case 'F':
            return windows::kNumberText;
        case 'D':
            return windows::kDateText;
        case 'M':
            return windows::kNothing;
        default:
            return windows::kValueAsIs;
    }
}

int usage() {
    std::fputs("usage: gridpage TABLE.dbf [--order TAG] [--rows N] [--goto RECNO]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string order;
    int rows = 10;
    int64_t recno = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--order") {
            order = argv[++i];
        } else if (a == "--rows") {
            rows = std::atoi(argv[++i]);
        } else if (a == "--goto") {
            recno = std::atoll(argv[++i]);
        } else {
            return usage();
        }
    }
    if (rows < 1 || rows > windows::GridPage::kMaxPageRows) {
        std::fprintf(stderr, "gridpage: --rows must lie between 1 and %d\n",
                     windows::GridPage::kMaxPageRows);
        return 2;
    }
    try {
        data::JSERVER table(os::toWindows(argv[1]), false, true);
        if (!order.empty()) table.SETORDER(order);
        rt::Value defs = rt::Value::array();
        const rt::Value structure = table.DBSTRUCT();
        for (size_t f = 1; f <= structure.len(); ++f) {
            const std::string name = structure[f][1].asString();
            const char type = structure[f][2].asString()[0];
            defs.add(rt::Value::array({rt::Symbol{name}, kindOf(type), 10, name, 0}));
        }
        windows::FixedGridView view(100000, 18 + rows * 18);
        windows::GridCore grid(view);
        grid.INIT();
        grid.SETUP(&table, defs, rt::Value());
        if (recno > 0 && !table.GOTO(recno)) {
            std::fprintf(stderr, "gridpage: no record %lld\n", static_cast<long long>(recno));
            return 1;
        }
        if (recno == 0) table.GOTOP();
        grid.SETUPSIZE();
        std::string line = "  RECNO";
        for (size_t f = 1; f <= structure.len(); ++f)
            line += " | " + structure[f][1].asString();
        std::printf("%s\n", line.c_str());
        for (int r = 1; r <= grid.page().FILASPAGINA; ++r) {
            line = (r == grid.page().FILAACTUAL ? "> " : "  ") +
                   rt::padL(std::to_string(grid.page().RECNOFILA(r)), 5);
            for (int c = 1; c <= grid.NCOLVISIBLES(); ++c)
                line += " | " + rt::asText(grid.page().BUFFERVALOR(r, c));
            std::printf("%s\n", line.c_str());
        }
        std::printf("first page: %s, last page: %s\n", grid.page().SIPRIMERAPAGINA ? "yes" : "no",
                    grid.page().SIULTIMAPAGINA ? "yes" : "no");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gridpage: %s\n", e.what());
        return 1;
    }
}
