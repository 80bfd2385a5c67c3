#pragma once
// Every printing test starts from clean process-wide values: no translator, empty information
// bag, a scratch temporary folder, fake printers and no reductions of the printable page.
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/services.h"
#include "startup/pargen.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/printing/fake_printers.h"

namespace printing::testing {

class PrintingTest : public ::testing::Test {
  protected:
    void SetUp() override { GTMP = scratch.windows(); }

    // "Oficina": A4 (9) at the third position of its paper list.
    FakePrinter& office() {
        FakePrinter& p = fake.printers["Oficina"];
        p.papers = std::vector<Paper>{
            {1, "Carta", 2159, 2794}, {5, "Legal", 2159, 3556}, {9, "A4", 2100, 2970}};
        return p;
    }

    ostest::ScratchFolder scratch;
    FakePrinters fake;
};

}  // namespace printing::testing
