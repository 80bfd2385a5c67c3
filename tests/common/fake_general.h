#pragma once
// General parameters held in memory for tests, installed for the object's lifetime; a save
// copies the values into `saved`.
#include <map>
#include <string>
#include <string_view>

#include "common/services.h"

class FakeGeneral : public common::GeneralParameters {
  public:
    FakeGeneral() { common::installGeneralParameters(this); }
    ~FakeGeneral() override { common::installGeneralParameters(nullptr); }
    std::string VALORCOMANDO(std::string_view key) const override {
        auto it = values.find(std::string(key));
        return it == values.end() ? "" : it->second;
    }
    void ESCRIBIRCOMANDO(std::string_view key, std::string_view value) override {
        values[std::string(key)] = value;
    }
    bool GRABAR() override {
        saved = values;
        return true;
    }
    std::map<std::string, std::string> values, saved;
};
