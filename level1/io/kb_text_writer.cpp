// The level-1 text of a knowledge base and of its types.
#include <ostream>
#include <string>
#include <utility>

#include "level1/io/kb_text_writer.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm1_type.h"
#include "level1/text/display_text.h"
#include "level1/text/quoted_text.h"
#include "level1/text/text_indent.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

// The position comment of an inherited member: "(*file(line)" then the rest.
void write_position_comment(std::ostream& out, const SYMBOL_TAB& names, const FILE_READ_ELT& where)
{
    out << "(*";
    write_comment_text(out, names.text(where.file));
    out << '(' << where.line << ')';
}

// Writes the members of one kind of a type: own ones as they are, inherited
// ones (their origin a type of `types`) behind a comment naming that type;
// a member whose origin names no type of `types` is left out.  The heading
// goes before the first member written.
template <class MEMBER, class FIND, class WRITE> class MEMBER_SECTION {
public:
    // The finder takes a type and a name and returns that type's member or null; the writer puts
    // one member on the stream. One section object stands for one heading, so each kind of member
    // needs its own.
    MEMBER_SECTION(std::ostream& out, const SYMBOL_TAB& names, const TLM1_TYPE_TAB& types,
                   std::string heading, bool line_after_comment, FIND find, WRITE write)
        : out_(out), names_(names), types_(types), heading_(std::move(heading)),
          line_after_comment_(line_after_comment), find_(find), write_(write)
    {
    }

    void add(const MEMBER& member)
    {
        const uint32_t member_name = static_cast<const TLM1_CHARACTERISTIC&>(member).name;
        // An origin of 0 marks a member of the type itself. Any other origin is looked up, and
        // with an empty table none is found, which is how the shorter form of the text drops all
        // inherited members.
        const TLM1_TYPE* origin = member.origin != 0 ? types_.find(member.origin) : nullptr;
        if (member.origin != 0 && origin == nullptr)
            return;
        // The heading waits until a member has passed the origin test, so a type whose members are
        // all left out shows no empty section.
        if (!open_)
            out_ << indent_levels[0] << heading_ << '\n';
        open_ = true;
        if (origin == nullptr) {
            write_(out_, member);
            return;
        }
        // The comment gives the place where the origin type defines the member. When that type
        // does not hold the name, the position stored in the inherited member is used instead.
        const MEMBER* definition = find_(*origin, member_name);
        // The name goes out first, ahead of the comment, then the position, the keyword and the
        // origin type, and "*)" closes what write_position_comment opened.
        out_ << indent_levels[1];
        write_checked_tlm_name(out_, names_.text(member_name));
        out_ << ' ';
        write_position_comment(out_, names_,
                               definition != nullptr ? static_cast<const FILE_READ_ELT&>(*definition)
                                                     : static_cast<const FILE_READ_ELT&>(member));
        out_ << ' ' << display_word(msg::INST_inherited_from_keyword);
        write_comment_text(out_, names_.text(origin->name));
        out_ << "*)";
        // Variables continue on the line of their comment; interfaces, equations and rules start
        // on a new one.
        if (line_after_comment_)
            out_ << '\n';
        MEMBER unnamed(member); // written without its name, which the comment holds
        // The zero goes into the local copy, so the member held by the type keeps its name.
        static_cast<TLM1_CHARACTERISTIC&>(unnamed).name = 0;
        write_(out_, unnamed);
    }

private:
    // The stream, names and types are held by reference, and a section must not outlive them.
    std::ostream& out_;
    const SYMBOL_TAB& names_;
    const TLM1_TYPE_TAB& types_;
    std::string heading_;
    bool line_after_comment_;
    FIND find_;
    WRITE write_;
    bool open_ = false;
};

// Lets the compiler deduce the two lambda types, which have no name to write; the caller spells
// out only the member type.
template <class MEMBER, class FIND, class WRITE>
MEMBER_SECTION<MEMBER, FIND, WRITE> member_section(std::ostream& out, const SYMBOL_TAB& names,
                                                   const TLM1_TYPE_TAB& types, std::string heading,
                                                   bool line_after_comment, FIND find, WRITE write)
{
    return {out, names, types, std::move(heading), line_after_comment, find, write};
}

} // namespace

void write_name_entries(std::ostream& out, MESSAGE_NAME heading_key, const TLM_NAME_ENTRY_LIST& list,
                        const SYMBOL_TAB& names, const TLM_HNAME_TAB* selected)
{
    bool heading = false;
    for (uint32_t i = 1; i <= list.nb_cur(); ++i) {
        const TLM_NAME_ENTRY& entry = *list.element(i);
        // The selection is tested before the heading is written, so a selection that matches no
        // entry leaves the stream untouched.
        if (selected != nullptr && !selected->find(entry.name))
            continue;
        if (!heading)
            out << display_word(heading_key) << '\n';
        heading = true;
        out << indent_levels[0];
        write_checked_tlm_name(out, names.text(entry.name));
        if (entry.label != 0) {
            out << ' ' << display_word(msg::INST_label_keyword) << ' ';
            write_quoted_text(out, names.text(entry.label));
        }
        out << ";\n";
    }
    // The closing empty line depends on the same flag as the heading, so the two appear together
    // or not at all.
    if (heading)
        out << '\n';
}

void write_text(std::ostream& out, const TLM1_TYPE& type, const TLM1_TYPE_TAB& types,
                const TLM_DOMAIN_TAB& domains, const SYMBOL_TAB& names,
                const TLM1_EXPRESSION_TAB& expressions, uint32_t root_type)
{
    out << display_word(msg::INST_type_keyword) << ' ';
    write_checked_tlm_name(out, names.text(type.name));
    out << ' ';
    bool other_parent = false;
    // A type whose only parent is the root type gets no clause, since that parent says nothing
    // particular about it.
    for_each_held(type.parents, [&](unsigned parent) { other_parent = other_parent || parent != root_type; });
    if (other_parent) {
        out << display_word(msg::INST_kind_of_keyword);
        // Once the clause is opened it lists every parent held, the root type too if it is among
        // them. A parent found in the table takes its own line with its position; the others
        // follow on the current line.
        for_each_held(type.parents, [&](unsigned parent) {
            if (const TLM1_TYPE* parent_type = types.find(parent)) {
                out << '\n' << indent_levels[1];
                write_checked_tlm_name(out, names.text(parent));
                out << ' ';
                write_position_comment(out, names, parent_type->position());
                out << "*)";
            } else {
                out << ' ';
                write_checked_tlm_name(out, names.text(parent));
            }
        });
    }
    out << ";\n";
    if (type.description != 0) {
        out << indent_levels[0] << display_word(msg::INST_description_keyword) << ' ';
        write_quoted_text(out, names.text(type.description));
        out << ";\n";
    }

    auto interface_section = member_section<TLM1_INTERFACE>(
        out, names, types, display_word(msg::INST_interface_keyword), true,
        [](const TLM1_TYPE& t, uint32_t n) { return t.interfaces.find(n); },
        [&](std::ostream& os, const TLM1_INTERFACE& i) { i.write_text(os, names); });
    for_each_held(type.interfaces, [&](const TLM1_INTERFACE& i) { interface_section.add(i); });

    // The loop relies on the kinds having consecutive values from constant to failure. A kind
    // numbered outside these bounds would not be written.
    for (uint32_t kind = VARIABLE_CONSTANT; kind <= VARIABLE_FAILURE; ++kind) {
        auto variable_section = member_section<TLM1_VARIABLE>(
            out, names, types, characteristic_keyword(static_cast<int32_t>(kind)), false,
            [](const TLM1_TYPE& t, uint32_t n) { return t.variables.find(n); },
            [&](std::ostream& os, const TLM1_VARIABLE& v) {
                v.write_text(os, names, expressions, domains, 0, false, true);
            });
        // The variables are walked once per kind, which groups them under the keyword of their
        // kind. A kind without variables prints nothing, as its section never opens.
        for_each_held(type.variables, [&](const TLM1_VARIABLE& v) {
            if (v.kind == kind)
                variable_section.add(v);
        });
    }

    // Equations sit in a list numbered from 1 rather than in a table with its own lookup, hence
    // the separate search function and the indexed loop.
    auto equation_section = member_section<TLM1_EQUATION>(
        out, names, types, display_word(msg::INST_equation_keyword), true,
        [](const TLM1_TYPE& t, uint32_t n) { return find_equation(t.equations, n); },
        [&](std::ostream& os, const TLM1_EQUATION& e) { e.write_text(os, names, expressions); });
    for (uint32_t i = 1; i <= type.equations.nb_cur(); ++i)
        equation_section.add(*type.equations.element(i));

    auto interaction_section = member_section<TLM1_INTER_RULE>(
        out, names, types, display_word(msg::INST_interaction_keyword), true,
        [](const TLM1_TYPE& t, uint32_t n) { return t.interaction_rules.find(n); },
        [&](std::ostream& os, const TLM1_INTER_RULE& r) { r.write_text(os, names, expressions, true); });
    for_each_held(type.interaction_rules, [&](const TLM1_INTER_RULE& r) { interaction_section.add(r); });

    auto occurrence_section = member_section<TLM1_OCCUR_RULE>(
        out, names, types, display_word(msg::INST_occurrence_keyword), true,
        [](const TLM1_TYPE& t, uint32_t n) { return t.occurrence_rules.find(n); },
        [&](std::ostream& os, const TLM1_OCCUR_RULE& r) { r.write_text(os, names, expressions); });
    for_each_held(type.occurrence_rules, [&](const TLM1_OCCUR_RULE& r) { occurrence_section.add(r); });
}

void write_text(std::ostream& out, TLM1_MODEL& kb, bool complete)
{
    // The mark on the stream is saved here and put back at the end, so the caller's stream returns
    // to the mode it came in. A return added in between would have to restore it as well.
    const bool was_source_stream = is_source_text_stream(out);
    set_source_text_stream(out, true);
    if (kb.description != 0) {
        out << display_word(msg::INST_kb_description_keyword) << ' ';
        write_quoted_text(out, kb.names.text(kb.description));
        out << ";\n";
    }
    // Declaring the tree stage may touch the state of the base; the saved value is put back at
    // once, so that writing the text does not alter it.
    const int32_t saved_state = kb.state;
    const uint32_t tree = kb.declare_tree_stage(nullptr);
    kb.state = saved_state;

    out << display_word(msg::INST_order_stage_keyword) << '\n';
    // The name is searched for, not interned: 0 means the table does not hold the word, so no
    // stage can bear it. In that case, or when no such stage exists, the default stage is written
    // by its keyword.
    const uint32_t default_stage = kb.names.find(display_word(msg::INST_default_stage_keyword));
    if (default_stage == 0 || kb.stages.find(default_stage) == nullptr)
        out << indent_levels[0] << display_word(msg::INST_default_stage_keyword) << ";\n";
    for (uint32_t i = 1; i <= kb.stages.nb_cur(); ++i) {
        const TLM_STAGE& stage = *kb.stages.element(i);
        // The tree stage was declared above if it was missing, so it is left out of the listing.
        if (stage.first_name() != tree)
            stage.write_text(out, kb.names, kb.expressions, true);
    }

    write_name_entries(out, msg::INST_system_name_keyword, kb.systems, kb.names);
    write_name_entries(out, msg::INST_groups_name_keyword, kb.groups, kb.names);

    // The empty table stands in for the types of the base when the short form is wanted. Every
    // origin lookup in write_text then fails, so inherited members disappear and parents are named
    // without their positions.
    const TLM1_TYPE_TAB no_types;
    const TLM1_TYPE_TAB& lookup = complete ? kb.types : no_types;
    for_each_held(kb.types, [&](const TLM1_TYPE& type) {
        // The root type gets no text of its own.
        if (type.name != kb.root_type)
            write_text(out, type, lookup, kb.domains, kb.names, kb.expressions, kb.root_type);
    });

    for_each_held(kb.objects, [&](const TLM1_OBJECT& object) {
        // The return leaves only this call of the lambda, so the walk goes on with the next
        // object.
        if (!object.is_system_object())
            return;
        out << display_word(msg::INST_sys_object_keyword) << ' ';
        write_checked_tlm_name(out, kb.names.text(object.name));
        out << ' ' << display_word(msg::INST_op_is_a_keyword) << ' ';
        write_checked_tlm_name(out, kb.names.text(object.type_name));
        out << " ;\n";
    });
    set_source_text_stream(out, was_source_stream);
}
