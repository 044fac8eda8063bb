// The registry's value access over an explicit run-time context.
#include "simrun/block/value_access.h"

#include <cstring>

#include "simrun/block/block_interface.h"
#include "simrun/block/block_state.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"

namespace {

// Makes a context current for the scope of one call; no context is current
// afterwards (the host's calls come one after another).
class Current {
public:
    // The constructor does not remember which context was current before, so these scopes must not
    // be nested: the inner one would leave the outer call without its context.
    explicit Current(RuntimeContext* context) { setCurrentContext(context); }
    ~Current() { clearCurrentContext(); }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
};

// The slot of a category 1..6, or -1.
int32_t slotOf(int32_t category)
{
    // Indexed by the category code itself; entry 0 only pads the table, since the range test below
    // already turns 0 away.
    static const int32_t slots[7] = {-1, rsParameter, rsState, rsDerivative, rsOutput, rsInput, rsAuxiliary};
    return category >= 1 && category <= 6 ? slots[category] : -1;
}

// The view receives pointers to the registry's name and description, not copies, so they are
// usable only as long as the registry's texts exist.
void fill(int32_t record, VariableView* view)
{
    const RegistryRecord& r = *registryRecord(record);
    *view = VariableView{};
    view->record = record;
    view->category = r.category;
    view->flags = r.flags;
    view->name = r.name;
    view->description = r.description;
    const int32_t slot = slotOf(r.category);
    // Turns the position in the whole value vector into a 1-based number within the category:
    // valueIndex 7 in a slot that starts at 5 gives element 3. A record without a slot gets 0.
    view->element = slot >= 0 ? r.valueIndex - registrySlotStart(slot) + 1 : 0;
}

// An alias shown as its referenced record; false when it is invalid.
bool fillAlias(int32_t record, VariableView* view)
{
    const RegistryRecord& a = *registryRecord(record);
    const int32_t target = registrySlotRecord(a.aliasSlot, a.aliasElement);
    // The view is still untouched here, so a caller that gets false must not read it as a result.
    if (target < 0 || a.aliasSign == 0)
        return false;
    // fill resets the whole view, so the alias's own name and sign have to be set after it.
    fill(target, view);
    view->aliasName = a.name;
    view->sign = a.aliasSign;
    return true;
}

// The address of the value of element n of a category, or null.
double* valueAddress(int32_t category, int32_t n) { return slotValueAddress(slotOf(category), n); }

} // namespace

double* slotValueAddress(int32_t slot, int32_t n)
{
    // This test also catches the -1 that slotOf gives for an unknown category, and it runs before
    // registrySlotElements is asked about the slot.
    if (slot < 0 || slot >= rsSlotCount || n < 1 || n > registrySlotElements(slot))
        return nullptr;
    if (slot == rsParameter) {
        const int32_t index = n - 1;
        // The registry may count more parameters than DP holds; with an area length of 3, n = 4
        // gives index 3 and therefore null.
        return index < blockState().areaLength[baDP] ? blockDoubles(baDP) + index : nullptr;
    }
    const RuntimeContext& c = *getRuntimeContext();
    // Work indexes count from 1, so 0 means that there is no value vector yet.
    if (c.resultRowIndex == 0)
        return nullptr;
    // The inverse of the element number in fill: slot start 5 and n = 3 lead 7 doubles past the
    // start of the vector.
    return workDoubles(c.resultRowIndex) + registrySlotStart(slot) + n - 1;
}

int32_t valueAccessNext(RuntimeContext* context, int32_t which, int32_t* cursor, VariableView* view)
{
    Current scope(context);
    const int32_t used = registryRecordsUsed();
    // Starting from cursor 0 makes record 1 the first one looked at. The cursor moves only on a
    // hit or at the end.
    for (int32_t i = *cursor + 1; i < used; ++i) {
        const RegistryRecord& r = *registryRecord(i);
        const bool alias = r.category == rcAlias;
        if (alias && which != viNonAliases) {
            if (!fillAlias(i, view))
                continue;
        } else if (!alias && which != viAliases) {
            fill(i, view);
        } else {
            continue;
        }
        *cursor = i;
        return 1;
    }
    *cursor = used;
    return 0;
}

int32_t valueAccessFind(RuntimeContext* context, const char* name, VariableView* view)
{
    Current scope(context);
    const int32_t used = registryRecordsUsed();
    for (int32_t i = 1; i < used; ++i) {
        const RegistryRecord& r = *registryRecord(i);
        if (name == nullptr || std::strcmp(r.name, name) != 0)
            continue;
        if (r.category != rcAlias) {
            fill(i, view);
            return 1;
        }
        // The first record with the name decides, so an invalid alias ends the search with 0 even
        // if a later record has the same name.
        return fillAlias(i, view) ? 1 : 0;
    }
    return 0;
}

int32_t valueAccessNth(RuntimeContext* context, int32_t category, int32_t n, VariableView* view)
{
    Current scope(context);
    const int32_t slot = slotOf(category);
    const int32_t record = slot >= 0 ? registrySlotRecord(slot, n - 1) : -1;
    if (record < 0)
        return 0;
    fill(record, view);
    return 1;
}

const char* valueAccessDescription(RuntimeContext* context, int32_t category, int32_t n)
{
    VariableView view;
    // No scope of its own, because valueAccessNth makes the context current and clears it again.
    return valueAccessNth(context, category, n, &view) != 0 ? view.description : nullptr;
}

int32_t valueAccessCount(RuntimeContext* context, int32_t category)
{
    Current scope(context);
    const int32_t slot = slotOf(category);
    // Derivatives have a slot but are counted as 0 here, while reading and numbering still accept
    // category 3.
    return slot >= 0 && category != 3 ? registrySlotElements(slot) : 0;
}

double valueAccessRead(RuntimeContext* context, int32_t category, int32_t n)
{
    Current scope(context);
    const double* v = valueAddress(category, n);
    return v != nullptr ? *v : 0.0;
}

int32_t valueAccessWrite(RuntimeContext* context, int32_t category, int32_t n, double value)
{
    Current scope(context);
    double* v = valueAddress(category, n);
    if (v == nullptr)
        return 0;
    *v = value;
    const RuntimeContext& c = *getRuntimeContext();
    // The value has already been stored at this point, so a 0 from the registry call does not mean
    // that nothing was changed.
    if (c.runStarted == 0)
        return registrySetInitialValue(category, n, value);
    if (category == rcAuxiliary) {
        const BlockPartitions p = blockPartitions();
        // The block's work vector may be shorter than the registry's list of auxiliaries, hence
        // the separate bound on nw.
        if (n >= 1 && n <= p.nw)
            p.w[n - 1] = value;
    }
    return 1;
}
