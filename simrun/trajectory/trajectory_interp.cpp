// Trajectory evaluation (see trajectory_interp.h).
//
// Every used data matrix has an abscissa record that remembers the current
// piece (the points between two discontinuities) and the current interval, so
// an evaluation that moves forward costs a few comparisons. The piece is only
// left through atrajPassEvent. The records refer to data matrices by index and
// read their storage at every evaluation, so a data matrix may grow (update
// read) while it is evaluated. realMatrix data is computed in single
// precision, all other data in double precision.
#include "simrun/trajectory/trajectory_interp.h"

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/matfile_io.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace matfile;

namespace {

// Points pieceStart to pieceEnd, both included, are the ones a signal is computed from; points
// outside them do not influence the result, even for the spline. A pieceEnd of -1 marks a matrix
// that had no rows when the records were placed.
struct Abscissa {
    int32_t data;          // data matrix, from 0
    int32_t pieceStart;    // first point of the current piece
    int32_t pieceEnd;      // last point of the current piece
    int32_t current;       // current interval [current, current + 1]
    int32_t discontinuity; // 1 when a discontinuity follows pieceEnd
    double endValue;       // abscissa at pieceEnd
};

struct Signal {
    int32_t abscissa; // abscissa record, -1 when the signal is not in the trajectory
    int32_t column;   // column of the data matrix, from 0
    int32_t interpolation;
    int32_t extrapolation;
    int32_t sign;
    const char* name;
};

} // namespace

// One structure per trajectory, hung on traj->eval and reused by later atrajEvalInit calls, which
// replace its arrays. Because recordOfData gives a data matrix at most one record, nData records
// are enough for any number of signals.
struct AtrajEval {
    Abscissa* abscissae; // one per data matrix (records in order of first use)
    Signal* signals;
    int32_t elementType; // realMatrix, doubleMatrix, realRowMatrix or doubleRowMatrix
    int32_t abscissaeAllocated;
    int32_t abscissaeUsed;
    int32_t signalCount;
    int32_t eventPending;
    // With eventPending set, this is the nearest discontinuity still ahead; otherwise it is the
    // greatest end value of the records.
    double nextEvent;
    int32_t* recordOfData; // data matrix -> abscissa record, -1 when unused
};

namespace {

// Arithmetic of one element type: T = float for realMatrix data, else double.
template <class T> struct Numeric {
    // About 1.2e-5 for float and 2.2e-14 for double. It serves as a relative tolerance in
    // nextDistinct, but as an absolute one in line and in the spline iteration.
    static constexpr T tol = T(100) * std::numeric_limits<T>::epsilon();

    // The smallest abscissa value that counts as distinct from v.
    static T nextDistinct(T v)
    {
        // The step is relative to the size of v: in float, 1000 gives about 1000.012, so two
        // abscissae closer than that count as equal.
        if (v > tol)
            return v * (T(1) + tol);
        // For a negative v the factor must be below 1, so that the result still lies above v.
        if (v < -tol)
            return v * (T(1) - tol);
        // Near zero a relative step would shrink to nothing, so a fixed one is taken.
        return T(2) * tol;
    }
    // Besides equal values, this also holds when b is smaller than a or when one of them is NaN,
    // because the comparison is negated. It relies on a coming before b in a non-decreasing
    // abscissa.
    static bool same(T a, T b) { return !(b > nextDistinct(a)); }

    static T line(T t0, T y0, T t1, T y1, T x)
    {
        // Avoids dividing by a vanishing interval; the value of the right point is returned.
        if (std::fabs(t1 - t0) <= tol)
            return y1;
        return y0 + (x - t0) * (y1 - y0) / (t1 - t0);
    }

    // Blending polynomial in W = w^2 that is 0 at w = -1 and w = 1 for each order, for example 5/8
    // - 6/8 + 1/8 = 0 for order 2. This is what makes an arc of the spline start and end exactly
    // on its end points. The default case serves order 4; callers let only 1..4 through.
    static T shape(int order, T W)
    {
        switch (order) {
        case 1:
            return T(0.5) - T(0.5) * W;
        case 2:
            return T(5) / 8 - T(3) / 4 * W + T(1) / 8 * W * W;
        case 3:
            return T(11) / 16 - T(15) / 16 * W + T(5) / 16 * W * W - T(1) / 16 * W * W * W;
        default:
            return T(93) / 128 - T(35) / 32 * W + T(35) / 64 * W * W - T(7) / 32 * W * W * W +
                   T(5) / 128 * W * W * W * W;
        }
    }
    // The derivative of the shape divided by w, as a function of W = w^2.
    static T slope(int order, T W)
    {
        switch (order) {
        case 1:
            return T(-1);
        case 2:
            return T(-1.5) + T(0.5) * W;
        case 3:
            return T(-15) / 8 + T(5) / 4 * W - T(3) / 8 * W * W;
        default:
            return T(-35) / 16 + T(35) / 16 * W - T(21) / 16 * W * W + T(5) / 16 * W * W * W;
        }
    }

    // The convex spline of the given order over points s..e at x, the
    // interval of x being c (s <= c < e).
    static T spline(const amatrix& m, int32_t col, int32_t s, int32_t e, int32_t c, int order, T x)
    {
        auto t = [&](int32_t k) { return static_cast<T>(amatValueAt(m, s + k, 0)); };
        auto y = [&](int32_t k) { return static_cast<T>(amatValueAt(m, s + k, col)); };
        const int32_t n = e - s + 1;
        const int32_t i = c - s;
        // Two points leave no inner point to bend the curve around, so the result is a straight
        // line.
        if (n <= 2)
            return line(t(0), y(0), t(1), y(1), x);
        T p0t, p0y, p2t, p2y;
        int32_t b;
        auto mid = [&](int32_t k, T* mt, T* my) {
            *mt = (t(k) + t(k + 1)) / 2;
            *my = (y(k) + y(k + 1)) / 2;
        };
        // An arc belongs to an inner point b + 1 and runs between the midpoints beside it; the
        // first and last arcs reach to the end points of the piece. With abscissae 0, 1, 2, 3, 4
        // and x = 2.7, i is 2 and the midpoint 2.5 is passed, so b = 2: the arc bends around point
        // 3 and runs from 2.5 to 4. With x = 2.2, b = 1 and it runs from 1.5 to 2.5 around point
        // 2.
        if (i > 0) {
            T mt, my;
            mid(i, &mt, &my);
            if (mt <= x && i + 2 < n) {
                b = i;
                p0t = mt;
                p0y = my;
            } else {
                b = i - 1;
                if (i >= 2) {
                    mid(i - 1, &p0t, &p0y);
                } else {
                    p0t = t(0);
                    p0y = y(0);
                }
            }
        } else {
            b = 0;
            p0t = t(0);
            p0y = y(0);
        }
        const T p1t = t(b + 1), p1y = y(b + 1);
        if (b + 2 < n - 1) {
            mid(b + 1, &p2t, &p2y);
        } else {
            p2t = t(n - 1);
            p2y = y(n - 1);
        }
        // The arc is parametric, with w from -1 to 1: abscissa l + g * w + f * shape, value u + h
        // * w + q * shape. Here f and q are the distances of the inner point from the middle of
        // the end points; with f = 0 the abscissa is linear in w and w = r / g.
        const T l = (p0t + p2t) / 2, g = (p2t - p0t) / 2, f = p1t - l;
        const T u = (p0y + p2y) / 2, h = (p2y - p0y) / 2, q = p1y - u;
        static const T start[] = {T(0.625), T(0.6875), T(0.7265625), T(-1)};
        const T r = x - l;
        const T signF = f > 0 ? T(1) : f < 0 ? T(-1) : T(0);
        T w = f * start[order - 1] <= r * signF ? T(0) : f < 0 ? T(1) : T(-1);
        for (int step = 0; step < 49; ++step) {
            const T W = w * w;
            // Newton step for the w whose abscissa is x; the denominator is the derivative of the
            // abscissa with respect to w, using slope times w.
            const T J = (r - g * w - f * shape(order, W)) / (g + f * w * slope(order, W));
            w += J;
            if (std::fabs(J) <= tol)
                return u + h * w + q * shape(order, w * w);
        }
        // Reached when 49 steps do not converge or the step is NaN; the plain line over the
        // interval stands in for the arc.
        return line(t(i), y(i), t(i + 1), y(i + 1), x);
    }

    // One signal at x; false for an unknown interpolation.
    static bool value(const Atrajectory* traj, const AtrajEval* ev, const Signal& sig, T x, T* out)
    {
        *out = 0;
        // Names that were not found keep the record index -1 and evaluate to 0 without being an
        // error.
        if (sig.abscissa < 0)
            return true;
        const Abscissa& a = ev->abscissae[sig.abscissa];
        const amatrix& m = traj->data[a.data];
        if (m.nrow == 0 || a.pieceEnd < 0)
            return true;
        const bool rows = isRowType(m.type);
        const int32_t s = a.pieceStart, e = a.pieceEnd, col = sig.column;
        // A NaN abscissa or x passes every comparison below: keep c an interval of the piece.
        const int32_t c = a.current < s ? s : a.current >= e ? e - 1 : a.current;
        auto t = [&](int32_t k) { return static_cast<T>(amatValueAt(m, k, 0)); };
        auto y = [&](int32_t k) { return static_cast<T>(amatValueAt(m, k, col)); };
        T v;
        if (e < s) {
            v = y(e);
        } else if (m.type == realMatrix ? x <= t(s) : x < t(s)) {
            // Only extrapolation 1 continues the line of the first two points; every other code,
            // -1 included, holds the end value. With points (0, 0) and (1, 2), x = -1 gives -2 or
            // 0.
            v = sig.extrapolation != 1 || s == e ? y(s) : line(t(s), y(s), t(s + 1), y(s + 1), x);
        } else if (x >= t(e)) {
            // The limit is the end of the piece, not of the matrix: beyond a discontinuity that
            // atrajPassEvent has not yet passed, the old piece is extrapolated.
            v = sig.extrapolation != 1 || s == e ? y(e) : line(t(e - 1), y(e - 1), t(e), y(e), x);
        } else if (s == e) {
            // With a single point one of the two tests above holds for ordinary numbers, so this
            // is reached for NaN; it avoids reading the point s + 1, which need not exist.
            v = y(s);
        } else if (sig.interpolation == 0 || (rows && sig.interpolation >= 1 && sig.interpolation <= 4)) {
            // For the row-wise types the spline orders 1..4 are accepted but computed as linear
            // interpolation.
            v = line(t(c), y(c), t(c + 1), y(c + 1), x);
        } else if (!rows && sig.interpolation >= 1 && sig.interpolation <= 4) {
            v = spline(m, col, s, e, c, sig.interpolation, x);
        } else {
            // An unknown code is noticed only for an x inside the piece, since the extrapolation
            // branches above do not look at it.
            message("Interpolation type = %d of signal \"%.400s\" is unknown.\n", sig.interpolation,
                    nameOf(sig.name));
            return false;
        }
        *out = sig.sign < 0 ? -v : v;
        return true;
    }

    // Interval search from a.current for x: never moves backward.
    static int32_t search(const amatrix& m, int32_t from, T x)
    {
        // Returns the last point that is not distinctly beyond x, so among repeated abscissae the
        // last one wins. For 0, 1, 1, 2 and x = 1 the result from point 0 is point 2, the right
        // side of the discontinuity.
        const T e = nextDistinct(x);
        const int32_t n = m.nrow;
        if (static_cast<T>(amatValueAt(m, from, 0)) > e)
            return from;
        for (int32_t d = from + 1; d < n; ++d)
            if (static_cast<T>(amatValueAt(m, d, 0)) > e)
                return d - 1;
        return n - 1;
    }

    // Ends the piece at the first repeated abscissa after current.
    static void nextDiscontinuity(const amatrix& m, Abscissa* a)
    {
        // For 0, 1, 1, 2 with current at 0, the pair at points 1 and 2 ends the piece at point 1
        // with endValue 1. Called again with current at 2, it finds no further pair and the piece
        // runs to point 3.
        for (int32_t i = a->current + 1; i < m.nrow; ++i)
            if (same(static_cast<T>(amatValueAt(m, i - 1, 0)), static_cast<T>(amatValueAt(m, i, 0)))) {
                a->pieceEnd = i - 1;
                a->discontinuity = 1;
                a->endValue = amatValueAt(m, i - 1, 0);
                return;
            }
        a->pieceEnd = m.nrow - 1;
        a->discontinuity = 0;
        a->endValue = m.nrow > 0 ? amatValueAt(m, m.nrow - 1, 0) : 0;
    }

    // Moves the start to the last of a run of equal abscissae. Without it nextDiscontinuity would
    // end the piece at its very first point and report an event right at the start.
    static void skipRepeated(const amatrix& m, Abscissa* a)
    {
        int32_t k = a->pieceStart;
        while (k + 1 < m.nrow &&
               same(static_cast<T>(amatValueAt(m, k, 0)), static_cast<T>(amatValueAt(m, k + 1, 0))))
            ++k;
        a->pieceStart = a->current = k;
    }

    // Moves current to the interval of x inside the piece.
    static void position(const amatrix& m, Abscissa* a, T x)
    {
        if (m.nrow == 0 || a->pieceEnd < a->pieceStart)
            return;
        int32_t c = a->current;
        // Going backward stops at pieceStart, so an x before the piece is left to the
        // extrapolation in value. To return to an earlier piece, atrajEvalInit must be called
        // again.
        if (x < static_cast<T>(amatValueAt(m, c, 0))) {
            while (c > a->pieceStart && static_cast<T>(amatValueAt(m, c, 0)) > x)
                --c;
        } else {
            int32_t j = c;
            while (j <= a->pieceEnd && !(x <= static_cast<T>(amatValueAt(m, j, 0))))
                ++j;
            // An x equal to a point selects the interval to its left: with abscissae 0, 1, 2, 3
            // and x = 1, j stops at 1 and c becomes 0. At the first point of the piece this would
            // give pieceStart - 1, hence the limit below.
            c = j > a->pieceEnd ? a->pieceEnd : j - 1;
            if (c < a->pieceStart)
                c = a->pieceStart;
        }
        a->current = c;
    }
};

// Note that realRowMatrix data is computed in double precision. Placing, passing and evaluating
// must agree on the type, because the tolerance that separates two abscissae depends on it.
bool usesFloat(const AtrajEval* ev) { return ev->elementType == realMatrix; }

// Drops signals and records but keeps the arrays and elementType. It loops over recordOfData, so
// that array and abscissaeAllocated must be set before the call.
void clearEval(AtrajEval* ev)
{
    ev->abscissaeUsed = 0;
    ev->signalCount = 0;
    ev->eventPending = 0;
    ev->nextEvent = 0;
    for (int32_t d = 0; d < ev->abscissaeAllocated; ++d)
        ev->recordOfData[d] = -1;
}

// nextEvent and its flag from the records; `floor` is the least end value.
void computeNextEvent(const Atrajectory* traj, AtrajEval* ev, double floor)
{
    ev->eventPending = 0;
    double best = 0;
    for (int32_t r = 0; r < ev->abscissaeUsed; ++r) {
        const Abscissa& a = ev->abscissae[r];
        // The smallest end value wins: with discontinuities waiting at 3 and 2 in two matrices,
        // the next event is 2.
        if (a.discontinuity && (!ev->eventPending || a.endValue < best)) {
            best = a.endValue;
            ev->eventPending = 1;
        }
    }
    // No discontinuity is left, so nextEvent becomes the furthest end of the data, for example 8
    // for matrices ending at 5 and 8, and is never less than floor.
    if (!ev->eventPending) {
        best = floor;
        for (int32_t r = 0; r < ev->abscissaeUsed; ++r)
            if (traj->data[ev->abscissae[r].data].nrow > 0 && ev->abscissae[r].endValue > best)
                best = ev->abscissae[r].endValue;
    }
    ev->nextEvent = best;
}

template <class T> void placeAll(const Atrajectory* traj, AtrajEval* ev, double x0)
{
    for (int32_t r = 0; r < ev->abscissaeUsed; ++r) {
        Abscissa* a = &ev->abscissae[r];
        const amatrix& m = traj->data[a->data];
        // The pieceEnd of -1 makes value return 0 for the signals of this matrix and makes passAll
        // skip the record.
        if (m.nrow == 0) {
            *a = Abscissa{a->data, 0, -1, 0, 0, 0};
            continue;
        }
        a->current = Numeric<T>::search(m, 0, static_cast<T>(x0));
        // The piece starts at the interval of x0, not at the first row: with abscissae 0, 1, 2, 3
        // and x0 = 1.5 it starts at point 1, and a later x = 0.5 is extrapolated from there. The
        // order matters: skipRepeated moves current, and nextDiscontinuity searches onward from
        // it.
        a->pieceStart = a->current;
        a->pieceEnd = m.nrow - 1;
        a->discontinuity = 0;
        Numeric<T>::skipRepeated(m, a);
        Numeric<T>::nextDiscontinuity(m, a);
    }
    computeNextEvent(traj, ev, 0);
}

template <class T> void passAll(const Atrajectory* traj, AtrajEval* ev)
{
    const double E = ev->nextEvent;
    for (int32_t r = 0; r < ev->abscissaeUsed; ++r) {
        Abscissa* a = &ev->abscissae[r];
        const amatrix& m = traj->data[a->data];
        // A matrix that was empty at atrajEvalInit keeps its -1 even if rows have arrived since;
        // it takes part only after the next atrajEvalInit.
        if (m.nrow == 0 || a->pieceEnd < 0)
            continue;
        // One call moves every record that has a discontinuity at E, so matrices that jump at the
        // same abscissa change piece together. The search lands on the last of the repeated
        // points, and a triple point therefore needs a single pass.
        const int32_t d = Numeric<T>::search(m, a->current, static_cast<T>(E));
        if (d < a->pieceEnd)
            continue; // this record's piece goes on past E
        a->pieceStart = a->current = d;
        Numeric<T>::nextDiscontinuity(m, a);
    }
    // E as the floor keeps nextEvent from falling back once the last discontinuity has been
    // passed.
    computeNextEvent(traj, ev, E);
}

// Evaluates every signal at x into out (as T); false after a failure.
template <class T, class Out>
int evaluate(Atrajectory* traj, double x, Out* out, int32_t wanted, const char* wantedName)
{
    // The result is 0 on success and 1 after a failure. The caller's array must hold one value per
    // signal given to atrajEvalInit.
    AtrajEval* ev = traj ? traj->eval : nullptr;
    if (ev == nullptr) {
        message("Trajectory has no evaluation structure (function atrajEvalInit not called).\n");
        return 1;
    }
    auto zero = [&] {
        for (int32_t k = 0; k < ev->signalCount; ++k)
            out[k] = 0;
    };
    if (ev->elementType != wanted) {
        message("Signal \"%.400s\" has not type \"%.400s\".\n",
                ev->signalCount > 0 ? nameOf(ev->signals[0].name) : "", wantedName);
        zero();
        return 1;
    }
    const T xv = static_cast<T>(x);
    // All records are positioned before a value is computed, so signals that share a data matrix
    // also share one interval search.
    for (int32_t r = 0; r < ev->abscissaeUsed; ++r)
        Numeric<T>::position(traj->data[ev->abscissae[r].data], &ev->abscissae[r], xv);
    for (int32_t k = 0; k < ev->signalCount; ++k) {
        T v;
        if (!Numeric<T>::value(traj, ev, ev->signals[k], xv, &v)) {
            // Values already written are wiped too, so a failure after the type check leaves zeros
            // and not a partly filled array.
            zero();
            return 1;
        }
        out[k] = static_cast<Out>(v);
    }
    return 0;
}

} // namespace

// The pointer in the trajectory is not reset here; a caller that keeps the trajectory must set
// traj->eval to null itself.
void atrajEvalFree(AtrajEval* ev)
{
    if (ev == nullptr)
        return;
    std::free(ev->abscissae);
    std::free(ev->signals);
    std::free(ev->recordOfData);
    std::free(ev);
}

// Selects the signals to evaluate and places them at x0. Null names select all signals in file
// order and ignore count. Returns 0 when all names were found, 1 when some are unknown (the others
// can be evaluated and the unknown ones give 0), and 2 on failure.
int atrajEvalInit(Atrajectory* traj, char** names, int32_t count, double x0)
{
    if (traj == nullptr) {
        message("Argument traj=Null of function atrajEvalInit.\n");
        return 2;
    }
    if (names != nullptr && count <= 0) {
        message("Argument nname=%ld is wrong.\n", static_cast<long>(count));
        return 2;
    }
    if (traj->nData <= 0 || traj->data == nullptr) {
        message("Trajectory has no data.\n");
        return 2;
    }
    const int32_t type = traj->data[0].type;
    if (type != realMatrix && type != doubleMatrix && !isRowType(type)) {
        message("Trajectory data has not real or double precision type\n(data_%d.type = \"%.400s\").\n", 1,
                amatTypeName(type));
        return 2;
    }
    // One elementType picks the arithmetic for the whole trajectory, so mixed storage types are
    // refused.
    for (int32_t d = 1; d < traj->nData; ++d)
        if (traj->data[d].type != type) {
            message("Trajectory has different precisions for its data matrices.\n");
            return 2;
        }
    const int32_t n = names ? count : atrajNSignals(traj);
    AtrajEval* ev = traj->eval;
    if (ev == nullptr) {
        ev = static_cast<AtrajEval*>(std::calloc(1, sizeof(AtrajEval)));
        if (ev == nullptr) {
            message("Not possible to allocate enough storage (= %ld bytes) to build\ninternal "
                    "datastructure for fast evaluation of a trajectory.\n",
                    static_cast<long>(sizeof(AtrajEval)));
            return 2;
        }
        traj->eval = ev;
    }
    // Storage for this call's signals and every data matrix.
    std::free(ev->abscissae);
    std::free(ev->signals);
    std::free(ev->recordOfData);
    const size_t bytes =
        sizeof(Abscissa) * traj->nData + sizeof(Signal) * (n > 0 ? n : 1) + sizeof(int32_t) * traj->nData;
    ev->abscissae = static_cast<Abscissa*>(std::calloc(traj->nData, sizeof(Abscissa)));
    ev->signals = static_cast<Signal*>(std::calloc(n > 0 ? n : 1, sizeof(Signal)));
    ev->recordOfData = static_cast<int32_t*>(std::calloc(traj->nData, sizeof(int32_t)));
    ev->abscissaeAllocated = traj->nData;
    if (!ev->abscissae || !ev->signals || !ev->recordOfData) {
        message("Not possible to allocate enough storage (= %ld bytes) to build\ninternal "
                "datastructure for fast evaluation of a trajectory.\n",
                static_cast<long>(bytes));
        atrajEvalFree(ev);
        // The structure has just been freed, so the trajectory must not keep pointing to it.
        traj->eval = nullptr;
        return 2;
    }
    clearEval(ev);
    ev->elementType = type;

    int result = 0;
    bool listed = false;
    for (int32_t j = 0; j < n; ++j) {
        Signal& sig = ev->signals[j];
        sig = Signal{-1, 0, 0, 0, 1, nullptr};
        const int32_t row = names ? amatTextFind(traj->name, names[j]) : j;
        if (row < 0) {
            // Unknown names evaluate to 0 and are listed in the message buffer.
            char* buffer = amatGetMessage();
            // The first unknown name empties the buffer, so an older message does not mix with the
            // list. When the buffer is full, further names are left out of the list but still
            // count as unknown.
            if (!listed) {
                buffer[0] = '\0';
                listed = true;
            }
            const size_t used = std::strlen(buffer);
            if (used < static_cast<size_t>(amatMessageSize) - 1)
                snprintfC(buffer + used, amatMessageSize - used, "   %s\n", nameOf(names[j]));
            result = 1; // sig.name stays null: the caller's texts are not kept
            continue;
        }
        // Leaves the structure attached but without signals or records, so no half-built selection
        // can be evaluated.
        auto fail = [&] {
            clearEval(ev);
            return 2;
        };
        // The name matrix can have more rows than dataInfo, so a row found by name still has to be
        // checked here.
        if (row >= traj->info.nrow || traj->info.data == nullptr || traj->info.ncol < 4) {
            message("Wrong argument sigIndex of function atrajEvalInit\n(sigIndex[%ld]=%ld is out of "
                    "range 0..%ld).\n",
                    static_cast<long>(j), static_cast<long>(row), static_cast<long>(traj->info.nrow) - 1);
            return fail();
        }
        // dataInfo is stored column by column: with 5 rows, signal 2 has its data matrix at index
        // 2, its column at 7, interpolation at 12 and extrapolation at 17.
        const auto* info = static_cast<const int32_t*>(traj->info.data);
        const int32_t rows = traj->info.nrow;
        int32_t d = info[row];
        if (row == 0 && d == 0)
            d = traj->nData;
        if (d < 1 || d > traj->nData) {
            message("Wrong argument traj->info of function atrajEvalInit\n(data matrix index (= %ld) "
                    "is out of range 1..%ld).\n",
                    static_cast<long>(d), static_cast<long>(traj->nData));
            return fail();
        }
        // Widened to 64 bits because the negation of the smallest 32-bit integer does not fit into
        // 32 bits. An entry of -3 means column index 2 with the sign reversed; 0 is rejected.
        const int64_t k = info[row + rows];
        const int64_t col = k < 0 ? -k : k;
        if (col < 1 || col > traj->data[d - 1].ncol) {
            message("Wrong argument traj->info of function atrajEvalInit\n(column (= %ld) is out of "
                    "range 1..%ld).\n",
                    static_cast<long>(col), static_cast<long>(traj->data[d - 1].ncol));
            return fail();
        }
        // The first signal of a data matrix creates its record; later ones reuse it. The positions
        // stay zero until placeAll below.
        if (ev->recordOfData[d - 1] < 0) {
            ev->recordOfData[d - 1] = ev->abscissaeUsed;
            ev->abscissae[ev->abscissaeUsed++] = Abscissa{d - 1, 0, 0, 0, 0, 0};
        }
        sig.abscissa = ev->recordOfData[d - 1];
        sig.column = static_cast<int32_t>(col - 1);
        sig.sign = k < 0 ? -1 : 1;
        sig.interpolation = info[row + 2 * rows];
        sig.extrapolation = info[row + 3 * rows];
        sig.name = atrajSignalName(traj, row);
    }
    ev->signalCount = n;
    if (usesFloat(ev))
        placeAll<float>(traj, ev, x0);
    else
        placeAll<double>(traj, ev, x0);
    return result;
}

int atrajEvalR(Atrajectory* traj, double x, float* values)
{
    return evaluate<float>(traj, x, values, realMatrix, "realMatrix");
}

// Also accepts realMatrix data: the values are then computed in float and widened to double on
// output.
int atrajEvalD(Atrajectory* traj, double x, double* values)
{
    if (traj && traj->eval && traj->eval->elementType == realMatrix)
        return evaluate<float>(traj, x, values, realMatrix, "realMatrix");
    return evaluate<double>(traj, x, values, doubleMatrix, "doubleMatrix");
}

int atrajEvalRowR(Atrajectory* traj, double x, double* values)
{
    return evaluate<double>(traj, x, values, realRowMatrix, "realRowMatrix");
}

int atrajEvalRowD(Atrajectory* traj, double x, double* values)
{
    return evaluate<double>(traj, x, values, doubleRowMatrix, "doubleRowMatrix");
}

// Without a pending discontinuity the result is the end of the data, or 0 when there is no
// evaluation structure, so the flag is needed to tell an event from an end. pending may be null.
double atrajNextEvent(Atrajectory* traj, int* pending)
{
    if (traj == nullptr || traj->eval == nullptr) {
        if (pending)
            *pending = 0;
        return 0;
    }
    if (pending)
        *pending = traj->eval->eventPending;
    return traj->eval->nextEvent;
}

// The only way into the next piece. To get both sides of a jump, evaluate at the event, call this,
// and evaluate at the same abscissa again. Does nothing when no discontinuity is pending.
void atrajPassEvent(Atrajectory* traj)
{
    if (traj == nullptr || traj->eval == nullptr || !traj->eval->eventPending)
        return;
    if (usesFloat(traj->eval))
        passAll<float>(traj, traj->eval);
    else
        passAll<double>(traj, traj->eval);
}

// ---- curves ---------------------------------------------------------------

namespace {

struct CurveSignal {
    int32_t row;    // signal row
    int32_t data;   // data matrix, from 0
    int32_t column; // from 0
    int32_t sign;
    int32_t interpolation;
    bool abscissa; // the signal is the abscissa of its data matrix
};

// Resolves a dataInfo row as atrajEvalInit does, but answers false instead of writing a message;
// the caller reports the signal. Column 1 of any data matrix counts as an abscissa, as does the
// shared one.
bool describe(const Atrajectory* traj, int32_t row, CurveSignal* c)
{
    if (row < 0 || row >= traj->info.nrow || traj->info.data == nullptr || traj->info.ncol < 4)
        return false;
    const auto* info = static_cast<const int32_t*>(traj->info.data);
    const int32_t rows = traj->info.nrow;
    int32_t d = info[row];
    const bool shared = row == 0 && d == 0;
    if (shared)
        d = traj->nData;
    const int32_t k = info[row + rows];
    const int32_t col = (k < 0 ? -k : k) - 1;
    if (d < 1 || d > traj->nData || col < 0 || col >= traj->data[d - 1].ncol)
        return false;
    *c = CurveSignal{row, d - 1, col, k < 0 ? -1 : 1, info[row + 2 * rows], shared || col == 0};
    return true;
}

double firstAbscissa(const amatrix& m) { return m.nrow > 0 ? amatValueAt(m, 0, 0) : 0; }
double lastAbscissa(const amatrix& m) { return m.nrow > 0 ? amatValueAt(m, m.nrow - 1, 0) : 0; }

// Repeated abscissa pairs of a data matrix at or after x.
int64_t discontinuities(const amatrix& m, double from)
{
    int64_t count = 0;
    for (int32_t i = 1; i < m.nrow; ++i) {
        const double a = amatValueAt(m, i - 1, 0), b = amatValueAt(m, i, 0);
        // Uses the same precision as the evaluation, so that pairs counted here match the events
        // met while sampling. A run of three equal values counts as two pairs but is passed as one
        // event, which makes the count an upper bound.
        const bool same = m.type == realMatrix
                              ? Numeric<float>::same(static_cast<float>(a), static_cast<float>(b))
                              : Numeric<double>::same(a, b);
        if (same && b >= from)
            ++count;
    }
    return count;
}

// Both signals at x, as doubles.
int evalPair(Atrajectory* traj, double x, double* out)
{
    // Each evaluation function accepts only its own storage type, so the type decides the call.
    // The trajectory must have been initialised with exactly two signals, as out has room for two.
    switch (traj->eval->elementType) {
    case realMatrix: {
        float f[2];
        const int rc = atrajEvalR(traj, x, f);
        out[0] = f[0];
        out[1] = f[1];
        return rc;
    }
    case doubleMatrix:
        return atrajEvalD(traj, x, out);
    case realRowMatrix:
        return atrajEvalRowR(traj, x, out);
    default:
        return atrajEvalRowD(traj, x, out);
    }
}

// Returns 0 when xs and ys point into the trajectory's own matrix, 1 when they are new arrays that
// the caller has to free, and 2 on failure. Both pointers are null and n is 0 on a failure after
// the argument check.
template <class T>
int curve(Atrajectory* traj, const char* xName, int32_t xRow, const char* yName, int32_t yRow, int32_t* n,
          T** xs, T** ys, double window, bool lastMatrixEnds)
{
    if (traj == nullptr || n == nullptr || xs == nullptr || ys == nullptr) {
        message("Unexpected null-pointer");
        return 2;
    }
    *n = 0;
    *xs = *ys = nullptr;
    if (atrajNSignals(traj) == 0 || traj->nData <= 0) {
        message("Trajectory has no signals and is empty.\n");
        return 2;
    }
    CurveSignal cx, cy;
    if (!describe(traj, xRow, &cx)) {
        message("Signal \"%.400s\" is not contained in trajectory.\n", nameOf(xName));
        return 2;
    }
    if (!describe(traj, yRow, &cy)) {
        message("Signal \"%.400s\" is not contained in trajectory.\n", nameOf(yName));
        return 2;
    }
    const amatrix& my = traj->data[cy.data];
    const bool sameType = sizeof(T) == sizeof(float) ? my.type == realMatrix : my.type == doubleMatrix;

    // The data itself: x the abscissa of y's matrix, or both in one matrix, linear.
    const bool xIsAbscissaOfY = cx.abscissa && (cx.row == 0 || cx.data == cy.data);
    // In these cases the stored points already describe the curve exactly, so nothing is sampled.
    // If x is the shared abscissa, column 0 of y's own matrix is used, even when the shared
    // abscissa itself is taken from another matrix.
    if ((xIsAbscissaOfY && cy.interpolation == 0) ||
        (cx.data == cy.data && cx.interpolation == 0 && cy.interpolation == 0)) {
        const int32_t xcol = xIsAbscissaOfY ? 0 : cx.column;
        const int32_t points = my.nrow;
        // Pointing into the storage works only if no sign has to be applied and the element type
        // is T stored column by column: with 100 rows, column 2 starts at element 200. Other cases
        // are copied value by value.
        if (cx.sign > 0 && cy.sign > 0 && sameType) {
            T* block = static_cast<T*>(my.data);
            *xs = block + static_cast<int64_t>(xcol) * my.nrow;
            *ys = block + static_cast<int64_t>(cy.column) * my.nrow;
            *n = points;
            // The arrays belong to the trajectory: they must not be freed, and they last only as
            // long as its matrix storage.
            return 0;
        }
        *xs = static_cast<T*>(std::malloc(sizeof(T) * (points > 0 ? points : 1)));
        *ys = static_cast<T*>(std::malloc(sizeof(T) * (points > 0 ? points : 1)));
        // At least one element is requested, so a null pointer means failure and not an empty
        // matrix.
        if (!*xs || !*ys) {
            std::free(*xs);
            std::free(*ys);
            *xs = *ys = nullptr;
            message("Not possible to allocate enough storage for a trajectory:\n%.400s\n", systemError());
            return 2;
        }
        const int32_t xsign = xIsAbscissaOfY ? 1 : cx.sign;
        for (int32_t i = 0; i < points; ++i) {
            (*xs)[i] = static_cast<T>(xsign * amatValueAt(my, i, xcol));
            (*ys)[i] = static_cast<T>(cy.sign * amatValueAt(my, i, cy.column));
        }
        *n = points;
        return 1;
    }

    // Sampled: evenly spaced points plus both sides of every discontinuity.
    const amatrix& mx = traj->data[cx.data];
    double start = std::fmin(firstAbscissa(mx), firstAbscissa(my));
    double end = std::fmax(lastAbscissa(mx), lastAbscissa(my));
    // Applies to the double precision curves: with exactly two data matrices and the signals in
    // different ones, the second matrix decides where the curve ends.
    if (lastMatrixEnds && traj->nData == 2 && cx.data != cy.data)
        end = lastAbscissa(traj->data[1]);
    // A positive window keeps the last stretch: for data from 0 to 100 and a window of 10,
    // sampling starts at 90. A window of 0, or one longer than the data, keeps everything.
    if (window > 0 && end - window > start)
        start = end - window;
    char* names[2] = {const_cast<char*>(atrajSignalName(traj, cx.row)),
                      const_cast<char*>(atrajSignalName(traj, cy.row))};
    // This replaces whatever signals were selected on the trajectory before, so a caller that was
    // evaluating it must call atrajEvalInit again after a sampled curve. Even the result 1 is
    // refused here, since an unknown signal would produce a curve of zeros.
    if (names[0] == nullptr || names[1] == nullptr || atrajEvalInit(traj, names, 2, start) != 0) {
        if (names[0] == nullptr || names[1] == nullptr)
            message("Signal \"%.400s\" is not contained in trajectory.\n",
                    names[0] == nullptr ? nameOf(xName) : nameOf(yName));
        return 2;
    }
    int64_t jumps = discontinuities(mx, start);
    if (cx.data != cy.data)
        jumps += discontinuities(my, start);
    // Each discontinuity adds two points, one for either side: 201 points and 3 jumps need room
    // for 207. The sum is 64-bit so that the limit can be checked before narrowing.
    const int64_t room64 = traj->nCurvePoints + 2 * jumps;
    if (room64 > INT32_MAX) {
        message("Not possible to allocate enough storage for a trajectory:\n%.400s\n", "too many points");
        return 2;
    }
    const auto room = static_cast<int32_t>(room64);
    *xs = static_cast<T*>(std::malloc(sizeof(T) * room));
    *ys = static_cast<T*>(std::malloc(sizeof(T) * room));
    if (!*xs || !*ys) {
        std::free(*xs);
        std::free(*ys);
        *xs = *ys = nullptr;
        message("Not possible to allocate enough storage for a trajectory:\n%.400s\n", systemError());
        return 2;
    }
    int32_t filled = 0;
    bool failed = false;
    // Appends one point without checking the room, so callers test filled first. For the shared
    // abscissa the requested position is stored instead of the evaluated signal, which would be
    // held at the ends of its own matrix.
    auto emit = [&](double at) {
        double v[2];
        if (evalPair(traj, at, v) != 0) {
            failed = true;
            return;
        }
        (*xs)[filled] = static_cast<T>(cx.abscissa && cx.row == 0 ? at : v[0]);
        (*ys)[filled] = static_cast<T>(v[1]);
        ++filled;
    };
    const int32_t points = traj->nCurvePoints;
    for (int32_t k = 0; k < points && filled < room && !failed; ++k) {
        // The first point is start and the last is end; from 0 to 10 with 201 points the step is
        // 0.05. A single point is placed at start, which avoids a division by zero.
        const double xk = points > 1 ? start + (end - start) * k / (points - 1) : start;
        int pending = 0;
        double event = atrajNextEvent(traj, &pending);
        // Passes every event up to xk before xk is evaluated, so that xk is computed in its own
        // piece. With a step of 0.05 and a jump at 1.02, the points are 1.00, 1.02 twice with the
        // values of both sides, then 1.05.
        while (pending && event <= xk && filled + 2 <= room && !failed) {
            emit(event); // the end of the piece before the discontinuity
            atrajPassEvent(traj);
            if (!failed)
                emit(event); // the start of the next piece
            event = atrajNextEvent(traj, &pending);
        }
        if (filled < room && !failed)
            emit(xk);
    }
    if (failed) {
        std::free(*xs);
        std::free(*ys);
        *xs = *ys = nullptr;
        return 2;
    }
    *n = filled;
    return 1;
}

// A null trajectory gives -1 here because this runs before curve makes its own null check and
// reports the error.
int32_t rowOf(Atrajectory* traj, const char* name) { return traj ? amatTextFind(traj->name, name) : -1; }

} // namespace

int atrajCurveR(Atrajectory* traj, const char* xName, const char* yName, int32_t* n, float** x, float** y)
{
    return curve<float>(traj, xName, rowOf(traj, xName), yName, rowOf(traj, yName), n, x, y, 0, false);
}

// The indices choose the signals; the names serve only for the messages. This is the variant that
// can limit the curve to a window at its end.
int atrajCurveD(Atrajectory* traj, const char* xName, int32_t xIndex, const char* yName, int32_t yIndex,
                int32_t* n, double** x, double** y, double window)
{
    return curve<double>(traj, xName, xIndex, yName, yIndex, n, x, y, window, true);
}

// Row 0, the shared abscissa, is x, so a linear y is returned as stored and may point into the
// trajectory; check the result before freeing.
int atrajCurveRTime(Atrajectory* traj, const char* yName, int32_t* n, float** x, float** y)
{
    return curve<float>(traj, atrajSignalName(traj, 0), 0, yName, rowOf(traj, yName), n, x, y, 0, false);
}

int atrajCurveDTime(Atrajectory* traj, const char* yName, int32_t* n, double** x, double** y)
{
    return curve<double>(traj, atrajSignalName(traj, 0), 0, yName, rowOf(traj, yName), n, x, y, 0, true);
}

int atrajCurveDNames(Atrajectory* traj, const char* xName, const char* yName, int32_t* n, double** x,
                     double** y)
{
    return curve<double>(traj, xName, rowOf(traj, xName), yName, rowOf(traj, yName), n, x, y, 0, true);
}

int atrajCurveDIndex(Atrajectory* traj, const char* xName, int32_t xIndex, const char* yName, int32_t yIndex,
                     int32_t* n, double** x, double** y)
{
    return curve<double>(traj, xName, xIndex, yName, yIndex, n, x, y, 0, true);
}
