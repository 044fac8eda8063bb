// Writing the compiled rules file from TLM_COMPILED_TABLES, the section
// bookkeeping shared with the reader, and the operations the instantiation
// uses to fill the tables (groups, group sets, stages, objects).
#include "level0/engine/tlm_compiled.h"

#include <algorithm>

#include "level0/engine/l0_services.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_names.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"
#include "support/text/tlm_symbol.h"

// --------------------------------------------------------------- sections

void TLM_SECTION_FILE::write_header()
{
    stream_.seek_write(0, std::ios_base::beg);
    // The words 3, 2, 2 are the ones read_header demands. The directory follows, one start and one
    // length of 32 bits per section.
    stream_.write_u32(3).write_u32(2).write_u32(2).write_u32(TLM_SECTION_COUNT);
    for (const TLM_SECTION& s : sections_)
        stream_.write_u32(static_cast<uint32_t>(s.start)).write_u32(static_cast<uint32_t>(s.length));
}

void TLM_SECTION_FILE::mark_start(unsigned section)
{
    sections_[section].start = static_cast<std::streamoff>(stream_.tell_write());
}

void TLM_SECTION_FILE::set_length(unsigned section)
{
    // Must follow mark_start of the same section with only that section's bytes written between: a
    // start of 100 and a write position of 148 give a length of 48.
    sections_[section].length = static_cast<std::streamoff>(stream_.tell_write()) - sections_[section].start;
}

bool TLM_SECTION_FILE::read_header()
{
    if (!stream_.seek_read(BINFILE::position(12)))
        return false;
    if (!stream_.seek_read(BINFILE::position(0)))
        return false;
    // Measured from the start of the file, because section starts are absolute positions.
    const uint64_t size = stream_.remaining();
    uint32_t magic[3] = {0, 0, 0}, count = 0;
    stream_.read_u32(magic[0]).read_u32(magic[1]).read_u32(magic[2]).read_u32(count);
    if (!stream_.ok() || magic[0] != 3 || magic[1] != 2 || magic[2] != 2)
        return false;
    for (TLM_SECTION& s : sections_) {
        int32_t start = 0, length = 0;
        stream_.read_i32(start).read_i32(length);
        // Negative values are refused before the casts, which would turn them into huge ones, and
        // the sum is made in 64 bits so that it cannot wrap. In a file of 1000 bytes, start 900
        // with length 200 reaches 1100 and is refused.
        if (!stream_.ok() || start < 0 || length < 0 ||
            static_cast<uint64_t>(start) + static_cast<uint64_t>(length) > size)
            return false;
        // Entries are stored as they are read, so a failure further on leaves the directory partly
        // filled; it is to be used only after a true result.
        s.start = start;
        s.length = length;
    }
    return true;
}

bool TLM_SECTION_FILE::seek_section(unsigned section)
{
    return stream_.seek_read(BINFILE::position(sections_[section].start));
}

// ------------------------------------------------------ attribute flags

uint8_t TLM_ATTRIBUTE_FLAGS::byte() const
{
    // Bits 7-5 hold the kind, 4-2 the domain plus 1, bit 1 variable and bit 0 reinitialised. The
    // added 1 lets domain -1 be stored as 0, so domains -1 to 6 fit. Kind 2, domain 3, variable,
    // not reinitialised gives 64 + 16 + 2 = 82.
    return static_cast<uint8_t>(((kind & 7u) << 5) | (((static_cast<uint32_t>(domain) + 1u) & 7u) << 2) |
                                ((variable ? 1u : 0u) << 1) | (reinitialised ? 1u : 0u));
}

TLM_ATTRIBUTE_FLAGS TLM_ATTRIBUTE_FLAGS::of_byte(uint8_t byte)
{
    TLM_ATTRIBUTE_FLAGS f;
    f.kind = static_cast<ATTRIBUTE_KIND>(byte >> 5);
    // Takes off the 1 that byte() added: for 82, (82 >> 2) & 7 is 4, hence domain 3.
    f.domain = static_cast<int32_t>((byte >> 2) & 7u) - 1;
    f.variable = ((byte >> 1) & 1u) != 0;
    f.reinitialised = (byte & 1u) != 0;
    return f;
}

// ------------------------------------------------------------ the writer

namespace {

void write_list(BINFILE& out, const std::vector<uint32_t>& list)
{
    // The count goes first, then the words: the layout that SECTION_READER::list reads back.
    out.write_u32(static_cast<uint32_t>(list.size()));
    for (uint32_t v : list)
        out.write_u32(v);
}

void write_list(BINFILE& out, const std::deque<uint32_t>& list)
{
    out.write_u32(static_cast<uint32_t>(list.size()));
    for (uint32_t v : list)
        out.write_u32(v);
}

uint8_t attribute_flags(const TLM_COMPILED_ATTRIBUTE& a)
{
    return TLM_ATTRIBUTE_FLAGS{a.kind, static_cast<int32_t>(a.domain), a.variable != 0, a.reinitialised != 0}
        .byte();
}

void write_equations(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.systems.size()));
    for (const TLM_MODEL_SYSTEM& s : t.systems) {
        out.write_u32(s.name).write_u32(s.label);
        write_list(out, s.equations);
    }
    out.write_u32(static_cast<uint32_t>(t.equations.size()));
    for (const TLM_COMPILED_EQUATION& e : t.equations) {
        out.write_u32(e.name).write_u32(e.object).write_u32(e.label).write_u32(e.kind);
        // The number of terms closes the fixed part of seven words, and each term adds three: an
        // equation of two terms takes 28 + 24 = 52 bytes.
        out.write_u32(e.condition).write_u32(e.rhs).write_u32(static_cast<uint32_t>(e.terms.size()));
        for (const TLM_COMPILED_TERM& term : e.terms)
            out.write_u32(term.object).write_u32(term.attribute).write_u32(term.coefficient);
    }
}

void write_affectations(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.affectations.size()));
    for (const TLM_AFFECTATION& a : t.affectations) {
        // Three zero bytes stand for the unused field, so the record keeps the 16 bytes of
        // TLM_AFFECTATION.
        out.write_uchar(a.kind).write_uchar(0).write_uchar(0).write_uchar(0);
        out.write_u32(a.object).write_u32(a.attribute).write_u32(a.value);
    }
}

void write_objects(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.objects.size()));
    for (const TLM_COMPILED_OBJECT& o : t.objects) {
        out.write_u32(o.name).write_u32(o.type).write_u32(o.description);
        out.write_u32(static_cast<uint32_t>(o.attributes.size()));
        for (const TLM_COMPILED_ATTRIBUTE& a : o.attributes) {
            out.write_u32(a.name).write_u32(a.label).write_u32(a.initial).write_uchar(attribute_flags(a));
            // The value list exists just for enumerated domains, so a reader must decode the flag
            // byte before it knows whether a list follows. An attribute takes 13 bytes, and an
            // enumerated one with three values 13 + 4 + 12 = 29.
            if (a.domain == DOMAIN_ENUMERATED)
                write_list(out, a.values);
        }
        out.write_u32(static_cast<uint32_t>(o.interfaces.size()));
        for (const TLM_COMPILED_INTERFACE& i : o.interfaces) {
            out.write_u32(i.name);
            write_list(out, i.objects);
        }
    }
}

void write_stages(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.stages.size()));
    for (const TLM_COMPILED_STAGE& s : t.stages) {
        out.write_u32(s.condition).write_u32(s.turn_limit).write_u32(s.label);
        write_list(out, s.names);
        write_list(out, s.rules);
    }
}

void write_inter_rules(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.inter_rules.size()));
    for (const TLM_COMPILED_INTER_RULE& r : t.inter_rules) {
        out.write_u32(r.name)
            .write_u32(r.object)
            .write_u32(r.label)
            .write_u32(r.group_set)
            .write_u32(r.condition);
        // Both lists are written even when empty, an empty one as a count of 0, so the record
        // needs no flag for a missing else part.
        write_list(out, r.then_list);
        write_list(out, r.else_list);
    }
}

void write_occur_rules(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.occur_rules.size()));
    for (const TLM_COMPILED_OCCUR_RULE& r : t.occur_rules) {
        out.write_u32(r.name)
            .write_u32(r.object)
            .write_u32(r.label)
            .write_u32(r.group_set)
            .write_u32(r.condition);
        // The transition count must precede the records: each transition varies in length with its
        // two lists.
        out.write_u32(r.law).write_u32(static_cast<uint32_t>(r.transitions.size()));
        for (const TLM_COMPILED_TRANSITION& tr : r.transitions) {
            // The kind is widened to a full 32-bit word here, unlike the one-byte kind of an
            // affectation.
            out.write_u32(tr.name).write_u32(tr.label).write_u32(static_cast<uint32_t>(tr.kind));
            write_list(out, tr.parameters);
            write_list(out, tr.affectations);
        }
    }
}

void write_groups(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.groups.size()));
    for (const TLM_COMPILED_GROUP& g : t.groups) {
        out.write_u32(g.name).write_u32(g.label);
        write_list(out, g.sets);
    }
}

void write_group_sets(const TLM_COMPILED_TABLES& t, BINFILE& out)
{
    out.write_u32(static_cast<uint32_t>(t.group_sets.size()));
    for (const std::vector<uint32_t>& s : t.group_sets)
        write_list(out, s);
}

// Writes every table section in file order, each one marked and measured
// in the directory. A model file also holds the session and the target
// sections (both written empty); the parser's own file has neither.
void write_table_sections(TLM_COMPILED_TABLES& t, TLM_SECTION_FILE& file, bool model_file)
{
    BINFILE& out = file.stream();
    // Marks the start, runs the body and measures what it wrote. A body that writes nothing still
    // gets a directory entry, with its start at the current position and length 0.
    auto section = [&](unsigned n, auto&& body) {
        file.mark_start(n);
        body();
        file.set_length(n);
    };
    section(SECTION_NONE, [] {});
    section(SECTION_EQUATIONS, [&] { write_equations(t, out); });
    // Omitting the section leaves its directory entry untouched, since neither mark_start nor
    // set_length runs for it.
    if (model_file)
        section(SECTION_SESSION, [&] { out.write_u32(0); });
    section(SECTION_PARSE_EXTRA, [&] { out.write_u32(0); });
    section(SECTION_OBJECTS, [&] { write_objects(t, out); });
    section(SECTION_STAGES, [&] { write_stages(t, out); });
    section(SECTION_INTER_RULES, [&] { write_inter_rules(t, out); });
    section(SECTION_OCCUR_RULES, [&] { write_occur_rules(t, out); });
    section(SECTION_AFFECTATIONS, [&] { write_affectations(t, out); });
    section(SECTION_GROUPS, [&] { write_groups(t, out); });
    section(SECTION_GROUP_SETS, [&] { write_group_sets(t, out); });
    section(SECTION_INSTRUCTIONS, [&] { t.instructions.write(out); });
    // The symbol table is dereferenced without a test, so tables to be written need a non-null
    // names pointer.
    section(SECTION_NAMES, [&] { t.names->write(out); });
    if (model_file)
        section(SECTION_TARGETS, [&] { out.write_u32(0); });
}

} // namespace

bool write_compiled_model(TLM_COMPILED_TABLES& t, TLM_SECTION_FILE& file)
{
    // Taken before the first write, so that errors reported earlier do not count against this
    // file.
    const uint32_t errors = l0_error_count();
    // This first header reserves the room: the sections start after it, and their positions are
    // not known yet.
    file.write_header();
    write_table_sections(t, file, true);
    // The second header has the same size and overwrites the first with the measured starts and
    // lengths. It leaves the write position just after the header, so nothing may be appended
    // afterwards without a seek.
    file.write_header();
    return file.stream().ok() && l0_error_count() == errors;
}

bool write_compiled_sections(TLM_COMPILED_TABLES& t, TLM_SECTION_FILE& file)
{
    // No header is written here; the directory of the file is filled in memory, and writing it is
    // left to the caller.
    write_table_sections(t, file, false);
    return file.stream().ok();
}

// ------------------------------------------------------ compiled tables

TLM_MODEL_SYSTEM* TLM_MODEL_SYSTEM_TAB::find(uint32_t name)
{
    for (TLM_MODEL_SYSTEM& s : *this)
        if (s.name == name)
            return &s;
    return nullptr;
}

uint32_t TLM_MODEL_SYSTEM_TAB::index_of(uint32_t name) const
{
    // Numbers are 1-based, which frees 0 to mean that no system has the name; the first of several
    // equal names is the one found.
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].name == name)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

TLM_COMPILED_TABLES::TLM_COMPILED_TABLES(SYMBOL_TAB* n) : names(n), instructions(n) {}

void TLM_COMPILED_TABLES::fill(uint32_t all, uint32_t without_name)
{
    groups.clear();
    group_sets.clear();
    // The order fixes the numbers: group 1 is the nameless group and group 2 the group of all.
    // Each lists set 1, matching the set {1, 2} added below, which group_set_index returns for an
    // empty set.
    groups.push_back({{1}, without_name, 0});
    groups.push_back({{1}, all, 0});
    group_sets.push_back({1, 2});
}

uint32_t TLM_COMPILED_TABLES::group_index(uint32_t name) const
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

void TLM_COMPILED_TABLES::add_group_to_set(uint32_t name, std::vector<uint32_t>& set) const
{
    const uint32_t g = group_index(name);
    // The set must be in ascending order on entry and stays so, without duplicates: adding group 3
    // to {2, 5} gives {2, 3, 5}. group_set_index compares sets element by element, so another
    // order would make equal sets look different.
    auto at = std::lower_bound(set.begin(), set.end(), g);
    if (at == set.end() || *at != g)
        set.insert(at, g);
}

uint32_t TLM_COMPILED_TABLES::group_set_index(const std::vector<uint32_t>& set)
{
    // An empty set stands for set 1, which fill creates; the tables must have been filled before
    // this number is used.
    if (set.empty())
        return 1;
    for (size_t i = 0; i < group_sets.size(); ++i)
        if (group_sets[i] == set)
            return static_cast<uint32_t>(i + 1);
    // Reached when no equal set exists. A reused set returns above, so its number is not added to
    // its groups a second time.
    group_sets.push_back(set);
    const uint32_t number = static_cast<uint32_t>(group_sets.size());
    for (uint32_t g : set)
        if (g >= 1 && g <= groups.size())
            groups[g - 1].sets.push_back(number);
    return number;
}

uint32_t TLM_COMPILED_TABLES::find_stage(uint32_t name) const
{
    // A stage can carry several names, and any of them finds it; the first stage holding the name
    // gives the number.
    for (size_t i = 0; i < stages.size(); ++i)
        if (std::find(stages[i].names.begin(), stages[i].names.end(), name) != stages[i].names.end())
            return static_cast<uint32_t>(i + 1);
    return 0;
}

uint32_t TLM_COMPILED_TABLES::object_index(uint32_t name) const
{
    // A linear search, whose cost grows with the list; the first object of the name wins, as in
    // LEVEL0_OBJECT_NUMBERS::find.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].name == name)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

TLM_COMPILED_ATTRIBUTE* TLM_COMPILED_TABLES::find_attribute(TLM_COMPILED_OBJECT& object, uint32_t name) const
{
    for (TLM_COMPILED_ATTRIBUTE& a : object.attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

bool TLM_COMPILED_TABLES::write_file(const char* file_name)
{
    // The content goes to a temporary path and reaches file_name through the commit in
    // close_rules_file, so a failure before that leaves an existing file as it was.
    TEMPORARY_OUTPUT output(file_name);
    BINFILE out;
    if (!output.ready() || !out.open_write(output.path())) {
        l0_report(msg::ALL_file_cant_be_open, file_name);
        return false;
    }
    // Read before writing starts: close_rules_file compares against this count, so an error
    // reported during the write discards the output.
    const uint32_t errors = l0_error_count();
    TLM_SECTION_FILE file(out);
    // The result is not tested here, because close_rules_file decides from the error count and
    // from the closing of the stream.
    write_compiled_model(*this, file);
    return close_rules_file(out, output, errors);
}

bool close_rules_file(BINFILE& stream, TEMPORARY_OUTPUT& output, uint32_t errors)
{
    // A write that did not reach the disk (a full disk, an I/O error) leaves
    // a file that cannot be loaded: it is reported and discarded like a file
    // that drew an error, so that the rules file keeps its old content.
    if (!stream.close_written())
        l0_report(msg::ALL_error_in_create_file, output.target());
    // The count passed in must date from before the write. Any difference rejects the output,
    // whichever step reported the error.
    if (l0_error_count() != errors) {
        output.discard();
        return false;
    }
    // The commit comes after the stream is closed, so that the complete content is what replaces
    // the target.
    if (output.commit())
        return true;
    l0_report(msg::ALL_error_in_create_file, output.target());
    return false;
}
