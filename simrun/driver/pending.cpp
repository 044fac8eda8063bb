// The one stand-in for the run steps that this build does not offer yet.
#include "simrun/driver/pending.h"

#include "simrun/mev_services.h"

int notAvailableYet(const char* step)
{
    printMessageF(msgError, "%s is not available yet in this build of mevrun.\n", step);
    return 1;
}
