// The indentation strings that every level-1 text writer shares: the
// knowledge-base lines use the first, a variable's name line the second and
// its facet lines the third.
#pragma once

inline constexpr const char* indent_levels[5] = {"\t", "\t  ", "\t\t", "\t\t  ", "\t\t\t"};
