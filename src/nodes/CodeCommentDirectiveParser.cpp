/*
 * Turns the text of a line comment into a directive: the lead-in is stripped, then the first table
 * row that matches supplies the kind and prefix, and the rest becomes the argument. `directive` is
 * written only on a match, and it carries the caller's span unchanged.
 */
#include "nodes/CodeCommentDirectiveParser.h"

#include "nodes/StringExtension.h"
#include "text/Unicode.h"

#include <array>

namespace quorvale::php::nodes {

namespace {

using quorvale::text::StringComparison;
using Def = CodeCommentDirectiveParser::DirectiveDef;

constexpr std::array<Def, 7> Directives{{
    {u"phpcs:", StringComparison::Ordinal, CodeCommentDirective::CodeSniffer, false},
    {u"@phpstan-ignore", StringComparison::Ordinal, CodeCommentDirective::PhpStanIgnore, true},
    {u"region", StringComparison::OrdinalIgnoreCase, CodeCommentDirective::RegionStart, true},
    {u"endregion", StringComparison::OrdinalIgnoreCase, CodeCommentDirective::RegionEnd, true},
    {u"@formatter:", StringComparison::Ordinal, CodeCommentDirective::Formatter, false},
    {u"@php-format", StringComparison::Ordinal, CodeCommentDirective::Formatter, true},
    {u"@php-formatter:", StringComparison::Ordinal, CodeCommentDirective::Formatter, false},
}};

bool Matches(const Def& def, std::u16string_view text) {
    if (def.WholeWord)
        return ::php::kestrune::language::nodes::StringExtension::StartsWithWord(text, def.Prefix, def.Comparison);
    if (text.size() < def.Prefix.size())
        return false;
    // The prefixes matched as a start are all compared ordinally.
    return text.substr(0, def.Prefix.size()) == def.Prefix;
}

} // namespace

bool CodeCommentDirectiveParser::TryParser(std::u16string_view commentText, syntax::Span commentSpan,
                                           CodeCommentDirective& directive) {
    std::size_t start = 0;
    // Markers and blanks may mix in any order, so `//region A` and `# region A` both leave `region
    // A`.
    while (start < commentText.size() && (commentText[start] == u'/' || commentText[start] == u'#' ||
                                          commentText[start] == u' ' || commentText[start] == u'\t'))
        ++start;
    std::u16string_view text = commentText.substr(start);
    // The shortest prefix has six characters, so this early exit loses no directive.
    if (text.size() < 4)
        return false;
    for (const Def& def : Directives) {
        if (!Matches(def, text))
            continue;
        std::u16string_view argument = text.substr(def.Prefix.size());
        // The empty test guards `front()` and `back()` when the comment is only a prefix. For
        // `region Setup`, the remainder ` Setup` is trimmed to `Setup`.
        if (!argument.empty() &&
            (quorvale::text::IsWhiteSpace(argument.front()) || quorvale::text::IsWhiteSpace(argument.back())))
            argument = quorvale::text::TrimWhiteSpace(argument);
        directive = CodeCommentDirective{std::u16string(def.Prefix), std::u16string(argument), def.Kind, commentSpan};
        return true;
    }
    return false;
}

} // namespace quorvale::php::nodes
