// The compiled rules file: the exact bytes written from compiled tables,
// loading them into a runtime model, and the refusal of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "tests/common/full_disk.h"
#include "tests/level0/l0_fixture.h"

using namespace l0test;

namespace {

// Little-endian byte builder for the expected file image.
struct Bytes {
    // The writers below append here and return the builder, so chained calls read in file order,
    // and the size of b later gives a section its length.
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Low byte first, whatever the host's own order: 0x0102 is stored as 02 01. The wider writers
    // are built on this one and inherit its order.
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f64(double d)
    {
        uint64_t w;
        // memcpy takes the bit pattern without a pointer cast, which would break the aliasing
        // rules. The low word is then written before the high one.
        std::memcpy(&w, &d, 8);
        return u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(w >> 32));
    }
    // A count word, then the elements. An empty list still takes four zero bytes, which matters
    // for the offsets of whatever follows it.
    Bytes& list(std::initializer_list<uint32_t> v)
    {
        u32(static_cast<uint32_t>(v.size()));
        for (uint32_t x : v)
            u32(x);
        return *this;
    }
    // One instruction: opcode, then {kind, word, word} per slot.
    Bytes& real_ins(uint16_t op, double r) { return u16(op).u8(1).f64(r); }
    // A slot takes 9 bytes here as in real_ins (1 + 8), with w2 left at zero when the kind needs
    // one word. An instruction with one slot is therefore 11 bytes long and one with two slots 20;
    // the offsets used in RefusesDamagedFiles rest on these sizes.
    Bytes& op(uint8_t kind, uint32_t w1, uint32_t w2 = 0) { return u8(kind).u32(w1).u32(w2); }
};

// Writes the tables and returns the bytes read back from disk. A failed write marks the test as
// failed but does not stop it here, so the caller goes on to compare what was read.
std::vector<uint8_t> write_model(Model& m, const std::string& file)
{
    EXPECT_TRUE(m.tables.write_file(file.c_str()));
    return read_bytes(file);
}

} // namespace

// Builds the image by hand, section by section, and compares it with the written file. Sections
// are filled in any convenient order because a map holds them by number; their place in the file
// is decided further down.
TEST(RulesFile, WritesTheExactHeaderSectionsAndBytes)
{
    Model m;
    TempDir dir;
    const std::vector<uint8_t> file = write_model(m, dir.file("model.rir"));
    // Names are stored as symbol numbers, looked up in the model's own table, so the expected
    // image does not depend on the order in which the fixture enters them.
    auto S = [&](const char* t) { return m.names.find(t); };

    std::map<unsigned, Bytes> sec;
    // Naming the key creates an empty section: it has no count word, yet it still gets a
    // descriptor.
    sec[0];
    sec[2].u32(1).u32(S("sys")).u32(0).list({1});
    // The one equation stands for 2 x = 10: after its name and object, the word 8 is the
    // instruction holding 10.0, and the last three words are object 1, attribute 1 (x) and
    // instruction 7, the coefficient 2.0.
    sec[2].u32(1).u32(S("eq")).u32(S("o1")).u32(0).u32(1).u32(0).u32(8).u32(1).u32(1).u32(1).u32(7);
    // A section without records still holds its zero count, hence the size of 4 checked below.
    sec[4].u32(0);
    sec[5].u32(0);
    sec[6].u32(1).u32(S("o1")).u32(S("T")).u32(S("an object")).u32(3);
    // flags: kind << 5 | (domain + 1) << 2 | variable << 1 | reinitialised
    sec[6].u32(S("x")).u32(0).u32(1).u8(4 << 5 | 4 << 2 | 2 | 1);
    // For n the byte is 32 + 12 = 44: kind 1, domain 2 stored as 3, neither variable nor
    // reinitialised. A constant has both low bits clear.
    sec[6].u32(S("n")).u32(S("count")).u32(2).u8(1 << 5 | 3 << 2);
    // The list of values follows the flags for c alone; x and n have no such list, not even an
    // empty one, so a reader has to decide from the flags whether one comes next.
    sec[6].u32(S("c")).u32(0).u32(3).u8(4 << 5 | 6 << 2 | 2).list({S("red"), S("green")});
    sec[6].u32(0);
    // Three words, then two lists: the stage names and the rules, by number from 1. The 5 comes
    // back as the turn limit after loading.
    sec[7].u32(1).u32(0).u32(5).u32(0).list({S("E1")}).list({1});
    sec[8].u32(1).u32(S("r1")).u32(S("o1")).u32(0).u32(1).u32(6).list({1}).list({});
    sec[9].u32(1).u32(S("r2")).u32(S("o1")).u32(S("fails")).u32(1).u32(0).u32(6).u32(1);
    // The parameters are references to instructions 9 to 12, not the numbers themselves; the last
    // list names affectation 2, the resolution of the system.
    sec[9].u32(S("t1")).u32(0).u32(2).list({9, 10, 11, 12}).list({2});
    // Affectation records have a fixed 16 bytes: a kind byte, three zero bytes, then three words.
    // Kind 1 assigns instruction 5 to attribute 1 of object 1.
    sec[3].u32(2).u8(1).u8(0).u8(0).u8(0).u32(1).u32(1).u32(5);
    // Kind 2 resolves a system: the object and attribute words stay zero and the last word is the
    // system number.
    sec[3].u8(2).u8(0).u8(0).u8(0).u32(0).u32(0).u32(1);
    // Groups and sets refer to each other: both groups list set 1 here, and set 1 lists groups 1
    // and 2 in section 11. The two sides have to agree.
    sec[10].u32(2).u32(S("SANS_NOM")).u32(0).list({1}).u32(S("TOUT")).u32(0).list({1});
    sec[11].u32(1).list({1, 2});
    Bytes& ins = sec[1];
    // Instructions are numbered from 1 in the order written. This is number 1, the initial value
    // of x; the next two are those of n and c.
    ins.u32(12).real_ins(OPC_REAL_ACCESS, 2.5);
    ins.u16(OPC_INTEGER_ACCESS).op(1, 7);
    ins.u16(OPC_SYMBOL_ACCESS).op(1, S("green"));
    // Operand kind 2 is an attribute, given as object then attribute: this converts n to a real.
    // Kind 3 on the next line is an earlier instruction, so number 5 is x + real(n).
    ins.u16(OPC_INTEGER_INTO_REAL).op(2, 1, 2);
    ins.u16(OPC_REAL_PLUS).op(2, 1, 1).op(3, 4);
    ins.u16(OPC_REAL_GREATER).op(2, 1, 1).u8(1).f64(1.0);
    // Numbers 7 and 8, the coefficient and the right-hand side of the equation. The loop below
    // adds 9 to 12, the parameters of the transition.
    ins.real_ins(OPC_REAL_ACCESS, 2.0).real_ins(OPC_REAL_ACCESS, 10.0);
    for (double p : {1.0, 2.0, 1.0, 2.0})
        ins.real_ins(OPC_REAL_ACCESS, p);
    sec[13].u32(m.names.pool_size());
    // Reads the whole pool from the text of symbol 1, running on past its end: the names lie one
    // after another in a single block.
    for (uint32_t i = 0; i < m.names.pool_size(); ++i)
        sec[13].u8(static_cast<uint8_t>(m.names.text_unchecked(1)[i]));
    sec[13].u32(1013);
    sec[12].u32(0);

    Bytes expected;
    // Three version words and the number of sections. With 14 descriptors of 8 bytes the header
    // ends at 16 + 14 * 8 = 128, where the first section starts.
    expected.u32(3).u32(2).u32(2).u32(14);
    uint32_t offset = 128;
    std::map<unsigned, std::pair<uint32_t, uint32_t>> where;
    Bytes body;
    // Order of the bodies in the file, which differs from the numbering: section 3 comes after 9,
    // section 1 after 11, and 12 is last. Offsets add up in this order.
    for (unsigned s : {0u, 2u, 4u, 5u, 6u, 7u, 8u, 9u, 3u, 10u, 11u, 1u, 13u, 12u}) {
        where[s] = {offset, static_cast<uint32_t>(sec[s].b.size())};
        offset += static_cast<uint32_t>(sec[s].b.size());
        body.b.insert(body.b.end(), sec[s].b.begin(), sec[s].b.end());
    }
    // The descriptors go by section number instead, so they can be written only once the loop
    // above has placed every body.
    for (unsigned s = 0; s < 14; ++s)
        expected.u32(where[s].first).u32(where[s].second);
    expected.b.insert(expected.b.end(), body.b.begin(), body.b.end());

    EXPECT_EQ(where[0], std::make_pair(128u, 0u));
    EXPECT_EQ(where[4].second, 4u);
    EXPECT_EQ(where[12].second, 4u);
    // Comparing the sizes first gives a short failure when a section is too long or too short,
    // before the whole images are compared.
    ASSERT_EQ(file.size(), expected.b.size());
    EXPECT_EQ(file, expected.b);
}

TEST(RulesFile, LoadsIntoARuntimeModel)
{
    Model m;
    TempDir dir;
    const std::string path = dir.file("model.rir");
    ASSERT_TRUE(m.tables.write_file(path.c_str()));

    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, path.c_str())) << model.load_failure();
    ASSERT_EQ(model.objects.size(), 1u);
    const TLM_OBJECT& o = model.objects[0];
    EXPECT_STREQ(model.names.text(o.name), "o1");
    EXPECT_STREQ(model.names.text(o.type), "T");
    ASSERT_EQ(o.attributes.size(), 3u);
    // These fields have no place in the attribute record of the file. The loader fills them in,
    // the owner coming from the object that holds the attribute.
    for (const TLM_ATTRIBUTE& a : o.attributes) {
        EXPECT_EQ(a.owner, o.name);
        EXPECT_EQ(a.registered, 1);
        EXPECT_EQ(a.watch, 0);
    }
    // The flags byte holds the domain plus one, so the stored 4 has to come back as domain 3.
    EXPECT_EQ(o.attributes[0].domain, DOMAIN_REAL);
    EXPECT_TRUE(o.attributes[0].reinitialised && o.attributes[0].variable);
    EXPECT_EQ(o.attributes[1].kind, 1);
    EXPECT_EQ(o.attributes[2].values.size(), 2u);
    // The instructions arrive in loaded; the evaluation tests copy them into expressions
    // themselves.
    EXPECT_EQ(model.loaded.count(), 12u);
    EXPECT_EQ(model.affectations.size(), 2u);
    ASSERT_EQ(model.groups.size(), 2u);
    EXPECT_EQ(model.group_set_count, 1u);
    EXPECT_EQ(model.groups[0].sets, std::vector<uint8_t>{1});
    ASSERT_EQ(model.occur_rules.size(), 1u);
    EXPECT_EQ(model.occur_rules[0].transitions[0].parameters.size(), 4u);
    EXPECT_EQ(model.occur_rules[0].number, 1u);
    EXPECT_EQ(model.inter_rules[0].then_list, std::vector<uint32_t>{1});
    ASSERT_EQ(model.equations.systems.size(), 1u);
    EXPECT_EQ(model.equations.equations[0].kind, 1u);
    EXPECT_EQ(model.stages[0].turn_limit, 5u);

    // The same model straight from the tables, without a file.
    TLM_RUNTIME_MODEL direct;
    Model again;
    again.tables.affectations.pop_back(); // systems are not copied
    // The transition referred to affectation 2, the system resolution just removed. Its list is
    // emptied so that no number points past the shortened table.
    again.tables.occur_rules[0].transitions[0].affectations.clear();
    ASSERT_TRUE(direct.load_from_tables(again.tables)) << direct.load_failure();
    EXPECT_EQ(direct.loaded.count(), 12u);
    EXPECT_EQ(direct.objects[0].attributes[2].values.size(), 2u);
    EXPECT_EQ(direct.groups[1].sets, std::vector<uint8_t>{1});
}

// Follows the order a run needs: load, copy the instructions into expressions, lay out the values,
// then evaluate and assign.
TEST(RulesFile, EvaluatesAndAssignsOverTheLoadedModel)
{
    Model m;
    TempDir dir;
    const std::string path = dir.file("model.rir");
    ASSERT_TRUE(m.tables.write_file(path.c_str()));
    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, path.c_str()));
    model.expressions = model.loaded;
    model.layout_values();
    ATTR_VALUES& v = model.initial_values;

    // Taken before the first evaluation and compared after the last assignment, so an error
    // reported anywhere in between shows up.
    const uint32_t errors = l0_error_count();
    TLM_VALUE r;
    // x + real(n) initialises x and n on first read.
    EXPECT_TRUE(v.evaluate_checked(5, r));
    // 2.5 + 7 = 9.5, from the initial values of x and n.
    EXPECT_DOUBLE_EQ(r.real, 9.5);
    EXPECT_EQ(model.objects[0].attributes[0].init_state, INIT_DONE);
    EXPECT_EQ(model.objects[0].attributes[1].init_state, INIT_DONE);
    EXPECT_TRUE(v.value_of_expression(r, 6).boolean);

    // A state copies the own part and shares the constants.
    ATTR_VALUES state(v);
    // Affectation 1 sets x to x + real(n), computed on the copy: 2.5 + 7 = 9.5. The original
    // values must still give 2.5, which shows that the copy has its own variables.
    ASSERT_TRUE(TLM_AFFECTATION_TAB::apply_list({1}, model.affectations, state));
    TLM_VALUE x;
    state.attribute_value(x, model.objects[0].attributes[0]);
    EXPECT_DOUBLE_EQ(x.real, 9.5);
    v.attribute_value(x, model.objects[0].attributes[0]);
    EXPECT_DOUBLE_EQ(x.real, 2.5);

    // Then the resolution of 2 x = 10.
    ASSERT_TRUE(TLM_AFFECTATION_TAB::apply_list({2}, model.affectations, state));
    state.attribute_value(x, model.objects[0].attributes[0]);
    EXPECT_DOUBLE_EQ(x.real, 5.0);
    TLM_VALUE c;
    state.attribute_value(c, model.objects[0].attributes[2]);
    EXPECT_STREQ(model.names.text(c.symbol), "green");
    EXPECT_EQ(l0_error_count(), errors);

    // With the operands resolved, the same evaluation reads places directly.
    model.expressions.resolve_operands(true);
    // The first operand, attribute x, becomes a place; the second stays a reference to instruction
    // 4, which still has to be computed.
    EXPECT_EQ(model.expressions.at(5).op1.kind, OPERAND_PLACE);
    EXPECT_EQ(model.expressions.at(5).op2.kind, OPERAND_INSTRUCTION);
    state.value_of_expression(r, 5);
    // A place is read in the values it is evaluated on: x is 5 in the copy after the resolution,
    // so 5 + 7 = 12, where the initial values would give 9.5.
    EXPECT_DOUBLE_EQ(r.real, 12.0);

    std::ostringstream text;
    TLM_AFFECTATION_TAB::print_list({1, 2}, text, model.expressions, model.affectations,
                                    &model.equations.systems);
    // The printed form names attributes with their object even after the operands were resolved,
    // and leaves out the integer-to-real conversion of n.
    EXPECT_EQ(text.str(), "x(o1)<--x(o1) + n(o1),RESOUDRE sys");
}

namespace {

// Offsets of the header descriptors.
uint32_t word(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is converted before the shift: as a plain int, a byte of 0x80 or more would be
    // shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void set_word(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Descriptor s starts at 16 + 8 * s with the offset; the size is the word 4 bytes further, which
// some cases below change instead.
size_t section_start(const std::vector<uint8_t>& b, unsigned s) { return word(b, 16 + 8 * s); }

// Writes the bytes and loads them into a new model, so nothing left by one refused file can
// influence the next.
bool loads(const std::vector<uint8_t>& bytes, const TempDir& dir)
{
    const std::string path = dir.file("damaged.rir");
    write_bytes(path, bytes);
    TLM_RUNTIME_MODEL model;
    return tlm_load_rules_file(model, path.c_str());
}

} // namespace

// Damages one spot of a good file per case and expects one loading error. The undamaged bytes are
// loaded first; otherwise every refusal below could have another cause.
TEST(RulesFile, RefusesDamagedFiles)
{
    Model m;
    TempDir dir;
    const std::vector<uint8_t> good = write_model(m, dir.file("model.rir"));
    ASSERT_TRUE(loads(good, dir));

    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they find
        // their spot from the bytes alone.
        void (*damage)(std::vector<uint8_t>&);
    };
    // Offsets are a section start, 4 for its count, then the sizes of the fields skipped. In
    // "unknown attribute", 33 is three instructions of 11 bytes, 2 the opcode, 1 the operand kind
    // and 4 the object word. Changing the model of the fixture or a record layout shifts these
    // spots.
    const Case cases[] = {
        {"third version word 3", [](auto& b) { set_word(b, 8, 3); }},
        {"truncated header", [](auto& b) { b.erase(b.begin() + 100, b.end()); }},
        {"truncated file", [](auto& b) { b.erase(b.end() - 5, b.end()); }},
        {"negative offset", [](auto& b) { set_word(b, 16 + 8 * 6, 0xFFFFFFF0u); }},
        {"section past the end", [](auto& b) { set_word(b, 16 + 8 * 6 + 4, 1u << 20); }},
        {"huge object count", [](auto& b) { set_word(b, section_start(b, 6), 0x40000000u); }},
        {"opcode 139", [](auto& b) { b[section_start(b, 1) + 4] = 139; }},
        {"operand of kind 4", [](auto& b) { b[section_start(b, 1) + 4 + 2] = 4; }},
        {"later reference",
         [](auto& b) {
             // instruction 5 (x + real(n)) refers to 4: make it refer to 5.
             size_t at = section_start(b, 1) + 4 + 11 * 4 + 2 + 9 + 1;
             // An instruction may refer only to earlier ones, which rules out cycles; number 5
             // referring to itself is the nearest case past that rule.
             set_word(b, at, 5);
         }},
        {"unknown attribute", [](auto& b) { set_word(b, section_start(b, 1) + 4 + 33 + 2 + 1 + 4, 9); }},
        {"assignment of a constant", [](auto& b) { set_word(b, section_start(b, 3) + 4 + 8, 2); }},
        {"affectation of kind 3", [](auto& b) { b[section_start(b, 3) + 4] = 3; }},
        {"unknown system", [](auto& b) { set_word(b, section_start(b, 3) + 4 + 16 + 12, 2); }},
        {"domain 4",
         [](auto& b) {
             size_t at = section_start(b, 6) + 4 + 16 + 12;
             // Replaces the three domain bits and keeps the rest: 147 becomes 151, where the
             // stored 5 means domain 4.
             b[at] = static_cast<uint8_t>((b[at] & ~(7 << 2)) | (5 << 2));
         }},
        {"object name not a symbol", [](auto& b) { set_word(b, section_start(b, 6) + 4, 100000); }},
        {"rule in a missing set", [](auto& b) { set_word(b, section_start(b, 8) + 4 + 12, 7); }},
        {"affectation 3 in a list", [](auto& b) { set_word(b, section_start(b, 8) + 4 + 20 + 4, 3); }},
        {"law 40", [](auto& b) { set_word(b, section_start(b, 9) + 4 + 20, 40); }},
        {"stage rule 2", [](auto& b) { set_word(b, section_start(b, 7) + 4 + 12 + 8 + 4, 2); }},
        {"group lists set 2", [](auto& b) { set_word(b, section_start(b, 10) + 4 + 12, 2); }},
        {"set lists group 3", [](auto& b) { set_word(b, section_start(b, 11) + 4 + 4, 3); }},
        {"equation unknown a constant",
         [](auto& b) {
             size_t eq = section_start(b, 2) + 4 + 16 + 4;
             // Attribute 2 is n, a constant, which a system cannot solve for. The word skipped
             // just before it is the object.
             set_word(b, eq + 28 + 4, 2);
         }},
        {"empty name table", [](auto& b) { set_word(b, 16 + 8 * 13 + 4, 0); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damages do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const uint32_t errors = l0_error_count();
        EXPECT_FALSE(loads(bytes, dir)) << c.what;
        EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_error_in_loading_rir) << c.what;
        EXPECT_EQ(l0_error_count(), errors + 1) << c.what;
    }
}

TEST(RulesFile, GroupsOfAStudyWithoutNamedGroups)
{
    Model m;
    EXPECT_EQ(m.tables.group_index(m.names.find("SANS_NOM")), 1u);
    EXPECT_EQ(m.tables.group_index(m.names.find("TOUT")), 2u);
    std::vector<uint32_t> set;
    m.tables.add_group_to_set(m.names.find("SANS_NOM"), set);
    m.tables.add_group_to_set(m.names.find("TOUT"), set);
    // Adding a group twice leaves it once in the set.
    m.tables.add_group_to_set(m.names.find("TOUT"), set);
    EXPECT_EQ(set, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(m.tables.group_set_index(set), 1u);
    // An empty set is answered with set 1, not with a new one.
    EXPECT_EQ(m.tables.group_set_index({}), 1u);

    m.tables.groups.push_back({{}, m.s("G"), 0});
    std::vector<uint32_t> named;
    m.tables.add_group_to_set(m.names.find("TOUT"), named);
    m.tables.add_group_to_set(m.names.find("G"), named);
    // The first call enters the new set, number 2, and notes it in its groups. The second finds it
    // again: a repeated entry would show as a further number in the lists checked below.
    EXPECT_EQ(m.tables.group_set_index(named), 2u);
    EXPECT_EQ(m.tables.group_set_index(named), 2u);
    EXPECT_EQ(m.tables.groups[1].sets, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(m.tables.groups[2].sets, (std::vector<uint32_t>{2}));
    EXPECT_EQ(m.tables.groups[0].sets, (std::vector<uint32_t>{1}));
    EXPECT_EQ(m.tables.find_stage(m.names.find("E1")), 1u);
    EXPECT_EQ(m.tables.object_index(m.names.find("o1")), 1u);
    EXPECT_NE(m.tables.find_attribute(m.tables.objects[0], m.names.find("c")), nullptr);
    EXPECT_EQ(m.tables.systems.index_of(m.names.find("sys")), 1u);
}

TEST(RulesFile, UnwritableFileIsReported)
{
    Model m;
    TempDir dir;
    const uint32_t errors = l0_error_count();
    // The folder does not exist, so opening fails; the cases below fail later, at writing, and
    // report another key.
    EXPECT_FALSE(m.tables.write_file(dir.file("no/such/folder/model.rir").c_str()));
    EXPECT_STREQ(l0_last_key(), msg::ALL_file_cant_be_open);
    EXPECT_EQ(l0_error_count(), errors + 1);

    // The full device, then a full disk: opened, then every byte refused; a
    // regular file left incomplete is removed.
    EXPECT_FALSE(m.tables.write_file("/dev/full"));
    EXPECT_STREQ(l0_last_key(), msg::ALL_error_in_create_file);
    EXPECT_EQ(l0_error_count(), errors + 2);
    struct stat st;
    // Removing the incomplete output must stop at regular files: the device itself has to survive.
    EXPECT_TRUE(test_common::full_device_intact());

    test_common::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::string full = disk.file("model.rir");
    EXPECT_FALSE(m.tables.write_file(full.c_str()));
    EXPECT_STREQ(l0_last_key(), msg::ALL_error_in_create_file);
    EXPECT_EQ(l0_error_count(), errors + 3);
    // lstat fails when the path is gone, which is what the removal should leave.
    EXPECT_NE(::lstat(full.c_str(), &st), 0);
}

TEST(RulesFile, LoadingErrorIsARegisteredRecord)
{
    const ERROR_MESSAGE& r = level0_catalogue.record(msg::TLMSEQ_error_in_loading_rir);
    EXPECT_EQ(r.severity, 6);
    EXPECT_STREQ(r.texts[1], "Error during loading of the RIR file.");
}

TEST(RulesFile, LoadsAndEvaluatesExpressionsOfAnyDepth)
{
    // A sum of 100 000 terms nested on either side, as an expansion over that
    // many objects compiles: loaded, then evaluated as read (expression
    // operands) and once resolved (instruction references and places).
    TempDir dir;
    const uint32_t depth = 100000;
    for (bool left : {true, false}) {
        Model m;
        // Added after the model's own 12 instructions. The 0.0 is followed by 99 999 additions of
        // 1.0, so the sum is depth - 1, exact in a double.
        uint32_t top = m.tables.instructions.add(ins(OPC_REAL_ACCESS, real(0.0)));
        for (uint32_t d = 2; d <= depth; ++d)
            top = m.tables.instructions.add(left ? ins(OPC_REAL_PLUS, expr(top), real(1.0))
                                                 : ins(OPC_REAL_PLUS, real(1.0), expr(top)));
        m.tables.objects[0].attributes[0].initial = top;
        const std::string path = dir.file("deep.rir");
        ASSERT_TRUE(m.tables.write_file(path.c_str()));
        TLM_RUNTIME_MODEL model;
        ASSERT_TRUE(tlm_load_rules_file(model, path.c_str())) << model.load_failure();
        model.expressions = model.loaded;
        model.layout_values();
        TLM_VALUE v;
        // Instructions are numbered from 1, so the count is also the number of the last one, the
        // top of the chain.
        EXPECT_EQ(model.initial_values.value_of_expression(v, model.loaded.count()).real, depth - 1.0);
        model.expressions.resolve_operands(true);
        EXPECT_EQ(model.initial_values.value_of_expression(v, model.loaded.count()).real, depth - 1.0);
    }
}

// The refusal names the limit and the first instruction past it, before
// the loading error.
TEST(RulesFile, RefusesExpressionsThatWouldTakeExponentialTime)
{
    TempDir dir;
    std::ostringstream said;
    // The catalogue is shared by the whole program, so its stream and language are kept here and
    // put back at the end.
    std::ostream* saved_stream = level0_catalogue.stream;
    const unsigned saved_language = l0_language();
    level0_catalogue.stream = &said;
    l0_set_language(2);
    for (uint32_t doublings : {3u, 60u}) {
        said.str("");
        Model m;
        // Each instruction adds the previous one to itself: evaluating the
        // instruction of d doublings visits 2^(d+1) - 1 instructions.
        uint32_t top = m.tables.instructions.add(ins(OPC_REAL_ACCESS, real(1.0)));
        // The model has 12 instructions, so this is number 13. With 60 doublings top is 73 and the
        // limit 65609: number 28 visits 2^16 - 1 = 65535 and passes, number 29 visits 131071 and
        // is the one reported.
        const uint32_t first = top;
        for (uint32_t d = 0; d < doublings; ++d)
            top = m.tables.instructions.add(ins(OPC_REAL_PLUS, expr(top), expr(top)));
        m.tables.objects[0].attributes[0].initial = top;
        const std::string path = dir.file("shared.rir");
        ASSERT_TRUE(m.tables.write_file(path.c_str()));
        TLM_RUNTIME_MODEL model;
        // Three doublings visit 15 instructions and load; sixty are refused while loading, before
        // anything is evaluated.
        EXPECT_EQ(tlm_load_rules_file(model, path.c_str()), doublings == 3u) << doublings;
        if (doublings == 3u) {
            EXPECT_EQ(said.str(), "");
            continue;
        }
        // 2^17 - 1 visits are the first past the limit of top + 65536.
        const std::string limit = "Instruction " + std::to_string(first + 16) +
                                  " of the RIR file reuses its sub-expressions so often that one "
                                  "evaluation would visit more than " +
                                  std::to_string(top + 65536) +
                                  " instructions (limit: the file's number of instructions plus 65536).";
        const size_t at = said.str().find(limit);
        EXPECT_NE(at, std::string::npos) << said.str();
        // Searching from the position of the first message checks the order as well as the
        // presence.
        EXPECT_NE(said.str().find("Error during loading of the RIR file.", at), std::string::npos)
            << said.str();
    }
    level0_catalogue.stream = saved_stream;
    l0_set_language(saved_language);
}
