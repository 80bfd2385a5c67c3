#pragma once
// The parameter tables on disk: the general table "Pargen" of the common folder and the company
// table "Param" of a company folder, both {ETIQUETA C20, TEXTO C64, MAS L1} without index.
//
// A save never empties the table in place: the new content is written to a table beside it
// (same structure, same index tags) and put in its place only once it is complete, so a save
// that fails or is cut off half-way leaves the old parameters readable.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "startup/parameter_store.h"

namespace data {
class JSERVER;
}

namespace startup {

// One parameter table file, reached by its Windows-form path without extension.
class ParameterTableFile : public ParameterRecordSource {
  public:
    explicit ParameterTableFile(std::function<std::string()> tablePath);

    // Every record in physical order (deleted ones hidden); an empty list when the file does
    // not exist yet. Open errors are thrown (rt::RuntimeError) and leave the source unread.
    std::optional<std::vector<ParameterRecord>> readRecords() override;
    // Writes the records beside the table and replaces it with them. Refused with an
    // rt::RuntimeError until a read of the same file succeeded, so a store that could not load
    // never overwrites what it did not see. A missing table is created.
    void writeRecords(const std::vector<ParameterRecord>& records) override;
    // Reads and writes with the table's folder locked, so two programs' saves never cross;
    // refused as writeRecords is until a read of the same file succeeded.
    bool updateRecords(
        const std::function<std::vector<ParameterRecord>(std::vector<ParameterRecord>)>& change)
        override;

    // Windows-form path of the table without extension.
    std::string tablePath() const { return tablePath_(); }

  protected:
    // False when the open table has a layout the store cannot read; the table is left as it is.
    virtual bool layoutReadable(const data::JSERVER& /*table*/) { return true; }
    // Called after an unreadable layout was found and the table closed.
    virtual void onUnreadableLayout() {}
    // Called when the table does not exist; true when it was put in place and is to be read.
    virtual bool recoverMissing(const std::string& /*tablePath*/) { return false; }
    // Called before the table is opened for a save (whoever keeps it open closes it here).
    virtual void beforeSave() {}
    // Called after record n (from 1) of a save was written to the new table.
    virtual void recordWritten(size_t /*n*/) {}
    // Called when the new table is complete, just before it replaces the old one.
    virtual void beforeReplace() {}

  private:
    void refuseUnread(const std::string& windowsPath, const std::filesystem::path& file) const;

    std::function<std::string()> tablePath_;
    std::optional<std::string> lastReadPath_;  // set by a successful read
};

// The general table: "Pargen" in the common folder GCOMUN. A table whose first field is not
// ETIQUETA has the old layout: "actualiza.dat" of the common folder then holds "XX" for the suite's
// update program, and the store reads nothing.
class PargenTable : public ParameterTableFile {
  public:
    PargenTable();

    bool sharedByPrograms() const override { return true; }

  protected:
    bool layoutReadable(const data::JSERVER& table) override;
    void onUnreadableLayout() override;
};

// The company table "Param" in the folder a function gives (the company parameters' PATH, or
// the open company's folder while that is empty).
class ParamTable : public ParameterTableFile {
  public:
    explicit ParamTable(std::function<std::string()> companyFolder);

  protected:
    bool recoverMissing(const std::string& tablePath) override;
    void beforeSave() override;
};

}  // namespace startup
