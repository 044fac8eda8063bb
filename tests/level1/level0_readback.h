// The level-0 side of the emission tests, kept in a unit of its own: the
// compiled tables that an emission fills, their records as text, and the
// rules file written from them and read back through the level-0 loader.
// (The level-0 and level-1 headers each name the value domains, so a test
// unit includes the ones of one level only.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SYMBOL_TAB;
class TLM_COMPILED_TABLES;

namespace readback {

class LEVEL0_TABLES {
public:
    // Empty tables on the name table, with the two predefined groups named
    // by their display words.
    explicit LEVEL0_TABLES(SYMBOL_TAB& names);
    ~LEVEL0_TABLES();

    TLM_COMPILED_TABLES* get() { return tables_.get(); }

    // Each object record on a line: "name:type[:description]", then each
    // attribute as " name(kind,domain[,reinit][,=instruction])".
    std::string objects() const;
    // Each stage record on a line: its names joined by ",", then
    // " label=..." and " if=instruction" when set, and " rules=" with the rule numbers.
    std::string stages() const;
    // Each instruction on a line: "n: opcode operand operand" with the
    // operands as kind:word1:word2 (none omitted).
    std::string instructions() const;
    // Writes a rules file at the path and loads it with the level-0 loader:
    // the loaded model as level-0 text, or "refused: " and the loader's reason.
    std::string write_and_load(const std::string& path);
    // The stage records of the loaded file as "names|rules", one per line.
    std::string loaded_stages(const std::string& path);

private:
    std::unique_ptr<TLM_COMPILED_TABLES> tables_;
    SYMBOL_TAB& names_;
};

} // namespace readback
