// The escaped one-record-per-line files that the PHP oracle scripts write:
// "\\", tab, CR and LF inside a field are written "\\\\", "\\t", "\\r", "\\n".
#pragma once

#include <string>
#include <string_view>

namespace quorvale::testing {

inline std::string UnescapeField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char c = s[++i];
        out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    }
    return out;
}

inline std::string EscapeField(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace quorvale::testing
