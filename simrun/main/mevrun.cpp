// The program mevrun: installs the routines of the model it links and hands
// its arguments to the driver.
#include "simrun/driver/driver.h"
#include "simrun/main/linked_model.h"

int main(int argc, char** argv)
{
    installModelRoutines(linkedModelRoutines());
    return simulatorMain(argc, argv);
}
