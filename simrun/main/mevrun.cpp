// The program mevrun: hands its arguments to the driver.
#include "simrun/mev_services.h"

int main(int argc, char** argv) { return simulatorMain(argc, argv); }
