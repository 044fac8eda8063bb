// The process-wide column-group tables and their consistency check.
#include "integrators/linalg/column_groups.h"

#include <cstddef>

ColumnGroups& modelColumnGroups()
{
    static ColumnGroups groups;
    return groups;
}

bool columnGroupsUsable(const ColumnGroups& groups, int32_t neq)
{
    // With as many groups as columns, grouping would save no residual call over perturbing one
    // column at a time.
    if (groups.count <= 0 || groups.count >= neq)
        return false;
    if (groups.rows.size() != static_cast<std::size_t>(groups.count))
        return false;
    if (groups.save.size() < static_cast<std::size_t>(neq))
        return false;
    std::vector<int32_t> owner(static_cast<std::size_t>(neq) + 1, 0); // column -> group (1-based)
    std::size_t pos = 0;
    for (int32_t grp = 1; grp <= groups.count; ++grp) {
        if (pos >= groups.lists.size())
            return false;
        const int32_t n = groups.lists[pos++];
        // pos is already past the count and at most the list size, so the subtraction cannot wrap.
        // With 3 entries and pos = 1, n = 2 fits and n = 3 is refused, which keeps the reads below
        // in bounds.
        if (n < 0 || static_cast<std::size_t>(n) > groups.lists.size() - pos)
            return false;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t col = groups.lists[pos++];
            if (col < 1 || col > neq)
                return false;
            owner[static_cast<std::size_t>(col)] = grp;
        }
        const std::vector<int32_t>& rows = groups.rows[static_cast<std::size_t>(grp - 1)];
        if (rows.size() != static_cast<std::size_t>(neq))
            return false;
        for (int32_t q : rows) {
            if (q < 0 || q > neq)
                return false;
            // The group's columns were entered in owner just above, so this order matters. If
            // group 1 lists columns 1 and 3, a row entry 3 passes and 2 fails, since owner[2] is
            // still 0.
            if (q > 0 && owner[static_cast<std::size_t>(q)] != grp)
                return false;
        }
    }
    return true;
}
