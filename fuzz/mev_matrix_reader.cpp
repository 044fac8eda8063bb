// Fuzz target of the matrix-file reader: the input is taken as a whole matrix
// file (text or binary form) and read through every reading path, also as a
// trajectory that is then evaluated; a damaged file must end in a return
// code, never in a fault.
#include "fuzz/fuzz_temp_file.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/trajectory/trajectory.h"
#include "simrun/trajectory/trajectory_interp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

// Reads the input as a trajectory and evaluates every signal across it.
void readTrajectory(const char* path, int32_t kind)
{
    atrajReader reader;
    Atrajectory* t = atrajRead(path, kind, &reader);
    if (t == nullptr)
        return;
    atrajUpdate(&reader);
    atrajUpdateClose(&reader);
    const double first = atrajFirstTime(t), last = atrajLastTime(t);
    const int32_t n = atrajNSignals(t);
    double values[64];
    if (n <= 64 && atrajEvalInit(t, nullptr, 0, first) <= 1) {
        for (int k = 0; k <= 8; ++k) {
            const double x = first + (last - first) * k / 8;
            atrajEvalD(t, x, values);
            atrajEvalRowD(t, x, values);
            int pending = 0;
            if (atrajNextEvent(t, &pending) <= x && pending)
                atrajPassEvent(t);
        }
        atrajGetRowD(t, 0, values);
    }
    int32_t points = 0;
    double *x = nullptr, *y = nullptr;
    atrajSetCurvePoints(t, 9);
    if (n >= 2 && atrajCurveDIndex(t, "x", 0, "y", n - 1, &points, &x, &y) == 1) {
        std::free(x);
        std::free(y);
    }
    atrajDelete(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_temp_file("mev_matrix_reader", "input.mat", data, size);
    if (path.empty())
        return 0;
    readEvery(path.c_str(), "NoClass", voidMatrix, 0);
    readEvery(path.c_str(), "NoClass", doubleRowMatrix, 0);
    readEvery(path.c_str(), "NoClass", integerMatrix, 3);
    readEvery(path.c_str(), "Atrajectory", voidMatrix, 2);
    readTrajectory(path.c_str(), 0);
    readTrajectory(path.c_str(), 3);
    return 0;
}
