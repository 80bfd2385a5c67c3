#pragma once
// Named texts that one part of the suite leaves for another ("DOCUMENTO" for the print-job
// opener, "DESTINO", "ASUNTO" and "MENSAJE" for the PDF mail sender).
#include <string>

#include "platform/runtime/value.h"

// A bag of named texts that one part of the suite leaves for another to pick up.
class CLINFO {
  public:
    CLINFO();
    // Stores cValue under cKey; an empty or blank cValue removes the key instead.
    void MAS(const std::string& cKey, const std::string& cValue);
    // Removes the key's pair when present.
    void MENOS(const std::string& cKey);
    // The value under cKey; "" when absent.
    std::string VALOR(const std::string& cKey) const;
    // VALOR, then MENOS: the value is handed over once.
    std::string POP(const std::string& cKey);

  private:
    // Rows {key, value} in the order keys were first added; keys compared exactly.
    rt::Value pairs_;
};

// The process-wide bag; emptied by the common reset point.
extern CLINFO GINFO;
