// Fuzz target of the function-call model's input: the input is taken as a
// whole funcin.mat (text or binary matrix file) and its two texts xml_file
// and tlmp_path are read as the model reads them, also as vectors; a damaged
// file must end in a model error, never in a fault.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"
#include "simrun/context/runtime_context.h"
#include "simrun/model_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        // Model errors are reported quietly and nothing is printed.
        getModelInfoRecord()[miDiagnosticFlags - 1] |= mdQuiet;
        getRuntimeContext()->messageStream = nullptr;
        getRuntimeContext()->errorStream = nullptr;
        return true;
    }();
    (void)ready;
    // Everything the trap unwinds is released by the marks.
    ResetMarks();
    const std::string path = fuzz_temp_file("mev_funcin_mat", "funcin.mat", data, size);
    if (path.empty())
        return 0;
    for (const char* name : {"xml_file", "tlmp_path"}) {
        runInModelTrap([&] { readStringScalar(path.c_str(), name); });
        runInModelTrap([&] { readStringVector(path.c_str(), name, 1); });
    }
    ResetMarks();
    return 0;
}
