// Fuzz target of the compiled rules file loader: every input is written to a
// private temporary file and loaded into a runtime model.  When the loader
// accepts it, the model is laid out, every expression is evaluated and
// printed and every affectation applied, so that whatever the loader lets
// through is safe to run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_temp_file.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "support/binfile/binfile.h"

namespace {

void exercise(TLM_RUNTIME_MODEL& model)
{
    model.expressions = model.loaded;
    model.layout_values();
    ATTR_VALUES& values = model.initial_values;
    std::ostringstream sink;
    for (uint32_t n = 1; n <= model.expressions.count(); ++n) {
        TLM_VALUE v;
        values.value_of_expression(v, n);
        model.expressions.print_expression(sink, n, true);
    }
    ATTR_VALUES state(values);
    for (uint32_t n = 1; n <= model.affectations.size(); ++n)
        model.affectations.apply(n, state);
    std::vector<TLM_ATTRIBUTE*> changed;
    state.modified_attributes(changed, false, values);
    state.trace_modifications(values);
    for (const TLM_INTER_RULE& r : model.inter_rules)
        TLM_AFFECTATION_TAB::print_list(r.then_list, sink, model.expressions, model.affectations,
                                        &model.equations.systems);
    model.select_groups({}, true);
    model.expressions.resolve_operands(true);
    for (uint32_t n = 1; n <= model.expressions.count(); ++n) {
        TLM_VALUE v;
        state.value_of_expression(v, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_temp_file("rir_loader", "input.rir", data, size);
    if (path.empty())
        return 0;
    BINFILE in;
    if (!in.open_read(path.c_str()))
        return 0;
    TLM_SECTION_FILE file(in);
    TLM_RUNTIME_MODEL model;
    if (model.load(file))
        exercise(model);
    return 0;
}
