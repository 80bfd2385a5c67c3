// gridpage TABLE.dbf: the page the grid reads from a table, as text. Deleted records are
// hidden, as the program's start sets them.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_failure.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/os/program_options.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "tools/shipped_texts.h"
#include "windows/grid.h"

namespace {

// The value kind that shows a field of that type as text.
int kindOf(char type) {
    // N and F share one display kind, and a type letter without a case of its own is shown with
    // its value as it is.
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

// The option names here are the same strings main passes to has and value, so renaming one means
// changing both places.
const os::ProgramInfo kProgram{
    "gridpage",
    "gridpage TABLA.dbf [--order ETIQUETA] [--rows N] [--goto REGISTRO]",
    "Muestra la página que la rejilla lee de una tabla: cada campo como una columna, una\n"
    "línea por fila con su número de registro y los valores tal como se ven, la fila actual\n"
    "marcada con \">\". Los registros borrados no se muestran.",
    {{"order", "ETIQUETA", "las filas en el orden de la etiqueta"},
     {"rows", "N", "filas de la página, de 1 a 255 (10 si no se dice)"},
     {"goto", "REGISTRO", "la página que muestra ese registro como fila actual"}}};

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const os::ProgramArguments& args = line.arguments;
    if (args.positional.size() != 1) return os::usageError(kProgram);
    const std::string order = args.value("order");
    const std::optional<int64_t> rows =
        args.has("rows") ? os::wholeNumberArgument(kProgram, "valor de --rows", args.value("rows"),
                                                   1, windows::GridPage::kMaxPageRows)
                         : std::optional<int64_t>(10);
    if (!rows) return os::kExitFailure;
    // Record numbers are those a table can hold: none wraps onto another record.
    const std::optional<int64_t> recno =
        args.has("goto") ? os::wholeNumberArgument(kProgram, "valor de --goto", args.value("goto"),
                                                   1, UINT32_MAX)
                         : std::optional<int64_t>(0);
    // An empty recno means the argument was refused. Zero lies below the accepted range of 1, so
    // it can stand for a run without --goto, which starts at the top of the table.
    if (!recno) return os::kExitFailure;
    // What the table layer tells a person (an order the table lacks, a file it cannot open)
    // reads in Spanish.
    ShippedTexts texts;
    try {
        data::JSERVER table(os::toWindows(args.positional[0]), false, true);
        // The order is set before the table is positioned, so that GOTOP below lands on the first
        // row of that order.
        if (!order.empty()) table.SETORDER(order);
        rt::Value defs = rt::Value::array();
        const rt::Value structure = table.DBSTRUCT();
        // Runtime arrays count from 1, hence the inclusive limit. Item 1 of a field's structure is
        // its name and item 2 its type, of which the first letter picks the display kind.
        for (size_t f = 1; f <= structure.len(); ++f) {
            const std::string name = structure[f][1].asString();
            const char type = structure[f][2].asString()[0];
            defs.add(rt::Value::array({rt::Symbol{name}, kindOf(type), 10, name, 0}));
        }
        // The height is 18 for each row and 18 more on top: the default 10 rows give 198. The
        // great width leaves room for the columns, since the rows below print just the
        // NCOLVISIBLES columns while the heading names every field.
        windows::FixedGridView view(100000, 18 + static_cast<int>(*rows) * 18);
        windows::GridCore grid(view);
        grid.INIT();
        grid.SETUP(&table, defs, rt::Value());
        if (*recno > 0 && !table.GOTO(*recno))
            return os::failure(kProgram, "la tabla no tiene el registro " + std::to_string(*recno));
        if (*recno == 0) table.GOTOP();
        // The page is sized once the table stands on the wanted record, and the values printed
        // below are taken from that page.
        grid.SETUPSIZE();
        // Seven characters, as wide as the two-character mark and the record number padded to 5
        // that open each row, so the columns start level.
        std::string line = "  RECNO";
        for (size_t f = 1; f <= structure.len(); ++f)
            line += " | " + structure[f][1].asString();
        std::printf("%s\n", line.c_str());
        // Page rows count from 1, and FILAACTUAL is compared with the same numbering to place the
        // mark.
        for (int r = 1; r <= grid.page().FILASPAGINA; ++r) {
            line = (r == grid.page().FILAACTUAL ? "> " : "  ") +
                   rt::padL(std::to_string(grid.page().RECNOFILA(r)), 5);
            for (int c = 1; c <= grid.NCOLVISIBLES(); ++c)
                line += " | " + rt::asText(grid.page().BUFFERVALOR(r, c));
            // The table's text is the suite's ANSI; the terminal reads UTF-8.
            std::printf("%s\n", rt::cp::ansiToUtf8(line).c_str());
        }
        std::printf("primera página: %s, última página: %s\n",
                    grid.page().SIPRIMERAPAGINA ? "sí" : "no",
                    grid.page().SIULTIMAPAGINA ? "sí" : "no");
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from opening, ordering or reading the table all end here and become a failure
        // status.
        return os::ansiFailure(kProgram, common::engineFailureText(e));
    }
}
