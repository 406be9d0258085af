// Splits the free text of a doc comment into display tokens: plain text, bold
// and italic boundaries, list items, rules, inline code, code blocks, links.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::doccomments {

enum class DocBlockTextTokenKind : int32_t {
    PlainText = 0,
    Hidden = 1,
    HorizontalRule = 2,
    ListItem = 3,
    InlineCode = 4,
    CodeBlock = 5,
    Link = 6,
    See = 7,
    BoldStart = 8,
    BoldEnd = 9,
    ItalicStart = 10,
    ItalicEnd = 11,
};

struct DocBlockTextToken {
    /// Absent for tokens that only mark a boundary.
    std::optional<std::u16string> Text;
    /// Only for `CodeBlock`.
    std::optional<std::u16string> CodeLanguage;
    /// Only for `Link` and `See`.
    std::optional<std::u16string> Target;
    DocBlockTextTokenKind Kind = DocBlockTextTokenKind::PlainText;
    /// Relative to the parsed text.
    syntax::Span Span{};
};

/// Stateless; any number of threads may parse at once. Malformed markup stays
/// visible as plain text. The two patterns are matched by hand-written
/// matchers with the meaning the regular expressions have under PCRE's
/// caseless Unicode mode, in linear time: an unclosed «{@link» costs one scan.
class DocBlockTextParser {
public:
    struct HtmlTag {
        std::u16string TagName;
        /// Only code fences fill it, with the key "lang".
        std::optional<std::map<std::u16string, std::u16string>> Attributes;
        syntax::Span Span{};
    };
    using TagHandler = std::function<void(const HtmlTag& open, const HtmlTag& close)>;

    /// The tokens in text order; an empty text gives none.
    static std::vector<DocBlockTextToken> Parse(std::u16string_view text);
    /// Reports every recognised element as (opening tag, closing tag).
    static void HtmlTags(std::u16string_view text, const TagHandler& handler);
    /// The longest run of letters at `position`.
    static bool ConsumeIdentifier(std::u16string_view text, int32_t& position, std::u16string& name);

    /// One match of the inline link/see tag pattern: the whole match and
    /// groups 1 to 3 (each as a span of the text).
    struct InlineTagMatch {
        syntax::Span Whole, Name, Target, Description;
    };
    /// Every non-overlapping match, left to right.
    static std::vector<InlineTagMatch> MatchInlineTags(std::u16string_view text);
    static std::vector<syntax::Span> MatchUrls(std::u16string_view text);
};

} // namespace quorvale::php::doccomments
