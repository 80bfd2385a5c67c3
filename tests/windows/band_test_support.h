#pragma once
// What the band tests share: the tests' installation, band tables written as the suite keeps
// them, and a current user of the network layer.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/jserver.h"
#include "startup/network.h"
#include "startup/pargen.h"
#include "tests/startup/parameter_test_support.h"
#include "windows/bands.h"

namespace windows::testing {

class BandTables : public startup::InstallationTest {
  protected:
    // The rows appended to the table (made when missing); with deleteFirst the first of them
    // is left deleted and unpacked.
    static void write(const std::string& file, const std::vector<BandRow>& rows,
                      bool deleteFirst = false) {
        if (!std::filesystem::exists(data::tablePath(file))) CLBANDAS::createBandTable(file);
        const int64_t before = [&] {
            data::JSERVER t(file);
            return t.LASTREC();
        }();
        CLBANDAS::appendBands(file, rows);
        if (deleteFirst && !rows.empty()) {
            data::JSERVER t(file, false);
            t.GOTO(before + 1);
            t.DELETE();
            t.COMMIT();
            t.CLOSE();
        }
    }
    void standard() {
        write(CLBANDAS::standardTable(),
              {{"Ventas", 1, "5\xB7\xB7\r\n", 0}, {"Compras", 2, "", 0}, {"Bancos", 3, "", 0}});
    }
    // A current user with that code string, the general parameters held in memory.
    startup::CLUSUARIO& user(const std::string& codes, bool mainBand = false,
                             int32_t userNumber = 0) {
        startup::INIRED();
        startup::GRED->NUMUSUARIO = userNumber;
        startup::GRED->USUARIO = std::make_shared<startup::CLUSUARIO>();
        startup::GRED->USUARIO->CBANDAS = codes;
        startup::GRED->USUARIO->LBANDAPRINCIPAL = mainBand;
        parameters_ = std::make_shared<startup::MemoryParameterSource>();
        startup::GPARGEN = std::make_unique<startup::RPARGEN>(parameters_);
        return *startup::GRED->USUARIO;
    }
    std::shared_ptr<startup::MemoryParameterSource> parameters_;
};

}  // namespace windows::testing
