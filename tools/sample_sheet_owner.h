#pragma once
// A document that answers a sheet with placeholders, for looking at a sheet without a real
// document: field F of record r prints "F r", a variable V prints "V", blank records print
// nothing. Records run on from page to page.
#include <string>
#include <vector>

#include "common/arrays.h"
#include "formats/document_formats.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"

namespace formats {

// The detail fields the columns of stored sheet texts name, each offered once, captioned by its
// name.
inline std::vector<CLAPUFORM> sampleFields(const std::string& cTexts) {
    std::vector<CLAPUFORM> fields;
    for (const std::string& line : ADIVPALABRAS(cTexts, "\r\n")) {
        if (!line.starts_with("APUNTE=")) continue;
        const std::vector<std::string> pieces = ADIVPALABRAS(line.substr(7), kDot);
        if (pieces.empty() || pieces[0].empty()) continue;
        rt::Symbol name{rt::upper(pieces[0])};
        bool known = false;
        for (const CLAPUFORM& f : fields)
            known = known || f.SCAMPO == name;
        if (!known) fields.push_back({name, pieces[0]});
    }
    return fields;
}

class SampleSheetOwner : public SheetOwner {
  public:
    rt::Value FMAPUNTE(const std::vector<FieldRequest>& aFields, int32_t nLine) override {
        if (keepRequests) {
            lines.push_back(nLine);
            requests.push_back(aFields);
        }
        rt::Value values = rt::Value::array();
        for (size_t i = 0; i < aFields.size(); ++i) {
            if (i > 0 && aFields[i].CCAMBIOREGISTRO == "S") next();
            values.add(blanksLeft_ > 0 ? std::string()
                                       : aFields[i].SCAMPO.name + " " + std::to_string(record_));
        }
        next();
        return values;
    }
    rt::Value FMVARIABLE(const std::string& cName) override {
        variables.push_back(cName);
        return rt::Value(cName);
    }
    bool FMENBLANCO(int32_t nBlanks) override {
        blankCalls.push_back(nBlanks);
        blanksLeft_ = nBlanks;
        return true;
    }

    // Off: the requests are answered but not kept (long runs).
    bool keepRequests = true;
    // What the sheet asked, in order.
    std::vector<int32_t> lines, blankCalls;
    std::vector<std::vector<FieldRequest>> requests;
    std::vector<std::string> variables;

  private:
    void next() {
        if (blanksLeft_ > 0)
            --blanksLeft_;
        else
            ++record_;
    }
    int record_ = 1;      // the data record the owner stands on
    int blanksLeft_ = 0;  // blank records still to serve
};

// A document of a given number of records for printing through a format: the detail fields it
// offers are given, no variables are offered (every variable still answers its name), and
// sheets are answered as SampleSheetOwner answers them.
class SampleFormatProvider : public FormatProvider {
  public:
    SampleFormatProvider(std::vector<CLAPUFORM> aFields, int32_t nRecords)
        : fields_(std::move(aFields)), records_(nRecords) {
        sheets_.keepRequests = false;
    }
    std::vector<CLAPUFORM> FMINITRABAJO(const std::string&) override { return fields_; }
    std::vector<OfferedVariable> FMLISTAVARIABLES() override { return {}; }
    int32_t FMNUMAPUNTES(QWidget*) override { return records_; }
    rt::Value FMAPUNTE(const std::vector<FieldRequest>& aFields, int32_t nLine) override {
        return sheets_.FMAPUNTE(aFields, nLine);
    }
    rt::Value FMVARIABLE(const std::string& cName) override { return rt::Value(cName); }
    bool FMENBLANCO(int32_t nBlanks) override { return sheets_.FMENBLANCO(nBlanks); }

  private:
    std::vector<CLAPUFORM> fields_;
    int32_t records_;
    SampleSheetOwner sheets_;
};

}  // namespace formats
