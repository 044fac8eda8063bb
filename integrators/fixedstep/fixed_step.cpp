// RPDOF1: the explicit fixed-step methods of orders 1 to 4.
//
// DUM holds the stages, N values each: k1, y2, k2, y3, k3, y4, k4 (an order
// uses the first 2 ORDER - 1 of them).
#include "integrators/fixedstep/fixed_step.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const int32_t kHighestOrder = 4;

// Words and values of the model's records that the methods read (from 1).
const int32_t kPredictionModeWord = 1, kFixedStepFlagsWord = 6;
const int32_t kEulerFactorValue = 2, kNextTimeEventValue = 3;
const int32_t kEulerFactorMode = 2; // prediction mode that applies the factor

// Only for the lengths quoted in a message: seven vectors of a large N can exceed the int32 range,
// and a capped figure still reads as a huge requirement where a plain cast could turn negative.
int32_t fitInt32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

// An indicator function changed sign or reached zero between the start of
// the call and the step end: the signs are compared (a product of two tiny
// values would underflow to 0), and a NaN counts as a change.
bool crossed(double now, double before) { return !((now > 0 && before > 0) || (now < 0 && before < 0)); }

// One call of a fixed-step method. run() checks the records, picks the step size and loops; step()
// advances y in place, and then the events at the new point decide whether the loop ends. Only the
// order and the counters in ISTAT and the start flag in INFO carry over to the next call, since
// each step computes its stages anew.
class FixedStep {
public:
    FixedStep(RhsFunction f, const IntegratorCall& c, double* gnew, const double* gold, const int32_t* ng,
              int32_t* ngeval, IndicatorFunction g)
        : f_(f), n_(*c.neq), call_(c), gnew_(gnew), gold_(gold), ng_(*ng), ngeval_(ngeval), g_(g)
    {
    }
    int32_t run();

private:
    // Each list may hold at most four entries, the size of the arrays they are copied into.
    int32_t refuse(IntegratorMessage number, std::initializer_list<double> reals = {},
                   std::initializer_list<int32_t> integers = {})
    {
        double r[4] = {0, 0, 0, 0};
        int32_t k[4] = {0, 0, 0, 0};
        std::copy(reals.begin(), reals.end(), r);
        std::copy(integers.begin(), integers.end(), k);
        integratorServices().message(number, r, k);
        return failed();
    }
    // Marks the integration as broken: with the start flag at -1 the next call is refused until
    // the caller sets it back.
    int32_t failed()
    {
        slot(call_.info, infoStart) = -1;
        integratorServices().trace("RPDOF1", 6);
        return 1;
    }
    // Vector k counts from 1. With N = 3, vec(7) starts at offset 18 and ends the 21 values that
    // order 4 needs.
    double* vec(int32_t k) { return call_.dum + static_cast<int64_t>(k - 1) * n_; }
    // Takes t by value, so F gets the address of a copy and the loop's own time stays as it is.
    // Any nonzero return counts as a failure for the callers.
    int32_t eval(IntegratorControl* control, double t, const double* y, double* out)
    {
        return f_(control, &t, y, out, call_.rpar, call_.ipar);
    }
    // One step of `order_` from (t, y) with h; 1 when F failed.
    int32_t step(double t, double h);
    // y2 = y + c * k.
    void stagePoint(double* out, double c, const double* k)
    {
        for (int32_t i = 0; i < n_; ++i)
            out[i] = call_.y[i] + c * k[i];
    }

    RhsFunction f_;
    int32_t n_;
    const IntegratorCall call_;
    double* gnew_;
    // Indicator values at the start of the call. They are not updated between steps, so every step
    // end is compared with the same reference.
    const double* gold_;
    int32_t ng_;
    int32_t* ngeval_;
    IndicatorFunction g_;
    int32_t order_ = kHighestOrder;
};

// The stages all start from the y of the step start, so y may change only after the last
// evaluation; a failed F therefore leaves it untouched. For y' = y, y = 1, h = 0.1, order 2 gives
// k1 = 1, y2 = 1.05, k2 = 1.05 and a new y of 1.105.
int32_t FixedStep::step(double t, double h)
{
    IntegratorControl control{0, 0, 0};
    double* k1 = vec(1);
    if (eval(&control, t, call_.y, k1) != 0)
        return 1;
    if (order_ == 1) {
        double c = h;
        // The factor scales only the increment of y, while time still advances by the full h: with
        // factor 0.5 and h = 0.1, y gains 0.05 k1. A factor of 0 counts as not set and leaves the
        // plain Euler step.
        const double factor = integratorServices().timeEventRecord()[kEulerFactorValue - 1];
        if (integratorServices().modelInfoRecord()[kPredictionModeWord - 1] == kEulerFactorMode &&
            factor != 0)
            c = factor * h;
        for (int32_t i = 0; i < n_; ++i)
            call_.y[i] += c * k1[i];
        return 0;
    }
    double *y2 = vec(2), *k2 = vec(3);
    stagePoint(y2, h / 2, k1);
    if (eval(&control, t + h / 2, y2, k2) != 0)
        return 1;
    if (order_ == 2) {
        for (int32_t i = 0; i < n_; ++i)
            call_.y[i] += h * k2[i];
        return 0;
    }
    double *y3 = vec(4), *k3 = vec(5);
    if (order_ == 3) {
        // The third stage lies at the step end and combines both slopes, which is why stagePoint,
        // made for a single slope, does not serve here.
        for (int32_t i = 0; i < n_; ++i)
            y3[i] = call_.y[i] + h * (2 * k2[i] - k1[i]);
        if (eval(&control, t + h, y3, k3) != 0)
            return 1;
        for (int32_t i = 0; i < n_; ++i)
            call_.y[i] += (h / 6) * (k1[i] + 4 * k2[i] + k3[i]);
        return 0;
    }
    double *y4 = vec(6), *k4 = vec(7);
    stagePoint(y3, h / 2, k2);
    if (eval(&control, t + h / 2, y3, k3) != 0)
        return 1;
    stagePoint(y4, h, k3);
    if (eval(&control, t + h, y4, k4) != 0)
        return 1;
    for (int32_t i = 0; i < n_; ++i)
        call_.y[i] += (h / 6) * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return 0;
}

int32_t FixedStep::run()
{
    if (slot(call_.info, infoStart) == 0) {
        for (const InfoSlot k : {infoMaxStep, infoMaxOrder, infoStepEvents})
            if (slot(call_.info, k) != 0 && slot(call_.info, k) != 1)
                return refuse(integMsgInfoNotZeroOrOne);
        if (n_ < 1)
            return refuse(integMsgNeqNotPositive, {}, {n_});
        // Without the flag the order is 4. A larger request is lowered to 4 without a message,
        // while one below 1 is refused.
        order_ = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrder) : kHighestOrder;
        if (order_ < 1)
            return refuse(integMsgMaxordOutOfRange, {}, {order_});
        order_ = std::min(order_, kHighestOrder);
        // An order p needs p slopes and p - 1 intermediate points, so order 4 with N = 10 takes 70
        // values. The product is formed in 64 bits so that a large N cannot wrap and pass the
        // test.
        const int64_t needed = (2 * static_cast<int64_t>(order_) - 1) * n_;
        if (*call_.ldum < needed)
            return refuse(integMsgRealWorkTooShort, {}, {fitInt32(needed), *call_.ldum});
        slot(call_.rinfo, rinfoLastStep) = 0;
        // Continuation calls take the order from this slot, so the caller must leave it alone
        // between calls.
        slot(call_.istat, istatOrderUsed) = order_;
        slot(call_.istat, istatFunctionCalls) = 0;
        slot(call_.istat, istatSteps) = 0;
        // An empty first interval succeeds without calling F; the same input on a continuation is
        // refused further down.
        if (*call_.t == *call_.tout) {
            slot(call_.info, infoStart) = 1;
            *call_.idid = 2;
            return 0;
        }
    } else if (slot(call_.info, infoStart) == 1) {
        // The order and the length of DUM as the first call left them.
        order_ = slot(call_.istat, istatOrderUsed);
        if (order_ < 1 || order_ > kHighestOrder)
            return refuse(integMsgMaxordOutOfRange, {}, {order_});
        const int64_t needed = (2 * static_cast<int64_t>(order_) - 1) * n_;
        if (n_ < 1)
            return refuse(integMsgNeqNotPositive, {}, {n_});
        if (*call_.ldum < needed)
            return refuse(integMsgRealWorkTooShort, {}, {fitInt32(needed), *call_.ldum});
    } else if (slot(call_.info, infoStart) == -1) {
        return refuse(integMsgInfo1MinusOne, {*call_.t});
    } else {
        return refuse(integMsgInfoNotZeroOrOne);
    }
    // A NaN TOUT would keep the loop stepping for ever.
    if (!std::isfinite(*call_.t) || !std::isfinite(*call_.tout) || *call_.tout < *call_.t)
        return refuse(integMsgToutBeforeT, {*call_.tout, *call_.t});
    if (*call_.tout == *call_.t)
        return refuse(integMsgToutEqualsTOnContinuation, {*call_.t});

    const double tout = *call_.tout;
    const double interval = tout - *call_.t;
    const double hmax = slot(call_.rinfo, rinfoMaxStep);
    // Without a usable maximum the whole interval is a single step. From 0 to 1 with a maximum of
    // 0.3 the steps are 0.3, 0.3, 0.3 and a last one of 0.1.
    const double h = slot(call_.info, infoMaxStep) == 1 && hmax > 0 && hmax < interval ? hmax : interval;
    // Keeps rounding from leaving a sliver step before TOUT. Ten additions of 0.1 give slightly
    // less than 1; within this margin the tenth step is stretched onto 1 instead of being followed
    // by an eleventh. The interval sets the scale when TOUT is near 0.
    const double eps = 1e-9 * std::max(std::fabs(tout), std::fabs(interval));
    double t = *call_.t, hLast = 0;
    bool tooSmallReported = false;
    for (bool last = false; !last;) {
        double tnew = t + h;
        if (tout <= tnew + eps) {
            last = true;
            tnew = tout;
        } else if (tnew == t) {
            // The step vanishes at this magnitude of t: one step onto TOUT.
            if (!tooSmallReported) {
                const IntegratorMessage number = integMsgStepSizeTooSmall;
                const double r[4] = {t, h, 0, 0};
                const int32_t k[4] = {0, 0, 0, 0};
                integratorServices().message(number, r, k);
                tooSmallReported = true;
            }
            last = true;
            tnew = tout;
        }
        // Taken from the end points, not from h, because the end may have been moved onto TOUT.
        hLast = tnew - t;
        if (step(t, hLast) != 0) {
            *call_.t = tnew;
            return failed();
        }
        // Each method makes as many evaluations as its order; the step-event query below is not
        // counted.
        slot(call_.istat, istatFunctionCalls) += order_;
        ++slot(call_.istat, istatSteps);
        *call_.idid = 2;
        t = tnew;
        if (slot(call_.info, infoStepEvents) == 1) {
            // The query starts with its flag at 1, and F must change it to let the integration go
            // on. The derivative written to vec(1) is scratch, as the next step recomputes k1.
            IntegratorControl query{0, 0, 1};
            if (eval(&query, t, call_.y, vec(1)) != 0) {
                *call_.t = t;
                return failed();
            }
            if (query.stepEventQuery == 1) {
                *call_.idid = 5;
                last = true;
            }
        }
        // A time event ends the call at the first step end at or after it;
        // the indicator functions are still checked there.
        if (integratorServices().timeEventRecord()[kNextTimeEventValue - 1] <= t)
            last = true;
        // The model flag can ask for the call of g even with no indicators; it is then counted,
        // but there is nothing to compare.
        if (ng_ > 0 || integratorServices().modelInfoRecord()[kFixedStepFlagsWord - 1] != 0) {
            IntegratorControl control{0, 0, 0};
            if (g_(&control, &t, call_.y, gnew_, call_.rpar, call_.ipar) != 0) {
                *call_.t = t;
                return failed();
            }
            ++*ngeval_;
            for (int32_t i = 0; i < ng_; ++i)
                if (crossed(gnew_[i], gold_[i])) {
                    *call_.idid = 4;
                    last = true;
                    break;
                }
        }
    }
    *call_.t = t;
    // Makes the next call a continuation, which keeps the order and goes on adding to the
    // counters.
    slot(call_.info, infoStart) = 1;
    slot(call_.rinfo, rinfoLastStep) = hLast;
    return 0;
}

} // namespace

extern "C" int32_t RPDOF1(RhsFunction f, const int32_t* n, double* t, double* y, const double* tout,
                          int32_t* info, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
                          const int32_t* ldum, double* rpar, int32_t* ipar, double* gnew, const double* gold,
                          const int32_t* ng, int32_t* ngeval, IndicatorFunction g)
{
    // The null entries are members that FixedStep does not read; code that starts to use one must
    // have it filled here.
    return RPDOF1(f,
                  {n, t, y, nullptr, tout, info, nullptr, nullptr, rinfo, istat, idid, dum, ldum, nullptr,
                   nullptr, rpar, ipar},
                  gnew, gold, ng, ngeval, g);
}

int32_t RPDOF1(RhsFunction f, const IntegratorCall& call, double* gnew, const double* gold, const int32_t* ng,
               int32_t* ngeval, IndicatorFunction g)
{
    return FixedStep(f, call, gnew, gold, ng, ngeval, g).run();
}
