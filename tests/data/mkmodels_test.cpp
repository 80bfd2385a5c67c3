/*
 * Runs the mkmodels program on scratch folders and holds the result against table layouts written
 * out by hand. pinnedView() turns those layouts into text, and outsideView() has dbfread and Perl
 * XBase print the same text from the real files, so the two must be built line for line alike. The
 * fixture makes a full folder before each test; later tests spoil it, take away the right to write
 * or kill a run midway, and compare what is left. ChangeLog records the file changes of one
 * undisturbed run, from which the kill test picks its moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/another_user.h"

namespace data {
namespace {

namespace fs = std::filesystem;
using dbf::testing::TableTest;

constexpr bool kDescending = true;

// One index tag. Members are filled in order, so a descending tag has to write its condition, even
// an empty one, before the flag. The views point at literals, which live as long as the program.
struct PinnedTag {
    std::string_view tag;
    // Compared with the stored key character by character, so blanks inside an expression count,
    // such as the one before "B" in Diario's FECHA.
    std::string_view key;
    std::string_view condition = "";
    bool descending = false;
};

// A model table as the suite's description of its tables lays it out, written down here by hand
// so that a mistyped width, key or tag in a definition shows: its fields in file order, each as
// name, type letter and width (".decimals" when it has some), and its index tags in order.
struct PinnedTable {
    // Also the base of the file names, so its case matters: f_ApuPre begins with a small letter
    // and F_apu does not.
    std::string_view file;
    std::string_view fields;
    std::vector<PinnedTag> tags;

    // The blank in the searched text lets M10 match as the start of a type, not as the tail of a
    // longer word. The answer decides whether a .fpt file is expected.
    bool hasMemo() const { return (" " + std::string(fields)).find(" M10") != std::string::npos; }
};

// Tags many tables share, as their tables give each of them.
const PinnedTag kByNumber{"NUMERO", "NUMERO"};
// 4 + 1 + 9 = 14 characters. Number 12 of series A in 2024 gives "2024A       12"; the blanks in
// front make text order follow number order within a series and year.
const PinnedTag kBySeriesNumber{"CNUMERO", "STR(YEAR(FECHA),4)+TIPONUM+STR(CNUMERO,9)"};
// 8 + 1 + 9 = 18 characters, so rows of one day are ordered by series and then by number.
const PinnedTag kByDateSeriesNumber{"FECHA", "DTOS(FECHA)+TIPONUM+STR(CNUMERO,9)"};
// The width follows each table's TIPO: 1 + 3 = 4 characters in most, but 2 + 3 = 5 in Formhoja,
// whose TIPO is C2.
const PinnedTag kByKindNumber{"NUMERO", "TIPO+STR(NUMERO,3)"};
const PinnedTag kByKindText{"TEXTO", "TIPO+TEXTO"};

// Built at the first call and shared by reference afterwards. The order of the tables is part of
// the check: one test compares it with modelTables() place by place, so a new model must be added
// here at the same position.
const std::vector<PinnedTable>& pinnedModels() {
    static const std::vector<PinnedTable> kModels = {
        {"Bancos",
         "NUMERO N3 NOMBRE C30 SUCURSAL C30 NUMCTA C20 CUENTA C12 SALDOINI N14.2 SALDOACT N14.2 "
         "NOTAS M10",
         {kByNumber, {"NOMBRE", "NOMBRE"}}},
        {"Clientes",
         "NUMERO N5 NOMBRE C64 COMERCIAL C40 DOMICILIO C40 LOCALIDAD C30 PROVINCIA C20 COD_POSTAL "
         "C5 AP_CORREOS C5 NIF C20 CUENTA C12 OPERACION N3 BRUTO N14.2 NETO N14.2 PENDIENTE N14.2 "
         "BANCO_NOM C64 BANCO_SUC C64 BANCO_DIG C20 IVA N3 BANCO_TIT C64 ANTICIPO C12 TIPO C1 "
         "DECLTERC C1 MARCA C1 CONTACTOS M10 NOTAS M10",
         {kByNumber,
          {"NOMBRE", "NOMBRE"},
          {"COMERCIAL", "COMERCIAL"},
          {"BRUTO", "BRUTO"},
          {"CUENTA", "CUENTA"}}},
        {"Cuentas",
         "CUENTA C12 TEXTO C128 DEBE N14.2 HABER N14.2 PENTIDAD N3 PDIRECTO L1 PTIPO N3 MARCA C1",
         {{"CUENTA", "CUENTA"}, {"TEXTO", "TEXTO"}}},
        {"Emi",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 FREGISTRO D8 CLIENTE N5 CLCUENTA "
         "C12 TIPOOP N3 TOCUENTA C12 TOTAL N14.2 TOTALDECL N14.2 DECLTERC C1 ESTADO C1 MARCA C1 "
         "NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"CLIENTE", "CLIENTE", "", kDescending},
          kByDateSeriesNumber}},
        {"Exapun",
         "NUMERO N8 EXTRA N8 CUENTA C12 AYUDA C64 DH C1 IMPORTE N14.2 DECLTERC C1",
         {kByNumber, {"EXTRA", "EXTRA"}}},
        {"Explant", "TEXTO C64 CONTENIDO M10", {{"TEXTO", "TEXTO"}}},
        {"Extra",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 TIPO C1 CLAVE C3 TEXTO C64 GRUPO C1 "
         "ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber, kBySeriesNumber, {"FECHA", "DTOS(FECHA)+TIPO+CLAVE"}}},
        {"Tipoiva",
         "TIPO C1 NUMERO N3 TEXTO C30 IVA N5.2 CTA_IVA C12 IVA_RE N5.2 CTA_IVA_RE C12 PORDEFECTO "
         "L1 INACTIVO L1 ABREVIA C3",
         {kByKindNumber, kByKindText}},
        {"Movbanco",
         "BANCO N3 NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 TEXTO C64 AUTOTEXT N2 CLAVE C3 "
         "FECHA D8 TOTAL N14.2 SALDONUE N14.2 ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber, {"FECHA", "STR(100+BANCO,3)+DTOS(FECHA)+CLAVE"}}},
        {"Tipoop",
         "TIPO C1 NUMERO N3 TEXTO C30 CUENTA C12 PORDEFECTO L1 IVA N3",
         {kByKindNumber, kByKindText}},
        {"Pagos",
         "BANCO N3 NUMERO N8 IMPORTE N14.2 VTO N10 DIRSUBCTA C12 NUMEROT N7 BANCOT N3 DECLTERC C1",
         {kByNumber, {"VTO", "VTO"}}},
        {"Param", "ETIQUETA C20 TEXTO C64 MAS L1", {}},
        {"Proveed",
         "NUMERO N5 NOMBRE C64 COMERCIAL C40 DOMICILIO C40 LOCALIDAD C30 PROVINCIA C20 COD_POSTAL "
         "C5 AP_CORREOS C4 NIF C20 CUENTA C12 OPERACION N3 BRUTO N14.2 PENDIENTE N14.2 NETO N14.2 "
         "IVA N3 CTAIRPF C12 ANTICIPO C12 TIPO C1 DECLTERC C1 MARCA C1 CONTACTOS M10 NOTAS M10",
         {kByNumber,
          {"NOMBRE", "NOMBRE"},
          {"COMERCIAL", "COMERCIAL"},
          {"BRUTO", "BRUTO"},
          {"CUENTA", "CUENTA"}}},
        {"Rec",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 REGFECHA D8 PROVEEDOR N5 PRCUENTA "
         "C12 PRFACTURA C20 PRFECHA D8 TIPOOP N3 TOCUENTA C12 TOTAL N14.2 TOTALDECL N14.2 DECLTERC "
         "C1 ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"PROVEEDOR", "PROVEEDOR", "", kDescending},
          kByDateSeriesNumber,
          {"REPETIDA", "PRFACTURA+STR(PROVEEDOR,5)+DTOS(PRFECHA)"}}},
        {"Tiporef", "TIPO C1 NUMERO N3 TEXTO C30", {kByKindNumber, kByKindText}},
        {"Tiporefa",
         "TIPO C1 NUMERO N3 TPNUMERO N8",
         {kByKindNumber, {"TPNUMERO", "TIPO+STR(TPNUMERO,8)"}}},
        {"Diario",
         "ASIENTO N8 FECHA D8 TPASIENTO C1 CLAVE C3 CLAVE_ORI C4 TIPO C1 NUMERO N10 IMPORTE N14.2 "
         "CUENTA C12 SALDO N14.2 MULTI C1 MARCA C1",
         {{"FECHA",
           "DTOS(FECHA)+STR(ASIENTO,7)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+STR("
           "NUMERO,10)+MULTI+IF(CUENTA=\" \",\"A\", \"B\")"},
          {"NUMERO", "TIPO+STR(NUMERO,10)+MULTI"},
          {"CUENTA",
           "CUENTA+DTOS(FECHA)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+STR(NUMERO,10)+"
           "MULTI"},
          {"TPASIENTO", "DTOS(FECHA)+TPASIENTO", "TPASIENTO=\"A\".AND.EMPTY(CUENTA)"}}},
        {"Diatxt",
         "TIPO C1 NUMERO N10 CUENTA C12 TEXTO C128 DOCU C15 MULTI C1 NEGATIVO C1 ACUMULAR C1 "
         "ASIENTO N7 FECHA D8 NOTAS M10",
         {{"NUMERO", "TIPO+STR(NUMERO,10)+MULTI+CUENTA"}}},
        {"Informes",
         "NUMERO N5 NOMBRE C128 TITULO C128 PGC C30 ANCHO_TXT N3 SI_MULTI L1 CABECERA C40 TIPOS C4 "
         "CLAVE C3 COMPROBAR M10 COLUMNAS M10 PROGRAMA M10",
         {kByNumber, {"NOMBRE", "NOMBRE"}}},
        {"Infapun",
         "INFORME N5 NUMERO N5 PADRE N5 TEXTO C125 TIPO N1 MODO_IMP N1 LINEA_SEP N1 LINEA_DEB N1 "
         "LINEA_ENC N1 CONDICION N1 MARGEN_TXT N2 MARGEN_IMP N2 ALIN_TXT N1 ALIN_IMP N1 CLAVE C14 "
         "DECIMALES N1 SUMAR L1 NEGRITA L1 HABER L1 PORC C1 TIPOSAS C4 DATOS M10",
         {{"INFORME", "INFORME"}}},
        {"Vtos",
         "NUMERO N10 TIPO C1 TPNUMERO N8 FECHA D8 IMPORTE N14.2 PENDIENTE N14.2 CUENTA C12 "
         "CUENTADEF C12 PENTIDAD N3 PTIPO N3",
         {kByNumber,
          {"TIPO", "TIPO+STR(TPNUMERO,8)"},
          {"PENDIENTE", "PENDIENTE"},
          {"FECHA", "DTOS(FECHA)"}}},
        {"Eriva",
         "TIPO C1 FACTURA N8 NUMERO N3 IVA N5.2 IVA_CTA C12 IVA_TOTAL N14.2 RE N5.2 RE_CTA C12 "
         "RE_TOTAL N14.2 BASE N14.2 NODEDU C1 BINVERSION C1",
         {{"FACTURA", "TIPO+STR(FACTURA,8)"}}},
        {"Formdoc", "TIPO C2 NUMERO N3 TEXTO C40 ENBLANCO L1 COPIAS N3 DATOS M10", {}},
        {"Formhoja", "TIPO C2 NUMERO N3 TEXTO C40 DATOS M10", {kByKindNumber, kByKindText}},
        {"TipoVtos", "NUMERO N3 TEXTO C30 CLIDEF C1 PROVDEF C1 ESTADO C20", {kByNumber}},
        {"Lbi",
         "NOMBRE C64 CUENBIEN C12 CUENDOTA C12 CUENAMORT C12 COSTE N14.2 RESIDUAL N14.2 FECHA D8 "
         "FBAJA D8 CBAJA C15 COEFI N6.2 PERIODO N2 MESES N3 IVA N14.2 MARCA C1 RECIBIDA N8 "
         "PROVEEDOR N5 CUADRO M10 NOTAS M10",
         {{"NOMBRE", "NOMBRE"}, {"FECHA", "DTOS(FECHA)+NOMBRE"}}},
        {"Ajustes",
         "TIPO C1 NUMERO N8 CUENTA C12 IMPORTE N14.2 CONTRA C1 CAMBIOAS C1 AFECTAIVA C1 DECLTERC "
         "C1",
         {{"NUMERO", "TIPO+STR(NUMERO,8)"}}},
        {"F_art",
         "NUMERO N8 CODIGO C20 EAN13 C20 UBICACION C15 PROVEEDOR N5 FAMILIA N3 NOMBRE C128 PVENTA "
         "N17.5 DCTO N5.2 TDCTO C1 DCTO2 N5.2 DCTO3 N5.2 PCOMPRA N17.5 PCDCTO N5.2 PCDCTO2 N5.2 "
         "PCDCTO3 N5.2 TIPOIVAC N3 TIPOIVAV N3 OPERACIONC N3 OPERACIONV N3 ALBINVENT N8 FINVENT D8 "
         "QINVENT N17.5 QCOMPRAS N17.5 QVENTAS N17.5 MINIMO N17.5 TIPO C1 MARCA C1 ASOCIADO N8 "
         "NOTAS M10",
         {kByNumber,
          {"NOMBRE", "UPPER(NOMBRE)"},
          {"PROVEEDOR", "STR(PROVEEDOR,5)+NOMBRE"},
          {"CODIGO", "CODIGO"},
          {"EAN13", "EAN13"},
          {"FAMILIA", "FAMILIA"}}},
        {"F_artc", "ARTICULO N8 CARNUM N2 DATO C20", {{"ARTICULO", "ARTICULO"}}},
        {"F_albEmi",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 CLIENTE N5 FACTURA N6 IMPORTE N14.2 "
         "APUNTES N3 CPI C3 ORDEN N2 ESTADOREP C1 ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"CLIENTE", "STR(CLIENTE,5)+DTOS(FECHA)", "", kDescending},
          kByDateSeriesNumber,
          {"FACTURA", "FACTURA"}}},
        {"F_albRec",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 PROVEEDOR N5 FACTURA N6 PRALBARAN "
         "C20 PRFECHA D8 IMPORTE N14.2 APUNTES N3 CPI C3 ORDEN N2 ESTADOREP C1 PEDIDO N8 ESTADO C1 "
         "MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"PROVEEDOR", "STR(PROVEEDOR,5)+DTOS(FECHA)", "", kDescending},
          kByDateSeriesNumber,
          {"FACTURA", "FACTURA"},
          {"REPETIDA", "PRALBARAN+STR(PROVEEDOR,5)+DTOS(PRFECHA)"}}},
        {"F_albRep",
         "TIPO C1 ALBARAN N8 FACTURA N8 IMPORTE N14.2 APUNTES N3 CPI C3 ORDEN N2 REPARTO C1",
         {{"ALBARAN", "TIPO+STR(ALBARAN,8)"}, {"FACTURA", "TIPO+STR(FACTURA,8)"}}},
        {"F_albPre",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 CLIENTE N5 IMPORTE N14.2 APUNTES N3 "
         "ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"CLIENTE", "STR(CLIENTE,5)+DTOS(FECHA)", "", kDescending},
          kByDateSeriesNumber}},
        {"F_albInv",
         "NUMERO N8 TIPO C1 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 APUNTES N3 MARCA C1 NOTAS "
         "M10",
         {kByNumber, kBySeriesNumber, {"FECHA", "DTOS(FECHA)+STR(CNUMERO,9)"}}},
        {"F_apu",
         "ALBARAN N8 TALBARAN C1 FECHA D8 TIPO C1 ARTICULO N8 TEXTO C128 TEXTO2 C20 DCTO1 N5.2 "
         "DCTO2 N5.2 DCTO3 N5.2 CANTIDAD N17.5 PRECIO N17.5 IMPORTE N14.2 TIVA N3 TIPOOP N3 CUENTA "
         "C12 REPARTO C1 GRUPO C3 ALMACEN C1",
         {{"ALBARAN", "TALBARAN+STR(ALBARAN,8)"},
          {"ARTICULO", "STR(ARTICULO,8)+DTOS(FECHA)"},
          {"FECHA", "DTOS(FECHA)"}}},
        {"f_ApuPre",
         "ALBARAN N8 TALBARAN C1 FECHA D8 TIPO C1 ARTICULO N8 TEXTO C128 TEXTO2 C20 DCTO1 N5.2 "
         "DCTO2 N5.2 DCTO3 N5.2 CANTIDAD N17.5 PRECIO N17.5 IMPORTE N14.2 TIVA N3 TIPOOP N3 CUENTA "
         "C12 REPARTO C1 GRUPO C3 ALMACEN C1",
         {{"ALBARAN", "TALBARAN+STR(ALBARAN,8)"},
          {"ARTICULO", "STR(ARTICULO,8)+DTOS(FECHA)"},
          {"FECHA", "DTOS(FECHA)"}}},
        {"F_fam", "NUMERO N3 PADRE N3 TEXTO C40 DCTO N5.2 TDCTO C1", {kByNumber}},
        {"F_famc", "FAMILIA N3 CARNUM N2 TIPO C1 TEXTO C40", {{"FAMILIA", "FAMILIA"}}},
        {"Directos", "CUENTA C12 TEXTO C64", {}},
        {"F_albPed",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 PROVEEDOR N5 IMPORTE N14.2 APUNTES "
         "N3 ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"PROVEEDOR", "STR(PROVEEDOR,5)+DTOS(FECHA)", "", kDescending},
          kByDateSeriesNumber}},
        {"EtiCod", "TIPO C1 CLAVE C1 FORMA C1 CODIGO C30", {}},
        {"EtiDat",
         "TIPO C1 NUMERO N10 CLAVE C1 TEXTO C64",
         {{"TNUMERO", "TIPO+STR(NUMERO,10)+CLAVE"}}},
        {"Recibos",
         "TIPO C1 AGENTE N5 TIPOAP C1 DIA N2 MES N2 EJERCICIO N4 IMPORTE C30 CONCEPTO C64 "
         "RSEPARADO L1",
         {{"AGENTE", "TIPO+STR(AGENTE,5)"}}},
        {"Fotos",
         "TIPO C1 NUMERO N8 NOMBRE C64 MOSTRAR L1 IZQ N4 ARR N4 ANCHO N4 ALTO N4",
         {{"NUMERO", "TIPO+STR(NUMERO,8)"}}},
        {"Actividad", "NUMERO N5 NOMBRE C64 ETIQUETA C20 ACTIVA C1", {}},
        {"Analitica",
         "TIPO C1 NUMERO N10 CUENTA C12 ACTIVIDAD N5 IMPORTE N14.2",
         {{"TNUMERO", "TIPO+STR(NUMERO,10)+CUENTA+STR(ACTIVIDAD,2)"}}},
        {"F_albPedE",
         "NUMERO N8 CNUMERO N9 TIPONUM C1 CNUMALT C20 FECHA D8 CLIENTE N5 IMPORTE N14.2 APUNTES N3 "
         "ESTADO C1 MARCA C1 NOTAS M10",
         {kByNumber,
          kBySeriesNumber,
          {"CLIENTE", "STR(CLIENTE,5)+DTOS(FECHA)", "", kDescending},
          kByDateSeriesNumber}},
        {"RepForm", "TRABAJO N3 NOMBRE C64 PORDEFECTO L1 DATOS M10", {}},
        {"Pargen", "ETIQUETA C20 TEXTO C64 MAS L1", {}},
    };
    return kModels;
}

// What the outside readers see in a folder of models: dbfread's fields, record count and header
// flags of every table and every file the folder holds, then Perl XBase's tags of every index in
// their order (the order of their headers in the file).
std::string outsideView(const fs::path& folder) {
    // The list ends in a comma, which Python accepts.
    std::string names;
    for (const PinnedTable& t : pinnedModels())
        names += "'" + std::string(t.file) + "', ";
    // Decimals are printed only when there are some, so that N14.2 and N3 come out as the pinned
    // text writes them. The flag is the header byte at offset 28, which is why 29 bytes are read;
    // pinnedView() expects 1 there for a table with tags and 0 for one without.
    const std::string py =
        "import dbfread, os\n"
        "folder = r'" +
        folder.string() +
        "'\n"
        "for name in [" +
        names +
        "]:\n"
        "    path = os.path.join(folder, name + '.dbf')\n"
        "    t = dbfread.DBF(path, load=False)\n"
        "    fields = ' '.join('%s %s%d%s' % (f.name, f.type, f.length,\n"
        "        '.%d' % f.decimal_count if f.decimal_count else '') for f in t.fields)\n"
        "    print(name, '|', fields, '|', len(t), 'records | flags', open(path, "
        "'rb').read(29)[28])\n"
        "for name in sorted(os.listdir(folder)):\n"
        "    print(name)\n";
    std::string pl = "use XBase::Index;\n";
    for (const PinnedTable& t : pinnedModels()) {
        // A table without tags has no .cdx, and trying to open one would end the whole script at
        // its die.
        if (t.tags.empty()) continue;
        // Each tag is opened again by its name to get its key, condition and direction. The
        // numeric sort by header offset puts them in file order, whatever order the tags call
        // lists them in.
        pl += "{ my $f = '" + (folder / (std::string(t.file) + ".cdx")).string() +
              "';\n"
              "  my $i = XBase::Index->new($f, type => 'C') or die XBase::Index->errstr;\n"
              "  my @t = map { XBase::Index->new($f, tag => $_, type => 'C') or die } $i->tags;\n"
              "  for my $x (sort { $a->{adjusted_offset} <=> $b->{adjusted_offset} } @t) {\n"
              "    print '" +
              std::string(t.file) +
              " ', join('|', $x->{tag}, $x->{key_string}, $x->{for_string},\n"
              "      $x->{sort_order} ? 'descending' : 'ascending'), \"\\n\"; } }\n";
    }
    // The parent folder is used for the scripts, because the listing names everything found in the
    // models' folder.
    const fs::path scripts = folder.parent_path();
    // The field lines and the file listing come from Python and the tag lines from Perl, in that
    // order. A script that dies leaves its part short, so the comparison fails.
    return dbf::testing::python(scripts, py).output + dbf::testing::perl(scripts, pl).output;
}

// The same view as the pinned layouts give it.
std::string pinnedView() {
    std::string fields, tags;
    std::vector<std::string> files;
    for (const PinnedTable& t : pinnedModels()) {
        const std::string file(t.file);
        // Models hold no records, so the count is fixed at 0, and the flag depends on the tags
        // alone.
        fields += file + " | " + std::string(t.fields) + " | 0 records | flags " +
                  (t.tags.empty() ? "0" : "1") + "\n";
        for (const PinnedTag& tag : t.tags)
            tags += file + " " + std::string(tag.tag) + "|" + std::string(tag.key) + "|" +
                    std::string(tag.condition) + "|" +
                    (tag.descending ? "descending" : "ascending") + "\n";
        files.push_back(file + ".dbf");
        // A memo or index file is listed just for tables that need one, so a stray file shows up
        // as a difference.
        if (t.hasMemo()) files.push_back(file + ".fpt");
        if (!t.tags.empty()) files.push_back(file + ".cdx");
    }
    // Both this sort and Python's go by character code, capitals before small letters, which puts
    // f_ApuPre after Vtos in both listings. A sort by language rules would break the match.
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const std::string& f : files)
        listing += f + "\n";
    // Fields, listing, tags: the same order in which outsideView() joins its outputs.
    return fields + listing + tags;
}

// Gives each test a folder of models made by the real program, and the means to run it again over
// whatever the test has done to that folder.
class ModelFiles : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        // A subfolder keeps scripts and message files written to dir_ out of the folder whose
        // listing is compared.
        models_ = dir_ / "Modelos";
        makeModels();
    }

    void makeModels() {
        // The macro is a literal that joins the quotes around it, so paths with blanks survive the
        // shell. Error output is merged into the result to show up in a failure.
        const auto result =
            dbf::testing::run("'" MKMODELS_PROGRAM "' '" + models_.string() + "' 2>&1");
        ASSERT_EQ(result.status, 0) << result.output;
    }

    fs::path model(const std::string& name) const { return models_ / name; }

    // The size of every file of the folder.
    std::map<std::string, uintmax_t> sizes() const {
        // Keyed by name, so comparing two of these maps finds missing files and extra files as
        // well as changed lengths.
        std::map<std::string, uintmax_t> out;
        for (const auto& entry : fs::directory_iterator(models_))
            out[entry.path().filename().string()] = entry.file_size();
        return out;
    }

    fs::path models_;
};

TEST_F(ModelFiles, EveryModelIsAnEmptyTableWithItsDefinedStructureAndOrders) {
    for (const TableDef* def : modelTables()) {
        const std::string base(def->file);
        SCOPED_TRACE(base);
        dbf::WorkArea area;
        area.open(model(base + ".dbf"), false, true);
        EXPECT_EQ(area.lastRec(), 0u);
        const auto structure = area.dbStruct();
        // This has to be an ASSERT: the loop below indexes the definition by the stored count and
        // would run past its end if that were larger.
        ASSERT_EQ(structure.size(), def->fields.size());
        for (size_t i = 0; i < structure.size(); ++i) {
            EXPECT_EQ(structure[i].name, def->fields[i].name);
            EXPECT_EQ(structure[i].type, def->fields[i].type);
            EXPECT_EQ(structure[i].length, def->fields[i].length);
            EXPECT_EQ(structure[i].decimals, def->fields[i].decimals);
        }
        ASSERT_EQ(area.orderCount(), static_cast<int>(def->tags.size()));
        // Orders count from 1, the definition's tags from 0.
        for (int i = 1; i <= area.orderCount(); ++i) {
            EXPECT_EQ(area.orderName(i), def->tags[i - 1].tag);
            EXPECT_EQ(area.orderKey(i), def->tags[i - 1].key);
        }
        area.close();
        // Checked both ways: the companion file must exist when the definition needs it and be
        // absent when it does not.
        EXPECT_EQ(fs::exists(model(base + ".fpt")), def->hasMemo());
        EXPECT_EQ(fs::exists(model(base + ".cdx")), !def->tags.empty());
    }
}

// Fields, widths, decimals, tags, keys, conditions and directions of every model, as other
// programs read them, against the layouts pinned above (not against the definitions the files
// were written from); and the folder holds exactly each table's files.
TEST_F(ModelFiles, AnotherReaderSeesTheDefinedFields) {
    // Equal lengths come first, because the loop indexes modelTables() by the pinned count.
    ASSERT_EQ(modelTables().size(), pinnedModels().size());
    for (size_t i = 0; i < pinnedModels().size(); ++i)
        EXPECT_EQ(modelTables()[i]->file, pinnedModels()[i].file);
    // One comparison covers fields, record counts, flags, folder listing and tags; the first
    // differing line tells which table is wrong.
    EXPECT_EQ(outsideView(models_), pinnedView());
}

// Key widths as the composition of each key gives them; a field of the wrong width or a
// mistyped piece of a key changes them.
TEST_F(ModelFiles, AnotherReaderSeesTheKeyWidthsAndConditions) {
    // Each width is the sum of the key's pieces. Diario FECHA: 8 + 7 + 1 + 3 + 1 + 4 + 10 + 1 + 1
    // = 36. F_albRec REPETIDA: 20 + 5 + 8 = 33. Analitica TNUMERO: 1 + 10 + 12 + 2 = 25. Lines
    // without a condition end in a blank, since the script prints the separator even then.
    const std::string expected =
        "Diario FECHA 36 \n"
        "Diario NUMERO 12 \n"
        "Diario CUENTA 40 \n"
        "Diario TPASIENTO 9 TPASIENTO=\"A\".AND.EMPTY(CUENTA)\n"
        "Diatxt NUMERO 24 \n"
        "Tipoiva NUMERO 4 \n"
        "Tipoiva TEXTO 31 \n"
        "Tiporefa TPNUMERO 9 \n"
        "Analitica TNUMERO 25 \n"
        "Emi CNUMERO 14 \n"
        "F_albRec REPETIDA 33 \n"
        "Movbanco FECHA 14 \n";
    std::string script = "use XBase::Index;\n";
    std::istringstream lines(expected);
    // The expected text also decides which tags are asked for: its first two words are the table
    // and the tag. Adding a line there is enough to check one more key.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string table, tag;
        words >> table >> tag;
        // An undefined condition is printed as empty text, so a tag without one still gives a
        // complete line.
        script +=
            "{ my $i = XBase::Index->new('" + model(table + ".cdx").string() + "', tag => '" + tag +
            "', type => 'char') or die XBase::Index->errstr;\n"
            "  print '" +
            table + " " + tag + " ', $i->{key_length}, ' ', ($i->{for_string} // ''), \"\\n\"; }\n";
    }
    const auto result = dbf::testing::perl(dir_, script);
    EXPECT_EQ(result.output, expected);
}

// A folder that already holds tables (another table's index under a table's name, an index or
// a memo beside a table that has none, a table of another layout, the header mark of an index
// that is not there) ends with exactly the model tables, and a run over a folder of models
// leaves every file the size a run in an empty folder gives it.
TEST_F(ModelFiles, AFolderHoldingOtherFilesEndsWithExactlyTheModelsWhole) {
    // Taken before anything is spoiled: the sizes of a run into a folder without earlier tables.
    const auto fresh = sizes();
    // A well-formed index, but with the tags and keys of another table.
    fs::copy_file(model("Cuentas.cdx"), model("Clientes.cdx"),
                  fs::copy_options::overwrite_existing);
    // Directos has no tags and, in the next line, Param no memo field, so these two files have to
    // disappear.
    fs::copy_file(model("Cuentas.cdx"), model("Directos.cdx"));
    dbf::testing::writeBytes(model("Param.fpt"), std::string(512, 'x'));
    // Emi gets the three files of Bancos, which agree with each other but have another table's
    // layout.
    for (const char* ext : {".dbf", ".fpt", ".cdx"})
        fs::copy_file(model(std::string("Bancos") + ext), model(std::string("Emi") + ext),
                      fs::copy_options::overwrite_existing);
    std::string header = dbf::testing::readBytes(model("Pargen.dbf"));
    // Marks an index for Pargen, which has no tags; the view expects 0 in this byte.
    header[28] = 1;
    dbf::testing::writeBytes(model("Pargen.dbf"), header);
    // Emptied last, because the copies above still needed Cuentas.cdx as their source.
    dbf::testing::writeBytes(model("Cuentas.cdx"), "");

    makeModels();
    EXPECT_EQ(outsideView(models_), pinnedView());
    // These are the six tables spoiled above, each given to a separate checker.
    for (const char* table : {"Clientes", "Cuentas", "Emi", "Directos", "Param", "Pargen"})
        EXPECT_EQ(dbf::testing::dbfcheckProblems(model(std::string(table) + ".dbf")), "") << table;
    EXPECT_EQ(sizes(), fresh);
    // This run starts from intact models, the other case in which nothing may change.
    makeModels();
    EXPECT_EQ(outsideView(models_), pinnedView());
    EXPECT_EQ(sizes(), fresh);
}

// A folder of models the person may read but not write: mkmodels says in Spanish why it cannot
// write there, ends with 1, and every file stays as it was.
TEST_F(ModelFiles, AFolderItMayNotWriteIsRefusedInSpanishWithEveryFileKept) {
    // The other user needs to enter both folders and read them; the right to write is not added.
    for (const fs::path& p : {dir_, models_})
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // Names and bytes of the whole folder in one text, so a file that is added, lost or altered
    // makes a difference.
    auto contents = [&] {
        std::string all;
        for (const auto& [name, size] : sizes())
            all += name + "\n" + dbf::testing::readBytes(model(name));
        return all;
    };
    const std::string before = contents();
    const fs::path err = dir_ / "err.txt";
    dbf::testing::writeBytes(err, "");
    // Made beforehand and opened to everybody, because the shell that redirects into it runs as
    // the other user.
    fs::permissions(err, fs::perms::all);
    EXPECT_EQ(testsupport::runAsAnotherUser("'" MKMODELS_PROGRAM "' '" + models_.string() +
                                            "' 2>'" + err.string() + "'"),
              1);
    const std::string message = dbf::testing::readBytes(err);
    EXPECT_NE(message.find("No tiene permiso"), std::string::npos) << message;
    // The message has to name the folder, not just give the reason.
    EXPECT_NE(message.find(models_.string()), std::string::npos) << message;
    EXPECT_EQ(contents(), before);
}

// What the file layer saw of a run: every change, with the file it touched.
class ChangeLog : public dbf::FaultLayer {
  public:
    // Takes the place of the current layer and keeps the earlier one for the destructor to put
    // back. Objects of this kind must therefore end in the reverse order of their making.
    ChangeLog() : previous_(dbf::setFaultLayer(this)) {}
    ~ChangeLog() override { dbf::setFaultLayer(previous_); }
    size_t before(dbf::FileChange change, const fs::path& file, uint64_t, size_t n,
                  uint64_t) override {
        // The bare name is enough for tableOf(); the folder is the same throughout a run.
        changes.push_back({change, file.filename().string()});
        // Returning n as it came lets the change go through whole, so the watched run behaves like
        // any other.
        return n;
    }
    std::vector<std::pair<dbf::FileChange, std::string>> changes;

  private:
    // Not owned, just kept to be put back.
    dbf::FaultLayer* previous_;
};

// Makes the tables inside the test process, where ChangeLog can see the changes; the program that
// makeModels() starts has a process of its own. The path passed on has no extension.
void writeModels(const fs::path& folder) {
    for (const TableDef* table : modelTables())
        createTableFile(*table, os::toWindows(folder / std::string(table->file)));
}

// The table a file of a model table's replacement belongs to ("~Clientes.fpt", "Clientes.swp",
// "Clientes.dbf~": "Clientes").
std::string tableOf(std::string file) {
    // The name must not be empty, as front() needs a character. A name without a dot, such as that
    // of the folder itself, comes back whole.
    if (file.front() == '~') file.erase(0, 1);
    return file.substr(0, file.find('.'));
}

// mkmodels killed at spread moments of a run into an empty folder and of a run over a folder of
// models, and at every rename that puts one table in place: the next run completes, and the
// folder holds exactly the model tables, whole, as a run in an empty folder leaves them.
TEST_F(ModelFiles, AKilledRunLeavesAFolderTheNextRunCompletes) {
    // SetUp has just filled the folder, so these are the sizes every later completion must reach.
    const auto fresh = sizes();
    for (const bool overModels : {false, true}) {
        // Into an empty folder means wiping it first. Over models means keeping what the last
        // makeModels() completed, so both kinds of run begin from a known state.
        auto startFolder = [&] {
            if (!overModels) fs::remove_all(models_);
            fs::create_directories(models_);
        };
        std::vector<std::pair<dbf::FileChange, std::string>> changes;
        {
            startFolder();
            // A trial run from the same start as the killed ones, so change number n here is
            // change number n there. The scope ends the recording before the kills begin.
            ChangeLog log;
            writeModels(models_);
            changes = log.changes;
        }
        ASSERT_GT(changes.size(), 200u);
        std::vector<uint64_t> points;
        // Six points spread evenly with both ends included: 251 changes would give 1, 51, 101,
        // 151, 201 and 251.
        for (uint64_t k = 0; k < 6; ++k)
            points.push_back(1 + k * (changes.size() - 1) / 5);
        for (size_t i = 0; i < changes.size(); ++i)
            if (tableOf(changes[i].second) == "Clientes" &&
                changes[i].first == dbf::FileChange::Rename)
                points.push_back(i + 1);
        for (const uint64_t n : points) {
            // A folder's sync follows the table before it.
            size_t last = n - 1;
            while (last > 0 && changes[last].second == models_.filename().string())
                --last;
            const std::string interrupted = tableOf(changes[last].second);
            SCOPED_TRACE(std::string(overModels ? "over models" : "into an empty folder") +
                         ", killed before change " + std::to_string(n) + " (" + interrupted + ")");
            // The start is restored for each point, or the change numbers would no longer fit the
            // trial run.
            startFolder();
            // The run must really have been cut short; one that finished would prove nothing about
            // the next.
            ASSERT_TRUE(dbf::testing::runKilledBefore(n, [&] { writeModels(models_); }));
            // Completion is left to the real program, with no clearing up in between.
            makeModels();
            EXPECT_EQ(outsideView(models_), pinnedView());
            EXPECT_EQ(dbf::testing::dbfcheckProblems(model(interrupted + ".dbf")), "");
            // Equal sizes also mean that no temporary file of the killed run is left over.
            EXPECT_EQ(sizes(), fresh);
        }
    }
}

}  // namespace
}  // namespace data
