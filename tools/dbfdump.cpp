// dbfdump FILE: prints a table's structure, one line per field ("NAME TYPE LENGTH DECIMALS"),
// then its records in file order, one line each, fields joined by "|" as stored, text in
// UTF-8, memos inline with their line ends shown as "\n", deleted records marked "*".
//   --tags            lists the structural index's tags instead of the records: name, key
//                     type, key length, ASCENDENTE or DESCENDENTE, "N claves", key and filter
//   --order TAG       prints the records in the order of a tag
//   --seek TAG KEY    prints the first record whose key in TAG begins with KEY (numbers and
//                     dates YYYYMMDD for numeric and date tags); exit 1 when there is none
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/os/program_options.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tools/engine_words.h"

namespace {

const os::ProgramInfo kProgram{
    "dbfdump",
    "dbfdump FICHERO.dbf [--tags | --order ETIQUETA | --seek ETIQUETA CLAVE]",
    "Muestra la estructura de una tabla dBASE (una línea por campo: nombre, tipo, longitud y\n"
    "decimales) y después sus registros en el orden del fichero, uno por línea, los campos\n"
    "separados por \"|\" tal como están guardados; los borrados llevan \"*\" delante.",
    {{"tags", "", "las etiquetas del índice estructural en lugar de los registros"},
     {"order", "ETIQUETA", "los registros en el orden de la etiqueta"},
     {"seek", "ETIQUETA",
      "el registro cuya clave en ETIQUETA empieza por CLAVE, dada tras el\n"
      "fichero (fechas AAAAMMDD); estado 1 cuando no hay ninguno"}}};

std::string showMemo(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

void printStructure(const dbf::WorkArea& w, std::ostream& out) {
    for (const dbf::FieldDef& f : w.dbStruct()) {
        out << f.name << ' ' << f.type << ' ' << f.length << ' ' << f.decimals << '\n';
    }
}

// One line for the current record: fields as stored, memos as their text.
void printRecord(const dbf::WorkArea& w, std::ostream& out) {
    std::string line = w.deleted() ? "*" : "";
    const std::vector<dbf::FieldDef> st = w.dbStruct();
    for (size_t i = 0; i < st.size(); ++i) {
        if (i > 0) line += '|';
        const int pos = static_cast<int>(i + 1);
        switch (st[i].type) {
            case 'C':
            case 'N':
            case 'F':
            case 'D':
            case 'L':
                line += w.fieldText(pos);
                break;
            default: {
                rt::Value v = w.fieldGet(pos);
                line += v.isString() ? showMemo(v.asString()) : rt::asText(v);
            }
        }
    }
    out << rt::cp::ansiToUtf8(line) << '\n';
}

void printTags(const dbf::WorkArea& w, std::ostream& out) {
    if (!w.indexFile()) return;
    for (dbf::IndexTag* tag : w.indexFile()->tags()) {
        const dbf::TagInfo& t = tag->info();
        out << t.name << ' ' << t.keyType << ' ' << t.keyLength << ' '
            << (t.descending ? "DESCENDENTE" : "ASCENDENTE") << ' ' << tag->keyCount() << " claves|"
            << t.keyExpr << '|' << t.forExpr << '\n';
    }
}

// The key to seek in a tag, as the work area takes it; nullopt after the refusal of a key that a
// numeric tag cannot take, read whole ("1abc" is not 1).
std::optional<rt::Value> seekValue(const dbf::WorkArea& w, const std::string& key) {
    const dbf::IndexTag* tag = w.indexFile()->tags()[static_cast<size_t>(w.indexOrd() - 1)];
    switch (tag->info().keyType) {
        case 'N': {
            double n = 0;
            const char* end = key.data() + key.size();
            const auto read = std::from_chars(key.data(), end, n);
            if (key.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(n)) {
                os::failure(kProgram, "«" + key + "» no vale como clave de " + tag->info().name +
                                          ": ha de ser un número.");
                return std::nullopt;
            }
            return n;
        }
        case 'D':
            return rt::stod(key);
        default:
            return rt::cp::utf8ToAnsi(key);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const os::ProgramArguments& args = line.arguments;
    const bool seek = args.has("seek");
    if (args.positional.size() != (seek ? 2u : 1u) ||
        int(args.has("tags")) + int(args.has("order")) + int(seek) > 1)
        return os::usageError(kProgram);
    const std::string file = args.positional[0];
    if (!os::readableFile(kProgram, dbf::withTableExtension(file).string()))
        return os::kExitFailure;
    const std::string order = seek ? args.value("seek") : args.value("order");
    try {
        rt::settings().deleted = false;
        dbf::WorkArea w;
        w.open(file, true, true);
        if (args.has("tags")) {
            printTags(w, std::cout);
            return 0;
        }
        if (order.empty()) {
            w.setOrder(0);
        } else if (!w.setOrder(std::string_view(order))) {
            return os::failure(kProgram, "la tabla no tiene la etiqueta " + order + ".");
        }
        if (seek) {
            const std::optional<rt::Value> key = seekValue(w, args.positional[1]);
            if (!key) return os::kExitFailure;
            if (!w.seek(*key)) return 1;
            printRecord(w, std::cout);
            return 0;
        }
        printStructure(w, std::cout);
        for (w.goTop(); !w.eof(); w.skip())
            printRecord(w, std::cout);
    } catch (const rt::RuntimeError& e) {
        return os::failure(kProgram, spanish(e.info().description));
    } catch (const std::exception& e) {
        return os::failure(kProgram, spanish(e.what()));
    }
    return 0;
}
