// The tests of this executable run the runtime with the model it links: its
// routines are installed before any test runs, as mevrun's main does.
#include "simrun/main/linked_model.h"

namespace {
const bool installed = (installModelRoutines(linkedModelRoutines()), true);
} // namespace
