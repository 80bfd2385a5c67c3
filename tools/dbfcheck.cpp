// dbfcheck FILE.dbf: compares every tag of a table's structural index with the same tag rebuilt
// from the table's records (on a copy, so the table is never touched). Prints one line per tag
// and exits 0 when all agree, 1 naming each tag that differs (or is damaged), 2 when the table
// cannot be checked.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A private folder holding a copy of the table with its memo and index files.
class Copy {
  public:
    explicit Copy(const fs::path& table)
        : dir_(fs::temp_directory_path() / ("dbfcheck_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string stem = lower(table.stem().string());
        const fs::path folder = table.has_parent_path() ? table.parent_path() : fs::path(".");
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && lower(e.path().stem().string()) == stem)
                fs::copy_file(e.path(), dir_ / e.path().filename());
        table_ = dir_ / table.filename();
    }
    ~Copy() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& table() const { return table_; }

  private:
    fs::path dir_;
    fs::path table_;
};

// A key as it can be printed: trailing blanks dropped, bytes outside printable ASCII in hex.
std::string printable(std::string_view key) {
    while (!key.empty() && key.back() == ' ')
        key.remove_suffix(1);
    std::string out = "\"";
    for (unsigned char c : key) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += char(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + "\"";
}

std::vector<dbf::IndexEntry> entries(dbf::IndexTag& tag) {
    std::vector<dbf::IndexEntry> out;
    for (uint32_t r = tag.first(); r != 0; r = tag.next())
        out.push_back(tag.current());
    return out;
}

// What differs between a stored tag and its rebuild; "" when nothing does.
std::string difference(dbf::IndexTag& stored, dbf::IndexTag& rebuilt) {
    const dbf::TagInfo& a = stored.info();
    const dbf::TagInfo& b = rebuilt.info();
    if (a.keyLength != b.keyLength)
        return "key length " + std::to_string(a.keyLength) + ", rebuilt " +
               std::to_string(b.keyLength);
    if (a.descending != b.descending) return "direction differs";
    const auto x = entries(stored), y = entries(rebuilt);
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i].key != y[i].key || x[i].recNo != y[i].recNo) {
            std::string d = "key " + std::to_string(i + 1) + " holds record " +
                            std::to_string(x[i].recNo) + ", rebuilt record " +
                            std::to_string(y[i].recNo);
            if (x[i].key != y[i].key)
                d += "; stored key " + printable(x[i].key) + ", rebuilt " + printable(y[i].key);
            return d;
        }
    if (x.size() != y.size())
        return std::to_string(x.size()) + " keys, rebuilt " + std::to_string(y.size());
    return "";
}

int check(const fs::path& table) {
    rt::settings().deleted = false;
    dbf::WorkArea original;
    original.open(table, true, true);
    dbf::IndexFile* stored = original.indexFile();
    if (!stored) {
        std::cout << table.string() << ": no structural index\n";
        return 0;
    }
    if (stored->readOnly() && stored->path().extension() != ".cdx" &&
        stored->path().extension() != ".CDX") {
        std::cerr << "dbfcheck: " << stored->path().string()
                  << ": only compound CDX indexes can be rebuilt\n";
        return 2;
    }
    Copy copy(table);
    dbf::WorkArea rebuiltTable;
    rebuiltTable.open(copy.table(), false, false);
    rebuiltTable.reindex();
    int status = 0;
    for (dbf::IndexTag* tag : stored->tags()) {
        const std::string& name = tag->info().name;
        dbf::IndexTag* rebuilt = nullptr;
        for (dbf::IndexTag* t : rebuiltTable.indexFile()->tags())
            if (t->info().name == name) rebuilt = t;
        std::string diff;
        try {
            diff = rebuilt ? difference(*tag, *rebuilt) : "not rebuilt";
        } catch (const dbf::IndexError& e) {
            diff = e.what();
        }
        if (diff.empty()) {
            std::cout << name << ": " << tag->keyCount() << " keys, as rebuilt\n";
        } else {
            std::cout << name << ": DIFFERS: " << diff << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::cerr << "usage: dbfcheck FILE.dbf\n";
        return 2;
    }
    try {
        return check(argv[1]);
    } catch (const dbf::IndexError& e) {
        std::cerr << "dbfcheck: " << e.what() << "\n";
        return 1;
    } catch (const rt::RuntimeError& e) {
        std::cerr << "dbfcheck: " << e.info().description << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "dbfcheck: " << e.what() << "\n";
        return 2;
    }
}
