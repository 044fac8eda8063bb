// Test helper: the answer elements that the XML writer lays out, one tab per
// level, written compactly.  "LIST(ITEM=a,ITEM(NAME=b))" stands for a LIST
// element holding an ITEM with the text a and an ITEM holding a NAME with the
// text b; an element with neither text nor children is written empty
// ("<LIST/>").  Texts may not hold ",", "(" or ")".
#pragma once

#include <string>

namespace server_test {

namespace detail {

inline std::string tree_at(const std::string& outline, size_t& at, int depth)
{
    const size_t name_end = outline.find_first_of("=(,)", at);
    const std::string name =
        outline.substr(at, name_end == std::string::npos ? std::string::npos : name_end - at);
    at = name_end == std::string::npos ? outline.size() : name_end;
    const std::string indent(static_cast<size_t>(depth), '\t');
    if (at < outline.size() && outline[at] == '=') {
        const size_t text_end = outline.find_first_of(",)", at + 1);
        const std::string text =
            outline.substr(at + 1, text_end == std::string::npos ? std::string::npos : text_end - at - 1);
        at = text_end == std::string::npos ? outline.size() : text_end;
        return indent + "<" + name + ">" + text + "</" + name + ">\n";
    }
    if (at < outline.size() && outline[at] == '(') {
        std::string out = indent + "<" + name + ">\n";
        ++at;
        while (at < outline.size() && outline[at] != ')') {
            out += tree_at(outline, at, depth + 1);
            if (at < outline.size() && outline[at] == ',')
                ++at;
        }
        ++at;
        return out + indent + "</" + name + ">\n";
    }
    return indent + "<" + name + "/>\n";
}

} // namespace detail

// The elements of the outline (several, separated by ","), as children of an
// ANSWER (two tabs deep) unless another depth is given.
inline std::string tree(const std::string& outline, int depth = 2)
{
    std::string out;
    size_t at = 0;
    while (at < outline.size()) {
        out += detail::tree_at(outline, at, depth);
        if (at < outline.size() && outline[at] == ',')
            ++at;
    }
    return out;
}

} // namespace server_test
