// The selection flags of the XML writers of knowledge-base items: which facets
// of an item its element holds.  One set of bits serves every item, so that a
// writer passes its flags down to the items it holds.
//
//   8, 16, 32   EDITION, ROLE, LABEL of the characteristics (tlm1_characteristic.h)
//   64          KIND of interface definitions; DOMAIN of attributes and constants
//   128         CARDINALITY_MIN and _MAX of interface definitions; REINIT of attributes
//   0x100       DEFAULT: the verified value
//   0x200       DEFAULT: the instantiated value, else the verified, else the source one
//   0x400       DO_VAL: the value given for the study
//   0x800       reliability data: the default model and the model uses
//   0x1000      reliability data: groups, condition and replaced failure
#pragma once

#include <cstdint>

#include "level1/kb/tlm1_characteristic.h"

inline constexpr uint32_t XML_KIND = 64;
inline constexpr uint32_t XML_VARIABLE_DOMAIN = 64;
inline constexpr uint32_t XML_CARDINALITY = 128;
inline constexpr uint32_t XML_VARIABLE_REINIT = 128;
inline constexpr uint32_t XML_VERIFIED_VALUE = 0x100;
inline constexpr uint32_t XML_INSTANTIATED_VALUE = 0x200;
inline constexpr uint32_t XML_STUDY_VALUE = 0x400;
inline constexpr uint32_t XML_FIAB_MODELS = 0x800;
inline constexpr uint32_t XML_FIAB_GROUP_COND = 0x1000;
// What the type writers and the interface list pass for interfaces.
inline constexpr uint32_t XML_INTERFACE_ALL = 504;

// The member selection of write_xml_contents (level1/io/kb_xml_writer.h), a flags word of its own.
inline constexpr uint32_t XML_TYPOBJ_OWN_ONLY = 0x10;   // only members not inherited
inline constexpr uint32_t XML_TYPOBJ_STUDY_ONLY = 0x20; // only variables given a study value
inline constexpr uint32_t XML_TYPOBJ_VARIABLES = 0x40;  // variables other than failures
inline constexpr uint32_t XML_TYPOBJ_FAILURES = 0x80;   // failures
inline constexpr uint32_t XML_TYPOBJ_INTER_RULES = 0x200;
inline constexpr uint32_t XML_TYPOBJ_OCCUR_RULES = 0x400;
inline constexpr uint32_t XML_TYPOBJ_EQUATIONS = 0x800;
// What the type element passes: every own member.
inline constexpr uint32_t XML_TYPE_CONTENTS = 4056;
inline constexpr uint32_t XML_TYPE_VARIABLES = 7160;
