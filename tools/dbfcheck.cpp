// dbfcheck FILE.dbf: every tag of a table's structural index against the same tag rebuilt from
// the table's records, on a copy, so the table is never touched.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/os/private_folder.h"
#include "platform/os/program_options.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "tools/engine_words.h"

namespace {

namespace fs = std::filesystem;

const os::ProgramInfo kProgram{
    "dbfcheck",
    "dbfcheck FICHERO.dbf",
    "Compara cada etiqueta del índice estructural de la tabla con la misma etiqueta\n"
    "reconstruida a partir de los registros (sobre una copia: la tabla no se toca). Una línea\n"
    "por etiqueta; estado 0 si todas coinciden, 1 si alguna difiere o está dañada, 2 si la\n"
    "tabla no se puede comprobar.",
    {}};

// A copy of the table with its memo and index files, in a private folder. Only those: other
// names beside the table (a link, a pipe or a sparse file someone planted in a folder others
// may write) are none of its files, and a memo or index that is no plain file is left out too.
// Holes stay holes in the copy.
class Copy {
  public:
    explicit Copy(const fs::path& table) {
        if (!folder_.ok())
            throw std::runtime_error("no se puede crear una carpeta temporal para la copia");
        std::vector<fs::path> own = {table};
        for (const char* ext : {"fpt", "dbt", "cdx"})
            own.push_back(dbf::siblingPath(table, ext));
        for (const fs::path& file : own) {
            std::error_code ec;
            if (!fs::is_regular_file(file == table ? fs::status(file, ec)
                                                   : fs::symlink_status(file, ec)))
                continue;
            const fs::path copy = folder_.path() / file.filename();
            try {
                dbf::copyFile(file, copy);
            } catch (const rt::RuntimeError& e) {
                throw std::runtime_error("no se puede copiar " + file.string() +
                                         " para comprobarlo: " + e.info().description);
            }
            // The copy is this program's own to rebuild, whatever mode the table has: a table
            // its user may only read is checked all the same.
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
        }
        table_ = folder_.path() / table.filename();
    }
    const fs::path& table() const { return table_; }

  private:
    os::PrivateFolder folder_{"dbfcheck"};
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
        return "longitud de clave " + std::to_string(a.keyLength) + ", reconstruida " +
               std::to_string(b.keyLength);
    if (a.descending != b.descending) return "el sentido difiere";
    const auto x = entries(stored), y = entries(rebuilt);
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i].key != y[i].key || x[i].recNo != y[i].recNo) {
            std::string d = "la clave " + std::to_string(i + 1) + " tiene el registro " +
                            std::to_string(x[i].recNo) + ", reconstruida el registro " +
                            std::to_string(y[i].recNo);
            if (x[i].key != y[i].key)
                d += "; clave guardada " + printable(x[i].key) + ", reconstruida " +
                     printable(y[i].key);
            return d;
        }
    if (x.size() != y.size())
        return std::to_string(x.size()) + " claves, reconstruida " + std::to_string(y.size());
    return "";
}

int check(const fs::path& table) {
    rt::settings().deleted = false;
    dbf::WorkArea original;
    original.open(table, true, true);
    dbf::IndexFile* stored = original.indexFile();
    if (!stored) {
        std::cout << table.string() << ": sin índice estructural\n";
        return 0;
    }
    if (stored->readOnly() && stored->path().extension() != ".cdx" &&
        stored->path().extension() != ".CDX") {
        os::failure(kProgram, stored->path().string() +
                                  ": solo se pueden reconstruir los índices compuestos CDX");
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
            diff = rebuilt ? difference(*tag, *rebuilt) : "no se ha reconstruido";
        } catch (const dbf::IndexError& e) {
            diff = spanish(e.what());
        }
        if (diff.empty()) {
            std::cout << name << ": " << tag->keyCount() << " claves, como al reconstruirla\n";
        } else {
            std::cout << name << ": DIFIERE: " << diff << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (line.arguments.positional.size() != 1) return os::usageError(kProgram);
    try {
        // A table that is not there cannot be checked.
        if (!os::readableFile(kProgram,
                              dbf::withTableExtension(line.arguments.positional[0]).string()))
            return 2;
        return check(line.arguments.positional[0]);
    } catch (const dbf::Failure& e) {
        // A damaged index is a finding; a copy the check could not build or sort is not.
        os::failure(kProgram, spanish(e.what()));
        return dbf::genCodeOf(e.kind(), 0) == dbf::kGenCorruption ? 1 : 2;
    } catch (const rt::RuntimeError& e) {
        // A table whose index cannot even be opened is damaged, not uncheckable.
        os::failure(kProgram, spanish(e.info().description));
        return e.info().genCode == dbf::kGenCorruption ? 1 : 2;
    } catch (const std::exception& e) {
        os::failure(kProgram, spanish(e.what()));
        return 2;
    }
}
