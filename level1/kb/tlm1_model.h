// The knowledge-base model: everything one level-1 knowledge base defines.
//
// TLM_MODEL1 is the root of the models: the name table, the hash-consed
// expression table, the stage order, the groups and systems, the stage of
// trees and the value domains.  TLM1_MODEL adds the types, the objects, the
// precomputed constants, the reliability-model sets (one of them current),
// the root type, the OD algorithms, the graphic filters and processing models
// and a state word that says whether the base is verified.  The parser
// actions, the XML reader and the editing requests fill it through the
// insertions below; each successful insertion marks the base modified, so
// that the next verification runs again.  A name met twice is reported with
// the position of the item that holds it and, but where said, the tables are
// left as they were.
//
// Items refer to one another by name id and to expressions by node index,
// never by pointer; every table holds its elements by value, so a copy of a
// model is independent of its source.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/kb_tables.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/tlm_stage.h"
#include "support/text/tlm_symbol.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"
#include "utils/htable.h"

class XML_NODE;

// A declared group or system: its name, its label (0 = none) and whether a
// rule names it.
struct TLM_NAME_ENTRY {
    uint32_t name = 0;
    uint32_t label = 0;
    uint8_t used = 0;
};

class TLM_NAME_ENTRY_LIST : public BLOCTAB<TLM_NAME_ENTRY> {
public:
    static constexpr uint32_t BLOCK = 4;

    TLM_NAME_ENTRY_LIST() : BLOCTAB<TLM_NAME_ENTRY>(BLOCK) {}

    // The entry of that name, null when none.
    TLM_NAME_ENTRY* find(uint32_t name_id) const;
};

// Domain codes of precomputed constants.
enum : uint32_t {
    PRECOMP_INTEGER = 2,
    PRECOMP_SYMBOLIC = 5,
};

// A precomputed constant: its name, its value text and its domain code.
struct TLM1_PRECOMP_CST {
    uint32_t name = 0;
    uint32_t value = 0;
    uint32_t domain = PRECOMP_SYMBOLIC;
};

class TLM1_PRECOMP_CST_TAB : public HTABLE_CODE<TLM1_PRECOMP_CST, unsigned, uint32_t> {
public:
    static constexpr uint32_t BLOCK = 10;

    TLM1_PRECOMP_CST_TAB() : HTABLE_CODE(htable_shape(HTABLE_KIND::precomp_constants).nb_buckets, BLOCK) {}

    // The constant of that name, null when none.
    TLM1_PRECOMP_CST* find(uint32_t name_id) const { return find_key(name_id); }
};

// The visualisation names read from the companion XML file.
class TLM_VISUALISATION_SET : public TLM_HNAME_TAB {};

// States of a knowledge base.
enum : int32_t {
    MODEL_VERIFICATION_FAILED = -1,
    MODEL_NEW = 0,
    MODEL_MODIFIED = 1,
    MODEL_VERIFIED = 2,
};

class TLM_MODEL1 : public FILE_READ_ELT {
public:
    static constexpr uint32_t DOMAIN_BLOCK = 32;

    TLM_MODEL1() = default;
    TLM_MODEL1(const TLM_MODEL1&) = default;
    TLM_MODEL1& operator=(const TLM_MODEL1&) = delete;
    virtual ~TLM_MODEL1() = default;

    // Marks the base modified.
    virtual void mark_modified() = 0;

    TLM1_EXPRESSION_TAB expressions;
    SYMBOL_TAB names;
    TLM_STAGE_TAB stages;
    TLM_NAME_ENTRY_LIST groups;
    TLM_NAME_ENTRY_LIST systems;
    uint32_t tree_stage = 0; // 0 until declare_tree_stage
    TLM_DOMAIN_TAB domains{DOMAIN_BLOCK};
};

class TLM1_MODEL : public TLM_MODEL1 {
public:
    static constexpr uint32_t LIST_BLOCK = 10;

    // Every table empty, state 0, flags and words 0; with create_global_items,
    // also the GLOBAL type and its system object.
    explicit TLM1_MODEL(bool create_global_items = false);
    // A deep copy; the copy's current reliability-model set is its own set
    // that corresponds to the source's current set.
    TLM1_MODEL(const TLM1_MODEL&) = default;
    TLM1_MODEL& operator=(const TLM1_MODEL&) = delete;

    void mark_modified() override { state = MODEL_MODIFIED; }
    // The object of that name, null when none.
    virtual TLM1_OBJECT* find_object(uint32_t name_id) const { return objects.find(name_id); }

    // Insertions.  Each returns the result of its report (1 for an error), or 0.
    // A copy of the type; a type without parents gets the root type as parent.
    uint32_t add_type(const TLM1_TYPE& type);
    // A copy of the object; a second system object of a name is merged into the first.
    uint32_t add_object(const TLM1_OBJECT& object);
    // The same, the object moved in when it is stored.
    uint32_t add_object(TLM1_OBJECT&& object);
    // Renames the object and every reference to it.
    void rename_object(uint32_t old_name, uint32_t new_name);
    // Removes a held object and every reference to it.  Returns 0.
    uint32_t remove_object(TLM1_OBJECT* object);
    // The root type of that name, inserted, and the stage of trees.  Nothing for an empty text.
    void set_root_type(const char* text);
    // The stage of trees (text or null: the one set, else "__ARBRE__"),
    // appended to the stage order when missing; 0 when another one is set.
    uint32_t declare_tree_stage(const char* text);
    // One entry of the stage order, appended even when a name is already a
    // stage (each such name is reported).  Returns the error count.
    uint32_t add_stage(const FILE_READ_ELT& position, const TLM_NAME_LIST& stage_names, uint32_t condition,
                       uint32_t label);
    // The same for the stage list of the current reliability-model set, with
    // the given order number.  Without a current set nothing is inserted and
    // the error is reported.
    uint32_t add_set_stage(const FILE_READ_ELT& position, const TLM_NAME_LIST& stage_names, uint32_t order);
    // A group or a system; a repeated name is a warning.
    uint32_t add_group(uint32_t name_id, uint32_t label);
    uint32_t add_system(uint32_t name_id, uint32_t label);
    // A second description is reported and replaces the first.
    uint32_t set_description(uint32_t description_symbol, const SYMBOL_TAB& names_table);
    // A new constant; for a known name only a non-zero domain code replaces its code.
    void define_precomp_cst(const char* name_text, const char* value_text, uint32_t domain);
    uint32_t add_algorithm(const ALGORITHME_OD& algorithm);
    uint32_t add_gr_filter(const GR_FILTER& filter);
    // Into the models of the current set, even under a held name (reported).
    // Without a current set nothing is inserted and the error is reported.
    uint32_t add_fiab_model_model(const TLM1_FIAB_MODEL_MODEL& model);
    // Appends an empty set of that name and makes it current.
    TLM1_FIAB_MODEL_SET* add_fiab_model_set(uint32_t name_id);
    // Makes the first set of that name current and returns it; without one
    // no set is current and the result is null.
    TLM1_FIAB_MODEL_SET* select_fiab_model_set(uint32_t name_id);
    // With a current set: removes it from the list and leaves no
    // current set (a companion document that failed to read drops the set it
    // was read with).
    void drop_current_fiab_model_set();
    // Removes the set at that 1-based position, the others keeping their
    // order; the current set stays current unless it was that one, and then
    // there is none.
    void drop_fiab_model_set(uint32_t position);

    // The building passes of the verification (level1/check/kb_verify.h runs
    // them), each true when it counted no error.  Inheritance: the parents of
    // the declared types resolved, then their members inherited, and the
    // objects built; a type that an earlier verification left failed fails
    // the base again.
    bool resolve_inheritance();
    // Every declared object (state 2) built from its type.
    bool build_objects();

    // Queries.
    // The stage of that name in the stage order, else in the current set's, else null.
    TLM_STAGE* find_stage(uint32_t name_id) const;
    TLM1_FIAB_MODEL_SET* current_fiab_model_set() const;
    // No set is current any more; the sets stay in the list.
    void clear_current_fiab_model_set() { current_set_ = 0; }
    // The models of the current set, or one empty table when there is none.
    const TLM1_FIAB_MODEL_MODEL_TAB& current_fiab_model_models() const;
    void set_uses_groups() { uses_groups = 1; }
    void set_uses_declared_stages() { uses_declared_stages = 1; }
    // The tables of an environment working on this base.
    TLM1_ENVIRONMENT_TABLES environment_tables();

    // The class hierarchy from a type (0: the root type), one line per type:
    // "(line)", depth times "\t|", "-" and the name.
    void print_type_tree(std::ostream& out, uint32_t type_name, uint32_t depth) const;
    // A child BDC_LANGUAGE: "fr" while the keywords are French or unset, else "en".
    static void write_language_attribute(XML_NODE* node);

    TLM1_TYPE_TAB types;
    TLM1_OBJECT_TAB objects;
    TLM1_PRECOMP_CST_TAB precomputed_constants;
    TLM1_FIAB_MODEL_SET_LIST fiab_model_sets;
    uint32_t root_type = 0;
    uint8_t uses_groups = 0;
    uint8_t uses_declared_stages = 0;
    int32_t state = MODEL_NEW;
    ALGORITHME_OD_TAB algorithms;
    TLM_HNAME_TAB algorithm_type_set;
    uint32_t kb_name = 0;
    uint32_t description = 0;
    TLM_VISUALISATION_SET visualisation_set;
    BLOCTAB<GR_FILTER> gr_filters{LIST_BLOCK};
    BLOCTAB<GR_PROCESSING_MODEL> gr_processing_models{LIST_BLOCK};

private:
    // Reports that a reliability-model item has no current set to go into.
    uint32_t report_no_current_set(uint32_t item_name) const;
    uint32_t add_name_entry(TLM_NAME_ENTRY_LIST& list, uint32_t name_id, uint32_t label);

    // Position of the current set in fiab_model_sets, 0 = none.
    uint32_t current_set_ = 0;
};
