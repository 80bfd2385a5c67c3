// The rules of the multi-user page's edits, and the users read back from the store.
#include "admin/users_page.h"

#include <gtest/gtest.h>

#include "common/cipher.h"
#include "tests/admin/store_test_support.h"

namespace admin {
namespace {

using startup::CLUSUARIO;
using UsersPage = testing::StoreTest;

TEST(UsersPageRules, AdministratorOnlyOptions) {
    struct Case {
        bool admin;
        std::string field;
        bool value;
        bool refused;
    };
    // Turning either option on needs the administrator flag, but turning one off does not: the
    // third case is a plain user setting false, and it goes through.
    for (const Case& c :
         {Case{false, "LMENUCOMPLETO", true, true}, Case{false, "LBANDAPRINCIPAL", true, true},
          Case{false, "LMENUCOMPLETO", false, false}, Case{true, "LMENUCOMPLETO", true, false},
          Case{true, "LBANDAPRINCIPAL", true, false}}) {
        CLUSUARIO u;
        u.LADMINISTRADOR = c.admin;
        const auto refused = setUserField(u, c.field, c.value);
        EXPECT_EQ(refused.has_value(), c.refused) << c.field << c.admin;
        // A refused edit must leave the flag as it was, which is false in a fresh user; an
        // accepted edit must leave the value asked for.
        EXPECT_EQ(*userFlag(u, c.field), c.refused ? false : c.value);
        if (refused) {
            EXPECT_EQ(*refused, "PARA_ACTIVAR_ESTA_OPCION_NECESITA_PERMISO_COMO_ADMINISTRADOR");
        }
    }
    CLUSUARIO admin;
    admin.LADMINISTRADOR = admin.LMENUCOMPLETO = admin.LBANDAPRINCIPAL = true;
    // Removing the administrator right is accepted and also clears the two options that depend on
    // it, so no user keeps them without the right.
    EXPECT_FALSE(setUserField(admin, "LADMINISTRADOR", false));
    EXPECT_FALSE(admin.LMENUCOMPLETO || admin.LBANDAPRINCIPAL);
}

TEST(UsersPageRules, FieldsNewUsersAndCompanies) {
    // The number goes into the name, and the user starts with the rights to add, edit, delete and
    // print, without the others and with company 0.
    CLUSUARIO u = newUser(3);
    EXPECT_EQ(u.CNOMBRE, "USUARIO3");
    EXPECT_TRUE(u.LNUEVO && u.LEDITAR && u.LBORRAR && u.LIMPRIMIR);
    EXPECT_FALSE(u.LADMINISTRADOR || u.LOTROS || u.LEXCLUSIVO || u.LALT3 || u.LSOLOLECTURA);
    EXPECT_EQ(u.NEMPRESA, 0);
    // Grid numbers arrive as floating-point values, and the field keeps the integer 7.
    setUserField(u, "NEMPRESA", 7.0);
    setUserField(u, "CNOMBRE", "ANA");
    setUserField(u, "LALT3", true);
    EXPECT_EQ(u.NEMPRESA, 7);
    EXPECT_EQ(u.CNOMBRE, "ANA");
    EXPECT_TRUE(u.LALT3);

    const auto choices = companyChoices({{"Demo", 1}, {"Otra", 5}});
    // Two companies give four choices, because two fixed entries are added to the list. The code
    // -1 selects the one captioned DESHABILITADO.
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(companyCaption(choices, -1), "DESHABILITADO");
    EXPECT_EQ(companyCaption(choices, 5), "Otra");
    EXPECT_EQ(companyCaption(choices, 9), "A_ELEGIR");  // no longer in the list

    // A record the program could not read is never changed.
    CLUSUARIO unreadable;
    // Text in another format marks the record as unreadable, and from then on TEXTO gives that
    // text back unchanged.
    unreadable.LEE("ajeno");
    setUserField(unreadable, "CNOMBRE", "X");
    EXPECT_EQ(unreadable.TEXTO(), "ajeno");
}

TEST_F(UsersPage, UsersWrittenByTheProgramReadBackWithoutTheirPasswords) {
    startup::RPARGEN store = read();
    store.AUSUARIOS.push_back(std::make_shared<CLUSUARIO>(newUser(1)));
    store.AUSUARIOS[0]->PONCLAVE("PALABRAPASO");
    store.AUSUARIOS[0]->LADMINISTRADOR = true;
    auto foreign = std::make_shared<CLUSUARIO>();
    foreign->LEE("formato ajeno");
    store.AUSUARIOS.push_back(foreign);
    store.GRABAR();

    // The stored text is enciphered, so it is deciphered before the search; looking for the
    // password in the ciphertext would prove nothing.
    const std::string deciphered = DESENCRIPTA(source->get("SEGCOPDATOS"), ROTULODLL());
    EXPECT_EQ(deciphered.find("PALABRAPASO"), std::string::npos);
    // A new store is built over the same source, so the checks below see what was written and not
    // the user objects still held by the first store.
    const startup::RPARGEN again = read();
    ASSERT_EQ(again.AUSUARIOS.size(), 2u);
    EXPECT_EQ(again.AUSUARIOS[0]->CNOMBRE, "USUARIO1");
    EXPECT_TRUE(again.AUSUARIOS[0]->LADMINISTRADOR);
    // The password cannot be read back, but what was stored still recognises it.
    EXPECT_TRUE(again.AUSUARIOS[0]->CLAVEVALIDA("PALABRAPASO"));
    // The unreadable record keeps its place after the readable one, and its text survives the save
    // and the reread.
    EXPECT_FALSE(again.AUSUARIOS[1]->SILEGIBLE());
    EXPECT_EQ(again.AUSUARIOS[1]->TEXTO(), "formato ajeno");
}

}  // namespace
}  // namespace admin
