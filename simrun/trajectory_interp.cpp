// Trajectory evaluation (see trajectory_interp.h).
#include "trajectory_interp.h"

#include <cstdlib>

struct AtrajEval {
    int32_t unused;
};

void atrajEvalFree(AtrajEval* eval) { std::free(eval); }
