/*
 * Lexes a PHP text and turns its comment tokens into to-do entries. CollectToDoLocations walks the
 * tokens and hands each comment, with its start offset, to one of three readers chosen by the
 * comment's form: doc, line or block. The readers keep no state between calls and append to the
 * caller's list. What they find inside a comment is shifted by that start, so the spans are
 * offsets in the whole text.
 */
#include "services/ToDoProvider.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/SimpleTags.h"
#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"

namespace quorvale::languageserver::services {

namespace {

using quorvale::php::syntax::Span;
using quorvale::php::syntax::Tokens;
namespace text = quorvale::text;

bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsDecimalDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

std::u16string Trimmed(std::u16string_view text) { return std::u16string(text::TrimWhiteSpace(text)); }

/// `# todo: text` and `// @TODO text`: the marker right after the comment's
/// opening and white space.
void LineComment(std::u16string_view comment, int32_t start, std::vector<ToDoEntry>& into) {
    std::size_t at = 0;
    while (at < comment.size() && (comment[at] == u'/' || comment[at] == u'#' || text::IsWhiteSpace(comment[at])))
        ++at;
    const std::size_t markerStart = at;
    if (at < comment.size() && comment[at] == u'@')
        ++at;
    while (at < comment.size() && IsAsciiLetter(comment[at]))
        ++at;
    std::u16string_view marker = comment.substr(markerStart, at - markerStart);
    const std::u16string_view word = marker.starts_with(u'@') ? marker.substr(1) : marker;
    if (!text::EqualsIgnoreAsciiCase(word, u"todo"))
        return;
    std::size_t markerEnd = at;
    if (markerEnd < comment.size() && comment[markerEnd] == u':')
        ++markerEnd;
    ToDoEntry entry;
    entry.Location = Span(start, static_cast<int32_t>(comment.size()));
    entry.Tag = std::u16string(marker);
    entry.TagSpan = Span(start + static_cast<int32_t>(markerStart), static_cast<int32_t>(markerEnd - markerStart));
    entry.Content = Trimmed(comment.substr(markerEnd));
    into.push_back(std::move(entry));
}

/// Each line of a block comment that starts (after " ", tab, "/" and "*")
/// with "todo" or "@todo" not followed by a letter or digit.
void BlockComment(std::u16string_view comment, int32_t start, std::vector<ToDoEntry>& into) {
    std::size_t lineStart = 0;
    // The start may equal the size when the text ends in a line break. The last line is then
    // empty, and the check at the end of the body leaves the loop.
    while (lineStart <= comment.size()) {
        std::size_t lineEnd = comment.find_first_of(u"\r\n", lineStart);
        if (lineEnd == std::u16string_view::npos)
            lineEnd = comment.size();
        const std::u16string_view line = comment.substr(lineStart, lineEnd - lineStart);
        std::size_t at = 0;
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t' || line[at] == u'/' || line[at] == u'*'))
            ++at;
        const std::u16string_view rest = line.substr(at);
        std::size_t prefix = 0;
        if (rest.size() >= 5 && rest[0] == u'@' && text::EqualsIgnoreAsciiCase(rest.substr(1, 4), u"todo"))
            prefix = 5;
        else if (rest.size() >= 4 && text::EqualsIgnoreAsciiCase(rest.substr(0, 4), u"todo"))
            prefix = 4;
        if (prefix && (rest.size() == prefix || (!IsAsciiLetter(rest[prefix]) && !text::IsLetter(rest[prefix]) &&
                                                 !IsDecimalDigit(rest[prefix])))) {
            ToDoEntry entry;
            entry.Location = Span(start, static_cast<int32_t>(comment.size()));
            entry.Tag = std::u16string(rest.substr(0, prefix));
            // Three offsets add up: the comment's in the text, the line's in the comment, and the
            // marker's in the line.
            entry.TagSpan = Span(start + static_cast<int32_t>(lineStart + at), static_cast<int32_t>(prefix));
            std::u16string_view content = rest.substr(prefix);
            // The comment's own end is no part of the text.
            if (lineEnd == comment.size() && content.ends_with(u"*/"))
                content.remove_suffix(2);
            entry.Content = Trimmed(content);
            into.push_back(std::move(entry));
        }
        if (lineEnd == comment.size())
            break;
        // "\r\n" is one line break and is stepped over as a whole; a lone "\r" or "\n" takes one
        // unit.
        lineStart = lineEnd + (comment[lineEnd] == u'\r' && lineEnd + 1 < comment.size() && comment[lineEnd + 1] == u'\n'
                                   ? 2
                                   : 1);
    }
}

// Parses the comment and follows its chain of tags, picking the to-do tags by their type. The
// block is given the comment's place in the whole text, so tag spans are absolute, and the start
// is subtracted again before the name is cut out of the comment.
void DocComment(std::u16string_view comment, int32_t start, std::vector<ToDoEntry>& into) {
    quorvale::php::doccomments::DocBlock block(Span(start, static_cast<int32_t>(comment.size())), comment);
    for (const auto* tag = block.Entries(); tag; tag = tag->NextTag()) {
        if (!dynamic_cast<const quorvale::php::doccomments::TodoTag*>(tag))
            continue;
        ToDoEntry entry;
        entry.Location = tag->NameSpan();
        // As written: the catalogue knows the tag by its lower-case name.
        const Span name = tag->NameSpan();
        entry.Tag = std::u16string(comment.substr(static_cast<std::size_t>(name.Start() - start),
                                                  static_cast<std::size_t>(name.Length())));
        entry.TagSpan = tag->NameSpan();
        entry.Content = Trimmed(tag->Text().ToU16String());
        into.push_back(std::move(entry));
    }
}

} // namespace

void ToDoProvider::CollectToDoLocations(std::u16string_view text, quorvale::php::syntax::LanguageFeatures features,
                                        std::vector<ToDoEntry>& into) {
    // A cheap search first, so that a text without the word is never lexed.
    if (!text::ContainsIgnoreAsciiCase(text, u"todo"))
        return;
    // The plain lexer, not the editor's line-wise token buffer: a comment
    // over several lines must come as one token.
    quorvale::php::syntax::Lexer lexer(text, {}, nullptr, features);
    for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END;) {
        if (token != Tokens::T_DOC_COMMENT && token != Tokens::T_COMMENT)
            continue;
        const Span span = lexer.TokenPosition();
        std::u16string_view comment =
            text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
        if (token == Tokens::T_DOC_COMMENT) {
            DocComment(comment, span.Start(), into);
        } else if (comment.size() >= 5 && (comment.starts_with(u"#") || comment.starts_with(u"//"))) {
            // The lexer gives a line comment its line break; the editor's
            // range ends with the comment's text.
            while (!comment.empty() && (comment.back() == u'\n' || comment.back() == u'\r'))
                comment.remove_suffix(1);
            LineComment(comment, span.Start(), into);
        } else if (comment.size() >= 6 && comment.starts_with(u"/*") &&
                   text::ContainsIgnoreAsciiCase(comment, u"todo")) {
            BlockComment(comment, span.Start(), into);
        }
    }
}

} // namespace quorvale::languageserver::services
