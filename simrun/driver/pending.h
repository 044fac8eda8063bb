// Steps of a run whose implementation has not landed in this build.
#pragma once

// Reports, as an error, that the named step is not available yet in this
// build; returns 1 so that the caller takes its failure path.
int notAvailableYet(const char* step);
