// Fuzz target of the matrix-file reader: the input is taken as a whole matrix
// file (text or binary form) and read through every reading path; a damaged
// file must end in a return code, never in a fault.
#include "amatrix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The input is written to a file in a private folder of this process.
const std::string& inputPath()
{
    static const std::string path = [] {
        static char folder[] = "/tmp/mev_matrix_reader_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        std::atexit([] {
            unlink((std::string(folder) + "/input.mat").c_str());
            rmdir(folder);
        });
        return std::string(folder) + "/input.mat";
    }();
    return path;
}

void readEvery(const char* path, const char* className, int32_t type, int precision)
{
    amatInFile in;
    if (amatGetOpen(path, className, nullptr, &in) != 0)
        return;
    for (int k = 0; k < 64; ++k) {
        amatrix m;
        amatInit(&m);
        m.type = type;
        const int rc = amatGetMatrixPrec(&in, &m, precision);
        amatFree(&m);
        if (rc >= 2)
            break;
    }
    amatGetClose(&in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = inputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    readEvery(path.c_str(), "NoClass", voidMatrix, 0);
    readEvery(path.c_str(), "NoClass", doubleRowMatrix, 0);
    readEvery(path.c_str(), "NoClass", integerMatrix, 3);
    readEvery(path.c_str(), "Atrajectory", voidMatrix, 2);
    return 0;
}
