// The variable registry: registration of the block's variables, the lookups
// and the initial-variable tables.
#include "simrun/registry/variable_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Maps a category code to its slot and is the inverse of kCategoryOfSlot, except for code 0: Time
// and the indicator signals give slot 0 here although the indicators are slot 3. Callers have to
// deal with that case. Codes 7 and 8 belong to no slot, so -1 must be kept from use as an index.
constexpr int32_t kSlotOfCategory[9] = {0, 6, 0, 5, 2, 1, 4, -1, -1};
constexpr uint8_t kCategoryOfSlot[7] = {2, 5, 4, 0, 6, 3, 1};

// The records stand in the order of registration, with Time as record 0. The vector gets its full
// size in registryOpen and does not grow afterwards, so references to records stay valid until
// release().
struct Registry {
    bool open = false;
    std::vector<RegistryRecord> records;
    int32_t capacity = 0; // non-alias plus alias records
    // Records 0 to used - 1 are filled; the rest are blanks waiting for append().
    int32_t used = 0;
    // The group of records made by the latest registration, which registryMarkConstant and
    // registrySetFlags act on. lastSlot is -1 for aliases and strings.
    int32_t lastRecord = -1, lastSlot = -1, lastCount = 0;
    // The number of elements declared to registryOpen, against which registrations are checked;
    // registered counts those that have arrived.
    int32_t elements[rsSlotCount] = {};
    int32_t registered[rsSlotCount] = {};
    // The place of a slot's first element in the value vector. An element's 0-based number is its
    // valueIndex less this start.
    int32_t start[rsSlotCount] = {};
    // Per slot, element to record number, in the order of registration.
    std::vector<int32_t> slotRecords[rsSlotCount];
    // Per slot, element to running number among the records with a non-zero
    // category code (-1 for the indicator signals, which have code 0).
    std::vector<int32_t> slotVariables[rsSlotCount];
    int32_t variables = 0;          // records with a non-zero category code
    int32_t parameterKinds[3] = {}; // double, integer, logical elements
    // Next free place within each parameter kind.
    int32_t parameterKindUsed[3] = {};
    int32_t strings = 0, stringsUsed = 0;
    int32_t aliases = 0, aliasesUsed = 0;
    // Initial-variable tables.
    std::vector<char*> initialNames, initialDescriptions;
    // Runs parallel to initialNames and initialDescriptions: entry i of all three describes the
    // same variable.
    std::vector<StartValueRow> initialRows;
    int32_t counts[6] = {}; // parameters, states, inputs, outputs, auxiliaries, strings

    ~Registry() { release(); }
    // Frees the tables that registryToRecord lends out, so an InputRecord filled earlier must not
    // be read after this.
    void releaseTables()
    {
        for (char* s : initialNames)
            std::free(s);
        for (char* s : initialDescriptions)
            std::free(s);
        initialNames.clear();
        initialDescriptions.clear();
        initialRows.clear();
        for (int32_t& n : counts)
            n = 0;
    }
    void release()
    {
        for (RegistryRecord& r : records) {
            // append() may have set the name to a string literal, which must not be freed;
            // nameOwned tells the two apart.
            if (r.nameOwned != 0)
                std::free(r.name);
            std::free(r.description);
        }
        records.clear();
        for (auto& list : slotRecords)
            list.clear();
        for (auto& list : slotVariables)
            list.clear();
        releaseTables();
        open = false;
        used = 0;
        variables = 0;
        capacity = 0;
    }
};

// Holds the parameter counts between registrySetParameterCounts and registryOpen. They are not
// cleared by opening, so they also apply to the next one unless set again.
struct PendingCounts {
    int32_t kinds[3] = {};
    int32_t strings = 0;
} pendingCounts;

// The registry belongs to the current runtime context, so the functions below act on whichever
// context is current when they are called.
Registry& registry() { return contextArea<Registry>(getRuntimeContext()->registryState); }

// Null is copied as an empty text. The result comes from malloc and must go to std::free; it is
// null when there is no memory.
char* copyText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    size_t n = std::strlen(t);
    char* s = static_cast<char*>(std::malloc(n + 1));
    if (s != nullptr)
        std::memcpy(s, t, n + 1);
    return s;
}

void errorText(const char* text) { printMessage(msgError, text); }

// Reports a registration that does not fit the declared counts. Names are cut to 400 characters so
// that the numbers and the text around them fit the buffer.
void wrongCounters(int32_t slot, int32_t limit, int32_t done, const char* name, int32_t nelem,
                   bool withElements)
{
    char buffer[1200];
    if (withElements)
        snprintf(buffer, sizeof buffer,
                 "Error should never occur. Wrong counters.\ntyp = %d, ndim = %d, idim = %d, nelem = "
                 "%d, name = %.400s\n",
                 slot, limit, done, nelem, name);
    else
        snprintf(buffer, sizeof buffer,
                 "Error should never occur. Wrong counters.\ntyp = %d, ndim = %d, idim = %d, name = "
                 "%.400s\n",
                 slot, limit, done, name);
    errorText(buffer);
}

// Appends a record; the caller checked the room.
RegistryRecord& append(const char* name, const char* description, uint8_t category, int32_t valueIndex)
{
    Registry& r = registry();
    RegistryRecord& rec = r.records[static_cast<size_t>(r.used)];
    rec = RegistryRecord{};
    rec.category = category;
    rec.valueIndex = valueIndex;
    rec.name = copyText(name);
    rec.nameOwned = 1;
    if (rec.name == nullptr) {
        // Keeps the name non-null when memory runs out, because the searches pass it straight to
        // strcmp.
        rec.name = const_cast<char*>("");
        rec.nameOwned = 0;
    }
    rec.description = copyText(description);
    ++r.used;
    // Time and the indicator signals take no running number, so variables can lag behind used.
    if (category != rcIndicatorOrTime)
        ++r.variables;
    return rec;
}

// Enters the record appended last as the next element of a slot.
void enterInSlot(int32_t slot)
{
    // Must directly follow append(), since it takes the last record and relies on variables having
    // been counted up already. The first state after Time is record 1 with running number 0.
    Registry& r = registry();
    const bool variable = r.records[static_cast<size_t>(r.used - 1)].category != rcIndicatorOrTime;
    r.slotRecords[slot].push_back(r.used - 1);
    r.slotVariables[slot].push_back(variable ? r.variables - 1 : -1);
}

// The name of element k (0-based) of an array: name(i1,i2,...).
char* elementName(const char* name, int32_t ndim, const int32_t* dim, int32_t k)
{
    std::string text = name != nullptr ? name : "";
    text += '(';
    // The first index runs fastest. With dimensions 2 and 3, element 3 gives 3 % 2 + 1 = 2, then 1
    // % 3 + 1 = 2, hence name(2,2).
    int32_t rest = k;
    for (int32_t j = 0; j < ndim; ++j) {
        // A dimension below 1 counts as 1, which also avoids a division by zero.
        const int32_t d = dim[j] > 0 ? dim[j] : 1;
        char part[32];
        snprintf(part, sizeof part, j == 0 ? "%ld" : ",%ld", static_cast<long>(rest % d + 1));
        text += part;
        rest /= d;
    }
    text += ')';
    return copyText(text.c_str());
}

void rememberLast(int32_t record, int32_t slot, int32_t count)
{
    Registry& r = registry();
    r.lastRecord = record;
    r.lastSlot = slot;
    r.lastCount = count;
}

// One signal element of a slot 0..5 with the given name.
void signalElement(const char* name, const char* description, int32_t slot)
{
    // The caller has checked the room. The value index is the slot's start plus the elements
    // already there: with 2 states and 3 inputs the inputs start at 3, so the second input gets 4.
    // registered is raised last because the index is built from its old value.
    Registry& r = registry();
    append(name, description, kCategoryOfSlot[slot], r.start[slot] + r.registered[slot]);
    enterInSlot(slot);
    ++r.registered[slot];
}

// Compares two names as if their blanks were not there, so "a(1, 2)" equals "a(1,2)". Blanks at
// either end are skipped too; tabs and letter case still count.
bool sameIgnoringBlanks(const char* a, const char* b)
{
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (*a != *b)
            return false;
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
}

void aliasRecord(const char* name, const char* description, int32_t slot, int32_t element, int32_t sign,
                 bool valid)
{
    Registry& r = registry();
    RegistryRecord& rec = append(name, description, rcAlias, 0);
    // An invalid alias still takes its record and counts as used, so the counters keep in step
    // with the declared number; only its target is left at the defaults.
    if (valid) {
        rec.aliasElement = element;
        rec.aliasSlot = static_cast<int16_t>(slot);
        rec.aliasSign = static_cast<int16_t>(sign);
    }
    ++r.aliasesUsed;
}

bool aliasRoom(const char* name, int32_t n, int32_t* ierr)
{
    Registry& r = registry();
    // An alias needs a place among the declared aliases and one among all records. Both are tested
    // for the whole group before the first is appended.
    if (r.aliasesUsed + n > r.aliases || r.used + n > r.capacity) {
        wrongCounters(7, r.aliases, r.aliasesUsed, name, n, true);
        *ierr = 1;
        return false;
    }
    return true;
}

} // namespace

// A slot outside the range gives rcAlias, the category that has no slot of its own.
uint8_t slotCategory(int32_t slot)
{
    return slot >= 0 && slot < rsSlotCount ? kCategoryOfSlot[slot] : uint8_t{rcAlias};
}

// Has to be called before registryOpen, which sizes the registry from these counts. Negative
// counts become 0.
void registrySetParameterCounts(int32_t doubles, int32_t integers, int32_t logicals, int32_t strings)
{
    pendingCounts.kinds[0] = doubles > 0 ? doubles : 0;
    pendingCounts.kinds[1] = integers > 0 ? integers : 0;
    pendingCounts.kinds[2] = logicals > 0 ? logicals : 0;
    pendingCounts.strings = strings > 0 ? strings : 0;
}

int32_t registryOpen(const int32_t elements[7])
{
    Registry& r = registry();
    // Opening again drops the earlier registration with its names and initial tables, even if the
    // call then fails.
    r.release();
    // Summed in 64 bits, since six valid 32-bit counts can together exceed the 32-bit range.
    int64_t signals = 0;
    for (int k = 0; k < 6; ++k)
        signals += elements[k] > 0 ? elements[k] : 0;
    const int32_t aliases = elements[6] > 0 ? elements[6] : 0;
    const int64_t parameters = pendingCounts.kinds[0] + pendingCounts.kinds[1] + pendingCounts.kinds[2];
    if (signals + aliases + parameters + pendingCounts.strings == 0) {
        errorText("No signal elements defined.\n");
        return 1;
    }
    // The extra 1 is the record for Time.
    const int64_t total = 1 + signals + parameters + pendingCounts.strings + aliases;
    try {
        // Record numbers are 32-bit, so a larger total is handled like a lack of memory.
        if (total > INT32_MAX)
            throw std::bad_alloc();
        r.records.assign(static_cast<size_t>(total), RegistryRecord{});
        for (int k = 0; k < 6; ++k) {
            // Room for the declared elements is taken now, so that lack of memory shows up here,
            // where it is caught, and not during a registration.
            r.slotRecords[k].reserve(static_cast<size_t>(elements[k] > 0 ? elements[k] : 0));
            r.slotVariables[k].reserve(static_cast<size_t>(elements[k] > 0 ? elements[k] : 0));
        }
        r.slotRecords[rsParameter].reserve(static_cast<size_t>(parameters));
        r.slotVariables[rsParameter].reserve(static_cast<size_t>(parameters));
    } catch (const std::bad_alloc&) {
        errorText("Not enough storage in order to store all the signal names\n");
        r.release();
        return 1;
    }
    r.capacity = static_cast<int32_t>(total);
    r.used = 0;
    // Index 0 of the value vector is Time, so the states begin at 1 and each further slot begins
    // where the one before it ends.
    int32_t next = 1;
    for (int k = 0; k < 6; ++k) {
        r.elements[k] = elements[k] > 0 ? elements[k] : 0;
        r.registered[k] = 0;
        r.start[k] = next;
        next += r.elements[k];
    }
    r.elements[rsParameter] = static_cast<int32_t>(parameters);
    r.registered[rsParameter] = 0;
    // Parameters have an index range of their own from 0 and do not follow the signals.
    r.start[rsParameter] = 0;
    for (int k = 0; k < 3; ++k) {
        r.parameterKinds[k] = pendingCounts.kinds[k];
        r.parameterKindUsed[k] = 0;
    }
    r.strings = pendingCounts.strings;
    r.stringsUsed = 0;
    r.aliases = aliases;
    r.aliasesUsed = 0;
    // Needs the records sized and used at 0, which makes Time record 0; registryBuildInitialTables
    // relies on that.
    append("Time", "Time in [s]", rcIndicatorOrTime, 0);
    // No group has been registered yet, so registryMarkConstant warns and registrySetFlags does
    // nothing until the first registration.
    r.lastRecord = -1;
    r.lastSlot = -1;
    r.lastCount = 0;
    r.open = true;
    return 0;
}

void registryClose() { registry().release(); }

bool registryIsOpen() { return registry().open; }

extern "C" void aadcs_s__(const char* name, const char* description, int32_t slot, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    if (!r.open || slot < 0 || slot > 5 || r.registered[slot] >= r.elements[slot] || r.used >= r.capacity) {
        // The slot may be what failed the test, so it is checked again before it indexes the
        // counters for the message.
        const bool valid = slot >= 0 && slot <= 5;
        wrongCounters(slot, valid ? r.elements[slot] : 0, valid ? r.registered[slot] : 0,
                      name != nullptr ? name : "", 1, false);
        *ierr = 1;
        return;
    }
    signalElement(name, description, slot);
    rememberLast(r.used - 1, slot, 1);
}

void registerSignalArray(const char* name, const char* description, int32_t slot, int32_t ndim,
                         const int32_t* dim, int32_t n, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    // The whole array is checked before its first element is appended, so a rejected array leaves
    // no partial registration.
    if (!r.open || slot < 0 || slot > 5 || n < 0 || r.registered[slot] + n > r.elements[slot] ||
        r.used + n > r.capacity) {
        const bool valid = slot >= 0 && slot <= 5;
        wrongCounters(slot, valid ? r.elements[slot] : 0, valid ? r.registered[slot] : 0,
                      name != nullptr ? name : "", n, true);
        *ierr = 1;
        return;
    }
    const int32_t first = r.used;
    // n is taken as given and not compared with the product of the dimensions; it alone decides
    // how many names are made.
    for (int32_t k = 0; k < n; ++k) {
        char* element = elementName(name, ndim, dim, k);
        // Without memory for the indexed name, the element is registered under the bare array
        // name. The text can be freed afterwards because append() keeps its own copy.
        signalElement(element != nullptr ? element : name, description, slot);
        std::free(element);
    }
    rememberLast(first, slot, n);
}

extern "C" void aadcs_sa__(const char* name, const char* description, int32_t slot, int32_t element,
                           int32_t sign, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    if (!r.open || !aliasRoom(name, 1, ierr))
        return;
    char buffer[1200];
    bool valid = true;
    // Slot and element arrive 1-based and are stored 0-based. A bad reference brings a warning and
    // not an error: ierr stays 0 and the alias is recorded without a target.
    if (slot < 1 || slot > 7) {
        snprintf(buffer, sizeof buffer, "Type (= %d) of alias signal \"%.400s\" not in range 1..7\n", slot,
                 name);
        printMessage(msgWarning, buffer);
        valid = false;
    } else if (element < 1 || element > r.elements[slot - 1]) {
        snprintf(buffer, sizeof buffer, "Index (= %d) of alias signal \"%.400s\" is not in\nrange 1..%d\n",
                 element, name, r.elements[slot - 1]);
        printMessage(msgWarning, buffer);
        valid = false;
    }
    aliasRecord(name, description, slot - 1, element - 1, sign, valid);
    // Slot -1 makes registryMarkConstant pass over the alias, while registrySetFlags still reaches
    // it.
    rememberLast(r.used - 1, -1, 1);
}

void registerAliasArray(const char* name, const char* description, int32_t slot, int32_t first, int32_t ndim,
                        const int32_t* dim, int32_t n, int32_t sign, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    if (!r.open || n < 0 || !aliasRoom(name, n, ierr))
        return;
    char buffer[1200];
    bool valid = true;
    // Unlike the single alias, an array may refer to the signal slots 1 to 6 only, not to
    // parameters.
    if (slot < 1 || slot > 6) {
        snprintf(buffer, sizeof buffer, "Type (= %d) of alias signal \"%.400s\" not in range 1..6\n", slot,
                 name);
        printMessage(msgWarning, buffer);
        valid = false;
    } else if (first < 1 || first + n - 1 > r.elements[slot - 1]) {
        snprintf(buffer, sizeof buffer, "Index (= %d..%d) of alias signal \"%.400s\" not in\nrange 1..%d\n",
                 first, first + n - 1, name, r.elements[slot - 1]);
        printMessage(msgWarning, buffer);
        valid = false;
    }
    const int32_t firstRecord = r.used;
    for (int32_t k = 0; k < n; ++k) {
        char* element = elementName(name, ndim, dim, k);
        // Element k refers to the consecutive target first - 1 + k: with first 3 and n 2, the
        // 0-based elements 2 and 3.
        aliasRecord(element != nullptr ? element : name, description, slot - 1, first - 1 + k, sign, valid);
        std::free(element);
    }
    rememberLast(firstRecord, -1, n);
}

void registerAliasByName(const char* name, const char* description, const char* reference, int32_t sign,
                         int32_t* ierr)
{
    Registry& r = registry();
    int32_t slot = 9999, element = 0;
    // Only records made so far are searched, so the reference has to be registered before its
    // alias. The first match wins, and aliases are passed over, so an alias of an alias is not
    // followed.
    for (int32_t i = 0; i < r.used; ++i) {
        const RegistryRecord& rec = r.records[static_cast<size_t>(i)];
        if (rec.category == rcAlias || rec.category == rcString || std::strcmp(rec.name, reference) != 0)
            continue;
        // Time gives slot 1 and element 0 - 1 + 1 = 0, which aadcs_sa__ turns down as out of
        // range. An indicator signal also lands in slot 1, with an element beyond the states, and
        // meets the same end.
        const int32_t s = kSlotOfCategory[rec.category];
        slot = s + 1;
        element = rec.valueIndex - r.start[s] + 1;
        break;
    }
    // The value 9999 is passed on as it is: aadcs_sa__ finds it outside 1 to 7, warns as well and
    // records the alias without a target.
    if (slot == 9999) {
        char buffer[1000];
        snprintf(buffer, sizeof buffer, "Reference name \"%.400s\" for alias \"%.400s\" is unknown.\n",
                 reference, name);
        printMessage(msgWarning, buffer);
    }
    aadcs_sa__(name, description, slot, element, sign, ierr);
}

extern "C" void aadcp_s__(const char* name, const char* description, int32_t kind, int32_t ndim,
                          const int32_t* dim, int32_t n, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    // Turns the caller's kind code into the place in parameterKinds: 3 is double, 1 integer, -1
    // logical.
    const int32_t k = kind == 3 ? 0 : kind == 1 ? 1 : kind == -1 ? 2 : -1;
    if (k < 0) {
        errorText("Error should never occur, typ information of parameter is wrong.\n");
        *ierr = 1;
        return;
    }
    if (!r.open || r.used + n > r.capacity) {
        errorText("Error should never occur, too many parameters.\n");
        *ierr = 1;
        return;
    }
    if (n < 1 || r.parameterKindUsed[k] + n > r.parameterKinds[k]) {
        errorText("Error should never occur, too many of something detected for parameters\n");
        *ierr = 1;
        return;
    }
    // The value index puts all doubles first, then the integers, then the logicals. With 4 doubles
    // declared, the second integer gets 4 + 1 = 5. The slot's record list follows the order of
    // registration instead, so the two numberings can differ when kinds are mixed.
    int32_t offset = 0;
    for (int32_t j = 0; j < k; ++j)
        offset += r.parameterKinds[j];
    const int32_t firstRecord = r.used;
    for (int32_t e = 0; e < n; ++e) {
        // A scalar (ndim 0) keeps its bare name; an array element gets its indices.
        char* element = ndim > 0 ? elementName(name, ndim, dim, e) : nullptr;
        RegistryRecord& rec = append(element != nullptr ? element : name, description, rcParameter,
                                     offset + r.parameterKindUsed[k]);
        std::free(element);
        rec.constantMark = 1;
        enterInSlot(rsParameter);
        ++r.parameterKindUsed[k];
        ++r.registered[rsParameter];
    }
    rememberLast(firstRecord, rsParameter, n);
}

void registerStringParameter(const char* name, const char* description, int32_t* ierr)
{
    *ierr = 0;
    Registry& r = registry();
    if (!r.open || r.used >= r.capacity) {
        errorText("Error should never occur, too many parameters.\n");
        *ierr = 1;
        return;
    }
    if (r.stringsUsed >= r.strings) {
        errorText("Error should never occur, too many of something detected for parameters\n");
        *ierr = 1;
        return;
    }
    // Strings are numbered among themselves from 0 and enter no slot, so the slot functions do not
    // find them.
    RegistryRecord& rec = append(name, description, rcString, r.stringsUsed);
    rec.flags = rfStringParameter;
    rec.constantMark = 1;
    ++r.stringsUsed;
    rememberLast(r.used - 1, -1, 1);
}

int32_t registryMarkConstant(double value)
{
    Registry& r = registry();
    const int32_t slot = r.lastSlot;
    // States and derivatives cannot be constant. This is also the way out when nothing has been
    // registered yet, with an empty name in the warning. The value is used for this text alone.
    if (r.lastRecord < 0 || slot == rsState || slot == rsDerivative) {
        const char* name = r.lastRecord >= 0 ? r.records[static_cast<size_t>(r.lastRecord)].name : "";
        char buffer[1000];
        snprintf(buffer, sizeof buffer,
                 "Function \"blo3co\" in QXblock is called to define a\nstate or state derivative "
                 "constant (\"%.400s=%e\").\nThis is not possible.\n",
                 name, value);
        printMessage(msgWarning, buffer);
        return 1;
    }
    // Parameters carry the mark since their registration, and aliases and strings have slot -1;
    // for them the call succeeds without a change.
    if (slot == rsInput || slot == rsOutput || slot == rsIndicator || slot == rsAuxiliary)
        for (int32_t i = 0; i < r.lastCount; ++i)
            r.records[static_cast<size_t>(r.lastRecord + i)].constantMark = 1;
    return 0;
}

void registrySetFlags(int32_t value)
{
    Registry& r = registry();
    // A value of 0 or less leaves the flags alone. Otherwise the whole flag word of each record in
    // the last group is replaced, not merged.
    if (value <= 0 || r.lastRecord < 0)
        return;
    for (int32_t i = 0; i < r.lastCount; ++i)
        r.records[static_cast<size_t>(r.lastRecord + i)].flags = static_cast<uint32_t>(value);
}

// Includes Time, so an opened registry without registrations gives 1 and a released one 0.
int32_t registryRecordsUsed() { return registry().used; }

// Gives the declared number of inputs, which can be more than have been registered so far.
int32_t registryInputCount() { return registry().elements[rsInput]; }

// The pointer leads into the registry and is good until it is closed or opened again. Null for a
// number out of range.
const RegistryRecord* registryRecord(int32_t n)
{
    Registry& r = registry();
    return n >= 0 && n < r.used ? &r.records[static_cast<size_t>(n)] : nullptr;
}

RegistryRecord* registryMutableRecord(int32_t n) { return const_cast<RegistryRecord*>(registryRecord(n)); }

int32_t registrySlotRecord(int32_t slot, int32_t element)
{
    Registry& r = registry();
    // The limit is the number of elements registered so far, not the number declared.
    if (slot < 0 || slot >= rsSlotCount || element < 0 ||
        element >= static_cast<int32_t>(r.slotRecords[slot].size()))
        return -1;
    return r.slotRecords[slot][static_cast<size_t>(element)];
}

// Returns -1 both for an element that does not exist and for an indicator signal, which has no
// running number.
int32_t registrySlotVariable(int32_t slot, int32_t element)
{
    Registry& r = registry();
    if (slot < 0 || slot >= rsSlotCount || element < 0 ||
        element >= static_cast<int32_t>(r.slotVariables[slot].size()))
        return -1;
    return r.slotVariables[slot][static_cast<size_t>(element)];
}

int32_t registrySlotStart(int32_t slot)
{
    return slot >= 0 && slot < rsSlotCount ? registry().start[slot] : 0;
}

int32_t registrySlotElements(int32_t slot)
{
    return slot >= 0 && slot < rsSlotCount ? registry().elements[slot] : 0;
}

// The name belongs to the registry and must not be freed by the caller.
const char* registrySlotName(int32_t slot, int32_t element)
{
    Registry& r = registry();
    if (slot < 0 || slot >= rsSlotCount || element < 0 ||
        element >= static_cast<int32_t>(r.slotRecords[slot].size()))
        return nullptr;
    return r.records[static_cast<size_t>(r.slotRecords[slot][static_cast<size_t>(element)])].name;
}

// The caller releases the array with delete[], but not the names, which stay with the registry.
// Null with a count of 0 means there are no parameters; null with a positive count means there was
// no memory.
const char** registryParameterNames(int32_t* count)
{
    Registry& r = registry();
    std::vector<const char*> names;
    for (int32_t i = 0; i < r.used; ++i)
        if (r.records[static_cast<size_t>(i)].category == rcParameter)
            names.push_back(r.records[static_cast<size_t>(i)].name);
    *count = static_cast<int32_t>(names.size());
    if (names.empty())
        return nullptr;
    const char** out = new (std::nothrow) const char*[names.size()];
    if (out != nullptr)
        std::copy(names.begin(), names.end(), out);
    return out;
}

const char** registrySignalNames(int32_t* count)
{
    Registry& r = registry();
    std::vector<const char*> names;
    // The order is fixed as states, inputs, outputs, whatever the order of registration. Ownership
    // is as for registryParameterNames.
    for (int32_t slot : {rsState, rsInput, rsOutput})
        for (int32_t i : r.slotRecords[slot])
            names.push_back(r.records[static_cast<size_t>(i)].name);
    *count = static_cast<int32_t>(names.size());
    if (names.empty())
        return nullptr;
    const char** out = new (std::nothrow) const char*[names.size()];
    if (out != nullptr)
        std::copy(names.begin(), names.end(), out);
    return out;
}

// Gives the 0-based element of the first exact match, or -1 for both results. Time is found too
// and gives slot 0 with element 0 - 1 = -1, so callers should test the element as well as the
// slot.
void registryFindExact(const char* name, int32_t* slot, int32_t* element)
{
    Registry& r = registry();
    *slot = -1;
    *element = -1;
    for (int32_t i = 0; i < r.used; ++i) {
        const RegistryRecord& rec = r.records[static_cast<size_t>(i)];
        if (rec.category == rcAlias || rec.category == rcString)
            continue;
        if (std::strcmp(rec.name, name) != 0)
            continue;
        *slot = kSlotOfCategory[rec.category];
        *element = rec.valueIndex - r.start[*slot];
        return;
    }
}

// Unlike registryFindExact, this resolves aliases to their target and sign. The returned number is
// that of the matching record itself, so for an alias it is the alias and not the target.
int32_t registryFindIgnoringBlanks(const char* name, int32_t* slot, int32_t* element, int32_t* sign)
{
    Registry& r = registry();
    *slot = -1;
    *element = -1;
    *sign = 0;
    for (int32_t i = 0; i < r.used; ++i) {
        const RegistryRecord& rec = r.records[static_cast<size_t>(i)];
        if (rec.category == rcString || !sameIgnoringBlanks(rec.name, name))
            continue;
        if (rec.category == rcAlias) {
            *slot = rec.aliasSlot;
            *element = rec.aliasElement;
            *sign = rec.aliasSign;
        } else {
            *slot = kSlotOfCategory[rec.category];
            *element = rec.valueIndex - r.start[*slot];
            *sign = 1;
        }
        return i;
    }
    return -1;
}

bool registryStoreVariable(const RegistryRecord& record, int32_t storeProtected, int32_t selectionPresent)
{
    // Two flag bits are compared as one value, so a record with both bits set is not taken for one
    // with a single bit.
    const uint32_t bits = record.flags & 0x600u;
    if (bits == rfNeverStored || (bits == rfProtected && storeProtected == 0))
        return false;
    // A selection narrows down derivatives, auxiliaries and aliases alone; states, inputs and
    // outputs are stored without being selected.
    if (selectionPresent != 0 && (record.flags & rfSelected) == 0 &&
        (record.category == rcDerivative || record.category == rcAuxiliary || record.category == rcAlias))
        return false;
    return true;
}

// Zero, negative values and NaN all fail the comparison and give 1.0.
double xScaleDefault(double value) { return value > 0 ? value : 1.0; }

int32_t registryBuildInitialTables()
{
    Registry& r = registry();
    r.releaseTables();
    try {
        // With room for every record reserved, the push_back calls below need no memory and cannot
        // throw while name and description are still held by plain pointers.
        r.initialNames.reserve(static_cast<size_t>(r.used));
        r.initialDescriptions.reserve(static_cast<size_t>(r.used));
        r.initialRows.reserve(static_cast<size_t>(r.used));
    } catch (const std::bad_alloc&) {
        errorText("Not enough storage for initial variable names\n");
        r.releaseTables();
        return 1;
    }
    // Starts at 1 because record 0 is Time.
    for (int32_t i = 1; i < r.used; ++i) {
        const RegistryRecord& rec = r.records[static_cast<size_t>(i)];
        if (rec.category == rcAlias || rec.category == rcIndicatorOrTime)
            continue;
        char* name = copyText(rec.name);
        if (name == nullptr) {
            errorText("Not enough storage for initial variable names\n");
            r.releaseTables();
            return 1;
        }
        char* description = copyText(rec.description);
        if (description == nullptr) {
            // The name is not in the table yet, so releaseTables would not free it.
            std::free(name);
            errorText("Not enough storage for description strings\n");
            r.releaseTables();
            return 1;
        }
        StartValueRow row;
        const uint8_t c = rec.category;
        // Parameters, states, inputs and strings start with kind 0, the other categories with 1;
        // registryFillInitialRow can change this per row.
        row.kind = c == rcParameter || c == rcState || c == rcInput || c == rcString ? 0 : 1;
        row.category = c;
        // Only the low 16 bits of the flags go into the data type; the storage bits that
        // registryStoreVariable tests are cut down with the same mask but stay within it.
        row.dataType = static_cast<int16_t>(rec.flags & 0xFFFFu);
        r.initialNames.push_back(name);
        r.initialDescriptions.push_back(description);
        r.initialRows.push_back(row);
        switch (c) {
        case rcParameter:
            ++r.counts[0];
            break;
        case rcState:
            ++r.counts[1];
            break;
        case rcInput:
            ++r.counts[2];
            break;
        case rcOutput:
            ++r.counts[3];
            break;
        case rcAuxiliary:
            ++r.counts[4];
            break;
        case rcString:
            ++r.counts[5];
            break;
        // Derivatives get a row but no counter, so the six counts can add up to less than the
        // number of rows.
        default:
            break;
        }
    }
    return 0;
}

void registryToRecord(InputRecord* record)
{
    if (record == nullptr)
        return;
    Registry& r = registry();
    record->nDoubleParams = r.parameterKinds[0];
    record->nIntParams = r.parameterKinds[1];
    record->nLogicalParams = r.parameterKinds[2];
    for (int k = 0; k < 5; ++k)
        record->rowsByKind[k] = r.counts[k];
    record->nStrings = r.counts[5];
    record->nRows = static_cast<int32_t>(r.initialRows.size());
    // The record borrows the registry's arrays, so later changes by registryFillInitialRow show in
    // it at once. ownsTables is 0 because the registry frees them; after a rebuild this function
    // has to be called again.
    record->names = r.initialRows.empty() ? nullptr : r.initialNames.data();
    record->descriptions = r.initialRows.empty() ? nullptr : r.initialDescriptions.data();
    record->rows = r.initialRows.empty() ? nullptr : r.initialRows.data();
    record->ownsTables = 0;
}

int32_t registryFillInitialRow(int32_t category, int32_t element, double value, double minimum,
                               double maximum, double nominal, int32_t type)
{
    Registry& r = registry();
    int32_t seen = 0;
    for (StartValueRow& row : r.initialRows) {
        // element is 1-based and counts within the category: seen rises only on rows of that
        // category, so element 2 is the second such row wherever it stands.
        if (row.category != category || ++seen != element)
            continue;
        row.value = value;
        row.minimum = minimum;
        row.maximum = maximum;
        row.nominal = nominal;
        // Types 1, 2 and 3 set kind 0, 2 and 1; another type leaves the kind from
        // registryBuildInitialTables. Type 2 also needs a weight, and a zero one becomes 1.
        if (type == 1)
            row.kind = 0;
        if (type == 2) {
            row.kind = 2;
            if (row.weight == 0)
                row.weight = 1;
        }
        if (type == 3)
            row.kind = 1;
        return 1;
    }
    return 0;
}

// Frees the arrays that records filled by registryToRecord still point to.
void registryFreeInitialTables() { registry().releaseTables(); }

int32_t registrySetInitialValue(int32_t category, int32_t n, double value)
{
    int32_t seen = 0;
    for (StartValueRow& row : registry().initialRows) {
        // Counts as registryFillInitialRow does, with n 1-based within the category, but changes
        // the value alone. 0 means there is no such row.
        if (row.category != category || ++seen != n)
            continue;
        row.value = value;
        return 1;
    }
    return 0;
}

// Follows an alias to its target: for an alias with sign -1 of the third state, kind is 0, index 3
// and factor -1. The three results are written only on success, so on 0 the caller's values stay
// as they were.
int32_t registryVariableLookup(const char* name, int32_t* kind, int32_t* index, double* factor)
{
    int32_t slot = -1, element = -1, sign = 0;
    const int32_t record = registryFindIgnoringBlanks(name, &slot, &element, &sign);
    if (record < 0 || slot < 0 || element < 0)
        return 0;
    // Time and the indicator signals look up in slot 0 by their place in the
    // value vector, which is not an element of the states: they cannot be set.
    if (registry().records[static_cast<size_t>(record)].category == rcIndicatorOrTime)
        return 0;
    if (element >= registry().elements[slot])
        return 0;
    *kind = slot;
    *index = element + 1;
    *factor = sign;
    return 1;
}
