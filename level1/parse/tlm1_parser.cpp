// The level-1 parser actions.  Where no item can receive a facet (a text the
// grammar lets through in an unexpected place), the construct is refused as
// by the general parser: a keyed message and a failed parse, never a crash.
#include "level1/parse/tlm1_parser.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include <utility>

#include "level1/parse/tlm1_parser_messages.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

// Parser callbacks build knowledge-base items in held slots: a beginning fills a slot, the setters
// pick their target by testing which slots are filled, and an end hands the item to its enclosing
// item or to the model. The raw pointers owner_, rule_ and model_use_ refer to items kept
// elsewhere, so they have to be cleared along with those items. Errors do not stop the work: they
// mark the parse failed, and scan_file folds that mark into its result. Message contexts form one
// stack on main_catalogue, so inner items have to be dropped before the items around them. The
// model has to outlive the parser, because even the destructor may put a type back into it.
TLM1_PARSER::TLM1_PARSER(TLM1_MODEL* model)
    : TLM_GENERAL_PARSER(&model->names, &model->expressions), model_(model)
{
}

// A parser left inside a GLOBAL block (a parse driven without scan_file)
// still puts the global type back.
TLM1_PARSER::~TLM1_PARSER() { restore_global_type(); }

// ---------------------------------------------------------------- helpers

uint32_t TLM1_PARSER::push_item_context(MESSAGE_KEY key, const TOKEN_VALUE* location, uint32_t name)
{
    return push_item_context(key, location, name != 0 ? names()->text(name) : "");
}

uint32_t TLM1_PARSER::push_item_context(MESSAGE_KEY key, const TOKEN_VALUE* location, const char* text)
{
    // The depth is read before the push, so popping back to it removes this context and whatever
    // was stacked on it later. With two contexts open, the push makes three and the caller keeps
    // 2; popping to 2 leaves just the outer pair.
    const uint32_t depth = main_catalogue.context_depth();
    const char* file = location != nullptr && location->file != 0 ? names()->text(location->file) : "";
    const uint32_t line = location != nullptr ? location->line : 0;
    main_catalogue.push_context(file, line, key, text != nullptr ? text : "");
    return depth;
}

void TLM1_PARSER::pop_item_context(uint32_t depth) { main_catalogue.pop_context_to(depth); }

FILE_READ_ELT TLM1_PARSER::position_of(const TOKEN_VALUE* location)
{
    return location != nullptr ? FILE_READ_ELT(location->file, location->line) : FILE_READ_ELT();
}

void TLM1_PARSER::hold_object(std::unique_ptr<TLM1_OBJECT> object, uint32_t depth)
{
    object_.hold(std::move(object), depth);
    // The address is read from the slot, because the parameter is empty once it has been moved
    // from. From here on the variables, equations and rules that end are declared to this object.
    owner_ = object_.get();
}

void TLM1_PARSER::hold_type(std::unique_ptr<TLM1_TYPE> type, uint32_t depth)
{
    type_.hold(std::move(type), depth);
    owner_ = type_.get();
}

void TLM1_PARSER::restore_global_type()
{
    // The flag alone is not enough, since the type must still be held to be put back. end_type
    // inserts the type with whatever the block declared so far and pops its contexts. When the
    // destructor calls this, the language runs this class's end_type, even for a derived parser.
    if (global_taken_out_ && type_)
        end_type();
    global_taken_out_ = false;
}

TLM1_ED_CHARACTERISTIC* TLM1_PARSER::edited_characteristic() const
{
    // A current variable hides a current interface, and a definition hides a content. A null
    // result means that none of the three slots is filled, which the callers take as the sign to
    // hand the facet to the general parser.
    if (variable_)
        return variable_.get();
    if (interface_)
        return interface_.get();
    return interface_content_.get();
}

// ---------------------------------------------------------------- scan_file

bool TLM1_PARSER::scan_file(const char* file_name)
{
    FILE* file = file_name != nullptr ? std::fopen(file_name, "r") : nullptr;
    struct stat status {};
    // A folder opens on Linux but cannot be read: it is no source either.
    if (file != nullptr && (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        // Closing the folder and clearing the pointer sends it down the same path as a file that
        // did not open, so both give one message and no parse is started.
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        main_catalogue.report(msg::ALL_error_in_open_file, file_name != nullptr ? file_name : "");
        return false;
    }
    // Saving the depth lets the pop after the parse remove the scanning context together with any
    // item contexts that an abandoned construct left above it.
    const uint32_t depth = main_catalogue.context_depth();
    main_catalogue.push_context_unlocated(msg::VER_in_scanning_control);
    bool accepted = parse(file, file_name);
    main_catalogue.pop_context_to(depth);
    std::fclose(file);
    // A parse abandoned inside a GLOBAL block must not lose the global type.
    restore_global_type();
    // The grammar can accept a text whose items were refused, so its verdict is combined with
    // ok(). The test comes after the global type is put back, because that insertion goes through
    // check and can itself mark the parse failed.
    return accepted && ok();
}

// ---------------------------------------------------------------- setters

void TLM1_PARSER::use_system(uint32_t system)
{
    TLM_NAME_ENTRY* entry = model_->systems.find(system);
    if (entry == nullptr) {
        main_catalogue.report(msg::VER_system_not_defined, names()->text(system));
        mark_failed();
        return;
    }
    // The mark is set on the model's own entry, so it stays after the parse. An unknown system is
    // reported and creates no entry.
    entry->used = 1;
}

void TLM1_PARSER::set_action(uint32_t action)
{
    if (!transition_)
        return TLM_GENERAL_PARSER::set_action(action);
    check(transition_->set_action(node_index(action), *names()));
}

void TLM1_PARSER::set_condition(uint32_t condition)
{
    // The order of the tests decides who gets the condition when several slots are filled: the
    // rule first, then the reliability data, then the equation. The general parser receives the
    // original argument, not the node index worked out here.
    const uint32_t node = node_index(condition);
    if (rule_ != nullptr)
        check(rule_->set_condition(node, *names()));
    else if (fiab_data_)
        fiab_data_->set_condition(node);
    else if (equation_)
        check(equation_->set_condition(node, *names()));
    else
        TLM_GENERAL_PARSER::set_condition(condition);
}

void TLM1_PARSER::set_default_value(const TOKEN_VALUE* location, uint32_t value)
{
    if (!variable_)
        return TLM_GENERAL_PARSER::set_default_value(location, value);
    check(variable_->set_value(position_of(location), node_index(value), *names()));
}

void TLM1_PARSER::set_value(const TOKEN_VALUE* location, uint32_t value)
{
    if (!variable_)
        return TLM_GENERAL_PARSER::set_value(location, value);
    // While a type is current a plain value is refused, whereas set_default_value has no such
    // test. The variable stays current without the value, so its other facets are still read and
    // it is still declared at its end.
    if (type_) {
        main_catalogue.report(msg::VER_illegal_init_slot);
        mark_failed();
        return;
    }
    check(variable_->set_value(position_of(location), node_index(value), *names()));
}

void TLM1_PARSER::set_reinitialisation(const TOKEN_VALUE* location, uint32_t value)
{
    if (!variable_)
        return TLM_GENERAL_PARSER::set_reinitialisation(location, value);
    // Both calls run even when the first reports an error, since check merely marks the parse; one
    // faulty declaration can therefore show both messages.
    check(variable_->set_reinitialised(true));
    check(variable_->set_value(position_of(location), node_index(value), *names()));
}

void TLM1_PARSER::set_description(uint32_t text)
{
    // Only the object and the type are looked at, so a description read inside a variable goes to
    // the item around it. With neither current, the text describes the model itself, which is why
    // this setter has no fallback to the general parser.
    if (object_)
        check(object_->set_description(text, *names()));
    else if (type_)
        check(type_->set_description(text, *names()));
    else
        check(model_->set_description(text, *names()));
}

void TLM1_PARSER::set_domain(uint32_t domain)
{
    if (!variable_)
        return TLM_GENERAL_PARSER::set_domain(domain);
    check(variable_->set_domain(domain, *names()));
}

void TLM1_PARSER::set_enumerated_domain(const NAME_LIST* list)
{
    if (!variable_ || list == nullptr)
        return TLM_GENERAL_PARSER::set_enumerated_domain(list);
    // The list goes through the model's table of domains and the variable is given the resulting
    // code, not the list. That is why the table is passed along with the code.
    const uint32_t code = model_->domains.find_or_add(*list);
    check(variable_->set_enumerated_domain(code, *names(), model_->domains));
}

void TLM1_PARSER::set_edition_flag(uint8_t flag)
{
    TLM1_ED_CHARACTERISTIC* item = edited_characteristic();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::set_edition_flag(flag);
    // The bitwise or adds a flag and keeps those already set: an edition of 1 with the flag 4
    // becomes 5.
    item->edition |= flag;
}

void TLM1_PARSER::clear_edition_flag(uint8_t flag)
{
    TLM1_ED_CHARACTERISTIC* item = edited_characteristic();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::clear_edition_flag(flag);
    item->clear_editions(flag);
}

void TLM1_PARSER::reset_edition_flags()
{
    TLM1_ED_CHARACTERISTIC* item = edited_characteristic();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::reset_edition_flags();
    item->set_all_editions();
}

void TLM1_PARSER::set_role(uint32_t role)
{
    TLM1_ED_CHARACTERISTIC* item = edited_characteristic();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::set_role(role);
    check(item->set_role(static_cast<uint8_t>(role)));
}

void TLM1_PARSER::set_label(uint32_t text)
{
    TLM1_CHARACTERISTIC* item = nullptr;
    // The transition is tested first because it is read inside an occurrence rule, while rule_ is
    // still set. Testing the rule first would put the transition's label on the rule.
    if (transition_)
        item = transition_.get();
    else if (variable_ || interface_ || interface_content_)
        item = edited_characteristic();
    else if (rule_ != nullptr)
        item = rule_;
    else if (equation_)
        item = equation_.get();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::set_label(text);
    check(item->set_label(text, *names()));
}

void TLM1_PARSER::set_graphic_kind(uint32_t kind)
{
    if (!type_)
        return TLM_GENERAL_PARSER::set_graphic_kind(kind);
    check(type_->set_gr_kind(kind, *names()));
}

void TLM1_PARSER::set_kind_of(const NAME_LIST* list)
{
    if (!type_ || list == nullptr)
        return TLM_GENERAL_PARSER::set_kind_of(list);
    check(type_->set_parents(*list, *names()));
}

void TLM1_PARSER::set_interface_kind(uint32_t type)
{
    // The two slots hold different classes, so one branch is cast to the shared base to give the
    // conditional expression a single type. The result is null when neither slot is filled.
    TLM_INTER* item = interface_ ? static_cast<TLM_INTER*>(interface_.get()) : interface_content_.get();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::set_interface_kind(type);
    check(item->set_kind(type, *names()));
}

void TLM1_PARSER::set_cardinality(int32_t minimum, int32_t maximum)
{
    TLM_INTER* item = interface_ ? static_cast<TLM_INTER*>(interface_.get()) : interface_content_.get();
    if (item == nullptr)
        return TLM_GENERAL_PARSER::set_cardinality(minimum, maximum);
    // The bounds are compared only when the maximum is at least 1. A minimum of 3 with a maximum
    // of 2 is refused here, while 3 with 0 passes this test and is left to the item's own
    // operation.
    if (maximum >= 1 && minimum > maximum) {
        main_catalogue.report(msg::SCAN_min_sup_max, static_cast<int>(minimum), static_cast<int>(maximum));
        mark_failed();
        return;
    }
    check(item->set_cardinality(minimum, maximum, *names()));
}

void TLM1_PARSER::set_interface_objects(const NAME_LIST* list)
{
    if (interface_) {
        // "= names" belongs to an object's content, not to a definition.
        main_catalogue.report(msg::VER_illegal_init_slot);
        mark_failed();
        return;
    }
    if (!interface_content_ || list == nullptr)
        return TLM_GENERAL_PARSER::set_interface_objects(list);
    check(interface_content_->add_objects(*list, *names()));
}

void TLM1_PARSER::set_given(uint32_t given)
{
    if (!inter_rule_)
        return TLM_GENERAL_PARSER::set_given(given);
    check(inter_rule_->set_given(node_index(given), *names()));
}

void TLM1_PARSER::set_then(uint32_t action)
{
    if (!inter_rule_)
        return TLM_GENERAL_PARSER::set_then(action);
    check(inter_rule_->set_then(node_index(action), *names()));
}

void TLM1_PARSER::set_else(uint32_t action)
{
    if (!inter_rule_)
        return TLM_GENERAL_PARSER::set_else(action);
    check(inter_rule_->set_else(node_index(action), *names()));
}

void TLM1_PARSER::set_stage(uint32_t stage)
{
    TLM_STAGE* entry = model_->find_stage(stage);
    if (entry == nullptr) {
        main_catalogue.report(msg::VER_stage_not_defined, names()->text(stage));
        mark_failed();
        return;
    }
    // A known stage is marked used before the rule is looked for, so the mark is made even when no
    // interaction rule is current. An unknown stage returns earlier and changes nothing in the
    // model.
    entry->used = 1;
    model_->set_uses_declared_stages();
    if (!inter_rule_)
        return TLM_GENERAL_PARSER::set_stage(stage);
    check(inter_rule_->set_stage(stage, *names()));
}

void TLM1_PARSER::set_groups(const NAME_LIST* list)
{
    if (list == nullptr)
        return TLM_GENERAL_PARSER::set_groups(list);
    // The loop runs through the whole list so that each unknown group gets its own message, but
    // the list is forwarded only when every name was found. For a list A, B where B is unknown, A
    // is marked used, B is reported and the rule receives nothing. An empty list passes and is
    // forwarded empty.
    bool all_present = true;
    // Elements are numbered from 1, so the last valid index is nb_cur() itself.
    for (uint32_t i = 1; i <= list->nb_cur(); ++i) {
        const uint32_t group = *list->element(i);
        TLM_NAME_ENTRY* entry = model_->groups.find(group);
        if (entry == nullptr) {
            main_catalogue.report(msg::VER_group_not_defined, names()->text(group));
            mark_failed();
            all_present = false;
            continue;
        }
        entry->used = 1;
        model_->set_uses_groups();
    }
    if (!all_present)
        return;
    if (rule_ != nullptr)
        check(rule_->set_groups(*list, *names()));
    else if (fiab_data_)
        fiab_data_->groups() = *list;
    else
        TLM_GENERAL_PARSER::set_groups(list);
}

void TLM1_PARSER::define_group(uint32_t name, uint32_t label) { check(model_->add_group(name, label)); }

void TLM1_PARSER::define_system(uint32_t name, uint32_t label) { check(model_->add_system(name, label)); }

void TLM1_PARSER::add_stage_level(const TOKEN_VALUE* location, const NAME_LIST* list, uint32_t condition,
                                  uint32_t label)
{
    if (list == nullptr)
        return TLM_GENERAL_PARSER::add_stage_level(location, list, condition, label);
    model_->set_uses_declared_stages();
    check(model_->add_stage(position_of(location), *list, node_index(condition), label));
}

void TLM1_PARSER::add_numbered_stage(const TOKEN_VALUE* location, const NAME_LIST* list, int32_t number)
{
    if (list == nullptr)
        return TLM_GENERAL_PARSER::add_numbered_stage(location, list, number);
    check(model_->add_set_stage(position_of(location), *list, static_cast<uint32_t>(number)));
}

void TLM1_PARSER::set_law(uint32_t law, uint32_t parameters)
{
    if (!transition_)
        return TLM_GENERAL_PARSER::set_law(law, parameters);
    const char* text = names()->text(law);
    const int32_t code = law_code(text);
    // Zero and negative codes mean an unknown law. They have to be stopped before the cast to
    // unsigned below, which would turn -1 into 4294967295.
    if (code <= 0) {
        main_catalogue.report(msg::SCAN_unknown_law, text != nullptr ? text : "");
        mark_failed();
        return;
    }
    check(transition_->set_law(static_cast<uint32_t>(code), node_index(parameters), *names()));
}

void TLM1_PARSER::set_repaired(const NAME_LIST* list)
{
    if (!transition_ || list == nullptr)
        return TLM_GENERAL_PARSER::set_repaired(list);
    check(transition_->set_repaired(*list, *names()));
}

void TLM1_PARSER::set_equation_kind(EQUATION_KIND kind)
{
    if (!equation_)
        return TLM_GENERAL_PARSER::set_equation_kind(kind);
    check(equation_->set_kind(kind, *names()));
}

void TLM1_PARSER::set_formula(uint32_t formula)
{
    if (!equation_)
        return TLM_GENERAL_PARSER::set_formula(formula);
    check(equation_->set_formula(node_index(formula), *names()));
}

void TLM1_PARSER::set_equation_system(uint32_t system)
{
    if (!equation_)
        return TLM_GENERAL_PARSER::set_equation_system(system);
    // An unknown system is reported here and marks the parse failed, but the call returns normally
    // and the equation is still given the symbol.
    use_system(system);
    check(equation_->set_system(system, *names()));
}

void TLM1_PARSER::set_default_model(uint32_t kind)
{
    if (!fiab_data_)
        return TLM_GENERAL_PARSER::set_default_model(kind);
    check(fiab_data_->set_default_model(static_cast<uint8_t>(kind), false));
}

void TLM1_PARSER::set_replaced_failure(uint32_t failure)
{
    if (!fiab_data_)
        return TLM_GENERAL_PARSER::set_replaced_failure(failure);
    check(fiab_data_->set_replace_failure(node_index(failure), false));
}

void TLM1_PARSER::set_model_parameter(uint32_t name, uint32_t value)
{
    if (model_use_ == nullptr)
        return TLM_GENERAL_PARSER::set_model_parameter(name, value);
    const char* text = names()->text(name);
    const int32_t code = xml_fiab_param_code(text);
    // The upper limit matters too: a name whose code lies beyond FIAB_LAST_PARAMETER is refused
    // with the same message as a name that has no code.
    if (code <= 0 || code > FIAB_LAST_PARAMETER) {
        main_catalogue.report(msg::XML_fiab_param_unknown, text != nullptr ? text : "");
        mark_failed();
        return;
    }
    check(model_use_->set_parameter(static_cast<uint32_t>(code), node_index(value), false));
}

// ---------------------------------------------------------------- variables

void TLM1_PARSER::begin_variable(MESSAGE_KEY context, const TOKEN_VALUE* location, uint32_t name,
                                 VARIABLE_KIND kind)
{
    // The context is pushed at the beginning so that whatever the setters report before the end is
    // shown under this variable. The slot keeps the earlier depth for drop_variable.
    const uint32_t depth = push_item_context(context, location, name);
    variable_.hold(std::make_unique<TLM1_VARIABLE>(position_of(location), name, kind), depth);
}

void TLM1_PARSER::end_variable()
{
    if (variable_ && owner_ != nullptr) {
        const uint32_t result = owner_->declare_variable(*variable_, *names());
        // Errors in a variable are counted on its owner as well as on the parse; the ends of
        // equations and rules only mark the parse. The variable is dropped afterwards whatever the
        // result, and also when there is no owner to declare it to.
        owner_->error_count += result;
        check(result);
    }
    drop_variable();
}

void TLM1_PARSER::drop_variable()
{
    // A failure's reliability data goes with it, even when recovery skipped its end.
    fiab_data_.drop();
    // The pointer came from the reliability data just destroyed, so it is cleared at once;
    // set_model_parameter treats a non-null pointer as a model use it can write to.
    model_use_ = nullptr;
    variable_.drop();
}

void TLM1_PARSER::begin_attribute(const TOKEN_VALUE* location, uint32_t name)
{
    begin_variable(msg::ALL_in_the_attribute, location, name, VARIABLE_ATTRIBUTE);
}

void TLM1_PARSER::begin_constant(const TOKEN_VALUE* location, uint32_t name)
{
    begin_variable(msg::ALL_in_the_constant, location, name, VARIABLE_CONSTANT);
}

void TLM1_PARSER::begin_effect(const TOKEN_VALUE* location, uint32_t name)
{
    begin_variable(msg::ALL_in_the_effect, location, name, VARIABLE_EFFECT);
    // An effect is boolean and reinitialised from the start, without the text having to say so.
    // The slot was filled by the call above, so it can be used here without a test.
    check(variable_->set_domain(DOMAIN_BOOLEAN, *names()));
    check(variable_->set_reinitialised(true));
}

void TLM1_PARSER::begin_failure(const TOKEN_VALUE* location, uint32_t name)
{
    begin_variable(msg::ALL_in_the_failure, location, name, VARIABLE_FAILURE);
}

void TLM1_PARSER::begin_law_parameter(const TOKEN_VALUE* location, uint32_t name)
{
    // A law parameter is an ordinary constant to the owner that receives it; only the message
    // context tells the two apart.
    begin_variable(msg::ALL_in_the_law_parameter, location, name, VARIABLE_CONSTANT);
}

// The kind was fixed when the variable was created and all kinds share one slot, so the ends and
// the drops of the variable family need only one implementation each.
void TLM1_PARSER::end_attribute() { end_variable(); }
void TLM1_PARSER::end_constant() { end_variable(); }
void TLM1_PARSER::end_effect() { end_variable(); }
void TLM1_PARSER::end_failure() { end_variable(); }
void TLM1_PARSER::end_law_parameter() { end_variable(); }
void TLM1_PARSER::drop_attribute() { drop_variable(); }
void TLM1_PARSER::drop_constant() { drop_variable(); }
void TLM1_PARSER::drop_effect() { drop_variable(); }
void TLM1_PARSER::drop_failure() { drop_variable(); }
void TLM1_PARSER::drop_law_parameter() { drop_variable(); }

// ---------------------------------------------------------------- reliability data

void TLM1_PARSER::begin_reliability_data(const TOKEN_VALUE* location)
{
    const uint32_t depth = push_item_context(msg::ALL_in_the_fiab_data, location, "");
    fiab_data_.hold(std::make_unique<TLM_FIAB_DATA>(position_of(location)), depth);
    model_use_ = nullptr;
}

void TLM1_PARSER::end_reliability_data()
{
    // The data is destroyed right after this call, so the variable has to take what it needs
    // during it. Without a current variable the data is simply discarded.
    if (fiab_data_ && variable_)
        check(variable_->set_fiab_data(*fiab_data_));
    fiab_data_.drop();
    model_use_ = nullptr;
}

void TLM1_PARSER::begin_model_use(const TOKEN_VALUE* location, uint32_t kind)
{
    if (!fiab_data_)
        return TLM_GENERAL_PARSER::begin_model_use(location, kind);
    const char* word = fiab_model_keyword(static_cast<int32_t>(kind));
    // A model use lives inside the reliability data and has no slot of its own, so its context
    // depth needs a separate field. If recovery skips the end of the model use, dropping the
    // reliability data pops this context as well, since its depth is lower.
    model_use_depth_ = push_item_context(msg::ALL_in_the_fiab_model, location, word);
    model_use_ = fiab_data_->add_model_use(position_of(location), static_cast<uint8_t>(kind));
}

void TLM1_PARSER::end_model_use()
{
    if (model_use_ == nullptr)
        return;
    pop_item_context(model_use_depth_);
    model_use_ = nullptr;
}

// ---------------------------------------------------------------- equations and rules

void TLM1_PARSER::begin_equation(const TOKEN_VALUE* location, uint32_t name)
{
    const uint32_t depth = push_item_context(msg::ALL_in_the_equation, location, name);
    equation_.hold(std::make_unique<TLM1_EQUATION>(position_of(location), name), depth);
}

void TLM1_PARSER::end_equation()
{
    if (equation_ && owner_ != nullptr)
        check(owner_->declare_equation(*equation_, *names()));
    drop_equation();
}

void TLM1_PARSER::drop_equation() { equation_.drop(); }

template <class RULE>
void TLM1_PARSER::begin_rule(TLM1_HELD_ITEM<RULE>& held, MESSAGE_KEY context, const TOKEN_VALUE* location,
                             uint32_t name)
{
    // Here the item is made before its context is pushed, the reverse of the other beginnings,
    // because the context needs the final name and a missing one is generated by the rule itself.
    auto rule = std::make_unique<RULE>(position_of(location), name);
    if (name == 0)
        rule->make_unique_name(*names());
    const uint32_t depth = push_item_context(context, location, rule->name_id());
    held.hold(std::move(rule), depth);
    // The common pointer lets the condition, groups and label setters serve both kinds of rule
    // without asking which slot is filled.
    rule_ = held.get();
}

template <class RULE> void TLM1_PARSER::drop_rule(TLM1_HELD_ITEM<RULE>& held)
{
    // The pointer is cleared only if it refers to the rule in this slot, so dropping one kind of
    // rule leaves a current rule of the other kind reachable. The comparison has to precede the
    // drop, which empties the slot.
    if (held && rule_ == held.get())
        rule_ = nullptr;
    held.drop();
}

void TLM1_PARSER::begin_interaction_rule(const TOKEN_VALUE* location, uint32_t name)
{
    begin_rule(inter_rule_, msg::ALL_in_the_interaction_rule, location, name);
}

void TLM1_PARSER::end_interaction_rule()
{
    if (inter_rule_ && owner_ != nullptr)
        check(owner_->declare_inter_rule(*inter_rule_, *names()));
    drop_interaction_rule();
}

void TLM1_PARSER::drop_interaction_rule() { drop_rule(inter_rule_); }

void TLM1_PARSER::begin_occurrence_rule(const TOKEN_VALUE* location, uint32_t name)
{
    begin_rule(occur_rule_, msg::ALL_in_the_occurrence_rule, location, name);
}

void TLM1_PARSER::end_occurrence_rule()
{
    if (occur_rule_ && owner_ != nullptr)
        check(owner_->declare_occ_rule(*occur_rule_, *names()));
    drop_occurrence_rule();
}

void TLM1_PARSER::drop_occurrence_rule()
{
    // Recovery may have skipped the end of a transition, so it is dropped with its rule, and
    // first, to pop the contexts from the inside out. Left behind, it would catch later labels and
    // actions, since those setters test the transition before anything else.
    drop_transition();
    drop_rule(occur_rule_);
}

// ---------------------------------------------------------------- transitions

void TLM1_PARSER::begin_transition_of(MESSAGE_KEY context, const TOKEN_VALUE* location, uint32_t name,
                                      TRANSITION_KIND kind)
{
    const uint32_t depth = push_item_context(context, location, name);
    transition_.hold(std::make_unique<TLM1_TRANSITION>(position_of(location), name, kind), depth);
}

void TLM1_PARSER::begin_failure_transition(const TOKEN_VALUE* location, uint32_t name)
{
    begin_transition_of(msg::ALL_in_the_failure_transition, location, name, TRANSITION_FAILURE);
}

void TLM1_PARSER::begin_unavailability_transition(const TOKEN_VALUE* location, uint32_t name)
{
    begin_transition_of(msg::ALL_in_the_indisp_transition, location, name, TRANSITION_UNAVAILABILITY);
}

void TLM1_PARSER::begin_repair_transition(const TOKEN_VALUE* location, uint32_t name)
{
    begin_transition_of(msg::ALL_in_the_repair_transition, location, name, TRANSITION_REPAIR);
}

void TLM1_PARSER::begin_transition(const TOKEN_VALUE* location, uint32_t name)
{
    begin_transition_of(msg::ALL_in_the_transition_transition, location, name, TRANSITION_PLAIN);
}

void TLM1_PARSER::end_transition()
{
    // A transition is added to the occurrence rule around it, not to owner_; it reaches the owner
    // when that rule is declared.
    if (transition_ && occur_rule_)
        check(occur_rule_->add_transition(*transition_, *names()));
    drop_transition();
}

void TLM1_PARSER::drop_transition() { transition_.drop(); }

// ---------------------------------------------------------------- interfaces

void TLM1_PARSER::begin_interface(const TOKEN_VALUE* location, uint32_t name)
{
    const uint32_t depth = push_item_context(msg::ALL_in_the_interface, location, name);
    interface_unheld_ = false;
    // A current type wins over a current object. With a type the item is a definition, with an
    // object alone it is a content, and with neither it is reported but still held as a
    // definition, so that the facets that follow find a target instead of being refused one by
    // one.
    if (type_ || !object_) {
        if (!type_) {
            // In a reliability model: nothing could hold the content.
            report_not_allowed(msg::SCAN_instruction_not_allowed, msg::INST_interface_keyword);
            interface_unheld_ = true;
        }
        interface_.hold(std::make_unique<TLM1_INTERFACE>(position_of(location), name), depth);
        return;
    }
    interface_content_.hold(std::make_unique<TLM0_INTERFACE>(position_of(location), name), depth);
}

void TLM1_PARSER::end_interface()
{
    if (interface_ && type_ && !interface_unheld_) {
        // The errors of a definition count on the type as well as on the parse, while those of a
        // content, below, only mark the parse.
        const uint32_t result = type_->declare_interface(*interface_, *names());
        type_->error_count += result;
        check(result);
    } else if (interface_content_ && object_) {
        check(object_->add_interface_content(*interface_content_, *names()));
    }
    drop_interface();
}

void TLM1_PARSER::drop_interface()
{
    // Both slots can be dropped without asking which one was used, because dropping an empty slot
    // pops nothing.
    interface_.drop();
    interface_content_.drop();
    interface_unheld_ = false;
}

// ---------------------------------------------------------------- reliability models

void TLM1_PARSER::begin_reliability_model(const TOKEN_VALUE* location, uint32_t kind)
{
    const char* word = fiab_model_keyword(static_cast<int32_t>(kind));
    const uint32_t depth = push_item_context(msg::ALL_in_the_type, location, word);
    // The text gives a kind and no name, so the keyword of the kind becomes the name symbol. A
    // null keyword is replaced by the empty text before it is interned.
    const uint32_t name = names()->intern(word != nullptr ? word : "");
    reliability_model_.hold(
        std::make_unique<TLM1_FIAB_MODEL_MODEL>(position_of(location), name, static_cast<uint8_t>(kind)),
        depth);
    owner_ = reliability_model_.get();
}

void TLM1_PARSER::end_reliability_model()
{
    if (reliability_model_)
        check(model_->add_fiab_model_model(*reliability_model_));
    drop_reliability_model();
}

void TLM1_PARSER::drop_reliability_model()
{
    // An item begun later may already have become the owner, so owner_ is cleared only when it
    // still points here. The test precedes the drop because the drop destroys the item it compares
    // with.
    if (reliability_model_ && owner_ == reliability_model_.get())
        owner_ = nullptr;
    reliability_model_.drop();
}

// ---------------------------------------------------------------- objects and types

void TLM1_PARSER::begin_object(const TOKEN_VALUE* location, uint32_t name, uint32_t type, uint32_t kind)
{
    // An unfinished GLOBAL block has to be closed before the object's context is pushed. Closing
    // it later would pop the contexts back to the type's depth and take the object's context away
    // with them.
    restore_global_type();
    const uint32_t depth = push_item_context(msg::ALL_in_the_object, location, name);
    auto object = std::make_unique<TLM1_OBJECT>(position_of(location), name, type, kind == OBJECT_SYSTEM);
    object->set_kind(static_cast<OBJECT_KIND>(kind)); // the grammar gives OBJECT_ORDINARY or OBJECT_SYSTEM
    // The object becomes current before the refusal is decided, so that its facets and nested
    // items have a target and an owner until its end.
    hold_object(std::move(object), depth);
    object_refused_ = kind == OBJECT_ORDINARY;
    if (object_refused_) {
        main_catalogue.report(msg::VER_only_system_objects_BDC, name != 0 ? names()->text(name) : "",
                              type != 0 ? names()->text(type) : "");
        mark_failed();
    }
}

void TLM1_PARSER::end_object()
{
    // The object's content may be moved out by this call, so nothing should read it before
    // drop_object destroys what is left. The address in the slot is unchanged, so the owner test
    // there still works.
    if (object_ && !object_refused_)
        check(model_->add_object(std::move(*object_)));
    drop_object();
}

void TLM1_PARSER::drop_object()
{
    if (object_ && owner_ == object_.get())
        owner_ = nullptr;
    object_.drop();
    object_refused_ = false;
}

void TLM1_PARSER::begin_type(const TOKEN_VALUE* location, uint32_t name)
{
    restore_global_type();
    if (name != 0) {
        const uint32_t depth = push_item_context(msg::ALL_in_the_type, location, name);
        hold_type(std::make_unique<TLM1_TYPE>(position_of(location), name), depth);
        return;
    }
    // GLOBAL: every block adds to the one global type and its system object.
    const uint32_t type_name = names()->intern(display_word(msg::INST_GLOBAL_keyword));
    const uint32_t object_name = names()->intern(display_word(msg::INST_GLOBAL_OBJ_keyword));
    const uint32_t depth = push_item_context(msg::ALL_in_the_type, location, type_name);
    check(model_->add_object(TLM1_OBJECT(position_of(location), object_name, type_name, true)));
    std::unique_ptr<TLM1_TYPE> type;
    const TLM1_TYPE* held = model_->types.find(type_name);
    if (held != nullptr) {
        // The copy has to be made before the removal, which takes the entry out of the table;
        // afterwards held is only compared with null. If an earlier block declared A and this one
        // adds B, end_type inserts one type with both.
        type = std::make_unique<TLM1_TYPE>(*held);
        model_->types.remove(held);
    } else {
        type = std::make_unique<TLM1_TYPE>(position_of(location), type_name);
    }
    hold_type(std::move(type), depth);
    // In the first GLOBAL block nothing was taken out of the table, so the flag stays false and
    // restore_global_type leaves that block alone. The flag is set after the type is held, because
    // both are needed for putting it back.
    global_taken_out_ = held != nullptr;
}

void TLM1_PARSER::end_type()
{
    if (type_)
        check(model_->add_type(*type_));
    // Dropping the type also clears the taken-out flag, so a later restore_global_type does not
    // insert it a second time.
    drop_type();
}

void TLM1_PARSER::drop_type()
{
    if (type_ && owner_ == type_.get())
        owner_ = nullptr;
    type_.drop();
    global_taken_out_ = false;
}
