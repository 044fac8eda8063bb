// Test helper: the answer elements that the XML writer lays out, one tab per
// level, written compactly.  "LIST(ITEM=a,ITEM(NAME=b))" stands for a LIST
// element holding an ITEM with the text a and an ITEM holding a NAME with the
// text b; an element with neither text nor children is written empty
// ("<LIST/>").  Texts may not hold ",", "(" or ")".
#pragma once

#include <string>

namespace server_test {

namespace detail {

inline std::string tree_at(const std::string& spec, size_t& at, int depth)
{
    const size_t name_end = spec.find_first_of("=(,)", at);
    const std::string name =
        spec.substr(at, name_end == std::string::npos ? std::string::npos : name_end - at);
    at = name_end == std::string::npos ? spec.size() : name_end;
    const std::string indent(static_cast<size_t>(depth), '\t');
    if (at < spec.size() && spec[at] == '=') {
        const size_t text_end = spec.find_first_of(",)", at + 1);
        const std::string text =
            spec.substr(at + 1, text_end == std::string::npos ? std::string::npos : text_end - at - 1);
        at = text_end == std::string::npos ? spec.size() : text_end;
        return indent + "<" + name + ">" + text + "</" + name + ">\n";
    }
    if (at < spec.size() && spec[at] == '(') {
        std::string out = indent + "<" + name + ">\n";
        ++at;
        while (at < spec.size() && spec[at] != ')') {
            out += tree_at(spec, at, depth + 1);
            if (at < spec.size() && spec[at] == ',')
                ++at;
        }
        ++at;
        return out + indent + "</" + name + ">\n";
    }
    return indent + "<" + name + "/>\n";
}

} // namespace detail

// The elements of the spec (several, separated by ","), as children of an
// ANSWER (two tabs deep) unless another depth is given.
inline std::string tree(const std::string& spec, int depth = 2)
{
    std::string out;
    size_t at = 0;
    while (at < spec.size()) {
        out += detail::tree_at(spec, at, depth);
        if (at < spec.size() && spec[at] == ',')
            ++at;
    }
    return out;
}

} // namespace server_test
