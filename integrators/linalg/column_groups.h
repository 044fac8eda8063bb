// Column groups for the dense finite-difference iteration matrices of DASSL
// and LSODAR: a model may announce groups of columns that touch disjoint
// rows, so that one residual call perturbs every column of a group at once.
//
// The tables are process-wide and empty unless a model fills them (the model
// of this build supplies none).  An integrator uses them only when
// columnGroupsUsable() accepts them for its number of equations.
#pragma once

#include <cstdint>
#include <vector>

struct ColumnGroups {
    int32_t count = 0;                      // number of groups
    std::vector<int32_t> lists;             // per group: n, then its n column numbers
    std::vector<std::vector<int32_t>> rows; // per group, per row: the group's column
                                            // that affects the row, 0 when none
    std::vector<double> save;               // NEQ saved values of Y
};

// The process-wide tables.
ColumnGroups& modelColumnGroups();

// True when 0 < count < neq and every table is complete: each list names
// columns within 1..neq, each row table has neq entries naming 0 or a column
// of its own group, and the save vector holds neq reals.
bool columnGroupsUsable(const ColumnGroups& groups, int32_t neq);
