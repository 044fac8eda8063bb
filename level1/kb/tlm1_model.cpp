/*
 * Fills, edits and queries the tables of one knowledge base. An insertion by name looks for a
 * holder of that name first and reports a clash with the holder's file and line or with the name
 * alone; what follows, refusal, merge or storage all the same, differs from table to table.
 * Reliability-model stages and models go into the set at current_set_, so a set must be added or
 * selected before them. The root type has to be set before the types that should hang from it, as
 * the link is made when a type is inserted.
 */
#include "level1/kb/tlm1_model.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "level1/kb/model_messages.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace {

const char* const TREE_STAGE_NAME = "__ARBRE__";

// Reports a name held by an item: (name, file, line of the item).
uint32_t report_held(MESSAGE_NAME key, uint32_t name, const FILE_READ_ELT& held, const SYMBOL_TAB& names)
{
    return main_catalogue.report(MESSAGE_KEY(key), names.text(name), names.text(held.file),
                                 static_cast<int>(held.line));
}

// Reports each name of the list that names a stage of one of the lists; the
// number of errors.
uint32_t report_stage_names_held(const TLM_NAME_LIST& stage_names, const TLM_STAGE_TAB& first,
                                 const TLM_STAGE_TAB* second, const SYMBOL_TAB& names)
{
    // A name found in both lists counts once. Repetitions inside stage_names itself are not looked
    // for.
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= stage_names.nb_cur(); ++i) {
        const uint32_t n = *stage_names.element(i);
        if (first.position(n) != 0 || (second != nullptr && second->position(n) != 0))
            errors += main_catalogue.report(msg::SCAN_stage_name_defined_twice, names.text(n));
    }
    return errors;
}

// Fields not set here keep their defaults; the callers then add what is special to them, such as
// the condition, the label or the predefined mark.
TLM_STAGE make_stage(const FILE_READ_ELT& position, const TLM_NAME_LIST& stage_names, uint32_t order)
{
    TLM_STAGE stage;
    stage.position = position;
    stage.names = stage_names;
    stage.order_number = order;
    stage.state = STAGE_DECLARED;
    return stage;
}

} // namespace

TLM_NAME_ENTRY* TLM_NAME_ENTRY_LIST::find(uint32_t name_id) const
{
    for (uint32_t i = 1; i <= nb_cur(); ++i)
        if (element(i)->name == name_id)
            return element(i);
    return nullptr;
}

// ---------------------------------------------------------------- construction

TLM1_MODEL::TLM1_MODEL(bool create_global_items)
{
    if (!create_global_items)
        return;
    const uint32_t type_name = names.intern(display_word(msg::INST_GLOBAL_keyword));
    const uint32_t object_name = names.intern(display_word(msg::INST_GLOBAL_OBJ_keyword));
    // The two items go straight into the tables and not through add_type and add_object, so a new
    // base keeps the state MODEL_NEW.
    types.add(TLM1_TYPE(type_name));
    objects.add(TLM1_OBJECT(object_name, type_name, true));
}

// ---------------------------------------------------------------- insertions

uint32_t TLM1_MODEL::add_type(const TLM1_TYPE& type)
{
    if (const TLM1_TYPE* held = types.find(type.name))
        return report_held(msg::SCAN_type_name_defined_twice, type.name, *held, names);
    // add gives the position of the stored copy. The parent must be added to that copy, as the
    // argument is const and stays without it.
    TLM1_TYPE* stored = types.element(types.add(type));
    // The root type is left out, or it would become its own parent. A type inserted while
    // root_type is still 0 gets no parent, and set_root_type does not come back to it.
    if (stored->parents.nb_cur() == 0 && root_type != 0 && stored->name != root_type)
        stored->add_parent(root_type);
    mark_modified();
    return 0;
}

// A new name is stored. For a held name, two system objects are merged, and the other pairings are
// reported and leave the held object as it was.
uint32_t TLM1_MODEL::add_object(const TLM1_OBJECT& object)
{
    TLM1_OBJECT* held = objects.find(object.name);
    if (held == nullptr) {
        TLM1_OBJECT* stored = objects.element(objects.add(object));
        // The set is consulted at insertion only, so the algorithm types must be known before
        // their objects arrive.
        if (algorithm_type_set.find(stored->type_name))
            stored->set_kind(OBJECT_OF_ALGORITHM);
        // An ordinary object does not change the state of the base; a system object does.
        if (object.is_system_object())
            mark_modified();
        return 0;
    }
    if (!held->is_system_object())
        return report_held(msg::SCAN_object_name_used_twice, object.name, *held, names);
    if (!object.is_system_object())
        return report_held(msg::VER_object_overload_system_object, object.name, *held, names);
    held->merge_system_object(object, names, domains);
    mark_modified();
    return 0;
}

uint32_t TLM1_MODEL::add_object(TLM1_OBJECT&& object)
{
    // With the name held, nothing is to be moved: the copying overload merges or refuses, and the
    // caller's object stays intact.
    if (objects.find(object.name) != nullptr)
        return add_object(static_cast<const TLM1_OBJECT&>(object));
    // This is read before the move, because the object's contents cannot be relied on afterwards.
    const bool system = object.is_system_object();
    TLM1_OBJECT* stored = objects.element(objects.add(std::move(object)));
    if (algorithm_type_set.find(stored->type_name))
        stored->set_kind(OBJECT_OF_ALGORITHM);
    if (system)
        mark_modified();
    return 0;
}

void TLM1_MODEL::rename_object(uint32_t old_name, uint32_t new_name)
{
    objects.rename_object(old_name, new_name);
}

uint32_t TLM1_MODEL::remove_object(TLM1_OBJECT* object)
{
    if (object == nullptr)
        return 0;
    // The name is copied first, since the object belongs to the table and must not be read once it
    // is removed.
    const uint32_t name = object->name;
    objects.remove(object);
    // References to the removed object become 0, the value for no name.
    objects.replace_object_references(name, 0);
    return 0;
}

void TLM1_MODEL::set_root_type(const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    // root_type is set before the insertion so that add_type recognises the root and gives it no
    // parent, even when another root was set earlier. The result of add_type is dropped: a type
    // already held under this name is reported and still becomes the root.
    root_type = names.intern(text);
    add_type(TLM1_TYPE(root_type));
    declare_tree_stage(nullptr);
}

// With "A" as the stage already set, null or "A" gives the id of "A", and "B" gives 0. With none
// set, null falls back on the default name.
uint32_t TLM1_MODEL::declare_tree_stage(const char* text)
{
    uint32_t stage_name = tree_stage;
    if (text != nullptr) {
        stage_name = names.intern(text);
        if (tree_stage != 0 && tree_stage != stage_name)
            return 0;
    } else if (stage_name == 0) {
        stage_name = names.intern(TREE_STAGE_NAME);
    }
    // A name that is already a stage is returned as it is, so calling this again does not add a
    // second entry.
    if (stages.position(stage_name) != 0)
        return stage_name;
    TLM_NAME_LIST stage_names(TLM_STAGE::NAME_BLOCK);
    stage_names.add(stage_name);
    TLM_STAGE stage = make_stage(FILE_READ_ELT(), stage_names, 1);
    stage.predefined = 1;
    stages.add(stage);
    tree_stage = stage_name;
    return stage_name;
}

uint32_t TLM1_MODEL::add_stage(const FILE_READ_ELT& position, const TLM_NAME_LIST& stage_names,
                               uint32_t condition, uint32_t label)
{
    // The check must come before the insertion; afterwards each name would be found in its own new
    // stage.
    const uint32_t errors = report_stage_names_held(stage_names, stages, nullptr, names);
    // The order number follows the count before the insertion: with 3 stages held, the new one
    // gets 4.
    TLM_STAGE stage = make_stage(position, stage_names, stages.nb_cur() + 1);
    stage.condition.read = condition;
    stage.label = label;
    stages.add(stage);
    mark_modified();
    return errors;
}

uint32_t TLM1_MODEL::add_set_stage(const FILE_READ_ELT& position, const TLM_NAME_LIST& stage_names,
                                   uint32_t order)
{
    TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    // The report needs one name, so it takes the first of the list, or 0 when the list is empty.
    if (set == nullptr)
        return report_no_current_set(stage_names.nb_cur() != 0 ? *stage_names.element(1) : 0);
    // Both lists are searched because find_stage looks in the stage order first: a set's stage
    // with a name held there would not be found by that name.
    const uint32_t errors = report_stage_names_held(stage_names, stages, &set->stages, names);
    TLM_STAGE stage = make_stage(position, stage_names, order);
    stage.used = 1;
    set->stages.add(stage);
    return errors;
}

uint32_t TLM1_MODEL::add_name_entry(TLM_NAME_ENTRY_LIST& list, uint32_t name_id, uint32_t label)
{
    // On a repeated name the entry keeps its first label, and the new one is dropped.
    if (list.find(name_id) != nullptr)
        return main_catalogue.report(msg::SCAN_name_used_twice_warning, names.text(name_id));
    list.add(TLM_NAME_ENTRY{name_id, label, 0});
    mark_modified();
    return 0;
}

uint32_t TLM1_MODEL::add_group(uint32_t name_id, uint32_t label)
{
    return add_name_entry(groups, name_id, label);
}

uint32_t TLM1_MODEL::add_system(uint32_t name_id, uint32_t label)
{
    return add_name_entry(systems, name_id, label);
}

uint32_t TLM1_MODEL::set_description(uint32_t description_symbol, const SYMBOL_TAB& names_table)
{
    uint32_t result = 0;
    // kb_name is resolved in the table passed in, not in the model's own, so the caller must pass
    // the table its id belongs to.
    if (description != 0)
        result = main_catalogue.report(msg::SCAN_label_defined_twice, names_table.text(kb_name));
    description = description_symbol;
    return result;
}

void TLM1_MODEL::define_precomp_cst(const char* name_text, const char* value_text, uint32_t domain)
{
    const uint32_t name = names.intern(name_text != nullptr ? name_text : "");
    // A known constant keeps its value text. "N" defined as "12" with domain 0 gets
    // PRECOMP_SYMBOLIC; defined again as "30" with PRECOMP_INTEGER, it changes to the integer code
    // but still holds "12".
    if (TLM1_PRECOMP_CST* held = precomputed_constants.find(name)) {
        if (domain != 0)
            held->domain = domain;
        return;
    }
    const uint32_t value = names.intern(value_text != nullptr ? value_text : "");
    precomputed_constants.add(TLM1_PRECOMP_CST{name, value, domain != 0 ? domain : PRECOMP_SYMBOLIC});
}

uint32_t TLM1_MODEL::add_algorithm(const ALGORITHME_OD& algorithm)
{
    // This key has no record: the catalogue reports it as an unknown message.
    if (const ALGORITHME_OD* held = algorithms.find(algorithm.name))
        return report_held(msg::SCAN_algo_name_used_twice, algorithm.name, *held, names);
    algorithms.add(algorithm);
    mark_modified();
    return 0;
}

uint32_t TLM1_MODEL::add_gr_filter(const GR_FILTER& filter)
{
    // The filters are a plain list without a key, so the search for a duplicate goes through all
    // of them.
    for (uint32_t i = 1; i <= gr_filters.nb_cur(); ++i)
        if (gr_filters.element(i)->name == filter.name)
            return report_held(msg::SCAN_gr_filter_name_used_twice, filter.name, *gr_filters.element(i),
                               names);
    gr_filters.add(filter);
    return 0;
}

uint32_t TLM1_MODEL::add_fiab_model_model(const TLM1_FIAB_MODEL_MODEL& model)
{
    TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    if (set == nullptr)
        return report_no_current_set(model.name);
    // A non-zero result does not mean that the model was refused, unlike in add_type: it is stored
    // after the report.
    uint32_t result = 0;
    if (const TLM1_FIAB_MODEL_MODEL* held = set->models.find_by_name(model.name))
        result = report_held(msg::SCAN_type_name_defined_twice, model.name, *held, names);
    set->models.add(model);
    return result;
}

TLM1_FIAB_MODEL_SET* TLM1_MODEL::add_fiab_model_set(uint32_t name_id)
{
    // The position that add returns becomes the current one. The name is not checked, and among
    // sets of equal name select_fiab_model_set reaches only the first.
    current_set_ = fiab_model_sets.add(TLM1_FIAB_MODEL_SET(name_id));
    return fiab_model_sets.element(current_set_);
}

TLM1_FIAB_MODEL_SET* TLM1_MODEL::select_fiab_model_set(uint32_t name_id)
{
    // The reset comes first, both to let the loop stop at the first match and to leave no set
    // current when none matches.
    current_set_ = 0;
    for (uint32_t i = 1; i <= fiab_model_sets.nb_cur() && current_set_ == 0; ++i)
        if (fiab_model_sets.element(i)->name == name_id)
            current_set_ = i;
    return current_fiab_model_set();
}

void TLM1_MODEL::drop_current_fiab_model_set()
{
    if (current_set_ != 0)
        drop_fiab_model_set(current_set_);
}

// With set 3 current, dropping set 1 makes it 2, dropping set 3 leaves 0, and dropping set 4
// changes nothing. The removal has to keep the order, or this shift by one would point to another
// set.
void TLM1_MODEL::drop_fiab_model_set(uint32_t position)
{
    fiab_model_sets.remove_ordered(position);
    if (current_set_ == position)
        current_set_ = 0;
    else if (current_set_ > position)
        --current_set_;
}

uint32_t TLM1_MODEL::report_no_current_set(uint32_t item_name) const
{
    return main_catalogue.report(msg::SCAN_no_current_fiab_model_set, names.text(item_name));
}

// ---------------------------------------------------------------- queries

TLM_STAGE* TLM1_MODEL::find_stage(uint32_t name_id) const
{
    if (TLM_STAGE* stage = stages.find(name_id))
        return stage;
    const TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    return set != nullptr ? set->stages.find(name_id) : nullptr;
}

TLM1_FIAB_MODEL_SET* TLM1_MODEL::current_fiab_model_set() const
{
    // The current set is kept as a position and not as a pointer, so a copied model finds the set
    // in its own list.
    return current_set_ != 0 ? fiab_model_sets.element(current_set_) : nullptr;
}

const TLM1_FIAB_MODEL_MODEL_TAB& TLM1_MODEL::current_fiab_model_models() const
{
    // The shared empty table lets callers walk the result without testing for a current set, and
    // being static it outlives the call.
    static const TLM1_FIAB_MODEL_MODEL_TAB no_models;
    const TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    return set != nullptr ? set->models : no_models;
}

// The result points into this model and must not outlive it. fiab_models is the current set at the
// time of the call, so after another set is selected or dropped the tables have to be fetched
// again.
TLM1_ENVIRONMENT_TABLES TLM1_MODEL::environment_tables()
{
    TLM1_ENVIRONMENT_TABLES t;
    t.types = &types;
    TLM1_FIAB_MODEL_SET* set = current_fiab_model_set();
    t.fiab_models = set != nullptr ? &set->models : nullptr;
    t.domains = &domains;
    t.algorithms = &algorithms;
    t.precomputed_constants = &precomputed_constants;
    t.expressions = &expressions;
    t.names = &names;
    t.objects = &objects;
    return t;
}

void TLM1_MODEL::print_type_tree(std::ostream& out, uint32_t type_name, uint32_t depth) const
{
    struct PENDING {
        uint32_t name;
        uint32_t depth;
    };
    // Depth-first, each type before its sub-types, sub-types in storage order.
    // A sub-type already on the path from the first type (a loop in sets set
    // by hand) is not entered again.
    std::vector<PENDING> pending{{type_name != 0 ? type_name : root_type, depth}};
    // path keeps the order needed to step back up, and on_path holds the same names for a quick
    // test; the two must change together.
    std::vector<uint32_t> path;
    std::unordered_set<uint32_t> on_path;
    while (!pending.empty()) {
        const PENDING p = pending.back();
        pending.pop_back();
        const TLM1_TYPE* type = types.find(p.name);
        if (type == nullptr)
            continue;
        // p.depth - depth is the number of ancestors of this entry. Starting at depth 2, an entry
        // at depth 3 cuts the path back to the first type alone, which drops the branch printed
        // before it.
        while (path.size() > p.depth - depth) {
            on_path.erase(path.back());
            path.pop_back();
        }
        // Only names on the present path are refused, so a type with two parents is printed under
        // each of them.
        if (!on_path.insert(p.name).second)
            continue;
        path.push_back(p.name);

        out << '(';
        const int blanks = 3 - static_cast<int>(std::floor(std::log10(type->line + 0.5)));
        for (int i = 0; i < blanks; ++i)
            out << ' ';
        out << type->line << ')';
        for (uint32_t i = 0; i < p.depth; ++i)
            out << "\t|";
        out << '-' << names.text(type->name) << '\n';

        const size_t first_child = pending.size();
        HTABLE_ITERATOR<unsigned> it(&type->sub_types);
        while (it.next() != 0)
            pending.push_back({*it.current(), p.depth + 1});
        // The stack gives back its last entry first, so the new children are turned round: A, B, C
        // become C, B, A and come out as A, B, C. Entries below first_child wait for their turn
        // and must keep their order.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first_child), pending.end());
    }
}

void TLM1_MODEL::write_language_attribute(XML_NODE* node)
{
    // The language comes from the global keyword catalogue and not from a model, which is why the
    // method can be static.
    const bool french =
        keyword_catalogue.language == LANGUAGE_UNSET || keyword_catalogue.language == LANGUAGE_FRENCH;
    node->add_child("BDC_LANGUAGE", french ? "fr" : "en");
}
