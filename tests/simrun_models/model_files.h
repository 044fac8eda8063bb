// Files of mevrun runs as the tests read and edit them: MATLAB version 4
// matrices read independently of the runtime's matrix-file library, and one
// value of a text input file replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/simrun/program_runner.h"

// One matrix of a MATLAB version 4 file: rows x columns doubles, column-major.
struct Matrix {
    int32_t rows = 0, columns = 0;
    std::vector<double> values;
    double at(int32_t i, int32_t j) const { return values[static_cast<size_t>(j) * rows + i]; }
};

// Reads every numeric matrix of a little-endian MATLAB version 4 file; false
// when the file is not well formed.
inline bool readMatlab4(const std::string& bytes, std::map<std::string, Matrix>* out)
{
    size_t p = 0;
    while (p < bytes.size()) {
        if (p + 20 > bytes.size())
            return false;
        int32_t header[5];
        std::memcpy(header, bytes.data() + p, 20);
        p += 20;
        const int32_t type = header[0], rows = header[1], columns = header[2], nameLength = header[4];
        if (type < 0 || type > 100 || rows < 0 || columns < 0 || header[3] != 0 || nameLength < 1)
            return false;
        if (p + static_cast<size_t>(nameLength) > bytes.size())
            return false;
        std::string name(bytes.data() + p, static_cast<size_t>(nameLength - 1));
        p += static_cast<size_t>(nameLength);
        const int32_t precision = (type / 10) % 10;
        const size_t size = precision == 0 ? 8 : precision <= 2 ? 4 : precision <= 4 ? 2 : 1;
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
        if (p + count * size > bytes.size())
            return false;
        Matrix m;
        m.rows = rows;
        m.columns = columns;
        for (size_t k = 0; k < count; ++k) {
            const char* e = bytes.data() + p + k * size;
            double v = 0;
            if (precision == 0) {
                std::memcpy(&v, e, 8);
            } else if (precision == 1) {
                float f;
                std::memcpy(&f, e, 4);
                v = f;
            } else if (precision == 2) {
                int32_t i;
                std::memcpy(&i, e, 4);
                v = i;
            } else if (precision == 5) {
                v = static_cast<unsigned char>(*e);
            } else {
                int16_t s;
                std::memcpy(&s, e, 2);
                v = s;
            }
            m.values.push_back(v);
        }
        p += count * size;
        (*out)[name] = m;
    }
    return true;
}

// Replaces the value of the first line of the input file that holds `key`.
inline void setValue(ProgramRunner& r, const std::string& key, const std::string& value)
{
    std::string text = r.file("qxin.txt");
    const size_t at = text.find("# " + key + ":");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t begin = text.rfind('\n', at) + 1;
    text.replace(begin, at - begin,
                 value + std::string(at - begin > value.size() + 1 ? at - begin - value.size() : 1, ' '));
    r.write("qxin.txt", text);
}
