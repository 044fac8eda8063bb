// The shipped cooling-plant knowledge base for the fuzz targets of the
// server's readers: preprocessed and parsed once (the state in which a load
// reads its companion document), a verified copy of it, and a study of the
// verified copy for the study readers.  The targets copy the base for each
// input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"

inline const TLM1_MODEL& cooling_base_parsed()
{
    static const std::unique_ptr<TLM1_MODEL> base = [] {
        auto kb = std::make_unique<TLM1_MODEL>(false);
        kb->set_root_type("TALMEK");
        const std::string text = temp_file_name("cooling");
        if (text.empty() ||
            !precompile_file(&main_catalogue, TLM_TEST_DATA "/kb/cooling.tk", text.c_str(), "") ||
            !TLM1_PARSER(kb.get()).scan_file(text.c_str()))
            std::abort();
        std::remove(text.c_str());
        return kb;
    }();
    return *base;
}

inline const TLM1_MODEL& cooling_base_verified()
{
    static const std::unique_ptr<TLM1_MODEL> base = [] {
        auto kb = std::make_unique<TLM1_MODEL>(cooling_base_parsed());
        if (!verify_knowledge_base(*kb))
            std::abort();
        return kb;
    }();
    return *base;
}

// A study of the verified base, made once for the process and kept to its
// end, with the stage of trees declared as every study reader declares it
// first, so that each reading finds it in place.
inline TLM0_MODEL& cooling_reader_study()
{
    static TLM0_MODEL* const study = [] {
        auto* made = new TLM0_MODEL(cooling_base_verified());
        made->declare_tree_stage(nullptr);
        return made;
    }();
    return *study;
}
