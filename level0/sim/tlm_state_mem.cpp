// Memorised states and their store, the state types and the sequence
// summaries with their file form.
#include "level0/sim/tlm_state_mem.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "support/binfile/binfile.h"

namespace {

// The floor of available memory under which no state is memorised.
constexpr uint64_t MEMORY_FLOOR = 50000000;

// The position in this table is the code: state_type_name indexes it by the last digit of an end
// code and state_type_code returns the position, so the order must stay that of the STATE_
// constants.
const char* const state_type_names[10] = {
    "ETAT_LENT",    "ERREUR",          "MAX_TOURS_RI", "MAX_TOURS_TPS_FIXE",
    "MAX_BRANCHES", "MIN_PROBABILITE", "MAX_TEMPS",    "ABSORBANT",
    "CIBLE",        "BOUCLE",
};

// The comparison follows the order of the list: the same pairs fired in another order make a
// different step.
bool same_fired(const std::vector<TLM_FIRED>& a, const std::vector<TLM_FIRED>& b) { return a == b; }

} // namespace

uint64_t system_available_memory()
{
    // A read of /proc/meminfo costs microseconds, as much as several steps of
    // a history: a reading taken within the same tick of the coarse clock
    // (a few milliseconds) is given again.
    static uint64_t reading = 0;
    static timespec taken{};
    static bool have = false;
    timespec now{};
    const bool timed = clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0;
    // When the clock cannot be read, the file is read again at each call.
    if (have && timed && now.tv_sec == taken.tv_sec && now.tv_nsec == taken.tv_nsec)
        return reading;
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    reading = 0;
    // Each pass takes the key and the number, then getline drops the rest of the line with its
    // unit. A line of another shape ends the loop and leaves the reading at 0, which
    // memorise_state takes as too little memory.
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:") {
            // The file gives kibibytes, the callers expect bytes: 2000 becomes 2048000.
            reading = value * 1024;
            break;
        }
    }
    taken = now;
    have = true;
    return reading;
}

uint64_t (*available_memory)() = system_available_memory;

// ------------------------------------------------------ memorised states

TLM_STATE_MEM::TLM_STATE_MEM() = default;

TLM_STATE_MEM::TLM_STATE_MEM(const ATTR_VALUES& values) : ATTR_VALUES(values) {}

TLM_STATE_MEM::TLM_STATE_MEM(const TLM_STATE_MEM& other)
    : ATTR_VALUES(other), successor_steps(other.successor_steps), target_steps(other.target_steps),
      truncation_steps(other.truncation_steps)
{
}

TLM_STATE_MEM& TLM_STATE_MEM::operator=(const TLM_STATE_MEM& other)
{
    // Without this test a self-assignment would clear the very lists it is about to copy.
    if (this == &other)
        return *this;
    ATTR_VALUES::operator=(other);
    successor_steps.clear();
    successor_steps.copy_from(other.successor_steps);
    target_steps.clear();
    target_steps.copy_from(other.target_steps);
    truncation_steps.clear();
    truncation_steps.copy_from(other.truncation_steps);
    return *this;
}

TLM_STATE_MEM::~TLM_STATE_MEM()
{
    truncation_steps.clear();
    target_steps.clear();
    successor_steps.clear();
    reset();
}

uint32_t TLM_STATE_MEM::find_successor(const TLM_STEP& step) const
{
    for (uint32_t i = 1; i <= successor_steps.nb_cur(); ++i) {
        const TLM_STEP& s = *successor_steps.element(i);
        // The dates are not compared: two steps that fire the same transitions at different dates
        // lead to the same successor.
        if (same_fired(s.fired, step.fired))
            return s.successor;
    }
    return 0;
}

TLM_STEP* TLM_STATE_MEM::first_linked_step(const BLOCTAB<TLM_STEP>& list)
{
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->successor != 0)
            return list.element(i);
    return nullptr;
}

uint32_t find_memorised_state(const TLM_STATE_STORE& store, const ATTR_VALUES& values)
{
    for (uint32_t i = 1; i <= store.nb_cur(); ++i) {
        const TLM_STATE_MEM& m = *store.element(i);
        // The sizes are compared first so that memcmp stays within both blocks, and a size of 0
        // skips it because its pointers may then be null. Equality is that of the bytes.
        if (m.own_size() == values.own_size() &&
            (values.own_size() == 0 || std::memcmp(m.own_part(), values.own_part(), values.own_size()) == 0))
            return i;
    }
    return 0;
}

uint32_t memorise_state(TLM_STATE_STORE& store, const ATTR_VALUES& values, bool no_search)
{
    // The search comes before the memory guard, so a state already stored is still found when
    // memory is short.
    if (!no_search) {
        const uint32_t found = find_memorised_state(store, values);
        if (found != 0)
            return found;
    }
    // The count is taken as the system gives it: no 32-bit wrap on large machines.
    const uint64_t available = available_memory();
    // A state with its margin of 256 bytes must stay below a third of what is available: with
    // 90000000 bytes free the third is 30000000, and a total size of 29999744 is refused while
    // 29999743 passes.
    if (available <= MEMORY_FLOOR || static_cast<uint64_t>(values.total_size()) + 256 >= available / 3)
        return 0;
    // The new element is an empty memorised state: its values become a copy
    // of these, as the copy of a built state would make them.
    static_cast<ATTR_VALUES&>(*store.new_element()) = values;
    return store.nb_cur();
}

// ------------------------------------------------------------ state types

const char* state_type_name(int32_t code)
{
    // The remainder takes the sign of the code, so a negative one is brought back into the table:
    // 28 gives 8, CIBLE, and -3 gives 7, ABSORBANT.
    const int32_t r = code % 10;
    return state_type_names[r < 0 ? r + 10 : r];
}

int32_t state_type_code(const char* text)
{
    if (text == nullptr)
        return 0;
    // Code 0 is left out of the search because it is also the answer for an unknown text: a result
    // of 0 does not tell the two apart.
    for (int32_t code = 9; code >= 1; --code)
        if (std::strcmp(text, state_type_names[code]) == 0)
            return code;
    return 0;
}

// ------------------------------------------------------------ summaries

TLM_SEQ_SUMMARY::TLM_SEQ_SUMMARY(const TLM_SEQ_SUMMARY& other)
    : end_type(other.end_type), tag_(other.tag_), count_(other.count_)
{
    // A copied step carries its fired transitions and its date; its successor stays at the
    // default, since it is a number in a state store and has no meaning in a summary.
    for (const TLM_STEP& s : other.steps) {
        TLM_STEP c;
        c.fired = s.fired;
        c.date = s.date;
        steps.push_back(c);
    }
}

TLM_SEQ_SUMMARY& TLM_SEQ_SUMMARY::operator=(const TLM_SEQ_SUMMARY& other)
{
    if (this != &other) {
        // The copy is complete before anything here changes, so a failed allocation leaves this
        // summary as it was. It also gives assignment the same choice of fields as the copy
        // constructor.
        TLM_SEQ_SUMMARY copy(other);
        steps.swap(copy.steps);
        end_type = other.end_type;
        tag_ = other.tag_;
        count_ = other.count_;
    }
    return *this;
}

bool TLM_SEQ_SUMMARY::same_path(const TLM_SEQ_SUMMARY& other) const
{
    if (steps.size() != other.steps.size())
        return false;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!same_fired(steps[i].fired, other.steps[i].fired))
            return false;
    return true;
}

bool TLM_SEQ_SUMMARY::merge(const TLM_SEQ_SUMMARY& other)
{
    // The end types are compared by their last digit, so 18 and 28 merge although their positions
    // are 1 and 2; this summary keeps its own end type and tag.
    if (end_type % 10 != other.end_type % 10 || !same_path(other))
        return false;
    // A count of 0 stands for a single sequence not yet counted: 3 merged with 0 gives 4.
    count_ += other.count_ != 0 ? other.count_ : 1;
    // The dates are summed, not averaged. Two sequences with a step at 3.0 and 5.0 leave 8.0 and a
    // count of 2, from which a reader gets the mean of 4.0.
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].date += other.steps[i].date;
    return true;
}

void TLM_SEQ_SUMMARY::write(BINFILE& out) const
{
    // The count has no place in the file form: read leaves it untouched, and a new summary then
    // has 0, which counts as one sequence when merged or added.
    out.write_i32(end_type).write_u32(tag_).write_u32(static_cast<uint32_t>(steps.size()));
    for (const TLM_STEP& s : steps) {
        out.write_double(s.date).write_u32(static_cast<uint32_t>(s.fired.size()));
        for (const TLM_FIRED& f : s.fired)
            out.write_u32(f.rule).write_u32(f.transition);
    }
}

bool TLM_SEQ_SUMMARY::read(BINFILE& in)
{
    uint32_t n = 0;
    steps.clear();
    if (!in.read_i32(end_type).read_u32(tag_).read_u32(n).ok())
        return false;
    // Records are read one by one: a damaged count cannot reserve memory.
    for (uint32_t i = 0; i < n; ++i) {
        TLM_STEP s;
        uint32_t e = 0;
        if (!in.read_double(s.date).read_u32(e).ok()) {
            // A path cut short would look like a valid shorter one, so what was read of it is
            // dropped.
            steps.clear();
            return false;
        }
        for (uint32_t k = 0; k < e; ++k) {
            TLM_FIRED f;
            if (!in.read_u32(f.rule).read_u32(f.transition).ok()) {
                steps.clear();
                return false;
            }
            s.fired.push_back(f);
        }
        steps.push_back(std::move(s));
    }
    return true;
}

uint32_t TLM_SEQ_SUMMARY_TAB::add_or_merge(const TLM_SEQ_SUMMARY& s)
{
    // merge both tests and updates, so the search stops at the first summary that accepts s.
    for (uint32_t i = 1; i <= size(); ++i)
        if (element(i).merge(s))
            return i;
    const uint32_t n = push(s);
    // The first copy must count for itself: the same uncounted path added three times gives 1,
    // then 2, then 3.
    if (s.count() == 0)
        element(n).set_count(1);
    return n;
}

uint32_t TLM_SEQ_SUMMARY_TAB::push(const TLM_SEQ_SUMMARY& s)
{
    summaries_.push_back(s);
    return size();
}

TLM_SEQ_SUMMARY* TLM_SEQ_SUMMARY_TAB::push()
{
    summaries_.emplace_back();
    // The pointer holds until the vector next grows or is cleared.
    return &summaries_.back();
}

uint32_t TLM_SEQ_SUMMARY_TAB::next()
{
    // The cursor may lie past the end after clear(), which does not move it; the test by >= covers
    // that case as well as the normal end.
    if (cursor_ >= size()) {
        const bool ended = cursor_ != 0 || size() == 0;
        cursor_ = 0;
        if (ended)
            return 0;
    }
    return ++cursor_;
}
