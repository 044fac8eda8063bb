// Signal and parameter definitions and the variable registry: rejected
// definitions, element names of arrays, aliases, constants and flags, the
// lists and lookups, and the run-control "set" command through the registry.
#include "tests/simrun_models/block_fixture.h"

#include <cstring>

#include "simrun/block/definitions.h"
#include "simrun/block/value_access.h"
#include "simrun/control/run_control.h"
#include "simrun/integration/result_selection.h"

namespace {

// A scripted block with one named state and the given extra definitions.
ScriptedModel& oneState(std::function<void()> more)
{
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.dim[0] = 1;
    s.dim[11] = 1;
    s.dim[8] = 8;
    s.partitions[0] = 1;
    // The extra definitions run after x and der(x). A call in them that acts on the definition
    // made last, such as BLO3CO, therefore hits der(x) if nothing else was defined before it.
    s.definitions = [more](double*, double*) {
        BLO3SX("x", "state", 0, 0);
        BLO3SD("der(x)", "derivative", 0, 0);
        more();
    };
    // The script is returned so that the test can still change the counts. This has to happen
    // before the set-up, which reads them.
    return s;
}

} // namespace

TEST_F(BlockTest, RejectedDefinitionsAndEverythingAfterThem)
{
    // The counts say what the model announces, and define then breaks that promise. A null message
    // marks the case that has a check of its own in the loop.
    struct Case {
        const char* what;
        int32_t outputs, indicators;
        std::function<void()> define;
        const char* message;
    } cases[] = {
        {"ndim", 0, 1,
         [] {
             // Seven dimensions are refused for the number alone, although every single one is
             // valid.
             const int32_t n = 7, d[7] = {1, 1, 1, 1, 1, 1, 1};
             BLO3TZ("Z2", "", &n, d, 0, 0);
         },
         "Argument NDIM (= 7) of Z-signal Z2 is wrong."},
        {"dimension", 0, 1,
         [] {
             const int32_t n = 2, d[2] = {2, 0};
             BLO3TZ("Z2", "", &n, d, 0, 0);
         },
         "Argument DIM(2) = 0 of Z-signal Z2 is wrong."},
        {"third output", 2, 0,
         [] {
             // Two outputs are announced, so y1 and y2 pass and y3 is the first one too many.
             BLO3SY("y1", "", 0, 0);
             BLO3SY("y2", "", 0, 0);
             BLO3SY("y3", "", 0, 0);
             BLO3SY("y4", "", 0, 0); // ignored: no second message
         },
         "Definition of Y-signal y3 is rejected, since all\nrequired 2 signals are already defined."},
        {"too many elements", 2, 0,
         [] {
             // Both names fit the announced number of signals. It is the number of elements that
             // runs out, as y1 takes the only one.
             BLO3SY("y1", "", 0, 0);
             BLO3SY("y1b", "", 0, 0);
         },
         nullptr},
    };
    for (const Case& k : cases) {
        MessageCapture local;
        ScriptedModel& s = oneState(k.define);
        // These lines overwrite the answer prepared by oneState, so they must stay before the
        // set-up.
        s.sig[2] = k.outputs;
        s.dim[2] = k.outputs;
        s.sig[3] = k.indicators ? 2 : 0;
        s.dim[3] = k.indicators;
        if (k.message == nullptr) {
            // Replaces the element count set above, so that two signals share room for one element
            // and the second definition fails.
            s.dim[2] = 1; // two outputs declared, one element
            EXPECT_EQ(setUpBlock("scripted"), 1) << k.what;
            EXPECT_NE(local.errors().find("Definition of signal \"y1b\" is rejected since for this "
                                          "signal\ncategory already 1 elements defined"),
                      std::string::npos)
                << local.errors();
        } else {
            EXPECT_EQ(setUpBlock("scripted"), 1) << k.what;
            const std::string errors = local.errors();
            EXPECT_NE(errors.find(k.message), std::string::npos) << k.what << errors;
            // One message: the failure silences every later definition and the check.
            EXPECT_EQ(errors.find("Error message", errors.find("Error message") + 1), std::string::npos)
                << k.what << errors;
        }
        // Failed set-ups are freed too; otherwise the next case would start on top of this one.
        freeBlockVectors();
    }
}

TEST_F(BlockTest, ArraySignalsAreNamedElementByElement)
{
    ScriptedModel& s = oneState([] {
        // The first index runs fastest, as in Fortran. With dimensions 2 and 3, y(i,j) is element
        // (i - 1) + 2 * (j - 1), so y(2,3) is element 1 + 4 = 5.
        const int32_t d[2] = {2, 3};
        defineSignal(3, "y", "matrix output", 2, d, 0, 0);
        const double one = 1;
        // The constant mark and the flags follow a single definition but must reach all six
        // elements, which the loop below checks record by record.
        BLO3CO(&one);
        const int32_t flags = 0x800;
        BLO3FL(&flags);
    });
    s.sig[2] = 1;
    // One signal with 2 * 3 = 6 elements: the signal count and the element count are separate
    // numbers and both have to match the definition.
    s.dim[2] = 6;
    s.dim[8] = 14;
    ASSERT_EQ(setUpBlock("scripted"), 0);
    EXPECT_EQ(rowNames(), "x der(x) y(1,1) y(2,1) y(1,2) y(2,2) y(1,3) y(2,3)");
    const char* names[6] = {"y(1,1)", "y(2,1)", "y(1,2)", "y(2,2)", "y(1,3)", "y(2,3)"};
    int32_t first = -1;
    for (int k = 0; k < 6; ++k) {
        int32_t slot = 0, element = 0, sign = 0;
        const int32_t record = registryFindIgnoringBlanks(names[k], &slot, &element, &sign);
        ASSERT_GT(record, 0);
        const RegistryRecord* r = registryRecord(record);
        if (k == 0)
            first = r->valueIndex;
        // The elements lie next to each other, so one start index and the element number are
        // enough to reach a value.
        EXPECT_EQ(r->valueIndex, first + k);
        EXPECT_EQ(element, k);
        EXPECT_EQ(r->constantMark, 1);
        EXPECT_EQ(r->flags, 0x800u);
    }
    EXPECT_STREQ(registrySlotName(2, 5), "y(2,3)");
    // Element 6 is one past the last and gives a null pointer instead of a name.
    EXPECT_EQ(registrySlotName(2, 6), nullptr);
    int32_t count = 0;
    const char** list = registrySignalNames(&count);
    // The state and the six output elements. The derivative is registered too but does not appear
    // in this list.
    ASSERT_EQ(count, 7);
    EXPECT_STREQ(list[0], "x");
    EXPECT_STREQ(list[6], "y(2,3)");
    // The array belongs to the caller and is released here. Only the array is deleted, not the
    // names it points to.
    delete[] list;
}

TEST_F(BlockTest, AliasesThatCannotBeResolvedStayInvalid)
{
    // The first alias refers to its target by name, the second by category and element. Element 5
    // cannot exist, since the model has a single state.
    ScriptedModel& s = oneState([] {
        const int32_t sign = 1, category = 1, element = 5;
        BLO3SR("a1", "", "nowhere", &sign, 0, 0, 0);
        BLO3SA("a2", "", &category, &element, &sign, 0, 0);
    });
    s.sig[6] = 2;
    s.sig[7] = 2;
    // Aliases without a target are reported but do not stop the set-up.
    ASSERT_EQ(setUpBlock("scripted"), 0);
    const std::string w = cap.errors();
    EXPECT_NE(w.find("Reference name \"nowhere\" for alias \"a1\" is unknown."), std::string::npos);
    // The failed name search leaves 9999 as the type of a1, which the later range check reports as
    // well, so this alias gives two messages.
    EXPECT_NE(w.find("Type (= 9999) of alias signal \"a1\" not in range 1..7"), std::string::npos);
    EXPECT_NE(w.find("Index (= 5) of alias signal \"a2\" is not in\nrange 1..1"), std::string::npos);
    for (const char* name : {"a1", "a2"}) {
        // The sign is preset to 9 because 0 is the expected answer. The alias still has a record
        // and is found, but has no slot or element, so a caller must check for -1 before using the
        // result.
        int32_t slot = 0, element = 0, sign = 9;
        ASSERT_GT(registryFindIgnoringBlanks(name, &slot, &element, &sign), 0);
        EXPECT_EQ(slot, -1);
        EXPECT_EQ(element, -1);
        EXPECT_EQ(sign, 0);
    }
}

TEST_F(BlockTest, ConstantOfAStateIsRefused)
{
    // The constant is set right after der(x) was defined and so applies to the derivative, as the
    // name in the message shows.
    ScriptedModel& s = oneState([] {
        const double value = 2;
        BLO3CO(&value);
    });
    (void)s;
    EXPECT_EQ(setUpBlock("scripted"), 1);
    EXPECT_NE(cap.errors().find("state or state derivative constant (\"der(x)=2.000000e+00\")"),
              std::string::npos);
}

TEST_F(BlockTest, ParametersAndTheirVectors)
{
    ScriptedModel& s = oneState([] {
        // Two parameters with three elements in all: p has two and q one, which is why q ends up
        // as element 2 of the parameter slot.
        const int32_t n = 1, d[1] = {2};
        BLO3RD("p", "array", &n, d, 0, 0);
        // Names may come padded with blanks to a given length. The blanks are dropped, and the
        // list below has plain "q".
        BLO3PD("q        ", "scalar   ", 9, 9);
    });
    s.sig[5] = 2;
    s.dim[5] = 3;
    ASSERT_EQ(setUpBlock("scripted"), 0);
    int32_t count = 0;
    const char** names = registryParameterNames(&count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(names[0], "p(1)");
    EXPECT_STREQ(names[2], "q");
    delete[] names;
    int32_t slot = 0, element = 0;
    registryFindExact("q", &slot, &element);
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(element, 2);
    // An area without content is marked by kEmptyBlockArea and not by 0, so code that looks for an
    // empty vector has to compare with that constant.
    EXPECT_NE(blockState().area[baDP], int64_t{kEmptyBlockArea});
    EXPECT_EQ(blockState().area[baIP], int64_t{kEmptyBlockArea}); // no integer parameters

    // A third parameter beyond SIG(6).
    freeBlockVectors();
    MessageCapture local;
    ScriptedModel& t = oneState([] {
        BLO3PD("a", "", 0, 0);
        BLO3PD("b", "", 0, 0);
    });
    t.sig[5] = 1;
    // Room for two elements but only one announced parameter, so b is refused for the number of
    // parameters and not for lack of space.
    t.dim[5] = 2;
    EXPECT_EQ(setUpBlock("scripted"), 1);
    EXPECT_NE(local.errors().find("Definition of DOUBLE parameter b is rejected, since all\nrequired 1 "
                                  "parameters are already defined."),
              std::string::npos)
        << local.errors();
}

TEST_F(BlockTest, ModelWithoutParametersHasEmptyVectors)
{
    // A block with parameters comes first, so that a parameter vector left over from it would show
    // up in the second set-up.
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeBlockVectors();
    ScriptedModel& s = oneState([] {});
    (void)s;
    ASSERT_EQ(setUpBlock("scripted"), 0);
    for (int area : {baDP, baIP, baLP})
        EXPECT_EQ(blockState().area[area], int64_t{kEmptyBlockArea});
    EXPECT_EQ(blockDoubles(baDP)[0], 0.0); // the empty area reads as zeros, never out of bounds
}

// The slots' second index list: each element's running number among the
// records with a non-zero category code, in registration order.  Time and
// the indicator signals (code 0) are not counted; an alias is.
TEST_F(BlockTest, SlotElementsByRunningNumberOfTheVariables)
{
    ScriptedModel& s = script(1, 2);
    s.dim[11] = 1; // one named state
    s.sig[2] = s.dim[2] = 2;
    s.sig[5] = s.dim[5] = 2;
    s.sig[6] = s.sig[7] = 1;
    s.definitions = [](double*, double*) {
        // The alias points to the first element of category 1, the state x, with reversed sign.
        const int32_t category = 1, element = 1, sign = -1;
        BLO3SX("x", "", 0, 0);
        BLO3SY("y1", "", 0, 0);
        BLO3SA("minus_x", "", &category, &element, &sign, 0, 0);
        BLO3PD("p", "", 0, 0);
        BLO3SY("y2", "", 0, 0);
        BLO3SD("der(x)", "", 0, 0);
        BLO3PD("q", "", 0, 0);
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    ASSERT_EQ(registryRecordsUsed(), 10); // Time Z(1) Z(2) x y1 minus_x p y2 der(x) q
    struct Case {
        // The running numbers are x 0, y1 1, minus_x 2, p 3, y2 4, der(x) 5 and q 6. The alias
        // uses up number 2, which is why p has 3. Indicators and pairs of slot and element outside
        // the lists give -1.
        int32_t slot, element, variable;
    } cases[] = {{rsState, 0, 0},      {rsOutput, 0, 1},    {rsParameter, 0, 3},  {rsOutput, 1, 4},
                 {rsDerivative, 0, 5}, {rsParameter, 1, 6}, {rsIndicator, 0, -1}, {rsIndicator, 1, -1},
                 {rsOutput, 2, -1},    {rsInput, 0, -1},    {rsState, -1, -1},    {rsSlotCount, 0, -1}};
    for (const Case& k : cases)
        EXPECT_EQ(registrySlotVariable(k.slot, k.element), k.variable) << k.slot << " " << k.element;
    // A closed registry has no lists.
    freeBlockVectors();
    EXPECT_EQ(registrySlotVariable(rsState, 0), -1);
}

TEST_F(BlockTest, NoSignalElementsAtAll)
{
    const int32_t none[7] = {};
    // The registry takes the parameter counts in a call of their own, made before it is opened.
    registrySetParameterCounts(0, 0, 0, 0);
    // A count of zero in all seven categories is an error, and the registry stays closed.
    EXPECT_EQ(registryOpen(none), 1);
    EXPECT_NE(cap.errors().find("No signal elements defined."), std::string::npos);
    EXPECT_FALSE(registryIsOpen());
}

TEST_F(BlockTest, StorageOfVariablesAndScaleDefaults)
{
    struct Case {
        // Bit 0x200 keeps a variable out even when protected ones are stored, while 0x400 keeps it
        // out only when they are not. Aliases are stored in spite of both bits.
        uint32_t flags;
        uint8_t category;
        // With a selection active, an auxiliary is stored only if it carries 0x800, whereas an
        // output is stored without that bit.
        int32_t storeProtected, selection;
        bool stored;
    } cases[] = {{0, rcState, 0, 0, true},       {0x200, rcState, 1, 0, false},
                 {0x400, rcOutput, 0, 0, false}, {0x400, rcOutput, 1, 0, true},
                 {0, rcAuxiliary, 0, 1, false},  {0x800, rcAuxiliary, 0, 1, true},
                 {0, rcOutput, 0, 1, true},      {0x600, rcAlias, 0, 0, true}};
    for (const Case& k : cases) {
        RegistryRecord r;
        r.flags = k.flags;
        r.category = k.category;
        EXPECT_EQ(registryStoreVariable(r, k.storeProtected, k.selection), k.stored)
            << k.flags << " " << int(k.category);
    }
    // Only a positive value is used as a scale. Zero and negative values are replaced by 1, so the
    // scale is never zero or negative.
    EXPECT_EQ(xScaleDefault(0), 1.0);
    EXPECT_EQ(xScaleDefault(-3), 1.0);
    EXPECT_EQ(xScaleDefault(0.25), 0.25);
}

TEST_F(BlockTest, SetCommandsOfTheRequestFileFindVariablesByName)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    // These arrays take the place of the run's vectors, in the order of the registry elements:
    // gain is parameters[1] and x2 is states[1]. The commands must change these arrays.
    double states[2] = {1, 2}, parameters[2] = {0.5, 2}, auxiliaries[1] = {0};
    // One line holds several commands separated by semicolons. Four of them have the number 9 and
    // all are still worked through: w is set after minus_y was refused, and the last two still get
    // their messages.
    applyRequestLine("set 7l gain 4;set 8l x2 9;set 9l minus_y 1;set 9l w 6;set 9l nothing 1;set 9l Z(2) 5",
                     1, states, parameters, nullptr, auxiliaries);
    EXPECT_EQ(parameters[1], 4.0);
    EXPECT_EQ(states[1], 9.0);
    EXPECT_EQ(auxiliaries[0], 6.0);
    const std::string out = cap.messages();
    EXPECT_NE(out.find("Poke: gain = 4\n"), std::string::npos);
    EXPECT_NE(out.find("Unknown parameter minus_y\n"), std::string::npos); // an output
    EXPECT_NE(out.find("Unknown parameter nothing\n"), std::string::npos);
    // An indicator signal lies outside the state vector: never written there.
    EXPECT_NE(out.find("Unknown parameter Z(2)\n"), std::string::npos);
    // The highest number among the commands is kept, here 9 and not the count of six commands.
    EXPECT_EQ(getRuntimeContext()->highestSetNumber, 9);
}

TEST_F(BlockTest, ResultSelectionGivesColumnsAndDataInfo)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    ResultSelectionOptions o;
    o.startTime = 0;
    o.stopTime = 2;
    ResultSelection s;
    ASSERT_EQ(registrySelectResults(o, &s), 0);
    // Ten columns over time, the two parameters and the alias make 10 + 2 + 1 = 13 names.
    ASSERT_EQ(s.names.size(), 13u);
    EXPECT_STREQ(s.names[0], "Time");
    EXPECT_STREQ(s.names[12], "minus_y");
    EXPECT_EQ(s.timeColumns, 10); // time, Z(1), Z(2), x1, der(x1), x2, der(x2), u, y, w
    EXPECT_EQ(s.constantRows, 2);
    EXPECT_EQ(s.constantColumns, 3);
    // The matrix is stored column by column with one row for the start and one for the stop time:
    // time 0 and 2, then k twice 0.5, then gain twice 2.
    const std::vector<double> constants = {0, 2, 0.5, 0.5, 2, 2};
    EXPECT_EQ(s.constants, constants);
    EXPECT_EQ((s.dataInfo[0]), (std::array<int32_t, 4>{0, 1, 0, -1}));
    // The first number selects the table, 2 for values over time and 1 for constants; the second
    // is the column counted from 1. An alias has no column of its own: minus_y uses column 9 of y,
    // and the minus sign reverses the value.
    EXPECT_EQ((s.dataInfo[3]), (std::array<int32_t, 4>{2, 4, 0, -1}));   // x1
    EXPECT_EQ((s.dataInfo[10]), (std::array<int32_t, 4>{1, 2, 0, 0}));   // k
    EXPECT_EQ((s.dataInfo[12]), (std::array<int32_t, 4>{2, -9, 0, -1})); // minus_y = -y

    // A selection: derivatives and auxiliaries only when selected; one row of
    // constants when the run has no length; no aliases.
    int32_t slot = 0, element = 0, sign = 0;
    // Marking a single variable is enough to switch the selection on. Both derivatives and w then
    // drop out, while x2, u and y stay although they are not marked.
    registryMutableRecord(registryFindIgnoringBlanks("x1", &slot, &element, &sign))->flags = 0x800;
    // Start and stop time are now equal, so a second row of constants would only repeat the first.
    o.stopTime = 0;
    o.storeAliases = 0;
    ASSERT_EQ(registrySelectResults(o, &s), 0);
    EXPECT_EQ(s.constantRows, 1);
    std::string names;
    for (const char* n : s.names)
        names += std::string(names.empty() ? "" : " ") + n;
    EXPECT_EQ(names, "Time Z(1) Z(2) x1 x2 u y k gain");
}

TEST_F(BlockTest, ValueAccessForAHost)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    RuntimeContext* c = getRuntimeContext();
    EXPECT_EQ(valueAccessCount(c, 1), 2);
    EXPECT_EQ(valueAccessCount(c, 2), 2);
    EXPECT_EQ(valueAccessCount(c, 5), 1);
    EXPECT_EQ(valueAccessCount(c, 7), 0);
    std::string seen;
    VariableView v;
    // The cursor starts at 0 and is moved on by each call until the function returns 0. The caller
    // only keeps it between the calls.
    int32_t cursor = 0;
    while (valueAccessNext(c, viAll, &cursor, &v) != 0)
        seen += std::string(seen.empty() ? "" : " ") + (v.aliasName != nullptr ? v.aliasName : v.name);
    EXPECT_EQ(seen, "Z(1) Z(2) x1 der(x1) x2 der(x2) u y w k gain minus_y");
    // For an alias the view carries the name of its target together with the sign, so the value of
    // minus_y is that of y times -1.
    ASSERT_EQ(valueAccessFind(c, "minus_y", &v), 1);
    EXPECT_STREQ(v.name, "y");
    EXPECT_EQ(v.sign, -1);
    // Positions count from 1 here, unlike the elements of the registry: the second state is x2.
    ASSERT_EQ(valueAccessNth(c, 2, 2, &v), 1);
    EXPECT_STREQ(v.name, "x2");
    EXPECT_STREQ(valueAccessDescription(c, 1, 2), "output gain");
    // There are two parameters, so asking for the third gives a null pointer.
    EXPECT_EQ(valueAccessDescription(c, 1, 3), nullptr);
    EXPECT_EQ(valueAccessRead(c, 1, 1), 0.5);
    // Before the run a write also becomes the start value of the input file.
    EXPECT_EQ(valueAccessWrite(c, 2, 2, 7.5), 1);
    EXPECT_EQ(valueAccessRead(c, 2, 2), 7.5);
    InputRecord r;
    registryToRecord(&r);
    // Row 2 is x2, so the value written through the host access has reached the row of the input
    // file.
    EXPECT_EQ(r.rows[2].value, 7.5);
    // A write outside the range returns 0, and the matching read gives 0.0, which a caller cannot
    // tell from a real zero.
    EXPECT_EQ(valueAccessWrite(c, 4, 2, 1), 0); // one output only
    EXPECT_EQ(valueAccessRead(c, 4, 2), 0.0);
    EXPECT_EQ(getRuntimeContext(), c);
}

// BLO3MD and BLO3MI act on the parameter defined last.  In the registry mode
// of the set-up they do nothing at all, and the lists of the masters under
// the block description are empty.
TEST_F(BlockTest, ParameterMarksAndListsInTheRegistryMode)
{
    // Both marks are misplaced on purpose, and the empty error text below shows that they do not
    // even give a warning in this mode.
    ScriptedModel& s = oneState([] {
        BLO3MD(); // before any parameter
        BLO3PD("p", "parameter", 0, 0);
        BLO3MI(); // after a double parameter
    });
    s.sig[5] = 1;
    s.dim[5] = 1;
    ASSERT_EQ(setUpBlock("scripted"), 0);
    EXPECT_EQ(cap.errors(), "");
    printBlockDescription();
    const std::string out = cap.messages();
    const size_t signals = out.find("Signal definitions:\n"), parameters = out.find("Model parameters:\n");
    ASSERT_NE(signals, std::string::npos) << out;
    // The second heading begins right where the first one ends, and the output stops after it, so
    // both lists are empty.
    EXPECT_EQ(parameters, signals + std::strlen("Signal definitions:\n")) << out;
    EXPECT_EQ(out.size(), parameters + std::strlen("Model parameters:\n")) << out;
}

// In another registry mode the masters count their definitions without the
// registry, and a misplaced BLO3MD or BLO3MI is ignored with its warning.
TEST_F(BlockTest, MisplacedParameterMarksOutsideTheRegistryMode)
{
    const int32_t mode = 0;
    int32_t ierr = -1;
    // Three parameters are announced. The steps below define p, i and q, so the check at the end
    // finds the number complete.
    parameterDefinitionsInit("block", 1, 3, 2, 1, 0, 0, mode, &ierr);
    ASSERT_EQ(ierr, 0);
    const int32_t signals[7] = {1, 0, 0, 0, 0, 1, 0}, elements[7] = {1, 0, 0, 0, 0, 1, 0};
    signalDefinitionsInit(signals, elements, mode, &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_FALSE(registryIsOpen());
    // The order of the steps matters, as each warning reports the state left by the steps before
    // it. The type shown is that of the last parameter: 0 with none defined, 3 after the double p
    // and 1 after the integer i.
    struct Step {
        std::function<void()> call;
        const char* warning; // a part of the warning it prints, or none
    } steps[] = {
        {[] { BLO3MD(); },
         "BLO3MD:\nSubroutine called at wrong place\n(number of already defined parameters: 0\n "
         "maximum number of parameters        : 3\n Type of parameter (must be 3)       : 0 )\n"
         "Call of BLO3MD is ignored.\n"},
        {[] { BLO3PD("p", "", 0, 0); }, nullptr},
        {[] { BLO3MD(); }, nullptr},
        {[] { BLO3MI(); },
         "BLO3MI:\nSubroutine called at wrong place\n(number of already defined parameters: 1\n "
         "maximum number of parameters        : 3\n Type of parameter (must be 1)       : 3 )\n"
         "Call of BLO3MI is ignored.\n"},
        {[] { defineParameter(1, "i", "", 0, nullptr, 0, 0); }, nullptr},
        {[] { BLO3MI(); }, nullptr},
        {[] { BLO3MD(); }, "(must be 3)       : 1 )"},
        {[] { BLO3PD("q", "", 0, 0); }, nullptr},
        {[] {
             BLO3SX("x", "", 0, 0);
             BLO3SD("der(x)", "", 0, 0);
             const double value = 1;
             BLO3CO(&value); // would act on the registry: nothing here
         },
         nullptr},
    };
    size_t seen = 0;
    for (const Step& step : steps) {
        step.call();
        // The capture collects the text of all steps, so only what was added since the last step
        // is compared.
        const std::string errors = cap.errors().substr(seen);
        seen += errors.size();
        if (step.warning == nullptr) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_NE(errors.find("Warning message from"), std::string::npos) << errors;
            EXPECT_NE(errors.find(step.warning), std::string::npos) << errors;
        }
    }
    parameterDefinitionsCheck(&ierr);
    EXPECT_EQ(ierr, 0);
    signalDefinitionsCheck(&ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(registryIsOpen());
    // No block was set up here, so the test itself releases what parameterDefinitionsInit
    // prepared.
    parameterDefinitionsRelease();
}
