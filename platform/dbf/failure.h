#pragma once
// What the engine throws when a table or index file fails it: what went wrong and which file, so
// a caller decides by them instead of reading the English text, which is for the log.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace dbf {

enum class FailureKind {
    Damaged,        // the file's bytes contradict its format (or changed under an open)
    NotThisFormat,  // a variant of the format this engine does not read
    Missing,        // the structural index the table's header promises is not there
    ReadOnly,       // a write to an index opened read-only, or to one the engine only reads
    Full,           // the index has reached the largest size its format addresses
    Io,             // the system refused a file the work needs (one it creates, a sort's spill)
    BadDefinition,  // a tag or table structure the format cannot hold
    Internal,       // the engine was called against its own rules: a fault of the program
};

class Failure : public std::runtime_error {
  public:
    // what() is "PATH: detail", or the detail alone when no file is concerned.
    Failure(FailureKind kind, std::filesystem::path path, const std::string& detail)
        : std::runtime_error(path.empty() ? detail : path.string() + ": " + detail),
          kind_(kind),
          path_(std::move(path)) {}
    FailureKind kind() const { return kind_; }
    // The file that failed; empty when none is concerned.
    const std::filesystem::path& path() const { return path_; }

  private:
    FailureKind kind_;
    std::filesystem::path path_;
};

}  // namespace dbf
