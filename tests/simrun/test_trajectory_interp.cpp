// Trajectory evaluation: interval search, discontinuities as events,
// extrapolation, splines, wrong types and names, and curve extraction.
#include "simrun/trajectory/trajectory_interp.h"
#include "tests/simrun/matfile_fixture.h"

#include <cmath>

namespace {

// A trajectory "time", "y" over one data matrix (t, y) of the given kind.
Atrajectory* series(int32_t kind, const std::vector<double>& t, const std::vector<double>& y,
                    int32_t interpolation, int32_t extrapolation, int32_t sign = 1)
{
    // The caller owns the result and releases it with atrajDelete. The matrices that atrajNew set
    // up are freed before their replacements are written over them.
    Atrajectory* traj = atrajNew(1, kind);
    amatFree(&traj->name);
    makeChar(&traj->name, "name", {"time", "y"});
    amatFree(&traj->info);
    // One row per signal: data matrix, column, interpolation, extrapolation. A sign of -1 turns
    // y's column entry into -2, which selects column 2 negated. The values are listed by rows here
    // but stored by columns, so later tests patch y's column at index 3 and its interpolation at
    // index 5.
    makeNumeric(
        &traj->info, "dataInfo", integerMatrix, 2, 4,
        {1, 1, 0, 0, 1, 2.0 * sign, static_cast<double>(interpolation), static_cast<double>(extrapolation)});
    std::vector<double> rows;
    // Interleaves the vectors row by row: t = {0, 1} with y = {0, 10} gives 0, 0, 1, 10. y must be
    // at least as long as t.
    for (size_t i = 0; i < t.size(); ++i) {
        rows.push_back(t[i]);
        rows.push_back(y[i]);
    }
    amatFree(&traj->data[0]);
    makeNumeric(&traj->data[0], "data_1", atrajKindType(kind), static_cast<int32_t>(t.size()), 2, rows);
    return traj;
}

double valueAt(Atrajectory* traj, double x)
{
    // One slot per signal of series(): v[0] receives the time and v[1] the value of y, provided
    // atrajEvalInit was called without a list of names.
    double v[2] = {0, 0};
    int rc;
    switch (traj->data[0].type) {
    case realRowMatrix:
        rc = atrajEvalRowR(traj, x, v);
        break;
    case doubleRowMatrix:
        rc = atrajEvalRowD(traj, x, v);
        break;
    // Column-wise data of both precisions goes through atrajEvalD, so kind 0 needs no case of its
    // own.
    default:
        rc = atrajEvalD(traj, x, v);
        break;
    }
    EXPECT_EQ(rc, 0) << amatGetMessage();
    return v[1];
}

} // namespace

// The repeated abscissa value 1 splits the data into the pieces 0..1 and 1..2. Evaluation stays in
// the current piece until atrajPassEvent is called, whatever abscissa is asked for; extrapolation
// 0 holds the piece's end values.
TEST(TrajectoryEval, DiscontinuityIsAnEventInEveryKind)
{
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        Atrajectory* t = series(kind, {0, 1, 1, 2}, {0, 10, 20, 30}, 0, 0);
        ASSERT_EQ(atrajEvalInit(t, nullptr, 0, 0), 0) << amatGetMessage();
        int pending = 0;
        EXPECT_EQ(atrajNextEvent(t, &pending), 1);
        EXPECT_EQ(pending, 1);
        EXPECT_NEAR(valueAt(t, 0.5), 5, 1e-6);
        EXPECT_NEAR(valueAt(t, 0.999), 9.99, 1e-4);
        EXPECT_EQ(valueAt(t, -1), 0);
        EXPECT_EQ(valueAt(t, 5), 10); // the first piece ends at the event
        atrajPassEvent(t);
        // With no event left, the end of the data is returned and pending is cleared.
        EXPECT_EQ(atrajNextEvent(t, &pending), 2);
        EXPECT_EQ(pending, 0);
        EXPECT_NEAR(valueAt(t, 1.5), 25, 1e-5);
        EXPECT_EQ(valueAt(t, 5), 30);
        EXPECT_EQ(valueAt(t, 0.5), 20); // before the current piece: its first value
        atrajDelete(t);
    }
}

TEST(TrajectoryEval, LinearExtrapolationAndSign)
{
    // The first piece has slope 10, so y is -10 at -1 before the sign is applied. The second runs
    // from 20 to 30 and reaches 40 at 3, which the sign turns into -40.
    Atrajectory* t = series(1, {0, 1, 1, 2}, {0, 10, 20, 30}, 0, 1, -1);
    ASSERT_EQ(atrajEvalInit(t, nullptr, 0, 0), 0);
    EXPECT_EQ(valueAt(t, -1), 10); // -(-10)
    atrajPassEvent(t);
    EXPECT_EQ(valueAt(t, 3), -40);
    atrajDelete(t);
}

TEST(TrajectoryEval, SinglePrecisionToleranceMakesNearValuesEqual)
{
    // The two middle values differ by 1e-6, which a float can still represent near 1. The event
    // therefore comes from a tolerance and not from rounding to the same number; the same data in
    // double precision has no event.
    Atrajectory* t = series(0, {0, 1.0, 1.000001, 2}, {0, 1, 2, 3}, 0, 0);
    ASSERT_EQ(atrajEvalInit(t, nullptr, 0, 0), 0);
    int pending = 0;
    EXPECT_NEAR(atrajNextEvent(t, &pending), 1.0, 1e-12);
    EXPECT_EQ(pending, 1);
    atrajDelete(t);
    Atrajectory* d = series(1, {0, 1.0, 1.000001, 2}, {0, 1, 2, 3}, 0, 0);
    ASSERT_EQ(atrajEvalInit(d, nullptr, 0, 0), 0);
    EXPECT_EQ(atrajNextEvent(d, &pending), 2);
    EXPECT_EQ(pending, 0);
    atrajDelete(d);
}

TEST(TrajectoryEval, SplinesFollowThePolygon)
{
    // At 1 the corner is 1 and the chord from (0, 0) to (2, 0) is 0, so the curve passes through
    // 0.5.
    Atrajectory* t = series(1, {0, 1, 2}, {0, 1, 0}, 1, 0);
    ASSERT_EQ(atrajEvalInit(t, nullptr, 0, 0), 0);
    EXPECT_NEAR(valueAt(t, 1), 0.5, 1e-12); // through the midpoint of corner and chord
    atrajDelete(t);
    for (int order = 1; order <= 4; ++order) {
        SCOPED_TRACE(order);
        std::vector<double> x, y;
        for (int i = 0; i <= 8; ++i) {
            x.push_back(i);
            y.push_back(i * i);
        }
        Atrajectory* s = series(1, x, y, order, 0);
        ASSERT_EQ(atrajEvalInit(s, nullptr, 0, 0), 0);
        // Below the first value, 0, so that the strict comparison also holds at the first point.
        double previous = -1;
        // 0.125 is exact in binary, so the loop reaches 8 exactly and the whole numbers are hit
        // without rounding.
        for (double at = 0; at <= 8; at += 0.125) {
            const double v = valueAt(s, at);
            // Over convex data the spline lies between the polygon of the points
            // and the chords joining the midpoints of its segments.
            const double lo = std::floor(at), hi = std::ceil(at);
            const double polygon = lo == hi ? lo * lo : lo * lo + (at - lo) * (hi * hi - lo * lo);
            EXPECT_GE(v, polygon - 1e-9) << at;
            // The gap is widest at a data point: around n the segment midpoints average n * n +
            // 0.5.
            EXPECT_LE(v, polygon + 0.5) << at;
            EXPECT_GT(v, previous); // increasing data, increasing curve
            previous = v;
        }
        EXPECT_NEAR(valueAt(s, 8), 64, 1e-12);
        atrajDelete(s);
    }
    // Row matrices interpolate linearly for every spline order.
    Atrajectory* r = series(3, {0, 1, 2}, {0, 1, 0}, 3, 0);
    ASSERT_EQ(atrajEvalInit(r, nullptr, 0, 0), 0);
    EXPECT_EQ(valueAt(r, 1), 1);
    atrajDelete(r);
}

TEST(TrajectoryEval, UnknownNamesTypesAndInterpolations)
{
    Atrajectory* t = series(1, {0, 1}, {0, 10}, 0, 0);
    char y[] = "y", nosuch[] = "nosuch";
    // Results follow the order of this list, not that of the trajectory. An unknown name makes
    // atrajEvalInit return 1 but leaves the trajectory usable, with 0 in that name's slot.
    char* names[] = {nosuch, y};
    ASSERT_EQ(atrajEvalInit(t, names, 2, 0), 1);
    EXPECT_STREQ(amatGetMessage(), "   nosuch\n");
    double v[2] = {7, 7};
    ASSERT_EQ(atrajEvalD(t, 0.5, v), 0);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 5);
    float f[2];
    EXPECT_EQ(atrajEvalR(t, 0.5, f), 1);
    EXPECT_STREQ(amatGetMessage(), "Signal \"\" has not type \"realMatrix\".\n");
    // A list of names with a count of 0 is an error, whereas a null list selects all signals.
    EXPECT_EQ(atrajEvalInit(t, names, 0, 0), 2);
    EXPECT_STREQ(amatGetMessage(), "Argument nname=0 is wrong.\n");
    atrajDelete(t);

    // An unknown interpolation passes atrajEvalInit and is reported only by the evaluation, which
    // then zeroes the whole result, the time included. An invalid column is already refused by
    // atrajEvalInit.
    Atrajectory* bad = series(1, {0, 1}, {0, 10}, 7, 0);
    ASSERT_EQ(atrajEvalInit(bad, nullptr, 0, 0), 0);
    v[0] = v[1] = 3;
    EXPECT_EQ(atrajEvalD(bad, 0.5, v), 1);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_STREQ(amatGetMessage(), "Interpolation type = 7 of signal \"y\" is unknown.\n");
    static_cast<int32_t*>(bad->info.data)[3] = 5; // column 5 of a 2-column matrix
    EXPECT_EQ(atrajEvalInit(bad, nullptr, 0, 0), 2);
    EXPECT_NE(std::string(amatGetMessage()).find("(column (= 5) is out of range 1..2)"), std::string::npos);
    atrajDelete(bad);

    Atrajectory* none = atrajNew(0, 1);
    EXPECT_EQ(atrajEvalInit(none, nullptr, 0, 0), 2);
    EXPECT_STREQ(amatGetMessage(), "Trajectory has no data.\n");
    // Starts at 1 to show that the call clears it even without data.
    int pending = 1;
    EXPECT_EQ(atrajNextEvent(none, &pending), 0);
    EXPECT_EQ(pending, 0);
    atrajDelete(none);
}

TEST(TrajectoryEval, CurvesAreTheDataOrSampledAcrossEvents)
{
    // Return code 0 means that x and y point into the trajectory's own data and must not be freed;
    // 1 means new arrays that the caller frees. No atrajEvalInit is needed first.
    Atrajectory* t = series(1, {0, 1, 1, 2}, {0, 10, 20, 30}, 0, 0);
    int32_t n = 0;
    double *x = nullptr, *y = nullptr;
    ASSERT_EQ(atrajCurveDTime(t, "y", &n, &x, &y), 0) << amatGetMessage();
    EXPECT_EQ(n, 4);
    EXPECT_EQ(x, static_cast<double*>(t->data[0].data));
    EXPECT_EQ(y[3], 30);
    EXPECT_EQ(atrajCurveDNames(t, "time", "nosuch", &n, &x, &y), 2);
    EXPECT_STREQ(amatGetMessage(), "Signal \"nosuch\" is not contained in trajectory.\n");
    float *fx = nullptr, *fy = nullptr;
    ASSERT_EQ(atrajCurveRTime(t, "y", &n, &fx, &fy), 1); // double data as new float arrays
    EXPECT_EQ(fy[2], 20);
    std::free(fx);
    std::free(fy);

    // A spline signal is sampled: evenly spaced points and both sides of the jump.
    static_cast<int32_t*>(t->info.data)[1 + 2 * 2] = 1;
    atrajSetCurvePoints(t, 5);
    ASSERT_EQ(atrajCurveDTime(t, "y", &n, &x, &y), 1) << amatGetMessage();
    // Five even points at a spacing of 0.5 plus two for the jump; the even point at 1 coincides
    // with it, so 1 appears three times.
    ASSERT_EQ(n, 7);
    const double expectX[] = {0, 0.5, 1, 1, 1, 1.5, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(x[i], expectX[i]) << i;
    EXPECT_EQ(y[2], 10); // the end of the first piece
    EXPECT_EQ(y[3], 20); // the start of the second
    std::free(x);
    std::free(y);
    atrajDelete(t);
}

TEST(TrajectoryEval, NotANumberStaysInsideThePiece)
{
    const double nan = std::nan("");
    for (int32_t kind : {0, 1, 3}) {
        Atrajectory* t = series(kind, {0, 1, 2}, {0, 10, 20}, 2, 1);
        ASSERT_EQ(atrajEvalInit(t, nullptr, 0, 0), 0);
        // The value itself is not checked, only that the call succeeds and that the interval
        // search still works for the next abscissa.
        valueAt(t, nan); // a NaN abscissa value compares false everywhere
        EXPECT_NEAR(valueAt(t, 1.5), 15, 1.0);
        atrajDelete(t);
        // Here the NaN is in the time column and in the start time. Each evaluation must return 0;
        // the values are left open.
        Atrajectory* u = series(kind, {0, nan, 2}, {0, 10, 20}, 0, 0);
        ASSERT_EQ(atrajEvalInit(u, nullptr, 0, nan), 0);
        for (double x : {-1.0, 0.5, 1.5, 3.0, nan})
            valueAt(u, x);
        atrajDelete(u);
    }
}
