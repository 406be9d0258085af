// The fixed table of short literals that the lexer and name parser hand out
// instead of new copies.
#pragma once

#include "text/SharedString.h"

#include <string_view>

namespace quorvale::php::syntax {

/// 93 literals compared exactly (ordinal). A lookup switches on the length and
/// the first character, so a miss costs a few comparisons and never hashes.
/// The literals are immortal: they are shared by every thread for the life of
/// the process.
class StringInterns {
public:
    /// The table's literal equal to `text`, or the missing string.
    static text::SharedString TryIntern(std::u16string_view text) noexcept;
    /// `TryIntern`, else a new string copied from `text`.
    static text::SharedString WithIntern(std::u16string_view text);
};

} // namespace quorvale::php::syntax
