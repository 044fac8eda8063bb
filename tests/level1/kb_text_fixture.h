// A fixture for the tests that read level-1 texts into a knowledge base: the
// knowledge-base fixture's messages and languages, a model and a private
// folder where each text is written before the parser reads it.
#pragma once

#include <string>

#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "tests/common/temp_dir.h"
#include "tests/level1/kb_fixture.h"

namespace kbtest {

class KnowledgeBaseText : public KnowledgeBaseItems {
protected:
    // Writes the text to a file of that name in the folder and reads it into
    // the model with a fresh parser, from the folder (the messages name the
    // file as given); the messages are kept for messages().
    bool load(const std::string& text, const std::string& file_name = "kb.tk")
    {
        return load_into(kb, text, file_name);
    }
    bool load_into(TLM1_MODEL& model, const std::string& text, const std::string& file_name = "kb.tk")
    {
        test_common::spit(folder.file(file_name), text);
        test_common::CurrentFolder here(folder.path());
        TLM1_PARSER parser(&model);
        return parser.scan_file(file_name.c_str());
    }

    uint32_t id(const char* text) { return kb.names.intern(text); }
    const char* text(uint32_t symbol) const { return symbol != 0 ? kb.names.text(symbol) : ""; }
    TLM1_TYPE* type(const char* name) { return kb.types.find(id(name)); }
    TLM1_OBJECT* object(const char* name) { return kb.objects.find(id(name)); }
    // "name:state" of every type, in table order.
    std::string type_states()
    {
        std::string s;
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i) {
            const TLM1_TYPE* t = kb.types.element(i);
            s += (s.empty() ? "" : " ") + std::string(text(t->name)) + ":" + std::to_string(t->state);
        }
        return s;
    }
    TLM1_VARIABLE* variable(TLM_TYPOBJ* holder, const char* name)
    {
        return holder != nullptr ? holder->variables.find(id(name)) : nullptr;
    }

    test_common::TempDir folder{"tlm_kb_text_"};
    TLM1_MODEL kb;
};

} // namespace kbtest
