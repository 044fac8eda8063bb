// The items of a list expression, flattened in source order, and their values.
//
// Argument lists (of MIN, MAX, formats) are trees of separation nodes; the
// value operations walk them as a flat table of entries, one per item, each
// holding the item's value once it is known, or else the item's reduced node.
#pragma once

#include <cstdint>
#include <vector>

#include "level1/expr/tlm1_expression.h"

class TLM1_ENVIRONNEMENT;

struct TLM1_LIST_ENTRY {
    // The kind of the value held; NOT_EVALUATED while only the node is.
    enum KIND : uint32_t { NOT_EVALUATED = 0, BOOLEAN = 1, INTEGER = 2, REAL = 3, SYMBOL = 5 };
    TLM1_EXPRESSION node; // the item, or its reduced node when its value stayed unknown
    uint32_t kind = NOT_EVALUATED;
    uint8_t boolean = 0;
    int32_t integer = 0;
    double real = 0.0;
    uint32_t symbol = 0;
};

// Appends the items of the list (a single item for a node that is no
// separation), in source order, as entries not evaluated.
void flatten_expression_list(const TLM1_EXPRESSION& list, std::vector<TLM1_LIST_ENTRY>& entries);

// Flattens the list into `entries` (cleared first), then evaluates each item by
// its result domain; true when every item's value is known.  An item of
// domain 0 counts as not evaluated.
bool evaluate_expression_list(const TLM1_EXPRESSION& list, std::vector<TLM1_LIST_ENTRY>& entries,
                              TLM1_ENVIRONNEMENT& env);

// The entries as a list of the environment's table: known values as literals
// (symbols as symbol leaves), the others as their nodes, joined from the left
// ((e1, e2), e3) ...; no node for no entries.
TLM1_EXPRESSION rebuild_expression_list(const std::vector<TLM1_LIST_ENTRY>& entries, TLM1_ENVIRONNEMENT& env);
