// Builds a level-1 expression table of the model's size, fills it with a
// number of distinct nodes (the first argument, 1000 by default) and destroys
// it.  With TALMEK_HINFO set, the table prints its statistics on the error
// stream as it is destroyed; the entry count goes to the standard output.
#include <cstdio>
#include <cstdlib>

#include "level1/expr/tlm1_expression.h"
#include "operators/operator_classes.h"

int main(int argc, char** argv)
{
    long n = 1000;
    if (argc > 1) {
        char* end = nullptr;
        n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 0 || n > 100000000) {
            std::fprintf(stderr, "usage: %s [node count, 0 to 100000000]\n", argv[0]);
            return 2;
        }
    }
    TLM1_EXPRESSION_TAB table(TLM1_EXPRESSION_TAB::MODEL_SIZE);
    TLM1_EXPRESSION previous = table.integer_zero_node();
    for (long i = 0; i < n; ++i) {
        const TLM1_EXPRESSION leaf = table.make_integer_constant(static_cast<int32_t>(i) + 2);
        previous = table.make_binary(&qop_gen_plus, previous, leaf);
    }
    std::printf("%u expressions\n", table.nb_cur());
    return 0;
}
