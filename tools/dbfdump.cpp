// dbfdump FILE: prints a table's structure, one line per field ("NAME TYPE LENGTH DECIMALS"),
// then its records in file order, one line each, fields joined by "|" as stored, text in
// UTF-8, memos inline with their line ends shown as "\n", deleted records marked "*".
//   --tags            lists the structural index's tags instead of the records
//   --order TAG       prints the records in the order of a tag
//   --seek TAG KEY    prints the first record whose key in TAG begins with KEY (numbers and
//                     dates YYYYMMDD for numeric and date tags); exit 1 when there is none
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace {

struct Options {
    std::string file;
    bool tags = false;
    std::string order;
    std::string seekKey;
    bool seek = false;
};

void usage(std::ostream& out) {
    out << "usage: dbfdump [--tags | --order TAG | --seek TAG KEY] FILE\n";
}

// Parses the command line; false (after a message) when it is not understood.
bool parseArgs(int argc, char** argv, Options& opt) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (a == "-h" || a == "--help") {
            usage(std::cout);
            std::exit(0);
        }
        if (a == "--tags") {
            opt.tags = true;
            continue;
        }
        if ((a == "--order" && i + 1 < args.size()) || (a == "--seek" && i + 2 < args.size())) {
            opt.order = std::string(args[++i]);
            if (a == "--seek") {
                opt.seek = true;
                opt.seekKey = std::string(args[++i]);
            }
            continue;
        }
        if (a.starts_with("--")) {
            std::cerr << "dbfdump: unknown option " << a << "\n";
            return false;
        }
        if (!opt.file.empty()) {
            std::cerr << "dbfdump: more than one file given\n";
            return false;
        }
        opt.file = std::string(a);
    }
    if (opt.file.empty()) {
        usage(std::cerr);
        return false;
    }
    return true;
}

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
            << (t.descending ? "DESCENDING" : "ASCENDING") << ' ' << tag->keyCount() << " keys|"
            << t.keyExpr << '|' << t.forExpr << '\n';
    }
}

// The key to seek in a tag, as the work area takes it.
rt::Value seekValue(const dbf::WorkArea& w, const std::string& key) {
    const dbf::IndexTag* tag = w.indexFile()->tags()[static_cast<size_t>(w.indexOrd() - 1)];
    switch (tag->info().keyType) {
        case 'N':
            return std::stod(key);
        case 'D':
            return rt::stod(key);
        default:
            return rt::cp::utf8ToAnsi(key);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) return 2;
    try {
        rt::settings().deleted = false;
        dbf::WorkArea w;
        w.open(opt.file, true, true);
        if (opt.tags) {
            printTags(w, std::cout);
            return 0;
        }
        if (opt.order.empty()) {
            w.setOrder(0);
        } else if (!w.setOrder(std::string_view(opt.order))) {
            std::cerr << "dbfdump: no tag " << opt.order << "\n";
            return 2;
        }
        if (opt.seek) {
            if (!w.seek(seekValue(w, opt.seekKey))) return 1;
            printRecord(w, std::cout);
            return 0;
        }
        printStructure(w, std::cout);
        for (w.goTop(); !w.eof(); w.skip())
            printRecord(w, std::cout);
    } catch (const rt::RuntimeError& e) {
        std::cerr << "dbfdump: " << e.info().description << "\n";
        return 1;
    } catch (const std::exception& e) {  // a key that is not a number or a date
        std::cerr << "dbfdump: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
