// A knowledge base read from level-1 text, written back by the text writer,
// read again and written again gives the same text: the writer's form reads
// back to the same items, in both keyword languages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/io/kb_text_writer.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::KnowledgeBaseText;

class KnowledgeBaseRoundTrip : public KnowledgeBaseText {
protected:
    std::string written(TLM1_MODEL& model)
    {
        std::ostringstream out;
        write_text(out, model, true);
        return out.str();
    }
    // The text without the comments that name where an inherited member was
    // declared (the file and line of the text it was read from).
    static std::string withoutPositions(std::string text)
    {
        for (size_t at = text.find("(*"); at != std::string::npos; at = text.find("(*", at)) {
            const size_t end = text.find("*)", at);
            if (end == std::string::npos)
                break;
            text.erase(at, end + 2 - at);
        }
        return text;
    }
};

const char* const kEnglishBase = R"(KB_DESCRIPTION "Cooling plant" ;

GROUP_NAMES mechanical LABEL "mechanical failures" ; hydraulic ;
SYSTEM_NAMES flows ;
STEPS_ORDER first ; second ;

GLOBAL
  CONSTANT mission_time DOMAIN REAL DEFAULT 8760.0 ;

CLASS component ;
  DESCRIPTION "Anything ""that"" may fail" ;
  ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;

CLASS pump KIND_OF component ;
  CONSTANT rate DOMAIN REAL DEFAULT 1.0e-3 ;
  FAILURE stuck RELIABILITY_DATA GROUP mechanical MODEL_GLM LAMBDA 0.001 ;
  INTERFACE feeds KIND tank CARDINAL 1 TO INFINITY ;
  OCCURRENCE
    IF working MAY_OCCUR FAULT breaks DIST EXP ( rate ) INDUCING working <-- FALSE
    OR_ELSE REPAIR fixed DIST EXP ( 0.1 ) REPAIRS stuck ;

CLASS tank KIND_OF component ;
  ATTRIBUTE level DOMAIN 'full' 'low' 'dry' DEFAULT 'full' ;
  EFFECT dry ;
  INTERACTION empties STEP first GROUP hydraulic IF NOT working THEN level <-- 'dry' ;
  EQUATION balance EQUATION_SYSTEM flows FORMULA ?inflow = 0 ;

SYSTEM_OBJECT plant IS_A component ;
)";

} // namespace

TEST_F(KnowledgeBaseRoundTrip, WrittenTextReadsBackToTheSameText)
{
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load(kEnglishBase)) << messages();
    const std::string first = written(kb);
    ASSERT_FALSE(first.empty());
    for (const char* piece : {"pump", "stuck", "empties", "balance", "plant", "mission_time"})
        EXPECT_NE(first.find(piece), std::string::npos) << piece << "\n" << first;

    TLM1_MODEL again;
    ASSERT_TRUE(load_into(again, first, "again.tk")) << messages() << "\n" << first;
    EXPECT_EQ(withoutPositions(written(again)), withoutPositions(first));

    // The same base in French keywords reads back as well.
    set_language(LANGUAGE_FRENCH);
    const std::string french = written(kb);
    EXPECT_NE(french.find("TYPE pump SORTE_DE"), std::string::npos) << french;
    TLM1_MODEL inFrench;
    ASSERT_TRUE(load_into(inFrench, french, "french.tk")) << messages() << "\n" << french;
    EXPECT_EQ(withoutPositions(written(inFrench)), withoutPositions(french));
}
