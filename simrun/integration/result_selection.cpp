// The result selection over the variable registry.
#include "simrun/integration/result_selection.h"

#include <new>

#include "simrun/block/block_state.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"

namespace {

// The value of a record now: parameters from DP, signals from the value
// vector (the result row, time at index 0).
double currentValue(const RegistryRecord& r)
{
    // Parameter indexes count from 0 within DP, unlike signal indexes, where 0 is time. An index
    // outside the area yields 0.
    if (r.category == rcParameter) {
        if (r.valueIndex < 0 || r.valueIndex >= blockState().areaLength[baDP])
            return 0;
        return blockDoubles(baDP)[r.valueIndex];
    }
    const RuntimeContext& c = *getRuntimeContext();
    // Before a result row exists, signals read as 0.
    return c.resultRowIndex != 0 ? workDoubles(c.resultRowIndex)[r.valueIndex] : 0;
}

// Strings are left out, aliases depend on storeAliases alone, and other categories on their
// storeCategory entry. A category beyond that table is not rejected here; registryStoreVariable
// has the last word on whatever passes.
bool takesPart(const RegistryRecord& r, const ResultSelectionOptions& o, int32_t selection)
{
    if (r.category == rcString)
        return false;
    if (r.category == rcAlias && o.storeAliases == 0)
        return false;
    if (r.category != rcAlias && r.category < o.storeCategory.size() && o.storeCategory[r.category] == 0)
        return false;
    return registryStoreVariable(r, o.storeProtected, selection);
}

} // namespace

// Assigns matrix and column numbers to the registry records and collects the matching lists in
// out. Names, descriptions and dataInfo grow together, one entry per stored name, while names that
// share a target share one column.
int32_t registrySelectResults(const ResultSelectionOptions& o, ResultSelection* out)
{
    *out = ResultSelection{};
    const int32_t used = registryRecordsUsed();
    // One selected record is enough to switch the selection on. The loop starts at 1 because
    // record 0 is time.
    int32_t selection = 0;
    if (o.ignoreSelection == 0)
        for (int32_t i = 1; i < used; ++i)
            if ((registryRecord(i)->flags & rfSelected) != 0)
                selection = 1;
    for (int32_t i = 0; i < used; ++i) {
        RegistryRecord* r = registryMutableRecord(i);
        // Zero means that no column is assigned yet; numbers left from an earlier call would be
        // taken for columns of this one.
        r->resultMatrix = 0;
        r->resultColumn = 0;
    }
    try {
        // A run from 0 to 10 gets two rows, one for each end; equal times get a single row.
        out->constantRows = o.stopTime > o.startTime ? 2 : 1;
        std::vector<std::vector<double>> constantColumns;
        constantColumns.push_back({o.startTime});
        if (out->constantRows == 2)
            constantColumns[0].push_back(o.stopTime);
        const RegistryRecord* time = registryRecord(0);
        out->names.push_back(o.indexAbscissa != 0 ? "Index" : (time != nullptr ? time->name : "Time"));
        out->descriptions.push_back(time != nullptr ? time->description : "");
        out->dataInfo.push_back({0, 1, 0, -1});
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t i = 1; i < used; ++i) {
                const RegistryRecord& record = *registryRecord(i);
                // Pass 0 takes the ordinary records and pass 1 the aliases, so aliases follow in
                // the name list.
                if ((record.category == rcAlias) != (pass == 1) || !takesPart(record, o, selection))
                    continue;
                int32_t target = i, sign = 1;
                if (record.category == rcAlias) {
                    // An alias stores its target's value, even if the target itself was not
                    // chosen. An alias without a target or with sign 0 is dropped.
                    target = registrySlotRecord(record.aliasSlot, record.aliasElement);
                    sign = record.aliasSign;
                    if (target < 0 || sign == 0)
                        continue;
                }
                RegistryRecord& t = *registryMutableRecord(target);
                if (t.constantMark != 0) {
                    if (t.resultMatrix == 0) {
                        t.resultMatrix = 1;
                        // Columns count from 1 and time is the first, so the first constant gets
                        // column 2.
                        t.resultColumn = static_cast<int32_t>(constantColumns.size()) + 1;
                        constantColumns.push_back(
                            std::vector<double>(static_cast<size_t>(out->constantRows), currentValue(t)));
                    }
                    // A negative column marks a negated alias: sign -1 on column 2 gives -2.
                    out->dataInfo.push_back({1, t.resultColumn * sign, 0, 0});
                } else {
                    if (t.resultMatrix == 0) {
                        t.resultMatrix = 2;
                        // Column number and valueIndexes entry must be added together, since
                        // appendRow relies on their common order.
                        t.resultColumn = ++out->timeColumns;
                        out->valueIndexes.push_back(t.valueIndex);
                    }
                    out->dataInfo.push_back({2, t.resultColumn * sign, 0, -1});
                }
                out->names.push_back(record.name);
                out->descriptions.push_back(record.description);
            }
        }
        out->constantColumns = static_cast<int32_t>(constantColumns.size());
        // Stored column by column: times 0 and 10 with one constant 3.5 give 0, 10, 3.5, 3.5.
        for (const std::vector<double>& column : constantColumns)
            out->constants.insert(out->constants.end(), column.begin(), column.end());
    } catch (const std::bad_alloc&) {
        printMessage(msgError, "Not enough storage for result data\n");
        *out = ResultSelection{};
        return 1;
    }
    return 0;
}
