// The forms of rendered type text that PHPStan's phpdoc-parser does not read
// although the rendering rules produce them on purpose; shared by the oracle
// tests that hand renderings to that parser.
#pragma once

#include <string>

namespace typeref_test {

// Renderings PHPStan does not read that the rendering rules produce on
// purpose; "" for any other rejection.
inline std::string KnownRejection(const std::u16string& text) {
    // The installed phpdoc-parser (1.16) reads no object shapes at all.
    if (text.find(u"object{") != std::u16string::npos)
        return "object shape";
    // PHPStan reads a constant type such as the empty string '' neither with
    // the [] suffix nor as a callable's return type.
    if (text.find(u"''[]") != std::u16string::npos || text.find(u":''") != std::u16string::npos)
        return "empty-string type before [] or as a callable's return type";
    // A generic entry without arguments renders as "Name<>".
    if (text.find(u"<>") != std::u16string::npos)
        return "generic class without arguments";
    // PHPStan wants a return type after a callable's parameter list; the
    // signature leaves a mixed return out, and the bound-$this form has none.
    for (size_t at = text.find(u"callable("); at != std::u16string::npos; at = text.find(u"callable(", at + 1)) {
        int depth = 0;
        size_t end = at + 8;
        for (; end < text.size(); ++end) {
            if (text[end] == u'(' || text[end] == u'<' || text[end] == u'{')
                ++depth;
            else if ((text[end] == u')' || text[end] == u'>' || text[end] == u'}') && --depth == 0)
                break;
        }
        if (end + 1 >= text.size() || text[end + 1] != u':')
            return "callable signature without a return type";
    }
    // Without parameters the signature reads "(callable:R)": no parameter list
    // at all. Our own PHPDoc parser reads it; PHPStan wants "callable():R".
    if (text.find(u"(callable:") != std::u16string::npos)
        return "callable signature without a parameter list";
    return {};
}

} // namespace typeref_test
