// The tests of this executable run the runtime with the model it links: its
// routines are installed before any test runs, as mevrun's main does, and
// the runtime's services for the integrators, as the driver does.
#include "simrun/integrator_services.h"
#include "simrun/main/linked_model.h"

namespace {
const bool installed =
    (installModelRoutines(linkedModelRoutines()), installRuntimeIntegratorServices(), true);
} // namespace
