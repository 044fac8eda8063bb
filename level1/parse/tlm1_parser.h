// The parser that turns a level-1 declaration text into knowledge-base items.
//
// A begin_ operation pushes the item's message context, creates the item and
// makes it current; the setters forward each facet to the current item's own
// operation; an end_ operation inserts the item into its owner and then runs
// the matching drop_, which pops the contexts back to the depth the begin_
// found (so contexts left inside the item by a recovered construct leave with
// it), destroys the parser's copy and clears the current field.  Any error an
// item operation reports marks the parse failed; the parse goes on.
//
// The configuration and study parsers derive from this class: the held items
// and the context helpers are theirs to use.
#pragma once

#include <cstdint>
#include <memory>

#include "level1/kb/fiab_data.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_transition.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/general_parser.h"
#include "support/messages/message_catalogue.h"

// An item under construction with the context depth its begin_ found.
template <class T> struct TLM1_HELD_ITEM {
    std::unique_ptr<T> item;
    uint32_t depth = 0;

    // Makes the item current with the context depth its begin_ found.
    void hold(std::unique_ptr<T> made, uint32_t context_depth)
    {
        item = std::move(made);
        depth = context_depth;
    }
    // Pops the contexts back to that depth and destroys the item; nothing when none.
    void drop()
    {
        if (item != nullptr)
            main_catalogue.pop_context_to(depth);
        item.reset();
    }

    T* get() const { return item.get(); }
    T* operator->() const { return item.get(); }
    T& operator*() const { return *item; }
    explicit operator bool() const { return item != nullptr; }
};

class TLM1_PARSER : public TLM_GENERAL_PARSER {
public:
    // Works on the model's name and expression tables; nothing is current.
    explicit TLM1_PARSER(TLM1_MODEL* model);
    ~TLM1_PARSER() override;

    // Opens and parses a source file under the context "During the control
    // of syntax,".  A file that cannot be opened or read is reported
    // (ALL_error_in_open_file) and gives false without parsing.  A GLOBAL
    // type still taken out when the parse ends goes back into the model.
    bool scan_file(const char* file_name) override;

    TLM1_MODEL* model() const { return model_; }

    // Setters.
    void use_system(uint32_t system) override;
    void set_action(uint32_t action) override;
    void set_condition(uint32_t condition) override;
    void set_default_value(const TOKEN_VALUE* location, uint32_t value) override;
    void set_value(const TOKEN_VALUE* location, uint32_t value) override;
    void set_reinitialisation(const TOKEN_VALUE* location, uint32_t value) override;
    void set_description(uint32_t text) override;
    void set_domain(uint32_t domain) override;
    void set_enumerated_domain(const NAME_LIST* names) override;
    void set_edition_flag(uint8_t flag) override;
    void clear_edition_flag(uint8_t flag) override;
    void reset_edition_flags() override;
    void set_role(uint32_t role) override;
    void set_label(uint32_t text) override;
    void set_graphic_kind(uint32_t kind) override;
    void set_kind_of(const NAME_LIST* names) override;
    void set_interface_kind(uint32_t type) override;
    void set_cardinality(int32_t minimum, int32_t maximum) override;
    void set_interface_objects(const NAME_LIST* names) override;
    void set_given(uint32_t given) override;
    void set_then(uint32_t action) override;
    void set_else(uint32_t action) override;
    void set_stage(uint32_t stage) override;
    void set_groups(const NAME_LIST* names) override;
    void define_group(uint32_t name, uint32_t label) override;
    void define_system(uint32_t name, uint32_t label) override;
    void add_stage_level(const TOKEN_VALUE* location, const NAME_LIST* names, uint32_t condition,
                         uint32_t label) override;
    void add_numbered_stage(const TOKEN_VALUE* location, const NAME_LIST* names, int32_t number) override;
    void set_law(uint32_t law, uint32_t parameters) override;
    void set_repaired(const NAME_LIST* names) override;
    void set_equation_kind(EQUATION_KIND kind) override;
    void set_formula(uint32_t formula) override;
    void set_equation_system(uint32_t system) override;
    void set_default_model(uint32_t kind) override;
    void set_replaced_failure(uint32_t failure) override;
    void set_model_parameter(uint32_t name, uint32_t value) override;

    // Beginnings.
    void begin_attribute(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_constant(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_effect(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_failure(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_law_parameter(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_equation(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_failure_transition(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_unavailability_transition(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_repair_transition(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_transition(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_interface(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_interaction_rule(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_occurrence_rule(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_reliability_data(const TOKEN_VALUE* location) override;
    void begin_model_use(const TOKEN_VALUE* location, uint32_t kind) override;
    void begin_reliability_model(const TOKEN_VALUE* location, uint32_t kind) override;
    // An ordinary object is refused (only system objects in a knowledge
    // base), still read so that its own errors show, and dropped at its end.
    void begin_object(const TOKEN_VALUE* location, uint32_t name, uint32_t type, uint32_t kind) override;
    // Without a name: the GLOBAL pseudo-type, whose blocks add to one type.
    void begin_type(const TOKEN_VALUE* location, uint32_t name) override;

    // Ends: insertion into the owner, then the matching drop.
    void end_attribute() override;
    void end_constant() override;
    void end_effect() override;
    void end_failure() override;
    void end_law_parameter() override;
    void end_equation() override;
    void end_interaction_rule() override;
    void end_occurrence_rule() override;
    void end_interface() override;
    void end_transition() override;
    void end_reliability_data() override;
    void end_model_use() override;
    void end_reliability_model() override;
    void end_type() override;
    void end_object() override;

    // Drops: the item's contexts popped, the parser's copy destroyed.
    void drop_attribute() override;
    void drop_constant() override;
    void drop_effect() override;
    void drop_failure() override;
    void drop_law_parameter() override;
    void drop_equation() override;
    void drop_interaction_rule() override;
    void drop_occurrence_rule() override;
    void drop_interface() override;
    void drop_transition() override;
    void drop_reliability_model() override;
    void drop_type() override;
    void drop_object() override;

    // The items under construction (null when none), for tests and tools.
    const TLM1_VARIABLE* current_variable() const { return variable_.get(); }
    const TLM1_TYPE* current_type() const { return type_.get(); }
    const TLM1_OBJECT* current_object() const { return object_.get(); }
    const TLM_TYPOBJ* current_owner() const { return owner_; }

protected:
    // Pushes the context key with the text of a name symbol (the empty text
    // for 0) at the location; returns the depth before the push.
    uint32_t push_item_context(MESSAGE_KEY key, const TOKEN_VALUE* location, uint32_t name);
    // The same with a text.
    uint32_t push_item_context(MESSAGE_KEY key, const TOKEN_VALUE* location, const char* text);
    // Pops the message contexts back to a depth recorded by a begin_.
    static void pop_item_context(uint32_t depth);
    // The position of a location (file symbol and line), empty for null.
    static FILE_READ_ELT position_of(const TOKEN_VALUE* location);
    // Marks the parse failed when an item operation reported an error.
    void check(uint32_t result)
    {
        if (result != 0)
            mark_failed();
    }
    // Makes an object current (and the owner) with its context depth.
    void hold_object(std::unique_ptr<TLM1_OBJECT> object, uint32_t depth);
    // Makes a type current (and the owner) with its context depth.
    void hold_type(std::unique_ptr<TLM1_TYPE> type, uint32_t depth);
    // Puts back into the model a GLOBAL type taken out by begin_type and still
    // current (a block that recovery left unfinished): nothing else.
    void restore_global_type();

    TLM1_HELD_ITEM<TLM1_VARIABLE> variable_;
    TLM_TYPOBJ* owner_ = nullptr;
    TLM1_HELD_ITEM<TLM1_FIAB_MODEL_MODEL> reliability_model_;
    TLM1_HELD_ITEM<TLM1_TYPE> type_;
    TLM1_HELD_ITEM<TLM1_OBJECT> object_;
    TLM1_HELD_ITEM<TLM1_EQUATION> equation_;
    TLM1_HELD_ITEM<TLM1_INTER_RULE> inter_rule_;
    TLM1_HELD_ITEM<TLM1_OCCUR_RULE> occur_rule_;
    TLM1_RULE* rule_ = nullptr;
    // An interface of a type (a definition) or, in an object, a content.
    TLM1_HELD_ITEM<TLM1_INTERFACE> interface_;
    TLM1_HELD_ITEM<TLM0_INTERFACE> interface_content_;
    TLM1_HELD_ITEM<TLM1_TRANSITION> transition_;
    TLM1_HELD_ITEM<TLM_FIAB_DATA> fiab_data_;
    TLM_FIAB_MODEL_USE* model_use_ = nullptr;
    uint32_t model_use_depth_ = 0;
    TLM1_MODEL* model_;

private:
    // The begin_ of every variable kind; the effect's extras come after.
    void begin_variable(MESSAGE_KEY context, const TOKEN_VALUE* location, uint32_t name, VARIABLE_KIND kind);
    void begin_transition_of(MESSAGE_KEY context, const TOKEN_VALUE* location, uint32_t name,
                             TRANSITION_KIND kind);
    // A rule without name gets a generated one, which its context shows.
    template <class RULE>
    void begin_rule(TLM1_HELD_ITEM<RULE>& held, MESSAGE_KEY context, const TOKEN_VALUE* location,
                    uint32_t name);
    template <class RULE> void drop_rule(TLM1_HELD_ITEM<RULE>& held);
    void end_variable();
    void drop_variable();
    // Edition flags, role and label on the current variable, else the interface.
    TLM1_ED_CHARACTERISTIC* edited_characteristic() const;

    // The current type is a copy of the model's GLOBAL type, taken out of
    // the type table until end_type puts it back.
    bool global_taken_out_ = false;
    // The current interface is read only (no holder), dropped at its end.
    bool interface_unheld_ = false;
    // The current object was refused and is dropped at its end.
    bool object_refused_ = false;
};
