#pragma once
// A plain CR LF text log for developers: lines and dumps of values and nested arrays.
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

// A developer's text log: lines and dumps of values written to one file.
class LOGGING {
  public:
    // Creates cFile anew, or with lAppend adds to an existing one. A file that cannot be opened
    // leaves a log that writes nothing.
    explicit LOGGING(std::string_view cFile, bool lAppend = false);
    ~LOGGING() { CIERRA(); }
    LOGGING(const LOGGING&) = delete;
    LOGGING& operator=(const LOGGING&) = delete;

    // Writes cLine and CR LF; true when written.
    bool ESCRIBE(std::string_view cLine);
    // "name : value-type letter", or for an array "name : [count]" followed by its elements.
    void VAR(std::string_view cName, const rt::Value& xValue, int nLevel = 0);
    // One VAR line per element, the element numbers right-aligned in 3 * (nLevel + 1) places.
    void VARARRAY(const rt::Value& aArray, int nLevel);
    void CIERRA();
    bool isOpen() const { return out_.is_open(); }

  private:
    std::ofstream out_;
};

// The process-wide log; empty until ABRELOG or the first ESCRIBELOG.
extern std::unique_ptr<LOGGING> GLOG;
// GLOG := a new log on cFile, created anew.
void ABRELOG(std::string_view cFile);
// Writes cLine to GLOG, opening the default log file first when GLOG is empty.
void ESCRIBELOG(std::string_view cLine);

// The installation's log file setting, "c:\Datos.log" unless start-up sets another.
std::string defaultLogFile();
void setDefaultLogFile(std::string cFile);
