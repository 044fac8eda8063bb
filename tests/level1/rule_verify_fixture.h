// A fixture for the tests of the verification of rules and transitions: a
// base written with English keywords is read, its types are taken through
// inheritance and the controls (which verify every rule they hold), and the
// messages are kept in the language asked for.
#pragma once

#include <initializer_list>
#include <string>

#include "level1/check/type_control.h"
#include "tests/level1/kb_text_fixture.h"

namespace kbtest {

class RuleVerification : public KnowledgeBaseText {
protected:
    struct CONTROLLED {
        bool loaded;
        uint32_t errors; // counted by the controls of the types
        std::string messages;
    };

    // Reads the text into the model and controls each of its types.
    CONTROLLED control_into(TLM1_MODEL& model, const std::string& text, uint32_t language)
    {
        set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
        const bool loaded = load_into(model, text);
        const std::string read = messages();
        set_languages(LANGUAGE_ENGLISH, language);
        for (uint32_t i = 1; i <= model.types.nb_cur(); ++i)
            if (model.types.element(i)->state == TYPE_DECLARED)
                model.types.element(i)->resolve_parents(model.types, model.names);
        for (uint32_t i = 1; i <= model.types.nb_cur(); ++i)
            if (model.types.element(i)->state == TYPE_PARENTS_RESOLVED)
                model.types.element(i)->inherit_members(model.types, model.names, model.domains);
        TLM1_VERIF_ENVIRONNEMENT env(model);
        uint32_t errors = 0;
        for (uint32_t i = 1; i <= model.types.nb_cur(); ++i)
            if (model.types.element(i)->state == TYPE_MEMBERS_INHERITED)
                errors += control_interfaces(env, *model.types.element(i));
        for (uint32_t i = 1; i <= model.types.nb_cur(); ++i)
            if (model.types.element(i)->state == TYPE_INTERFACES_CONTROLLED)
                errors += ::control(env, *model.types.element(i));
        return {loaded, errors, read + messages()};
    }
    CONTROLLED control(const std::string& text, uint32_t language)
    {
        return control_into(kb, text, language);
    }

    // The environment as the control of the type puts it for the type's members.
    void enter_type(TLM1_VERIF_ENVIRONNEMENT& env, const char* name)
    {
        env.current_type = type(name);
        env.open_scope(id(name), 0);
    }

    // Each expected part in the messages, in order.
    static void expect_in_order(const std::string& out, std::initializer_list<std::string> parts)
    {
        size_t at = 0;
        for (const std::string& part : parts) {
            const size_t found = out.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << out;
            at = found + part.size();
        }
    }
};

} // namespace kbtest
