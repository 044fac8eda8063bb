// The keyword text writer: a study that uses every paragraph written in both
// languages, read again and written again to the same text; the forms of
// symbolic domains, group lines, equations and rules of several stages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/parse/parse_param.h"
#include "support/messages/message_catalogue.h"
#include "tests/level0/l0_text_study.h"

namespace {

const char* const study_text = R"(STEPS_ORDER
  first 1 CONDITION TRUE ;
  second ;
GROUP_NAMES
  mechanics ;
  hydraulics ;
SYSTEM_NAMES
  balance ;
OBJECT pump ;
  ATTRIBUTE
    state DOMAIN 'working' 'failed' = 'working' ;
    demand DOMAIN BOOLEAN REINITIALISATION TRUE ;
    count DOMAIN INTEGER = 0 ;
    flow DOMAIN REAL = 1.5 ;
    head DOMAIN REAL ;
  CONSTANT
    rate DOMAIN REAL = 0.002 ;
  OCCURRENCE
    breaks GROUP mechanics hydraulics
      IF state OF pump = 'working' AND demand OF pump
      MAY_OCCUR
        FAULT broken DIST INS(0.4) INDUCING state(pump) <-- 'failed', count(pump) <-- count OF pump + 1
        OR_ELSE TRANSITION worn DIST INS(0.6) ;
    mends MAY_OCCUR REPAIR fixed DIST EXP(rate OF pump * 2.0) INDUCING state(pump) <-- 'working' ;
  INTERACTION
    stop STEP first second IF state OF pump = 'failed' THEN demand(pump) <-- FALSE ELSE flow(pump) <-- flow OF pump * 2.0 ;
    solve STEP second GROUP mechanics THEN count(pump) <-- 0 ;
  EQUATION
    level EQUATION_SYSTEM balance IF demand OF pump FORMULA 2.0 * ?head(pump) = flow OF pump + 1.0 ;
    zero EQUATION_SYSTEM balance FORMULA 3.0 * ?head(pump) = 0 ;
)";

class TextWriter : public l0test::TextStudyTest {
public:
    // Written, read again and written again in the same language.
    void round_trip(const std::string& text, uint32_t language, std::string* first_write = nullptr)
    {
        PARSE_PARAM a(0);
        ASSERT_TRUE(read(a, text)) << messages.str();
        const std::string once = written(a, language);
        PARSE_PARAM b(0);
        ASSERT_TRUE(read(b, once)) << once << messages.str();
        EXPECT_EQ(written(b, language), once);
        if (first_write != nullptr)
            *first_write = once;
    }
};

} // namespace

TEST_F(TextWriter, EveryParagraphReadsBackInBothLanguages)
{
    std::string english, french;
    round_trip(study_text, LANGUAGE_ENGLISH, &english);
    round_trip(study_text, LANGUAGE_FRENCH, &french);
    for (const char* w :
         {"STEPS_ORDER\n", "GROUP_NAMES\n", "SYSTEM_NAMES\n", "OBJECT pump;", "ATTRIBUTE state",
          "DOMAIN  'working' 'failed' = ", "MAY_OCCUR", "OR_ELSE ", " DIST EXP(", "INDUCING ", "\n\tIF ",
          "CONSTANT rate", "REINITIALISATION ", "EQUATION\n", "EQUATION_SYSTEM balance", "FORMULA "})
        EXPECT_NE(english.find(w), std::string::npos) << w << "\n" << english;
    for (const char* w :
         {"ORDRE_DES_ETAPES\n", "OBJET pump;", "IL_PEUT_SE_PRODUIRE", "OU_BIEN ", " LOI EXP(", "PROVOQUE ",
          "\n\tSI ", "ETAPE first second", "ALORS ", "SINON ", "DEFAILLANCE broken", "REPARATION fixed",
          "\n\tGROUPE mechanics hydraulics", "FORMULE "})
        EXPECT_NE(french.find(w), std::string::npos) << w << "\n" << french;
    EXPECT_EQ(english.find("LABEL"), std::string::npos);
    // The default group set writes no group line.
    EXPECT_NE(english.find("\tmends\n\tMAY_OCCUR"), std::string::npos) << english;
    EXPECT_NE(english.find("\tfirst 1 CONDITION "), std::string::npos) << english;
}

TEST_F(TextWriter, LawParametersAreWrittenWithTheirDomain)
{
    // The grammar reads no domain in the law-parameter paragraph: this form
    // is written as the other items are, and does not read back.
    PARSE_PARAM context(0);
    ASSERT_TRUE(read(context, "OBJECT o ;\n  DIST_PARAMETER shape = 2.0 ;\n")) << messages.str();
    EXPECT_NE(written(context, LANGUAGE_ENGLISH).find("DIST_PARAMETER shape DOMAIN REAL = 2"),
              std::string::npos);
}

TEST_F(TextWriter, EmptyParagraphsAreLeftOutButTheStageOrder)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(read(context, "OBJECT o ;\n  ATTRIBUTE x DOMAIN REAL = 1.0 ;\n")) << messages.str();
    EXPECT_EQ(written(context, LANGUAGE_ENGLISH),
              "STEPS_ORDER\n\nOBJECT o;\nATTRIBUTE x DOMAIN REAL = 1  ;\n");
    EXPECT_EQ(written(context, LANGUAGE_UNSET),
              "ORDRE_DES_ETAPES\n\nOBJET o;\nATTRIBUT x DOMAINE REEL = 1  ;\n");
}
