// mkmodels DIR: writes the empty model tables that replace a company's missing table files:
// every registered table plus the list-report layouts and the general parameters, each with
// its memo file and its compound index holding every tag of its definition.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/os/paths.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmodels DIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::vector<const data::TableDef*> models;
    for (int number = 1; number <= 47; ++number)
        models.push_back(data::findTableByNumber(number));
    models.push_back(data::findTableByClass("FREPFORM"));
    models.push_back(data::findTableByClass("FPARGEN"));
    try {
        std::filesystem::create_directories(dir);
        for (const data::TableDef* table : models) {
            data::createTableFile(*table, os::toWindows(dir / std::string(table->file)));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkmodels: %s\n", e.what());
        return 1;
    }
    return 0;
}
