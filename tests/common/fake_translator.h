#pragma once
// A translation service for tests: texts set by section and key, "" for anything else (as the
// real service answers a missing key). Installed for the fixture's lifetime.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "common/services.h"

class FakeTranslator : public common::Translator {
  public:
    FakeTranslator() { common::installTranslator(this); }
    ~FakeTranslator() override { common::installTranslator(nullptr); }
    FakeTranslator(const FakeTranslator&) = delete;
    FakeTranslator& operator=(const FakeTranslator&) = delete;

    void set(std::string section, std::string key, std::string value) {
        texts_[{std::move(section), std::move(key)}] = std::move(value);
    }
    std::string text(std::string_view section, std::string_view key) override {
        auto it = texts_.find({std::string(section), std::string(key)});
        return it == texts_.end() ? "" : it->second;
    }

  private:
    std::map<std::pair<std::string, std::string>, std::string> texts_;
};
