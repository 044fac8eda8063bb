// The selection flags of the XML writers of knowledge-base items: which facets
// of an item its element holds.  One set of bits serves every item, so that a
// writer passes its flags down to the items it holds.
#pragma once

#include <cstdint>

#include "level1/kb/tlm1_characteristic.h" // XML_EDITION 8, XML_ROLE 16, XML_LABEL 32

enum : uint32_t {
    XML_KIND = 64,                  // KIND of interface definitions
    XML_VARIABLE_DOMAIN = 64,       // DOMAIN of attributes and constants
    XML_CARDINALITY = 128,          // CARDINALITY_MIN and _MAX of interface definitions
    XML_VARIABLE_REINIT = 128,      // REINIT of attributes
    XML_VERIFIED_VALUE = 0x100,     // DEFAULT: the verified value
    XML_INSTANTIATED_VALUE = 0x200, // DEFAULT: the instantiated value, else verified, else source
    XML_STUDY_VALUE = 0x400,        // DO_VAL: the value given for the study
    XML_FIAB_MODELS = 0x800,        // reliability data: default model and model uses
    XML_FIAB_GROUP_COND = 0x1000,   // reliability data: groups, condition, replaced failure
    // What the type writers and the interface list pass for interfaces.
    XML_INTERFACE_ALL = 504,
};
