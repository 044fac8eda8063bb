// The level-0 output of an instantiated study: its level-0 text, and its
// compiled rules file built from the compiled tables without going through
// text.  Both routes go through the same order: the stages of the study
// merged with those of the current reliability-model set by position (with
// the default stage before the first study stage when the study has none of
// that name), the systems, the groups, then every object, those added for
// the instantiation (kind 4) after all others.
#include <ostream>

#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/inst/stage_instantiation.h"
#include "level1/io/kb_text_writer.h"
#include "level1/kb/held_elements.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The stages of the study and of the current reliability-model set merged
// by position: before the study stage at position p, every stage of the set
// whose position is at most p; before the first study stage, the default
// stage when the study has no stage of that name (default_stage(), which
// the caller gives); after the last study stage, the rest of the set.
template <class STAGE, class DEFAULT>
void for_each_stage_in_order(const TLM_STAGE_TAB& study_stages, const TLM1_FIAB_MODEL_SET* set,
                             uint32_t default_name, STAGE stage, DEFAULT default_stage)
{
    const uint32_t set_count = set != nullptr ? set->stages.nb_cur() : 0;
    uint32_t next = 1; // the next stage of the set
    for (uint32_t p = 1; p <= study_stages.nb_cur(); ++p) {
        while (next <= set_count && set->stages.element(next)->order_number <= p)
            stage(*set->stages.element(next++));
        if (p == 1 && (default_name == 0 || study_stages.find(default_name) == nullptr))
            default_stage();
        stage(*study_stages.element(p));
    }
    while (next <= set_count)
        stage(*set->stages.element(next++));
}

} // namespace

void TLM0_MODEL::write_text(std::ostream& out)
{
    const TLM1_ENVIRONNEMENT env(environment_tables());
    if ((output_form & OUTPUT_SECTIONED) == 0) {
        for_each_held(objects,
                      [&](const TLM1_OBJECT& object) { object.write_text(out, env.tables(), true, false); });
        return;
    }
    const bool study_file = (output_form & OUTPUT_STUDY_FILE) != 0;
    const TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    if (!study_file) {
        const bool macro = (output_form & OUTPUT_MACRO) != 0 && set == nullptr;
        out << display_word(macro ? msg::INST_order_stage_keyword_macro : msg::INST_order_stage_keyword)
            << '\n';
        const char* default_word = display_word(msg::INST_default_stage_keyword);
        for_each_stage_in_order(
            stages, set, names.find(default_word),
            [&](const TLM_STAGE& stage) { stage.write_text(out, names, expressions, false); },
            [&] { out << '\t' << default_word << ";\n"; });
    }
    write_name_entries(out, msg::INST_system_name_keyword, systems, names);
    out.flush();
    bool other_group = false;
    HTABLE_ITERATOR<unsigned> it(&selected_groups);
    while (!other_group && it.next() != 0)
        other_group = *it.current() != 0;
    if (!study_file && other_group)
        write_name_entries(out, msg::INST_groups_name_keyword, groups, names, &selected_groups);

    const bool flag_form =
        (instantiation_options & INST_OPTION_KEPT) != 0 && has_configuration_of_kind(CONFIG_KIND_FLAG);
    for_each_object_added_last([&](const TLM1_OBJECT& object) {
        object.write_text(out, env.tables(), study_file, flag_form);
        out << '\n';
    });
}

bool TLM0_MODEL::compile(BINFILE& file)
{
    const uint32_t errors_before = main_catalogue.error_count;
    TLM_COMPILED_TABLES compiled(&names);
    TLM0_INST_ENVIRONNEMENT env(*this, false);
    env.level0_tables = &compiled;
    // The two built-in groups: group 1 the rules without group, group 2 all rules.
    const auto set_builtin_groups = [&](uint32_t without_group, uint32_t all) {
        compiled.fill(all, without_group);
    };
    set_builtin_groups(names.intern(display_word(msg::INST_group_all_keyword)),
                       names.intern(display_word(msg::INST_group_without_name_keyword)));

    for_each_object_added_last([&](TLM1_OBJECT& object) { ::emit_level0(env, object, true); });

    const uint32_t default_name = names.intern(display_word(msg::INST_default_stage_keyword));
    for_each_stage_in_order(
        stages, current_fiab_model_set(), default_name,
        [&](const TLM_STAGE& stage) { ::emit_level0(env, stage); },
        [&] {
            TLM_COMPILED_STAGE record;
            record.names.push_back(default_name);
            compiled.stages.push_back(std::move(record));
        });

    for (uint32_t i = 1; i <= systems.nb_cur(); ++i) {
        TLM_MODEL_SYSTEM system;
        system.name = systems.element(i)->name;
        system.label = systems.element(i)->label;
        compiled.systems.push_back(std::move(system));
    }
    for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
        compiled.groups.push_back({{}, groups.element(i)->name, groups.element(i)->label});

    for_each_object_added_last([&](TLM1_OBJECT& object) { ::emit_level0(env, object, false); });
    env.level0_tables = nullptr;
    // An emission that failed writes nothing.
    if (main_catalogue.error_count != errors_before)
        return false;
    TLM_SECTION_FILE sections(file);
    return write_compiled_model(compiled, sections);
}
