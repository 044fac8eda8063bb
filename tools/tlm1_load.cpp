// Reads a level-1 knowledge-base, configuration or study text into a model
// and prints what it holds: the types with their members, the objects, the
// stage order, the groups, the systems, the configurations with their values
// and the type tree (each type under its parents, as declared).  Messages go
// to the error stream as the processor writes them.
//
//   tlm1_load [-f | -e] [-p] [-c | -s] FILE
//
// -f / -e fix the keyword language (default: found from the first item
// keyword); -p runs the C preprocessor on FILE first; -c reads FILE as a
// configuration text, -s as a study text (default: a knowledge base).  Exit code 0 when the
// text was accepted, 1 otherwise, 2 on bad usage; -h or --help prints the
// usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/config_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/console_text.h"
#include "support/text/tlm_symbol.h"
#include "tools/tool_source.h"
#include "tools/tool_usage.h"

namespace {

const char usage[] = "usage: tlm1_load [-f | -e] [-p] [-c | -s] FILE\n"
                     "  reads a level-1 knowledge-base text and prints the items it declares\n"
                     "  -f   French keywords, -e English (default: from the first item keyword)\n"
                     "  -p   run the C preprocessor on FILE first\n"
                     "  -c   FILE is a configuration text, -s a study text\n"
                     "exit code: 0 accepted, 1 errors reported or FILE unreadable, 2 bad usage\n";

class SUMMARY {
public:
    explicit SUMMARY(const TLM0_MODEL& kb) : kb_(kb) {}

    void print() const
    {
        std::printf("types %u\n", kb_.types.nb_cur());
        for (uint32_t i = 1; i <= kb_.types.nb_cur(); ++i)
            print_type(*kb_.types.element(i));
        std::printf("objects %u\n", kb_.objects.nb_cur());
        for (uint32_t i = 1; i <= kb_.objects.nb_cur(); ++i)
            print_object(*kb_.objects.element(i));
        std::printf("stages %u\n", kb_.stages.nb_cur());
        for (uint32_t i = 1; i <= kb_.stages.nb_cur(); ++i)
            std::printf("  %s\n", list(kb_.stages.element(i)->names, ", ").c_str());
        print_entries("groups", kb_.groups);
        print_entries("systems", kb_.systems);
        print_configurations();
        std::printf("type tree\n");
        std::unordered_set<uint32_t> path;
        for (uint32_t i = 1; i <= kb_.types.nb_cur(); ++i)
            if (is_top(*kb_.types.element(i)))
                print_tree(*kb_.types.element(i), 1, path);
    }

private:
    std::string text(uint32_t symbol) const
    {
        return symbol != 0 ? console_text(kb_.names.text(symbol)) : std::string();
    }

    std::string list(const TLM_NAME_LIST& names, const char* separator) const
    {
        std::string out;
        for (uint32_t i = 1; i <= names.nb_cur(); ++i) {
            if (i > 1)
                out += separator;
            out += text(*names.element(i));
        }
        return out;
    }

    static const char* kind_of_variable(uint32_t kind)
    {
        switch (kind) {
        case VARIABLE_CONSTANT:
            return "constant";
        case VARIABLE_EFFECT:
            return "effect";
        case VARIABLE_ATTRIBUTE:
            return "attribute";
        case VARIABLE_FAILURE:
            return "failure";
        default:
            return "variable";
        }
    }

    // Variables, rules and equations of a type or an object.
    void print_members(const TLM_TYPOBJ& holder) const
    {
        for (uint32_t i = 1; i <= holder.variables.nb_cur(); ++i) {
            const TLM1_VARIABLE& v = *holder.variables.element(i);
            std::printf("    %s %s%s\n", kind_of_variable(v.kind), text(v.name).c_str(),
                        v.fiab_data() != nullptr ? " (reliability data)" : "");
        }
        for (uint32_t i = 1; i <= holder.occurrence_rules.nb_cur(); ++i) {
            const TLM1_OCCUR_RULE& r = *holder.occurrence_rules.element(i);
            std::printf("    occurrence %s, %u transitions\n", text(r.name_id()).c_str(),
                        r.transitions().nb_cur());
        }
        for (uint32_t i = 1; i <= holder.interaction_rules.nb_cur(); ++i)
            std::printf("    interaction %s\n", text(holder.interaction_rules.element(i)->name_id()).c_str());
        for (uint32_t i = 1; i <= holder.equations.nb_cur(); ++i)
            std::printf("    equation %s\n", text(holder.equations.element(i)->name).c_str());
    }

    void print_type(const TLM1_TYPE& type) const
    {
        std::printf("  %s", text(type.name).c_str());
        for (uint32_t i = 1; i <= type.parents.nb_cur(); ++i)
            std::printf(i == 1 ? " kind of %s" : " %s", text(*type.parents.element(i)).c_str());
        std::printf("\n");
        for (uint32_t i = 1; i <= type.interfaces.nb_cur(); ++i)
            std::printf("    interface %s\n", text(type.interfaces.element(i)->name).c_str());
        print_members(type);
    }

    void print_object(const TLM1_OBJECT& object) const
    {
        std::printf("  %s is a %s%s\n", text(object.name).c_str(), text(object.type_name).c_str(),
                    object.is_system_object() ? " (system object)" : "");
        for (uint32_t i = 1; i <= object.interfaces.nb_cur(); ++i) {
            const TLM0_INTERFACE& content = *object.interfaces.element(i);
            std::printf("    interface %s = %s\n", text(content.name).c_str(),
                        list(content.objects(), " ").c_str());
        }
        print_members(object);
    }

    void print_entries(const char* title, const TLM_NAME_ENTRY_LIST& entries) const
    {
        std::printf("%s %u\n", title, entries.nb_cur());
        for (uint32_t i = 1; i <= entries.nb_cur(); ++i) {
            const TLM_NAME_ENTRY& e = *entries.element(i);
            std::printf("  %s%s\n", text(e.name).c_str(), e.used != 0 ? " (used)" : "");
        }
    }

    // A type none of whose parents is declared.
    bool is_top(const TLM1_TYPE& type) const
    {
        for (uint32_t i = 1; i <= type.parents.nb_cur(); ++i)
            if (kb_.types.find(*type.parents.element(i)) != nullptr)
                return false;
        return true;
    }

    // The type, then the types that name it as a parent, one level deeper; a
    // type already on the path (a loop of parents) is not entered again.
    void print_tree(const TLM1_TYPE& type, uint32_t depth, std::unordered_set<uint32_t>& path) const
    {
        std::printf("%*s%s\n", static_cast<int>(2 * depth), "", text(type.name).c_str());
        if (!path.insert(type.name).second)
            return;
        for (uint32_t i = 1; i <= kb_.types.nb_cur(); ++i) {
            const TLM1_TYPE& child = *kb_.types.element(i);
            if (child.parents.find(type.name) && path.count(child.name) == 0)
                print_tree(child, depth + 1, path);
        }
        path.erase(type.name);
    }

    // Each configuration: name, kind, description, then its values.
    void print_configurations() const
    {
        std::printf("configurations %u\n", kb_.configurations.nb_cur());
        for (uint32_t i = 1; i <= kb_.configurations.nb_cur(); ++i) {
            const TLM0_CONFIGURATION& c = *kb_.configurations.element(i);
            std::printf("  %s %s%s%s\n", c.name != 0 ? text(c.name).c_str() : "(unnamed)",
                        configuration_kind_name(c.kind), c.label != 0 ? " - " : "", text(c.label).c_str());
            for (uint32_t k = 1; k <= c.assignments.nb_cur(); ++k) {
                const TLM0_CONFIG_AFFECTATION& a = *c.assignments.element(k);
                const std::string value = expression_source_text(kb_.expressions, a.source_value, kb_.names);
                std::printf("    %s%s%s = %s\n", text(a.target.variable).c_str(),
                            a.target.object != 0 ? " of " : "", text(a.target.object).c_str(),
                            console_text(value.c_str()).c_str());
            }
        }
    }

    const TLM0_MODEL& kb_;
};

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    uint32_t language = 0;
    bool precompile = false;
    char text_kind = 'k'; // knowledge base, 'c' configuration, 's' study
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (tool_source_option(argv[i], language, precompile))
            continue;
        if (std::strcmp(argv[i], "-c") == 0 || std::strcmp(argv[i], "-s") == 0)
            text_kind = argv[i][1];
        else if (input == nullptr && argv[i][0] != '-')
            input = argv[i];
        else
            return tool_usage_error(usage);
    }
    if (input == nullptr)
        return tool_usage_error(usage);
    tool_set_language(language);

    TOOL_SOURCE source;
    if (!source.open(input, precompile)) {
        std::printf("failed\n");
        return 1;
    }
    TLM0_MODEL kb(false);
    const bool accepted = text_kind == 'c'   ? TLM0_CONFIG_PARSER(&kb).scan_file(source.path())
                          : text_kind == 's' ? TLM0_PARSER(&kb).scan_file(source.path())
                                             : TLM1_PARSER(&kb).scan_file(source.path());
    SUMMARY(kb).print();
    std::printf("%s, language %u\n", accepted ? "accepted" : "failed", keyword_catalogue.language);
    return accepted ? 0 : 1;
}
