// Fuzz target of the model library's scanners and table registration: the
// input is scanned as a text from a set of start indexes by the four
// scanners, and read as a matrix file from which the tables "t" (time, 1-D)
// and "map" (2-D) are registered and interpolated.  Bad input must end in a
// failed scan or a model error, never in a fault or a hang.
//
// A file that fails to load is read again, with the same failure, by every
// registration that names it: it is loaded once, and only a file that loads
// is registered from.  After each input the registry, the records of the
// tables it registered and the time-event words are as before the first.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "model/arrays/array_buffers.h"
#include "model/external/external_functions.h"
#include "model/messages/model_messages.h"
#include "model/tables/table_interpolation.h"
#include "model/tables/table_registry.h"
#include "simrun/context/runtime_context.h"

namespace {

void scanEverywhere(const std::string& text)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text.c_str()));
    const int32_t first = text.empty() ? 1 : static_cast<unsigned char>(text[0]) % 8;
    for (int32_t start : {-1, 0, 1, 2, first, length / 2, length, length + 1, length + 2, INT32_MAX}) {
        externalScanInteger(text.c_str(), start, 0);
        externalScanInteger(text.c_str(), start, 1);
        externalScanReal(text.c_str(), start, 0);
        externalScanReal(text.c_str(), start, 1);
        externalScanString(text.c_str(), start);
        externalScanIdentifier(text.c_str(), start);
    }
}

// Registers and evaluates one table under the trap; a model error ends it.
void tryTable(const char* name, const char* file, double kind, double type)
{
    runInModelTrap([&] {
        const double id = vrdTableInit(kind, type, name, file, nullptr, 0, 0, 0);
        for (double u : {-1e300, -2.5, 0.0, 0.5, 1.0, 3.75, 1e300}) {
            if (kind == 0) {
                tableTimeIpo(id, 2, u, 1);
                tableTimeIpo(id, 2, u, 0);
            } else if (kind == 1) {
                tableIpo1(id, 2, u);
                DerDerDer(id, 2, u, 1, 1, 1);
            } else {
                tableIpo2(id, u, -u);
                tableIpo2DerDer(id, u, 0.5 * u, 1, 1, 1, 1);
            }
        }
    });
    runInModelTrap([&] {
        const int32_t id =
            tableTimeInitExtrapolation(0, 0, static_cast<int32_t>(type), 2, name, file, nullptr, 0, 0, 0);
        tableTimeIpoExtrapolation(id, 2, 7.5);
    });
}

// The time-event words as the process starts.
double initialTimeEvents[teCount];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        // Model errors are reported quietly and nothing is printed.
        getModelInfoRecord()[miDiagnosticFlags - 1] |= mdQuiet;
        getRuntimeContext()->messageStream = nullptr;
        getRuntimeContext()->errorStream = nullptr;
        std::copy_n(getTimeEventRecord(), teCount, initialTimeEvents);
        return true;
    }();
    (void)ready;
    // Everything the trap unwinds is released by the marks.
    ResetMarks();
    const std::string text(reinterpret_cast<const char*>(data), size);
    scanEverywhere(text);

    const std::string path = fuzz_temp_file("mev_model_tables", "tables.mat", data, size);
    if (path.empty())
        return 0;
    if (runInModelTrap([&] { loadTableFile(path.c_str()); }) == 0) {
        for (double type : {0.0, 1.0}) {
            tryTable("t", path.c_str(), 0, type);
            tryTable("t", path.c_str(), 1, type);
            tryTable("map", path.c_str(), 2, type);
        }
    }
    for (int32_t id = 0; id <= tableLastId(); ++id)
        tableRecord(id) = TableRecord{};
    tableFreeAll(); // the next input's file is another under the same name
    std::copy_n(initialTimeEvents, teCount, getTimeEventRecord());
    ResetMarks();
    return 0;
}
