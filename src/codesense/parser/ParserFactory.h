// Caret recognition: what the user points at, for a caret in a PHP document.
#pragma once

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/INodeInfo.h"
#include "syntax/ast/Expressions.h"
#include "syntax/lexer/TokenInfo.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}
namespace quorvale::php::doccomments {
class DocBlock;
}

namespace quorvale::php::codesense::parser {

class TokensBuffer;

/// The recognition flags.
struct RecognitionFlags {
    /// The caret may stand just after the element.
    static constexpr int32_t AfterElement = 2;
    /// A caret on white space gives nothing.
    static constexpr int32_t NotOnBlank = 4;
    /// Completion: partial input counts, and an empty context answers when
    /// nothing in code is recognised.
    static constexpr int32_t Completion = 8;
};

/// The work of one recognition's grammar match, counted rather than timed.
struct RecognitionWork {
    int64_t Evaluations = 0;
    int64_t TokenReads = 0;
};

class ParserFactory {
public:
    ParserFactory() = delete;

    /// `position`: the caret in the text `file`'s tree was parsed from;
    /// `offset`: the caret in the buffer's text. Null when nothing is
    /// recognised. A null file fails naming "file", a negative offset naming
    /// "start". The result keeps the file's source unit alive.
    static std::shared_ptr<const ICodeSenseNodeInfo> FindNodeAt(const nodes::GlobalCodeNode* file, int32_t position,
                                                                TokensBuffer& tokens, int32_t offset, int32_t flags,
                                                                RecognitionWork* work = nullptr);

    /// `text` is the document text, `docBlock` the comment parsed at its place
    /// in it. A null text fails naming "text", a caret outside the block naming
    /// "offset". `owner` is kept by the result.
    static std::shared_ptr<const ICodeSenseNodeInfo>
    FindNodeAtPhpDoc(const CodeSenseContext& context, std::u16string_view text, const doccomments::DocBlock& docBlock,
                     int32_t offset, int32_t flags, std::shared_ptr<const void> owner = nullptr);
    /// The first word of a "#" comment.
    static std::shared_ptr<const ICodeSenseNodeInfo> FindNodeAtComment(const CodeSenseContext& context,
                                                                       std::u16string_view text, const TokenInfo& token,
                                                                       int32_t offset,
                                                                       std::shared_ptr<const void> owner = nullptr);
    /// The span of "@" and the tag name being typed at `index`, or the invalid span.
    static syntax::Span FindPhpDocKeyword(std::u16string_view text, int32_t index);
    /// A symbol after "@see" that no parsed tag covers; `textStart` is the
    /// document position of `text`.
    static std::shared_ptr<const ICodeSenseNodeInfo>
    FindSymbolAfterPhpDocSee(const CodeSenseContext& context, std::u16string_view text, int32_t textStart,
                             int32_t index, std::shared_ptr<const void> owner = nullptr);
    /// A PHPDoc reference word ("Foo", "Foo::bar", "bar()") at `wordStart`.
    static std::shared_ptr<const ICodeSenseNodeInfo> ResolveSymbolByName(const CodeSenseContext& context,
                                                                         std::u16string_view word, int32_t wordStart,
                                                                         int32_t caretInWord,
                                                                         std::shared_ptr<const void> owner = nullptr);

    /// A class name written in a single-quoted string, fully qualified, with
    /// the span from after the quote to the end of the word at the caret.
    struct QuotedTypeName {
        syntax::QualifiedName Name;
        syntax::Span Span;
    };
    static std::optional<QuotedTypeName> IsSingleQuotedTypeName(std::u16string_view text, const TokenInfo& token,
                                                                int32_t offset);
    static bool IsDollarInDoubleQuotedString(std::u16string_view text, int32_t offset, const TokenInfo& token);
    /// Whether the caret token can start a recognition.
    static bool CanMatch(std::u16string_view text, const TokenInfo& token, int32_t flags);
    /// An include path in the string at `index`: the path record, or null
    /// when the string is no path.
    static std::shared_ptr<const ICodeSenseNodeInfo> IsFilePath(const nodes::GlobalCodeNode& file, TokensBuffer& tokens,
                                                                std::u16string_view text, int32_t index, int32_t offset,
                                                                int32_t flags);
    /// The string at `index` read as a path below `base` (a folder, or "~"
    /// and a path kind the frameworks know); null when it is no string.
    static std::shared_ptr<const ICodeSenseNodeInfo> TryMatchFilePath(const nodes::GlobalCodeNode& file,
                                                                      TokensBuffer& tokens, std::u16string_view text,
                                                                      int32_t index, int32_t offset, int32_t flags,
                                                                      std::u16string base);

    /// start <= position < end, or position == end with flag 2.
    static bool IsAt(int32_t position, syntax::Span span, int32_t flags) noexcept;
    /// The magic constant a name without namespace parts spells exactly.
    static std::optional<syntax::ast::PseudoConstUse::Types> IsPseudoConstant(const syntax::QualifiedName& name);
};

} // namespace quorvale::php::codesense::parser
