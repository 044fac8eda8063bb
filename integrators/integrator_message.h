// An integrator message through the message service with its values written as lists:
// the reals fill the message's %e and the integers its %d in order (at most
// four of each; the rest are zero).
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "integrators/integrator_interface.h"

// Prints integrator message `number`; returns the service's answer (1).
inline int32_t integratorMessage(IntegratorMessage number, std::initializer_list<double> reals = {},
                                 std::initializer_list<int32_t> ints = {})
{
    double r[4] = {0, 0, 0, 0};
    int32_t k[4] = {0, 0, 0, 0};
    std::copy_n(reals.begin(), std::min<size_t>(reals.size(), 4), r);
    std::copy_n(ints.begin(), std::min<size_t>(ints.size(), 4), k);
    return integratorServices().message(number, r, k);
}
