// Random generators of the processor.
//
// Every random number comes from the abstract interface RNG; the one concrete
// kind is KISS_RNG (a congruential part and two shift registers, three words of
// state).  A process-wide list holds the registered generators and names one of
// them current: every user draws from `current_generator`.  A default KISS_RNG
// seeded with -1 is built before main, so a run is reproducible unless seeded.
#pragma once

#include <cstdint>

class RNG {
public:
    RNG();
    virtual ~RNG(); // unregisters the generator
    RNG(const RNG&) = delete;
    RNG& operator=(const RNG&) = delete;

    // Greatest number of draws that normal_bounded makes (1000).
    uint32_t retry_limit;

    virtual const char* name() const = 0;
    virtual void seed(int32_t seed) = 0;
    virtual double draw() = 0;            // [0, 1]
    virtual double draw_below_one() = 0;  // [0, 1): 1.0 or more becomes 0.99999999999
    virtual double draw_above_zero() = 0; // (0, 1]: an exact 0 becomes 1e-11
    virtual double draw_open() = 0;       // (0, 1): both replacements
    virtual void save_state() = 0;
    virtual void restore_state() = 0; // the draws after save_state repeat

    // Laws drawn from the uniform draws above.
    virtual double exponential(double rate);
    // A normal draw within [low, high]; after retry_limit draws the last is kept.
    virtual double normal_bounded(double mean, double deviation, double low, double high);
    virtual double normal(double mean, double deviation); // Box-Muller
    virtual double lognormal(double mu, double sigma);
    virtual double uniform(double a, double b);
    virtual double triangle(double low, double mode, double high);
    // Gamma law of the given scale and shape; always ends (bounded attempts).
    virtual double gamma(double scale, double shape);
    // Beta law on [low, high]; alpha and beta must be > 0 (callers check).
    virtual double beta(double alpha, double beta, double low, double high);
    virtual double gumbel(double mean, double deviation);
    virtual double frechet(double scale, double shape);
    virtual double pareto(double a, double b, double c);
    virtual double weibull(double scale, double shape);

    virtual uint32_t max_skip() const = 0;
    virtual void end_history() {}
    // With 1 <= n <= max_skip, makes n - 1 steps; otherwise nothing.
    virtual void skip(uint64_t n) = 0;
    virtual void start_run(int32_t) {}
};

class KISS_RNG : public RNG {
public:
    // Seeds the generator, then registers it.
    explicit KISS_RNG(int32_t seed);
    ~KISS_RNG() override;

    const char* name() const override { return "KISS"; }
    // -1: the fixed start values; 0: the calendar time; other: srand/rand.
    void seed(int32_t seed) override;
    double draw() override;
    double draw_below_one() override;
    double draw_above_zero() override;
    double draw_open() override;
    void save_state() override;
    void restore_state() override;
    uint32_t max_skip() const override { return 200; }
    void skip(uint64_t n) override;

    // One step of the generator; the draw goes to `last`.
    void step();
    // One step, then x + y + z modulo 2^32.
    uint32_t raw_draw();

    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t saved_x = 0;
    uint32_t saved_y = 0;
    uint32_t saved_z = 0;
    double last = 0.0;
};

// Room of the generator list: at most generator_list_size - 1 generators.
constexpr int generator_list_size = 20;
extern RNG* generator_list[generator_list_size]; // ended by the first null entry
extern RNG* current_generator;                   // null until the first registration
extern double kiss_draw_scale;                   // exp(-32 ln 2)

// Registers g (the default generator first when none is current); returns false,
// leaving the list unchanged, when the list is full.
bool register_generator(RNG* g);
void unregister_generator(RNG* g);
// Makes the first registered generator of that name current; null when none.
RNG* select_generator(const char* name);
RNG* default_generator();
