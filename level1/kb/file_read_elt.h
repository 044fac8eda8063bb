// The source position that every knowledge-base item starts with: the name
// id of the file it was read from and its line (0, 0 when it was not read
// from a text).  An item's checks push it as the location of their messages.
#pragma once

#include <cstdint>

struct FILE_READ_ELT {
    uint32_t file = 0; // name id of the source file, 0 = none
    uint32_t line = 0;

    FILE_READ_ELT() = default;
    FILE_READ_ELT(uint32_t file_name, uint32_t line_number) : file(file_name), line(line_number) {}
};
