// The translation file the installation ships: the texts the windows ask for are there, so no
// window shows a bare key (an upper-case name with underscores) in place of its caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/clll.h"
#include "tests/startup/trd_test_folder.h"

namespace startup {
namespace {

class ShippedTexts : public TrdFolderTest {
  protected:
    void SetUp() override {
        TrdFolderTest::SetUp();
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::copy_file(std::filesystem::path(source) / "resources/trad.trd",
                                   folder_ / "trad.trd");
    }
};

TEST_F(ShippedTexts, EveryCaptionTheWindowsAskForIsThere) {
    struct Wanted {
        const char* section;
        const char* key;
    };
    // The tabs and lists of the general parameters, the tooltip of the grid's configuration
    // button, the modifiers and page variables the sheet designer lists, the declaration and
    // mark names the parameters fall back on.
    const std::vector<Wanted> wanted = {
        {"COMUN", "GENERAL"},
        {"COMUN",
         "A\xD1"
         "ADIDOS"},
        {"COMUN", "MONEDA"},
        {"COMUN", "ADVERTENCIAS"},
        {"COMUN", "COPIAS_SEGURIDAD"},
        {"COMUN", "OTRAS_APLICACIONES"},
        {"COMUN", "SEPARADOR_COMA"},
        {"COMUN", "SEPARADOR_PUNTO"},
        {"COMUN", "C_NOMBRE_APLICACION"},
        {"COMUN", "C_COMANDO_EJECUTAR"},
        {"COMUN", "ELIJA_APLICACION"},
        {"COMUN", "COMANDO_NO_VALIDO"},
        {"COMUN", "TODOS_FICHEROS"},
        {"COMUN", "NO_DECLARABLE"},
        {"COMUN", "DECLARACION_NORMAL"},
        {"COMUN", "PENDIENTE_REVISAR"},
        {"COMUN", "SE_PROCEDE_A_RECUPERAR"},
        {"VREGISTROS", "CONF_TIP"},
        {"FORM", "SIN_MODIFICACION"},
        {"FORM", "IMPORTE_LETRAS_MAY"},
        {"FORM", "FECHA_A\xD1O"},
        {"FORM",
         "A\xD1"
         "ADIR_ALMOHADILLA_DELANTE_Y_DETRAS"},
        {"FORM", "IMPORTE_LETRAS_CATALAN_PRIM_MAY"},
        {"FORM", "NUMERO_HOJA"},
        {"FORM", "SI_MAS_1_PAGINA_NUM_TOTAL"},
        {"FORM", "PAR_HOJA_NUM_TOTAL"},
        {"FORM", "PAR_PAGINA_NUM_TOTAL"},
        {"FORM", "NOMBRE_EMPRESA"},
        {"FORM", "ADMINISTRADOR"},
        {"COMUN", "BORRAMOS_REFERENCIA_AL_DOCUMENTO"},
        {"COMUN", "UN_STOCK_NEGATIVO"},
        {"COMUN", "ROTULO_COMPROBANDO"},
        {"FICHEROS", "ERROR_NO_ORDEN"},
        {"FORM", "CREANDO_FORMATO"},
        {"FORM", "SI_COMPARTIR_O_COPIAR_HOJAS"},
        {"FORM", "IMP_C_CONCEPTO"},
        {"FORM", "IMP_C_TOTAL"},
        {"FORM", "NO_HAY_NINGUNA_COLUMNA_IMPRIMIR"},
        {"FORM", "PARTICULAR_ESTA_EMPRESA"},
        {"COMUN", "ADVERTENCIA_LA_CUENTA_ES_DE_TESORERIA"},
    };
    const CLLL texts(folder());
    for (const Wanted& w : wanted)
        EXPECT_NE(texts.TC(w.section, w.key), "") << w.section << " " << w.key;
}

// Texts that carry values name each of them, so no value is lost from the message.
TEST_F(ShippedTexts, TextsWithValuesShowThemAll) {
    const CLLL texts(folder());
    EXPECT_EQ(texts.TC2("FICHEROS", "ERROR_NO_ORDEN", "NOMBRE", "CLIENTES"),
              "No existe el orden NOMBRE en la tabla CLIENTES: se usa el orden natural.");
    EXPECT_EQ(texts.TC2("FORM", "PAR_HOJA_NUM_TOTAL", "2", "5"), "Hoja 2 de 5");
    EXPECT_EQ(texts.TC1("FORM", "TOTALES_DE", "Clientes"), "Totales de Clientes");
    EXPECT_EQ(texts.TC1("COMUN", "BORRAMOS_REFERENCIA_AL_DOCUMENTO", "a.pdf"),
              "\xBF"
              "Borramos la referencia al documento a.pdf?");
}

// One text serves a missing table (followed by the recovery line), a missing reference and a
// missing chosen file, so it names the file and says nothing of what happens next.
TEST_F(ShippedTexts, TheMissingFileTextFitsEveryUse) {
    const CLLL texts(folder());
    EXPECT_EQ(texts.ZC1("NO_EXISTE_FICHERO", "factura.pdf [ C:\\Docs\\ ]"),
              "No existe el fichero factura.pdf [ C:\\Docs\\ ].");
    EXPECT_EQ(texts.ZC("SE_PROCEDE_A_RECUPERAR"), "Se crea vac\xEDo a partir del modelo.");
}

TEST_F(ShippedTexts, EachSectionIsWrittenOnce) {
    const std::string text = read("trad.trd");
    std::vector<std::string> seen;
    size_t at = 0;
    while ((at = text.find("\r\n[", at)) != std::string::npos) {
        at += 2;
        const std::string name = text.substr(at, text.find(']', at) - at + 1);
        for (const std::string& s : seen)
            EXPECT_NE(s, name);
        seen.push_back(name);
    }
    EXPECT_FALSE(seen.empty());
}

}  // namespace
}  // namespace startup
