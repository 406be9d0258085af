// The reader over the text of one doc comment, and the toolbox through which
// each tag reads its own arguments. Positions inside are relative to the
// comment's "/"; spans handed out are file positions.
#pragma once

#include "phpdoc/DocTokenizer.h"
#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "text/IStringTable.h"
#include "text/SharedString.h"
#include "text/Span.h"
#include "text/StringTable.h"

#include <memory>
#include <string_view>

namespace quorvale::php::syntax::ast {
class NodeArena;
}

namespace quorvale::php::doccomments {

class CommonTag;
class DocTagList;

/// One object per parse of a comment, used by one thread.
///
/// The reading operations answer false and leave `TokenizerState` as it was
/// when they cannot read what they are asked for; the text they hand out is a
/// view into `Text`.
class DocParser final : public syntax::IStringTable {
public:
    using Span = syntax::Span;

    const syntax::NamingContext* NamingContext = nullptr;
    std::u16string_view Text;
    /// Borrowed from the string tables' pool for one parse; empty for `Create`.
    syntax::StringTable::Handle StringCache;
    int32_t Offset = 0;
    DocTokenizer Tokenizer;
    DocTokenizerState TokenizerState = DocTokenizerState::Initial();
    /// Where the syntax nodes that tags build (method parameters, defaults,
    /// types) are allocated; null when nothing may build nodes.
    syntax::ast::NodeArena* Nodes = nullptr;

    DocParser() = default;
    DocParser(const DocParser&) = delete;
    DocParser& operator=(const DocParser&) = delete;

    /// A parser without naming context and string cache, starting at `state`.
    static std::unique_ptr<DocParser> Create(std::u16string_view text, int32_t offset, DocTokenizerState state);

    /// The summary and the chain of tags of one comment. The tags (and the
    /// syntax nodes they hold) belong to the returned list; `summary` is never
    /// missing.
    static std::unique_ptr<DocTagList> Parse(std::u16string_view text, int32_t offset,
                                             const syntax::NamingContext* namingContext, text::SharedString& summary);

    /// The shared string of a small fixed set of common words, or missing.
    static text::SharedString TryIntern(std::u16string_view s) noexcept;

    text::SharedString GetOrAdd(std::u16string_view s) override;
    /// The characters of a comment-relative span; a span outside the text is
    /// an argument-out-of-range error.
    std::u16string_view GetSource(Span span) const;
    Span GetSpan(Span span) const noexcept {
        return span.IsValid() ? Span(Offset + span.Start(), span.Length()) : Span::Invalid();
    }
    /// The character right after the state's token, or U+0000 at the end.
    char16_t Lookup(const DocTokenizerState& state) const noexcept;
    /// The character at the reading position, or U+0000 at the end.
    char16_t Current() const noexcept { return Lookup(TokenizerState); }

    bool TryReadIdentifier(std::u16string_view& text, Span& span);
    bool TryReadWord(std::u16string_view& text, Span& span);
    /// Exactly `word` (ordinal); consumed only on a match.
    bool TryReadWord(std::u16string_view word);
    bool Consume(const DocTokenizer::Predicate& predicate, std::u16string_view& text, Span& span);
    /// Blanks, then a balanced group; the span covers the group only.
    bool TryConsumeEnclosed(char16_t open, char16_t close, std::u16string_view& text, Span& span);
    /// Exactly the characters, with nothing in between.
    bool TryConsume(std::u16string_view characters);
    /// Blanks, then "$name" not followed by "-" or "["; the text keeps the "$".
    bool TryReadVariableName(std::u16string_view& text, Span& span);
    bool TryReadFQN(syntax::QualifiedName& name, Span& span);
    /// Free text up to the next tag that starts a line, gutters and common
    /// indentation removed, line breaks as line feeds.
    std::u16string ReadAllText(Span& span);

    bool SkipWhitespace() { return Tokenizer.TryReadWhitespace(TokenizerState); }
    /// File end of the current token.
    int32_t CurrentEnd() const noexcept { return Offset + TokenizerState.Span.End(); }

private:
    static bool Fail(std::u16string_view& text, Span& span) {
        text = {};
        span = Span::Invalid();
        return false;
    }
};

} // namespace quorvale::php::doccomments
