// Fuzz target of the input-signal reader: the input is taken as a whole
// input-signal file (qxu.txt, a trajectory in text or binary form), matched
// with the names of three model inputs, evaluated across time and walked
// through its discontinuities; a damaged file must leave the inputs zero,
// never fault.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_mev_runtime.h"
#include "fuzz/fuzz_temp_file.h"
#include "simrun/context/runtime_context.h"
#include "simrun/integration/input_signals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mev_fuzz_quiet();
    const std::string path = fuzz_temp_file("mev_input_signals", "qxu.txt", data, size);
    if (path.empty())
        return 0;
    static char u[] = "u", v[] = "v", w[] = "w";
    char* names[] = {u, v, w};
    int32_t status = 0, indexFlag = 0;
    readInputSignals(path.c_str(), 0.0, &status, 1, &indexFlag, names, 3);
    double values[3];
    static const double times[] = {-1.0, 0.0, 0.25, 1.0, 10.0, 1e6};
    for (double t : times)
        evaluateInputs(t, values);
    // The time events in order, as the integration passes them.
    double last = -1e300;
    for (int k = 0; k < 64; ++k) {
        double next = last;
        int32_t order = 0;
        inputNextDiscontinuity(&next, &order);
        if (next == last)
            break;
        evaluateInputs(next, values);
        inputPassDiscontinuity();
        last = next;
    }
    freeInputSignals();
    return 0;
}
