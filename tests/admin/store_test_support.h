#pragma once
// General parameters over a table held in memory, read as start-up reads them.
#include <memory>

#include "startup/pargen.h"
#include "tests/startup/parameter_test_support.h"

namespace admin::testing {

class StoreTest : public ::testing::Test {
  protected:
    startup::RPARGEN read() {
        startup::RPARGEN store(source);
        store.LEER();
        return store;
    }
    std::shared_ptr<startup::MemoryParameterSource> source =
        std::make_shared<startup::MemoryParameterSource>();
};

}  // namespace admin::testing
