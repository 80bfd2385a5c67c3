#pragma once
// The parameters of a ruled table frame around a sheet's detail columns: header texts and the
// kinds and thicknesses of its lines (thickness 0: the line is not drawn).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

class FORMATOHOJA;

// The settings of a ruled table frame around a sheet's detail columns.
class CLGENCUADRO {
  public:
    CLGENCUADRO() = default;
    // INIT.
    CLGENCUADRO(const FORMATOHOJA& oSheet, double dHeaderRow, std::optional<int32_t> nFrom = {},
                std::optional<int32_t> nTo = {});
    // dHeaderRow and every default; the titles of detail columns nFrom..nTo (defaults 1 and
    // the count), in list order: the caption of the column's field, without trailing blanks,
    // or "" when the document does not offer it.
    CLGENCUADRO& INIT(const FORMATOHOJA& oSheet, double dHeaderRow,
                      std::optional<int32_t> nFrom = {}, std::optional<int32_t> nTo = {});

    double DCABFILA = 0.0;
    int32_t NCABALINEACION = 3;
    int32_t NCABFUENTE = 3;
    int32_t NCABNEGRITA = 2;
    int32_t NCABCURSIVA = 1;
    int32_t NCABARRIBA = 1, NCABABAJO = 1, NCABIZQUIERDA = 1, NCABDERECHA = 1, NCABINTERIOR = 1;
    int32_t NCABGARRIBA = 1, NCABGABAJO = 1, NCABGIZQUIERDA = 1, NCABGDERECHA = 1,
            NCABGINTERIOR = 1;
    int32_t NHINTERIOR = 1, NHABAJO = 1, NVIZQUIERDA = 1, NVDERECHA = 1, NVINTERIOR = 1;
    int32_t NGHINTERIOR = 1, NGHABAJO = 1, NGVIZQUIERDA = 1, NGVDERECHA = 1, NGVINTERIOR = 1;
    std::vector<std::string> ATITULOS;
    double DDIFPREVIA = 0.0;
    double DDIFFINAL = 0.0;
    double DDIFCABECERA = 0.0;
};

}  // namespace formats
