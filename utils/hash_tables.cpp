// The set of name symbols.
#include "utils/hash_tables.h"

TLM_HNAME_TAB::TLM_HNAME_TAB()
    : HTABLE<unsigned>(htable_shape(HTABLE_KIND::name_sets).nb_buckets,
                       htable_shape(HTABLE_KIND::name_sets).block_size, &value_equal, &value_code)
{
}
