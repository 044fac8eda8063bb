// The adapters between the integrators and the model: scaling on the way in
// and out, the residual forms, the indicator functions, the Jacobian scaling,
// the step-accepted notification and the model errors.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "simrun/block/block_interface.h"
#include "simrun/integration/adapters.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/integrator_services.h"
#include "simrun/messages/message_catalogue.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

class AdapterTest : public BlockTest {
protected:
    // Scales of the states.
    void setScales(std::initializer_list<double> scales)
    {
        double* xs = stateScales();
        int i = 0;
        for (double s : scales)
            xs[i++] = s;
    }
    IntegratorControl control{7, 3, 0};
    // A scripted ODE model with the two states "_dummy" and "x2".
    static ScriptedModel& twoStateModel()
    {
        ScriptedModel& s = script(2, 0);
        s.definitions = [](double*, double*) { BLO3SX("x2", "second state", 0, 0); };
        return s;
    }
};

TEST_F(AdapterTest, DerivativesAreScaledBothWays)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    setScales({2.0, 4.0});
    const double t = 0.5, y[2] = {0.5, 0.25}; // x = (1, 1)
    double ydot[2] = {};
    const int64_t before = getRuntimeContext()->nFEvaluations;
    EXPECT_EQ(AAQXFF(&control, &t, y, ydot, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(ydot[0], -0.5 / 2.0);
    EXPECT_DOUBLE_EQ(ydot[1], -0.5 / 4.0);
    EXPECT_EQ(modelStates()[0], 1.0);
    EXPECT_EQ(getRuntimeContext()->nFEvaluations, before + 1);
    EXPECT_EQ(control.level, 4);      // the block's level after a full evaluation
    EXPECT_EQ(control.callerFlag, 3); // handed through
}

TEST_F(AdapterTest, OdeResidualVanishesForConsistentDerivatives)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    setScales({2.0, 1.0});
    const double t = 0, y[2] = {1.0, 2.0}; // x = (2, 2)
    const double yp[2] = {-0.5 * 2 / 2.0, -0.5 * 2};
    double delta[2] = {9, 9};
    int32_t ires = 5;
    EXPECT_EQ(AAQXFD(&control, &t, y, yp, delta, &ires, nullptr, nullptr), 0);
    EXPECT_EQ(ires, 0);
    EXPECT_NEAR(delta[0], 0, 1e-15);
    EXPECT_NEAR(delta[1], 0, 1e-15);
}

TEST_F(AdapterTest, IndicatorsAndStepAccepted)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    setScales({1.0, 1.0});
    const double t = 0.25, y[2] = {0.75, 1.0};
    double g[2] = {};
    EXPECT_EQ(AAQXFH(nullptr, &t, y, g, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(g[0], 0.25);
    EXPECT_DOUBLE_EQ(g[1], 0.25);
    EXPECT_EQ(integrationState().catalogue.lastIndicatorTime, 0.25);
    EXPECT_TRUE(blockHasStates());
    notifyStepAccepted(&t);
    EXPECT_EQ(testModelStepAccepted, 1);
}

TEST_F(AdapterTest, StepAcceptedOfABlockWithoutStatesTellsNoModel)
{
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.dim[0] = 1;
    s.dim[8] = 5;
    ASSERT_EQ(setUpBlock("scripted"), 0); // IUSER(1) = 0: no state partition
    EXPECT_FALSE(blockHasStates());
    const double t = 0.25;
    notifyStepAccepted(&t);
    EXPECT_EQ(testModelStepAccepted, 0);
}

// The indicator adapter reuses the evaluation at the same time once; any
// further call at that time, and a call at a new time, evaluates afresh.
// It is no evaluation of the right-hand side.
TEST_F(AdapterTest, IndicatorsReuseTheEvaluationAtTheSameTimeOnce)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    setScales({2.0, 1.0});
    const double t = 0.25, y[2] = {0.5, 1.0}; // x1 = 1
    double ydot[2] = {}, g[2] = {};
    EXPECT_EQ(AAQXFF(&control, &t, y, ydot, nullptr, nullptr), 0);
    const int64_t evaluations = getRuntimeContext()->nFEvaluations;
    const int32_t before = testModelCalls[mrIndicators];
    EXPECT_EQ(AAQXFH(nullptr, &t, y, g, nullptr, nullptr), 0);
    EXPECT_EQ(testModelCalls[mrIndicators], before);
    EXPECT_DOUBLE_EQ(g[0], 0.5);
    EXPECT_EQ(AAQXFH(nullptr, &t, y, g, nullptr, nullptr), 0);
    EXPECT_EQ(testModelCalls[mrIndicators], before + 1);
    const double later = 0.5, y2[2] = {0.375, 1.0}; // x1 = 0.75
    EXPECT_EQ(AAQXFH(nullptr, &later, y2, g, nullptr, nullptr), 0);
    EXPECT_EQ(testModelCalls[mrIndicators], before + 2);
    EXPECT_DOUBLE_EQ(g[1], 0.25);
    EXPECT_EQ(getRuntimeContext()->nFEvaluations, evaluations);
}

// The derivatives at an output point: from the integrator's scaled states,
// at the current time, even when a step-event query was left in the request
// state, scaled back into the model's derivative vector.
TEST_F(AdapterTest, OutputDerivativesAreScaled)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext& c = *getRuntimeContext();
    setScales({2.0, 4.0});
    double* y = workDoubles(modelLayout().yScaled);
    y[0] = 1.0; // x = (2, 4)
    y[1] = 1.0;
    c.currentTime = 0.5;
    c.blockRequestState[0] = 0;
    c.blockRequestState[2] = 1;
    int64_t index = 0;
    int32_t ierr = -1;
    outputDerivatives(&index, &ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_EQ(index, c.xdIndex);
    EXPECT_DOUBLE_EQ(workDoubles(index)[0], -0.5 * 2 / 2.0);
    EXPECT_DOUBLE_EQ(workDoubles(index)[1], -0.5 * 4 / 4.0);
    EXPECT_EQ(c.blockRequestState[2], 0);
}

// A one-state DAE model in residual form: G = xd - a x, with its Jacobian
// dG/dx = -a (the iteration matrix adds CJ dG/dxd = CJ), and a model error
// for t > 1.
void oneStateModel(int32_t form)
{
    ScriptedModel& s = script(1, 0);
    s.info[0] = form;
    s.evaluate = [](const ModelCall& c) -> int32_t {
        if (c.t > 1)
            return 1;
        if (modelJacobianRequest.matrix != nullptr) {
            modelJacobianRequest.matrix[0] = -3.0;
            return 0;
        }
        c.f[0] = c.xd[0] - 3.0 * c.x[0];
        return 0;
    };
}

TEST_F(AdapterTest, DaeResidualAndIterationMatrix)
{
    oneStateModel(1);
    ASSERT_EQ(setUpBlock("scripted"), 0);
    setScales({2.0});
    const double t = 0, y[1] = {1.0}, yp[1] = {3.0}; // x = 2, xd = 6: consistent
    double delta[1] = {9};
    int32_t ires = 5;
    EXPECT_EQ(AAQXFD(&control, &t, y, yp, delta, &ires, nullptr, nullptr), 0);
    EXPECT_EQ(ires, 0);
    EXPECT_NEAR(delta[0], 0, 1e-15);

    double pd[1] = {0};
    const int32_t neq = 1;
    const double cj = 10;
    EXPECT_EQ(AAQXJ1DAE(&control, &t, y, yp, pd, &neq, &cj, nullptr, nullptr), 0);
    EXPECT_EQ(pd[0], -3.0); // form 1: the model's matrix as it stands
}

TEST_F(AdapterTest, ModelErrorsMapToTheIntegratorsConventions)
{
    oneStateModel(1);
    ASSERT_EQ(setUpBlock("scripted"), 0);
    setScales({1.0});
    const double t = 2, y[1] = {1.0}, yp[1] = {0.0};
    double delta[1] = {};
    int32_t ires = 0;
    EXPECT_EQ(AAQXFD(&control, &t, y, yp, delta, &ires, nullptr, nullptr), 0);
    EXPECT_EQ(ires, -1);
    // A model message: the text, then the line feed every model message ends with.
    EXPECT_NE(cap.messages().find("Solver will attempt to handle this problem.\n\n"), std::string::npos)
        << cap.messages();

    double ydot[1];
    EXPECT_EQ(AAQXFF(&control, &t, y, ydot, nullptr, nullptr), 1);
    int32_t code = 0, ask = 1;
    char text[8];
    getCommunicatedError(&ask, &code, text, 8);
    EXPECT_EQ(code, 12345);

    getRuntimeContext()->modelKind = 5;
    EXPECT_EQ(AAQXFD(&control, &t, y, yp, delta, &ires, nullptr, nullptr), 1);
    EXPECT_EQ(ires, -2);
    EXPECT_NE(cap.errors().find("ftype must be  0, 1 or 2."), std::string::npos);
}

// The inline adapter: the caller's states and inline unknowns go to the
// model in the derivative position (the unknowns right after the declared
// states), the caller's y unscaled in the state position, and come back as
// the model left them.
TEST_F(AdapterTest, InlineAdapterHandsStatesAndUnknownsThroughTheModel)
{
    ScriptedModel& s = script(1, 0);
    s.info[0] = 3;
    s.evaluate = [](const ModelCall& c) -> int32_t {
        if (c.t > 1)
            return 1;
        c.xd[0] = c.x[0] + 10 * c.xd[0]; // the new state
        c.xd[1] *= 2;                    // the inline unknowns
        c.xd[2] = -c.xd[2];
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    setScales({4.0}); // not applied: the inline method works on model states
    const double t = 0.5, y[1] = {3.0};
    double states[1] = {0.5}, unknowns[2] = {1.5, 2.5};
    int32_t count = 2, ires = 9;
    EXPECT_EQ(AAQXFI(&control, &t, y, states, unknowns, &count, &ires, nullptr, nullptr), 0);
    EXPECT_EQ(ires, 0);
    EXPECT_EQ(states[0], 8.0);
    EXPECT_EQ(unknowns[0], 3.0);
    EXPECT_EQ(unknowns[1], -2.5);

    // More unknowns than the derivative-argument vector has room for (5 nx + 1).
    count = 7;
    EXPECT_EQ(AAQXFI(&control, &t, y, states, unknowns, &count, &ires, nullptr, nullptr), 0);
    EXPECT_EQ(ires, -2);
    EXPECT_NE(cap.errors().find("Programming error in aaqxfi: nwiter (=7) > niter (6).\n"), std::string::npos)
        << cap.errors();

    // A model error, and a model of another form.
    const double late = 2;
    count = 0;
    EXPECT_EQ(AAQXFI(&control, &late, y, states, unknowns, &count, &ires, nullptr, nullptr), 1);
    EXPECT_EQ(ires, -2);
    int32_t code = 0, ask = 1;
    char text[8];
    getCommunicatedError(&ask, &code, text, 8);
    EXPECT_EQ(code, 12345);
    getRuntimeContext()->modelKind = 1;
    EXPECT_EQ(AAQXFI(&control, &t, y, states, unknowns, &count, &ires, nullptr, nullptr), 1);
    EXPECT_EQ(ires, -2);
    getCommunicatedError(&ask, &code, text, 8);
    EXPECT_EQ(code, -99);
    EXPECT_NE(cap.errors().find("Error should never occur: ftype must be  3."), std::string::npos);
}

TEST_F(AdapterTest, OdeIterationMatrixSubtractsCjAndScales)
{
    // ODE form with two states coupled through the scripted Jacobian.
    twoStateModel().evaluate = [](const ModelCall& c) -> int32_t {
        if (modelJacobianRequest.matrix != nullptr) {
            double* m = modelJacobianRequest.matrix; // column-major, leading dimension 2
            m[0] = 1;
            m[1] = 2;
            m[2] = 3;
            m[3] = 4;
            return 0;
        }
        c.f[0] = c.f[1] = 0;
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    setScales({1.0, 10.0});
    const double t = 0, y[2] = {1, 1}, yp[2] = {0, 0};
    double pd[4] = {};
    const int32_t neq = 2;
    const double cj = 0.5;
    EXPECT_EQ(AAQXJ1DAE(&control, &t, y, yp, pd, &neq, &cj, nullptr, nullptr), 0);
    // (J - CJ I)(i, j) * xs(j) / xs(i)
    EXPECT_DOUBLE_EQ(pd[0], 0.5);
    EXPECT_DOUBLE_EQ(pd[1], 2 * 1.0 / 10.0);
    EXPECT_DOUBLE_EQ(pd[2], 3 * 10.0 / 1.0);
    EXPECT_DOUBLE_EQ(pd[3], 3.5);

    double pd0[4] = {};
    EXPECT_EQ(AAQXJ1(&control, &t, y, pd0, &neq, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(pd0[3], 4.0);
    EXPECT_DOUBLE_EQ(pd0[2], 30.0);
}

// The sparse Jacobian: the model's list of elements, CJ off the diagonal
// elements for an ODE model in the DAE form, every element scaled, and lists
// that do not fit the matrix refused.
TEST_F(AdapterTest, SparseJacobianListsScaledElements)
{
    static std::vector<double> listed; // row, column, value per element
    static int32_t listedCount = 0;
    twoStateModel().evaluate = [](const ModelCall& c) -> int32_t {
        if (modelJacobianRequest.matrices[0] != nullptr) {
            const int32_t room = modelJacobianRequest.dimension2;
            for (int32_t k = 0; k < listedCount && k < room; ++k) {
                modelJacobianRequest.matrices[1][k] = listed[3 * k];
                modelJacobianRequest.matrices[2][k] = listed[3 * k + 1];
                modelJacobianRequest.matrices[0][k] = listed[3 * k + 2];
            }
            modelJacobianRequest.dimension2 = listedCount;
            return 0;
        }
        c.f[0] = c.f[1] = 0;
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    setScales({1.0, 10.0});
    const double t = 0, y[2] = {1, 1}, yp[2] = {0, 0}, cj = 0.5;
    struct Case {
        int32_t mode, form;
        std::vector<double> elements;
        int32_t room, result, count;
        std::vector<double> values;
        const char* error;
    } cases[] = {
        {1, 0, {1, 1, 1, 2, 1, 2, 1, 2, 3}, 4, 0, 3, {0.5, 0.2, 30}, ""},
        {0, 0, {1, 1, 1, 2, 1, 2, 1, 2, 3}, 3, 0, 3, {1, 0.2, 30}, ""},
        {1, 1, {1, 1, 1, 2, 2, 4}, 3, 0, 2, {1, 4}, ""},
        {1, 0, {}, 3, 0, 0, {}, ""},
        {1, 0, {1, 1, 1, 2, 1, 2, 1, 2, 3}, 2, 1, 0, {}, "lists 3 elements (room for 2)"},
        {1, 0, {3, 1, 1}, 3, 1, 1, {}, "element 1 at (3, 1) lies outside the 2 x 2 matrix"},
        {1, 0, {1, 1.5, 1}, 3, 1, 1, {}, "element 1 at (1, 1.5) lies outside"},
    };
    for (const Case& k : cases) {
        const size_t before = cap.errors().size();
        getRuntimeContext()->modelKind = k.form;
        listed = k.elements;
        listedCount = static_cast<int32_t>(k.elements.size() / 3);
        std::vector<double> values(4, 0), rows(4, 0), columns(4, 0);
        int32_t count = k.room;
        EXPECT_EQ(AAQXJ2(&k.mode, &t, y, yp, values.data(), rows.data(), columns.data(), &count, &cj),
                  k.result)
            << k.mode << k.form << k.room;
        EXPECT_EQ(count, k.count) << k.mode << k.form << k.room;
        for (size_t e = 0; e < k.values.size(); ++e)
            EXPECT_DOUBLE_EQ(values[e], k.values[e]) << k.mode << k.form << e;
        const std::string errors = cap.errors().substr(before);
        if (*k.error != '\0')
            EXPECT_NE(errors.find(k.error), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
    }
    EXPECT_EQ(modelJacobianRequest.matrices[0], nullptr);
}

// The listing of the start conditions, in lines of at most 80 columns.
TEST_F(AdapterTest, InitialConditionsListing)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    setScales({1.0, 0.5});
    printInitialConditions();
    EXPECT_EQ(cap.messages(), "Initial conditions x0:\n"
                              "   1.0000000e+00   2.0000000e+00\n"
                              "x-scale vector xScale:\n"
                              "   1.0000000e+00   5.0000000e-01\n"
                              "Input vector U:\n"
                              "... All U signals are zero.\n");
}

TEST_F(AdapterTest, InitialConditionsOfADaeModelWithAGrid)
{
    script(1, 0).info[0] = 1; // a DAE model with one state
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    RuntimeContext& c = *getRuntimeContext();
    workDoubles(c.startDerivativesIndex)[0] = -0.25;
    int64_t grid = 0;
    const int32_t length = 6, one = 1, type = stDouble;
    int32_t error = 0;
    storageAlloc(&grid, &length, &one, &type, &error);
    ASSERT_EQ(error, 0);
    for (int32_t i = 0; i < length; ++i)
        workDoubles(grid)[i] = 0.5 * i;
    c.gridIndex = grid;
    c.gridCount = length;
    printInitialConditions();
    c.gridIndex = 0;
    c.gridCount = 0;
    storageFree(&grid, &length, &one, &type);
    EXPECT_EQ(cap.messages(),
              "Initial conditions x0:\n"
              "   1.0000000e+00\n"
              "Initial conditions xd0:\n"
              "  -2.5000000e-01\n"
              "x-scale vector xScale:\n"
              "   1.0000000e+00\n"
              "Communication time grid vector TCOM:\n"
              "   0.0000000e+00   5.0000000e-01   1.0000000e+00   1.5000000e+00   2.0000000e+00\n"
              "   2.5000000e+00\n");
}

TEST_F(AdapterTest, OutputDerivativesWithoutStates)
{
    ASSERT_EQ(setUpBlock("nostates"), 0);
    getRuntimeContext()->nx = 0; // the run has no states at the moment
    const int32_t before = testModelCalls[mrDerivatives];
    int64_t index = -1;
    int32_t ierr = -1;
    outputDerivatives(&index, &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(index, modelLayout().ydotScaled);
    EXPECT_EQ(testModelCalls[mrDerivatives], before);
}

TEST_F(AdapterTest, BlockSetupChoosesTheDefaultMethodOfTheModelForm)
{
    ASSERT_EQ(setUpBlock("decay"), 0); // ODE with indicators: LSODAR
    EXPECT_EQ(getRuntimeContext()->experiment.Algorithm, imLSODAR);
    EXPECT_EQ(std::string(getRuntimeContext()->methodName, 8), "LSODAR  ");
    EXPECT_NE(modelLayout().yScaled, 0);
    EXPECT_NE(modelLayout().directions, 0);
}

} // namespace
