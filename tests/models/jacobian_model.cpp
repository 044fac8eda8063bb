// "jacobian": two states x' = A x with A = (-1 2; 0 -3), no inputs and no
// outputs; the model offers its Jacobian and writes A exactly when asked.
#include "tests/models/test_models.h"

namespace {

const double kA[2][2] = {{-1, 2}, {0, -3}};

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double*, double*,
            int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        sig[0] = 2;
        dim[0] = 2;
        dim[8] = 2 + 4;
        dim[11] = 2;
        info[2] = 1; // the model offers its Jacobian
    } else if (iopt == 3) {
        BLO3SX("x1", "first state", 0, 0);
        BLO3SD("der(x1)", "derivative of x1", 0, 0);
        BLO3SX("x2", "second state", 0, 0);
        BLO3SD("der(x2)", "derivative of x2", 0, 0);
        x0[0] = 1;
        x0[1] = 1;
        setPartitions(iuser, 2, 0, 0, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 2, 0, 0, 0);
    }
}

int32_t evaluate(const ModelCall& c)
{
    for (int i = 0; i < 2; ++i)
        c.f[i] = kA[i][0] * c.x[0] + kA[i][1] * c.x[1];
    if (c.request == mrDerivatives && modelJacobianRequest.matrix != nullptr) {
        const int32_t ld = modelJacobianRequest.dimension;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                modelJacobianRequest.matrix[j * ld + i] = kA[i][j];
    }
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = 1e37;
    return 0;
}

} // namespace

extern const TestModel kJacobianModel = {"jacobian", define, evaluate, nullptr};
