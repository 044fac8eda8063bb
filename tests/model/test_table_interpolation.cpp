// Table interpolation: 1-D, time and 2-D lookups, linear and spline, with
// their derivatives checked against differences, the checks, the cached
// intervals, and the time events and extrapolation of time tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/tables/table_interpolation.h"
#include "model/tables/table_registry.h"
#include "tests/model/service_fixture.h"

namespace {

// Evaluates linear and spline tables and compares the values with hand-computed ones and the
// derivatives with difference quotients or closed formulas. A test registers its data with
// table(), which yields the id for the lookup functions, and evaluates through eval(), which fails
// the test on a model error. Several tests then read tableRecord() and nextEvent(), the state that
// lookups leave behind: the interval used last and the announced time event. Some ids and record
// numbers are written as constants from 0 up, so they hold only if the registry is empty when a
// test starts.
struct TableInterpolationTest : ServiceTest {
    // A table registered under the trap; its id.
    double table(double kind, double type, const char* name, const double* data, int32_t rows,
                 int32_t columns, double columnMajor = 0)
    {
        double id = -1;
        EXPECT_EQ(
            error([&] { id = vrdTableInit(kind, type, name, nullptr, data, rows, columns, columnMajor); }),
            "");
        return id;
    }
    // Evaluates under the trap (a model error fails the test).
    double eval(const std::function<double()>& f)
    {
        double v = 0;
        EXPECT_EQ(error([&] { v = f(); }), "");
        return v;
    }
};

// Central differences of f at u: first, second and third derivative.
double d1(const std::function<double(double)>& f, double u, double h = 1e-5)
{
    return (f(u + h) - f(u - h)) / (2 * h);
}
double d2(const std::function<double(double)>& f, double u, double h = 1e-4)
{
    // Rounding is divided by h squared here, hence a larger step than in d1: noise of 1e-15 in f
    // becomes 1e-7 with h = 1e-4, but would become 1e-5 with h = 1e-5.
    return (f(u + h) - 2 * f(u) + f(u - h)) / (h * h);
}
double d3(const std::function<double(double)>& f, double u, double h = 1e-3)
{
    return (f(u + 2 * h) - 2 * f(u + h) + 2 * f(u - h) - f(u - 2 * h)) / (2 * h * h * h);
}

TEST_F(TableInterpolationTest, OneDimensionalLookups)
{
    // TestTable_1 holds x and x^2 for x = 0 .. 5. The straight line between 2 and 3 gives 4 + 0.5
    // * 5 = 6.5; past the end the last slope 9 continues, 25 + 9 = 34.
    const double lin = table(1, 0, "TestTable_1", nullptr, 0, 0);
    const double spl = table(1, 1, "TestTable_1", nullptr, 0, 0);
    struct Case {
        double id, u, value;
    } cases[] = {
        {lin, 2.5, 6.5},
        {lin, 6, 34},
        {lin, -1, -1},
        {lin, 0, 0},
        {lin, 5, 25},
        // The spline reproduces x^2 inside the table: slopes 4 and 6 at 2 and 3.
        {spl, 2.5, 6.25},
        {spl, 0.3, 0.09},
        {spl, 4.6, 21.16},
        {spl, 1.5, 2.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eval([&] { return tableIpo1(c.id, 2, c.u); }), c.value, 1e-12) << c.id << " " << c.u;

    // Derivatives against differences, inside and outside the table; the
    // linear table's second and third derivatives are 0.
    for (double id : {lin, spl})
        for (double u : {-0.7, 0.4, 2.2, 3.9, 5.8}) {
            // The arguments keep clear of the table points by more than 2e-3, the widest reach of
            // the differences. Across a point the linear slope jumps, and the quotient would mix
            // two intervals.
            auto f = [&](double x) { return eval([&] { return tableIpo1(id, 2, x); }); };
            EXPECT_NEAR(eval([&] { return tableIpo1Der(id, 2, u, 1); }), d1(f, u), 1e-6) << id << " " << u;
            const double second = eval([&] { return DerDer(id, 2, u, 1, 0); });
            const double third = eval([&] { return DerDerDer(id, 2, u, 1, 0, 0); });
            if (id == lin) {
                EXPECT_EQ(second, 0);
                EXPECT_EQ(third, 0);
                continue;
            }
            EXPECT_NEAR(second, d2(f, u), 1e-4) << u;
            EXPECT_NEAR(third, d3(f, u), 1e-3) << u;
            // The chain rule of the time derivatives.
            const double y1 = eval([&] { return tableIpo1Der(id, 2, u, 1); });
            EXPECT_NEAR(eval([&] { return tableIpo1Der(id, 2, u, 3); }), 3 * y1, 1e-12);
            // For y(u(t)) the second derivative is y'' du^2 + y' d2u: du = 2 and d2u = 5 give the
            // factors 4 and 5.
            EXPECT_NEAR(eval([&] { return DerDer(id, 2, u, 2, 5); }), 4 * second + 5 * y1, 1e-9);
            // The third derivative is y''' du^3 + 3 y'' du d2u + y' d3u, so the factors are 8, 3 *
            // 2 * 5 = 30 and 7.
            EXPECT_NEAR(eval([&] { return DerDerDer(id, 2, u, 2, 5, 7); }), 8 * third + 30 * second + 7 * y1,
                        1e-9);
        }
}

TEST_F(TableInterpolationTest, SplineSegmentCoefficients)
{
    const double squares[] = {0, 0, 1, 1, 2, 4, 3, 9, 4, 16, 5, 25};
    SplineCoefficients s;
    // Index 4 is the row at the upper end, so the segment runs from x = 2 to 3, and the return
    // value is its lower end, 2. The coefficients belong to the powers of x - 2: 4 + 4 (x - 2) +
    // (x - 2)^2 is x^2.
    EXPECT_EQ(splineSegment(&s, squares, 4, 2, 0, 6, 2), 2);
    EXPECT_DOUBLE_EQ(s.a, 4);
    EXPECT_DOUBLE_EQ(s.b, 4);
    EXPECT_DOUBLE_EQ(s.cc, 1);
    EXPECT_DOUBLE_EQ(s.d, 0);
    // Before and after the table the cubic continues from a virtual interval.
    EXPECT_EQ(splineSegment(&s, squares, 1, 2, 0, 6, 2), -1);
    EXPECT_EQ(splineSegment(&s, squares, 7, 2, 0, 6, 2), 5);
    EXPECT_DOUBLE_EQ(s.a, 25);
}

// rowIndex is the one-based row at the lower end of the interval used last. An argument exactly on
// a table point belongs to two intervals; the search moves no further than it must, so the side it
// comes from decides.
TEST_F(TableInterpolationTest, CachedIntervalFollowsTheArgument)
{
    const double id = table(1, 0, "TestTable_1", nullptr, 0, 0);
    eval([&] { return tableIpo1(id, 2, 1.5); });
    EXPECT_EQ(tableRecord(0).rowIndex, 2);
    EXPECT_EQ(eval([&] { return tableIpo1(id, 2, 2); }), 4); // from below: the interval below
    EXPECT_EQ(tableRecord(0).rowIndex, 2);
    eval([&] { return tableIpo1(id, 2, 4.5); });
    EXPECT_EQ(tableRecord(0).rowIndex, 5);
    // Both intervals at 2 give the value 4, so the index has to tell them apart. Their slopes
    // differ: 3 below the point and 5 above it.
    EXPECT_EQ(eval([&] { return tableIpo1(id, 2, 2); }), 4); // from above: the interval above
    EXPECT_EQ(tableRecord(0).rowIndex, 3);
    eval([&] { return tableIpo1(id, 2, 100); });
    EXPECT_EQ(tableRecord(0).rowIndex, 5);
    eval([&] { return tableIpo1(id, 2, -100); });
    EXPECT_EQ(tableRecord(0).rowIndex, 1);
}

TEST_F(TableInterpolationTest, ChecksOfEveryLookup)
{
    const double oneRow[] = {1, 7, 8};
    // The four registrations fix the range 0 .. 3 that the id messages quote, and the entries
    // below refer to the tables by these numbers.
    table(1, 0, "TestTable_2", nullptr, 0, 0); // 0
    table(0, 0, nullptr, oneRow, 1, 3);        // 1: a time table of one row
    table(1, 1, nullptr, oneRow, 1, 3);        // 2: a 1-D table of one row
    table(2, 0, "TestTable_3", nullptr, 0, 0); // 3
    // The id arrives as a double and is rounded to the nearest integer: -0.6 is reported as -1.
    // Column 1 holds the abscissas, so a table of three columns can be looked up in columns 2 and
    // 3. An unnamed table appears in the messages by its dimensions alone.
    struct Case {
        std::function<double()> call;
        const char* message;
    } cases[] = {
        {[] { return tableIpo1(4, 2, 0); }, "ID (= 4) of a table is not in the range 0 .. 3\n"},
        {[] { return tableIpo1(-0.6, 2, 0); }, "ID (= -1) of a table is not in the range 0 .. 3\n"},
        {[] { return tableIpo1(1, 2, 0); },
         "Table \"(1,3)\" is not defined for 1D-interpolation\n(table defined for 0D-interpolation).\n"},
        {[] { return tableTimeIpo(0, 2, 0, 0); },
         "Table \"TestTable_2(4,3)\" is not defined for time-interpolation\n(table defined for "
         "1D-interpolation).\n"},
        {[] { return tableIpo2(0, 0, 0); },
         "Table \"TestTable_2(4,3)\" is not defined for 2D-interpolation\n(table defined for "
         "1D-interpolation).\n"},
        {[] { return tableIpo1(0, 4, 0); },
         "Table \"TestTable_2(4,3)\" is used for 1D-interpolation\nin column 4, which is out of range.\n"},
        {[] { return tableIpo1Der(0, 1, 0, 1); },
         "Table \"TestTable_2(4,3)\" is used for 1D-interpolation\nin column 1, which is out of range.\n"},
        {[] { return DerDer(0, 1, 0, 1, 1); }, "DerDer: Table \"TestTable_2(4,3)\" is used for "
                                               "1D-interpolation\nin column 1, which is out of range.\n"},
        {[] { return DerDerDer(0, 5, 0, 1, 1, 1); },
         "DerDerDer: Table \"TestTable_2(4,3)\" is used for 1D-interpolation\nin column 5, which is out of "
         "range.\n"},
        {[] { return tableTimeIpoExtrapolation(1, 4, 0); },
         "Table \"(1,3)\" is used for time-interpolation\nin column 4, which is out of range.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error(c.call), c.message);
        EXPECT_STREQ(globalMessageBuffer, c.message);
    }
    // One row: the value, and derivatives 0.
    EXPECT_EQ(eval([] { return tableIpo1(2, 3, 9); }), 8);
    EXPECT_EQ(eval([] { return tableIpo1Der(2, 3, 9, 1); }), 0);
    EXPECT_EQ(eval([] { return DerDer(2, 3, 9, 1, 1); }), 0);
    EXPECT_EQ(eval([] { return tableTimeIpo(1, 2, 9, 1); }), 7);
    EXPECT_EQ(eval([] { return tableIpo2(3, 0.5, 1); }), 4.5);
}

TEST_F(TableInterpolationTest, TimeTableEvents)
{
    const double points[] = {0, 1, 2, 3, 0, 10, 20, 40}; // column-major
    const double id = table(0, 0, nullptr, points, 4, 2, 1);
    // The last argument marks an event call. At t = 1 it moves on to the interval that starts
    // there, row 2, and announces the end of that interval, t = 2.
    EXPECT_EQ(eval([&] { return tableTimeIpo(id, 2, 1, 1); }), 10);
    EXPECT_EQ(tableRecord(0).rowIndex, 2);
    EXPECT_EQ(nextEvent(), 2);
    // Between events the interval stays and is extrapolated.
    EXPECT_EQ(eval([&] { return tableTimeIpo(id, 2, 2.5, 0); }), 25);
    resetTimeEvents();
    // The event call takes the interval from 2 to 3: 20 + 0.5 * 20 = 30. The same time without an
    // event still used the one from 1 to 2 and gave 10 + 1.5 * 10 = 25.
    EXPECT_EQ(eval([&] { return tableTimeIpo(id, 2, 2.5, 1); }), 30);
    EXPECT_EQ(tableRecord(0).rowIndex, 3);
    EXPECT_EQ(nextEvent(), 1e37); // the last interval announces nothing
    // An event call before the next point announces it; the index never
    // moves backward.
    tableRecord(0).rowIndex = 1;
    // The index had to be set back by hand, since a lookup does not do it. From there 0.5 lies in
    // the first interval, whose end 1 is announced.
    EXPECT_EQ(eval([&] { return tableTimeIpo(id, 2, 0.5, 1); }), 5);
    EXPECT_EQ(nextEvent(), 1);
    EXPECT_EQ(eval([&] { return tableTimeIpo(id, 2, 0.25, 1); }), 2.5);
    EXPECT_EQ(tableRecord(0).rowIndex, 1);
}

TEST_F(TableInterpolationTest, TimeTableExtrapolation)
{
    const double points[] = {0, 1, 2, 0, 10, 30}; // column-major 3 x 2
    const double jump[] = {0, 1, 1, 2, 0, 10, 50, 60};
    auto timeTable = [&](int32_t e, const double* data, int32_t rows) {
        int32_t id = -1;
        EXPECT_EQ(
            error([&] { id = tableTimeInitExtrapolation(0, 0, 0, e, nullptr, nullptr, data, rows, 2, 1); }),
            "");
        return id;
    };
    // These lookups take the event flag from the shared evaluation state and not from an argument.
    // It is cleared again so that later calls do not count as events by accident.
    auto at = [&](int32_t id, double t, bool event) {
        modelEvaluationState().event = event;
        const double v = eval([&] { return tableTimeIpoExtrapolation(id, 2, t); });
        modelEvaluationState().event = false;
        return v;
    };
    // Held: after the last point, the last value until the next event call.
    const int32_t hold = timeTable(teHold, points, 3);
    EXPECT_EQ(at(hold, 0.5, false), 5);
    EXPECT_EQ(at(hold, 3, true), 30);
    EXPECT_EQ(tableRecord(hold).state, tsHoldLast);
    // The state stored at t = 3 decides here: continuing the last interval would give 10 + 4 * 20
    // = 90 at t = 5.
    EXPECT_EQ(at(hold, 5, false), 30);
    // Linear: the last interval continues.
    const int32_t linear = timeTable(teLinear, points, 3);
    EXPECT_EQ(at(linear, 3, true), 50);
    // Periodic: at t = 5 the shift is 4 and the local time 1.
    const int32_t periodic = timeTable(tePeriodic, points, 3);
    resetTimeEvents();
    // The period is 2, so 5 - 4 = 1 falls on a table point and the event call takes the interval
    // starting there. Its end, local time 2, is announced in run time as 2 + 4 = 6.
    EXPECT_EQ(at(periodic, 5, true), 10);
    EXPECT_EQ(tableRecord(periodic).shift, 4);
    EXPECT_EQ(nextEvent(), 6);
    EXPECT_EQ(at(periodic, 5.5, false), 20);
    // Equal times: the value after the jump from the jump time on.
    const int32_t jumping = timeTable(teLinear, jump, 4);
    EXPECT_EQ(at(jumping, 0.5, false), 5);
    // The interval of length 0 between the equal times is skipped: the lookup uses rows 3 and 4,
    // which hold 50 at time 1 and 60 at time 2.
    EXPECT_EQ(at(jumping, 1, true), 50);
    EXPECT_EQ(at(jumping, 1.5, false), 55);
    // Before the start time: 0 and the start announced.
    int32_t late = -1;
    resetTimeEvents();
    EXPECT_EQ(error([&] {
                  late = tableTimeInitExtrapolation(0, 10, 0, teHold, nullptr, nullptr, points, 3, 2, 1);
              }),
              "");
    EXPECT_EQ(at(late, 1, false), 0);
    EXPECT_EQ(at(late, 2, true), 0);
    EXPECT_EQ(nextEvent(), 10);
    // Table time counts from the start time: at 10 the local time is 0 and the first value, also
    // 0, applies; at 10.5 it is 0.5, which gives 5.
    EXPECT_EQ(at(late, 10, true), 0);
    EXPECT_EQ(at(late, 10.5, false), 5);
}

TEST_F(TableInterpolationTest, SplineTimeTableThroughAJump)
{
    // y = t before the jump at 2 (three points), 10 + t after it.
    const double data[] = {0, 1, 2, 2, 3, 4, 0, 1, 2, 12, 13, 14};
    const double id = table(0, 1, nullptr, data, 6, 2, 1);
    // The times ascend because the index of a time table does not go back. At 1.9, close to the
    // jump, the result must still be the straight line: the points behind the jump may not bend
    // the spline before it.
    for (double t : {0.5, 1.5, 1.9})
        EXPECT_NEAR(eval([&] { return tableTimeIpo(id, 2, t, 1); }), t, 1e-12) << t;
    for (double t : {2.0, 2.5, 3.5})
        EXPECT_NEAR(eval([&] { return tableTimeIpo(id, 2, t, 1); }), 10 + t, 1e-12) << t;
    // The flag stays set for the lookup too, so that it may move on to the interval behind the
    // jump, where 2.25 lies.
    modelEvaluationState().event = true;
    int32_t held = -1;
    EXPECT_EQ(
        error([&] { held = tableTimeInitExtrapolation(0, 0, 1, teLinear, nullptr, nullptr, data, 6, 2, 1); }),
        "");
    EXPECT_NEAR(eval([&] { return tableTimeIpoExtrapolation(held, 2, 2.25); }), 12.25, 1e-12);
    modelEvaluationState().event = false;
}

TEST_F(TableInterpolationTest, TwoDimensionalLinear)
{
    const double id = table(2, 0, "TestTable_3", nullptr, 0, 0);
    EXPECT_EQ(eval([&] { return tableIpo2(id, 0.5, 1); }), 4.5);
    auto z = [&](double u1, double u2) { return eval([&] { return tableIpo2(id, u1, u2); }); };
    for (const auto& p : std::vector<std::pair<double, double>>{{0.5, 1}, {1.7, 3.2}, {-1, 5}, {3, -2}}) {
        const double u1 = p.first, u2 = p.second, h = 1e-6;
        const double zu1 = (z(u1 + h, u2) - z(u1 - h, u2)) / (2 * h);
        const double zu2 = (z(u1, u2 + h) - z(u1, u2 - h)) / (2 * h);
        EXPECT_NEAR(eval([&] { return tableIpo2Der(id, u1, u2, 2, 3); }), 2 * zu1 + 3 * zu2, 1e-6);
        const double H = 1e-3;
        const double zu1u2 =
            (z(u1 + H, u2 + H) - z(u1 + H, u2 - H) - z(u1 - H, u2 + H) + z(u1 - H, u2 - H)) / (4 * H * H);
        // Between grid lines the surface is linear in each argument alone, so the pure second
        // derivatives vanish. What remains is 5 zu1 + 7 zu2 and the mixed term 2 zu1u2 du1 du2 =
        // 12 zu1u2.
        EXPECT_NEAR(eval([&] { return tableIpo2DerDer(id, u1, u2, 2, 3, 5, 7); }),
                    5 * zu1 + 7 * zu2 + 2 * zu1u2 * 2 * 3, 1e-5);
    }
}

TEST_F(TableInterpolationTest, TwoDimensionalSplineReproducesQuadratics)
{
    // z = u1^2 + u1 u2 + 2 u2^2 on a uniform 5 x 4 grid, row by row.
    auto f = [](double u1, double u2) { return u1 * u1 + u1 * u2 + 2 * u2 * u2; };
    // The first row holds the u2 values and the first column the u1 values; the corner element
    // belongs to neither and stays 0.
    std::vector<double> data(6 * 5, 0);
    for (int j = 2; j <= 5; ++j)
        data[j - 1] = j - 3.0; // u2 = -1 .. 2
    for (int i = 2; i <= 6; ++i) {
        data[(i - 1) * 5] = 0.5 * (i - 2); // u1 = 0 .. 2
        for (int j = 2; j <= 5; ++j)
            data[(i - 1) * 5 + (j - 1)] = f(data[(i - 1) * 5], data[j - 1]);
    }
    const double id = table(2, 1, nullptr, data.data(), 6, 5);
    // The last two points lie outside the grid, where the border patches have to continue the same
    // quadratic.
    for (const auto& p : std::vector<std::pair<double, double>>{
             {0.3, 0.2}, {1.1, -0.7}, {1.9, 1.6}, {-0.6, 2.5}, {2.7, -1.8}}) {
        const double u1 = p.first, u2 = p.second;
        EXPECT_NEAR(eval([&] { return tableIpo2(id, u1, u2); }), f(u1, u2), 1e-10) << u1 << " " << u2;
        const double zu1 = 2 * u1 + u2, zu2 = u1 + 4 * u2;
        EXPECT_NEAR(eval([&] { return tableIpo2Der(id, u1, u2, 2, 3); }), 2 * zu1 + 3 * zu2, 1e-9);
        // Second time derivative: 2 du1^2 + 2 du1 du2 + 4 du2^2 + zu1 d2u1 + zu2 d2u2.
        EXPECT_NEAR(eval([&] { return tableIpo2DerDer(id, u1, u2, 2, 3, 5, 7); }),
                    2 * 4 + 2 * 2 * 3 + 4 * 9 + 5 * zu1 + 7 * zu2, 1e-8);
    }
    double value = 0;
    // The indices are the one-based grid lines below the point: row 3 is u1 = 0.5, below 0.6, and
    // column 3 is u2 = 0, below 0.1.
    EXPECT_EQ(splineSurfacePatch(3, 0.6, 3, 0.1, data.data(), 6, 5, 0, &value, 0, 0, 0), 0);
    EXPECT_NEAR(value, f(0.6, 0.1), 1e-12);
    EXPECT_EQ(splineSurfacePatch(3, 0.6, 3, 0.1, data.data(), 6, 5, 0, &value, 1, 1, 0), 0);
    EXPECT_NEAR(value, 2 * 0.6 + 0.1, 1e-12);
}

// On any data the patch's derivatives are those of its values.
TEST_F(TableInterpolationTest, TwoDimensionalSplineDerivativesMatchDifferences)
{
    // Uneven spacing, and the 3 added to one grid value below, make this data that no quadratic
    // reproduces, unlike the uniform grid of the previous test.
    const double u1s[] = {0, 0.3, 1.1, 1.5, 2.6}, u2s[] = {-1, -0.2, 0.4, 1.9};
    std::vector<double> data(6 * 5, 0);
    for (int j = 0; j < 4; ++j)
        data[1 + j] = u2s[j];
    for (int i = 0; i < 5; ++i) {
        data[(i + 1) * 5] = u1s[i];
        for (int j = 0; j < 4; ++j)
            data[(i + 1) * 5 + 1 + j] = std::sin(2 * u1s[i]) * std::cos(u2s[j]) + (i == 2 && j == 1 ? 3 : 0);
    }
    const double id = table(2, 1, nullptr, data.data(), 6, 5);
    auto z = [&](double u1, double u2) { return eval([&] { return tableIpo2(id, u1, u2); }); };
    for (const auto& p : std::vector<std::pair<double, double>>{
             {0.7, 0.1}, {1.3, -0.5}, {2.2, 1.2}, {-0.4, -1.5}, {3.1, 2.4}}) {
        // Each point is more than H away from the grid lines, so the differences stay inside one
        // patch and do not mix the polynomials of two.
        const double u1 = p.first, u2 = p.second, h = 1e-5, H = 1e-3;
        const double zu1 = (z(u1 + h, u2) - z(u1 - h, u2)) / (2 * h);
        const double zu2 = (z(u1, u2 + h) - z(u1, u2 - h)) / (2 * h);
        const double zu1u1 = (z(u1 + H, u2) - 2 * z(u1, u2) + z(u1 - H, u2)) / (H * H);
        const double zu2u2 = (z(u1, u2 + H) - 2 * z(u1, u2) + z(u1, u2 - H)) / (H * H);
        const double zu1u2 =
            (z(u1 + H, u2 + H) - z(u1 + H, u2 - H) - z(u1 - H, u2 + H) + z(u1 - H, u2 - H)) / (4 * H * H);
        EXPECT_NEAR(eval([&] { return tableIpo2Der(id, u1, u2, 2, 3); }), 2 * zu1 + 3 * zu2, 1e-6) << u1;
        // du1 = 2 and du2 = 3 give the second derivatives the weights 2^2 = 4, 2 * 2 * 3 = 12 and
        // 3^2 = 9.
        const double second = 4 * zu1u1 + 12 * zu1u2 + 9 * zu2u2 + 5 * zu1 + 7 * zu2;
        EXPECT_NEAR(eval([&] { return tableIpo2DerDer(id, u1, u2, 2, 3, 5, 7); }), second,
                    1e-5 * std::fmax(1, std::fabs(second)))
            << u1;
    }
}

TEST_F(TableInterpolationTest, TwoDimensionalTablesOfOneDataRowOrColumn)
{
    const double single[] = {0, 1, 2, 9};             // 2 x 2: one value
    const double oneRow[] = {0, 1, 2, 3, 5, 6, 7, 8}; // 2 x 4: one data row
    const double oneColumn[] = {0, 1, 1, 5, 2, 6};    // 3 x 2: one data column
    // A single value leaves no direction to interpolate in: it holds at the far point (7, 7) too,
    // with derivatives 0.
    const double value = table(2, 1, nullptr, single, 2, 2);
    EXPECT_EQ(eval([&] { return tableIpo2(value, 7, 7); }), 9);
    EXPECT_EQ(eval([&] { return tableIpo2Der(value, 7, 7, 1, 1); }), 0);
    EXPECT_EQ(eval([&] { return tableIpo2DerDer(value, 7, 7, 1, 1, 1, 1); }), 0);
    // Registration succeeds here and the lookup then fails, since one direction has several grid
    // values and the other just one. In the messages x stands for u1 and y for u2.
    for (double type : {0.0, 1.0}) {
        const double row = table(2, type, nullptr, oneRow, 2, 4);
        const double column = table(2, type, nullptr, oneColumn, 3, 2);
        EXPECT_EQ(error([&] { tableIpo2(row, 5, 2); }), "Number of x values <= 1") << type;
        EXPECT_EQ(error([&] { tableIpo2Der(column, 1.5, 2, 1, 1); }), "Number of y values <= 1") << type;
    }
}

} // namespace
