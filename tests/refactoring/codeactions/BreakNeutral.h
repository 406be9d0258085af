// Generated code is compared with its line breaks as line feeds, whatever
// the writer uses.
#pragma once

#include "text/Utf.h"

#include <string>
#include <string_view>

namespace quorvale::php::refactoring::testing {

/// The text in UTF-8 with every CR LF pair written as LF.
inline std::string BreakNeutral(std::u16string_view text) {
    std::u16string lf;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            lf += text[i];
    return quorvale::text::Utf16ToUtf8(lf);
}

} // namespace quorvale::php::refactoring::testing
