#pragma once
// Puts every process-wide value of the common routines back before and after each test, so no
// test sees what another left behind.
#include <gtest/gtest.h>

#include "common/services.h"

class CommonFixture : public ::testing::Test {
  protected:
    void SetUp() override { common::resetCommonGlobals(); }
    void TearDown() override { common::resetCommonGlobals(); }
};
