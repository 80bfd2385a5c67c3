/*
 * Checks the shared network object that INIRED sets up and the text form in which a user record is
 * stored. The network tests call INIRED first, because they reach everything through GRED. The
 * record tests need no such setup: they write a record with TEXTO, read it back with LEE and ask
 * SILEGIBLE whether the text was understood.
 */
#include "startup/network.h"

#include <gtest/gtest.h>

#include "parameter_test_support.h"

namespace startup {
namespace {

using NetworkTest = ::testing::Test;

TEST_F(NetworkTest, EveryQueryIsAnsweredYes) {
    INIRED();
    ASSERT_TRUE(GRED);
    const rt::Value window;
    EXPECT_TRUE(GRED->BLOQUEAR(window, 1));
    // The same request repeated still succeeds, so an earlier lock does not refuse a later one.
    EXPECT_TRUE(GRED->BLOQUEAR(window, 1));
    EXPECT_TRUE(GRED->SIPERMISOS(window, false, false, false, false));
    EXPECT_TRUE(GRED->SIEXCLUSIVO(window).asLogical());
    EXPECT_FALSE(GRED->USUARIO);
    EXPECT_EQ(GRED->NUMUSUARIO, 0);
    EXPECT_FALSE(GRED->LEXCLUSIVOTOTAL);
}

TEST_F(NetworkTest, OpeningSwitchesTablesToExclusiveUse) {
    INIRED();
    // Cleared after INIRED, so the true seen below can only come from ABRIR.
    rt::settings().exclusive = false;
    EXPECT_TRUE(GRED->ABRIR(rt::Value()));
    EXPECT_TRUE(rt::settings().exclusive);
}

TEST(UserRecord, TextForms) {
    // Each value ends with the \xB7 separator. TEXTOC trims the text and drops \xB7 and | from
    // inside it, so a name cannot split a field.
    EXPECT_EQ(CLUSUARIO::TEXTOL(true) + CLUSUARIO::TEXTON(12) +
                  CLUSUARIO::TEXTOC(" Ana\xB7Mar|ia ") + CLUSUARIO::TEXTOA({1, 2, 3}),
              "S\xB7"
              "12\xB7"
              "AnaMaria\xB7"
              "1,2,3\xB7");
    EXPECT_EQ(CLUSUARIO::TEXTOA({}), "\xB7");
    // An empty item between commas reads as 0, while an empty text gives no items.
    EXPECT_EQ(CLUSUARIO::LEEA("1,2,,3"), (std::vector<int64_t>{1, 2, 0, 3}));
    EXPECT_TRUE(CLUSUARIO::LEEA("").empty());
}

TEST(UserRecord, TextFormReadsBackEveryField) {
    CLUSUARIO u;
    u.CNOMBRE = "Ana";
    u.LADMINISTRADOR = u.LMENUCOMPLETO = u.LNUEVO = u.LALT3 = true;
    u.CBANDAS = "E1,U2";
    u.NEMPRESA = -1;
    u.PONCLAVE("SECRETO");
    const std::string text = u.TEXTO();
    // Only the start is compared, since the password digest further on is salted and differs
    // between runs.
    EXPECT_TRUE(
        text.starts_with("Ana\xB7N\xB7S\xB7S\xB7N\xB7"
                         "E1,U2\xB7N\xB7S\xB7N\xB7N\xB7N\xB7N\xB7-1\xB7"));
    EXPECT_EQ(text.find("SECRETO"), std::string::npos);
    CLUSUARIO back;
    back.LEE(text);
    ASSERT_TRUE(back.SILEGIBLE());
    EXPECT_EQ(back.CNOMBRE, "Ana");
    EXPECT_TRUE(back.LADMINISTRADOR && back.LMENUCOMPLETO && back.LNUEVO && back.LALT3);
    EXPECT_FALSE(back.LEXCLUSIVO || back.LBANDAPRINCIPAL || back.LSOLOLECTURA || back.LOTROS);
    EXPECT_EQ(back.CBANDAS, "E1,U2");
    EXPECT_EQ(back.NEMPRESA, -1);
    EXPECT_TRUE(back.CLAVEVALIDA("SECRETO"));
    EXPECT_FALSE(back.CLAVEVALIDA("SECRETA"));
    // Writing again gives identical text, so LEE keeps the digest as it stands and does not hash
    // it anew.
    EXPECT_EQ(back.TEXTO(), text);
}

TEST(UserRecord, TextThatIsNotARecordIsKeptAsRead) {
    const std::string fifteen =
        "Ana\xB7N\xB7N\xB7N\xB7N\xB7\xB7N\xB7N\xB7N\xB7N\xB7N\xB7N\xB7"
        "3\xB7\xB7N\xB7";
    // In turn: no separators, a sixteenth field, a cut in mid-record, Q where a flag must be S or
    // N, and the final separator missing.
    for (const std::string& text :
         {std::string("bbb"), fifteen + "X\xB7", fifteen.substr(0, 20),
          std::string("Ana\xB7Q\xB7") + fifteen.substr(6), fifteen.substr(0, fifteen.size() - 1)}) {
        CLUSUARIO u;
        u.LEE(text);
        EXPECT_FALSE(u.SILEGIBLE()) << text;
        EXPECT_EQ(u.TEXTO(), text);
        // Nothing is filled in halfway: the name stays empty even where "Ana" could be read.
        EXPECT_TRUE(u.CNOMBRE.empty());
    }
    CLUSUARIO ok;
    ok.LEE(fifteen);
    EXPECT_TRUE(ok.SILEGIBLE());
    EXPECT_EQ(ok.NEMPRESA, 3);
}

TEST(UserRecord, PasswordsAreKeptAsSaltedDigests) {
    CLUSUARIO a, b;
    a.PONCLAVE(" CLAVE ");
    b.PONCLAVE("CLAVE");
    EXPECT_TRUE(a.CCLAVE.starts_with("PBKDF2$"));
    EXPECT_NE(a.CCLAVE, b.CCLAVE);  // salted
    // The blanks around " CLAVE " were trimmed before hashing, but case still counts.
    EXPECT_TRUE(a.CLAVEVALIDA("CLAVE"));
    EXPECT_TRUE(b.CLAVEVALIDA("CLAVE"));
    EXPECT_FALSE(a.CLAVEVALIDA("clave"));
    EXPECT_FALSE(a.CLAVEVALIDA(""));
    // A password stored before digests were kept is compared as it stands until changed.
    CLUSUARIO old;
    old.CCLAVE = "VIEJA ";
    EXPECT_TRUE(old.CLAVEVALIDA("VIEJA"));
    EXPECT_FALSE(old.CLAVEVALIDA("NUEVA"));
    // No password, and a damaged digest, match nothing typed.
    CLUSUARIO none;
    none.PONCLAVE("");
    EXPECT_TRUE(none.CCLAVE.empty());
    CLUSUARIO damaged;
    damaged.CCLAVE = "PBKDF2$60000$xx";
    EXPECT_FALSE(damaged.CLAVEVALIDA("xx"));
}

}  // namespace
}  // namespace startup
