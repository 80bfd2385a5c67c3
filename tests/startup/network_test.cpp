#include "startup/network.h"

#include <gtest/gtest.h>

#include "parameter_test_support.h"

namespace startup {
namespace {

using NetworkTest = CleanGlobalsTest;

TEST_F(NetworkTest, EveryQueryIsAnsweredYes) {
    INIRED();
    ASSERT_TRUE(GRED);
    const rt::Value window;
    EXPECT_TRUE(GRED->BLOQUEAR(window, 1));
    EXPECT_TRUE(GRED->BLOQUEAR(window, 1));
    EXPECT_TRUE(GRED->SIPERMISOS(window, false, false, false, false));
    EXPECT_TRUE(GRED->SIEXCLUSIVO(window).asLogical());
    EXPECT_FALSE(GRED->USUARIO);
    EXPECT_EQ(GRED->NUMUSUARIO, 0);
    EXPECT_FALSE(GRED->LEXCLUSIVOTOTAL);
}

TEST_F(NetworkTest, OpeningSwitchesTablesToExclusiveUse) {
    INIRED();
    rt::settings().exclusive = false;
    EXPECT_TRUE(GRED->ABRIR(rt::Value()));
    EXPECT_TRUE(rt::settings().exclusive);
}

TEST(UserRecord, TextForms) {
    EXPECT_EQ(CLUSUARIO::TEXTOL(true) + CLUSUARIO::TEXTON(12) +
                  CLUSUARIO::TEXTOC(" Ana\xB7Mar|ia ") + CLUSUARIO::TEXTOA({1, 2, 3}),
              "S\xB7"
              "12\xB7"
              "AnaMaria\xB7"
              "1,2,3\xB7");
    EXPECT_EQ(CLUSUARIO::TEXTOA({}), "\xB7");
    EXPECT_EQ(CLUSUARIO::LEEA("1,2,,3"), (std::vector<int64_t>{1, 2, 0, 3}));
    EXPECT_TRUE(CLUSUARIO::LEEA("").empty());
}

}  // namespace
}  // namespace startup
