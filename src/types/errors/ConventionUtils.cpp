/*
 * Turns a diagnostic code into its override key, and an override's text into a severity number. A
 * key is the lower-cased error code behind a fixed prefix; ConventionName answers a few codes from
 * a static table and builds the rest on demand. Unknown severity words fall back to the caller's
 * default.
 */
#include "types/errors/ConventionUtils.h"

#include "types/errors/ErrorInfo.h"

#include <array>
#include <utility>

namespace quorvale::php::controlflow {

std::u16string ConventionUtils::CreateConventionName(int32_t code) {
    std::u16string name = u"php_diagnostic_";
    std::u16string errorCode = analysis::errors::ErrorInfo::GetErrorCode(code); // "PHP0406"
    // Only ASCII capitals change, so the key does not depend on the locale: 406 gives "PHP0406"
    // and then "php_diagnostic_php0406".
    for (char16_t c : errorCode)
        name += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    return name;
}

std::u16string ConventionUtils::ConventionName(int32_t code) {
    static const auto table = [] {
        constexpr std::array<int32_t, 8> codes{406, 413, 417, 418, 419, 7101, 7102, 7104};
        std::array<std::pair<int32_t, std::u16string>, codes.size()> names;
        for (size_t i = 0; i < codes.size(); ++i)
            names[i] = {codes[i], CreateConventionName(codes[i])};
        return names;
    }();
    for (const auto& [known, name] : table)
        if (known == code)
            return name;
    return CreateConventionName(code);
}

int32_t ConventionUtils::ParseSeverity(std::u16string_view value, int32_t defaultSeverity) {
    // Iterative over "a:b:c" so that a long value cannot deepen the stack.
    while (true) {
        // Tested on each pass because dropping a prefix may leave nothing: "error:" becomes empty
        // and gives the default.
        if (value.empty())
            return defaultSeverity;
        size_t colon = value.find(u':');
        if (colon == std::u16string_view::npos)
            break;
        // Other prefixes are dropped unread, so "error:warning" gives 1, while "true:false:error"
        // stops at its second part with 4.
        if (value.substr(0, colon) == u"false")
            return 4;
        value = value.substr(colon + 1);
    }
    if (value == u"silent" || value == u"none" || value == u"off" || value == u"hide" || value == u"false")
        return 4;
    if (value == u"true" || value == u"on")
        return defaultSeverity;
    if (value == u"fatalerror")
        return 3;
    if (value == u"error" || value == u"force")
        return 2;
    if (value == u"warning")
        return 1;
    if (value == u"suggestion" || value == u"autofix" || value == u"message")
        return 0;
    return defaultSeverity;
}

} // namespace quorvale::php::controlflow
