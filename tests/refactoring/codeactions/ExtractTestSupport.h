// Extraction from marked snippets: what the resolver offers for a selection,
// the data-flow sets of an offered function, and the applied texts.
#pragma once

#include "refactoring/codeactions/extract/ExtractResolver.h"

#include <string>
#include <string_view>

namespace quorvale::php::refactoring::codeactions::testing {

/// "jump", "partial return", … for the counts and tables.
std::string RefusalName(extract::ExtractRefusal why);

/// "in: a, b | out: c | return | yield" for the function the selection
/// offers, "constant" for a constant, "refused: <reason>" for none.
std::string DescribeFlow(std::u16string_view snippet, const char16_t* version = nullptr);

/// Each offered action as "title => code after applying it" (without
/// "<?php\n"), one per line; "refused: <reason>" for none.
std::string DescribeExtract(std::u16string_view snippet, const char16_t* version = nullptr);

/// The replacements of the offered action as "[start,length) 'text'", one
/// per line, in the order the action gives them.
std::string DescribeReplacements(std::u16string_view snippet, bool replaceAll = false);

} // namespace quorvale::php::refactoring::codeactions::testing
