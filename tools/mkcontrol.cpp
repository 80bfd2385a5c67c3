// mkcontrol FILE...: writes beside each file its control file (the name with its last three
// characters replaced by "con") holding the file's size and checksum enciphered, so the suite
// runs the file (bin\mdb.pyt and other shipped scripts) only while it is unchanged. Exits 0
// when every control file was written, 1 otherwise.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "common/integrity.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mkcontrol FILE...\n";
        return 1;
    }
    int status = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string file = argv[k];
        std::ifstream in(file, std::ios::binary);
        if (!in || file.size() < 3) {
            std::cerr << "mkcontrol: cannot read " << file << "\n";
            status = 1;
            continue;
        }
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        const std::string control = file.substr(0, file.size() - 3) + "con";
        std::ofstream out(control, std::ios::binary | std::ios::trunc);
        out << controlText(content);
        if (!out.flush()) {
            std::cerr << "mkcontrol: cannot write " << control << "\n";
            status = 1;
            continue;
        }
        std::cout << control << "\n";
    }
    return status;
}
