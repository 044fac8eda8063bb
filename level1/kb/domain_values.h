// The values of a domain as a plain list, for the code that sits beside the
// level-0 tables (whose domain names the domain table's header would clash
// with).
#pragma once

#include <cstdint>
#include <vector>

class TLM_DOMAIN_TAB;

// The symbols of the domain code, in declaration order; empty for a built-in
// code and for a code beyond the table.
std::vector<uint32_t> domain_value_list(const TLM_DOMAIN_TAB& domains, uint32_t code);
