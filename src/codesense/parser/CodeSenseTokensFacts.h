// Facts about calls and arguments read backwards from the caret over the
// token buffer; every walk is bounded, so a keystroke costs the same in any
// file.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax::ast {
class Expression;
class NodeArena;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::parser {

class TokensBuffer;

class CodeSenseTokensFacts {
public:
    CodeSenseTokensFacts() = delete;

    /// How far back the argument search walks.
    static constexpr int32_t MaxBackTokens = 256;
    /// How far ahead a first-argument literal is read.
    static constexpr int32_t MaxAheadTokens = 16;

    /// The argument place: 0 a plain value or name so far, 1 a value of a
    /// top-level array literal, 2 after "=>" in one, -1 anything else.
    struct ArgumentPlace {
        /// The index of the call's "(" (or "${").
        int32_t OpenIndex = -1;
        /// The commas between the call's "(" and the caret.
        int32_t ArgumentIndex = 0;
        /// A single-quoted string that is the whole first argument, or null.
        syntax::ast::Expression* FirstArgument = nullptr;
        int32_t Place = -1;
    };

    /// Whether only an open tag (with at most one name, blanks and comments
    /// after it) stands before `offset`, near the start of the file.
    static bool IsAfterFirstOpeningTag(TokensBuffer& tokens, int32_t offset);
    /// The call around the token at `index`; literals are made in `arena`.
    static bool FindArgumentPlace(TokensBuffer& tokens, int32_t index, syntax::ast::NodeArena& arena,
                                  ArgumentPlace& place);
    /// The place within one argument whose tokens are [from, to).
    static int32_t ResolveArgumentPlace(TokensBuffer& tokens, int32_t from, int32_t to);
    /// The single-quoted string literal that is the whole argument starting
    /// at `index`, or null.
    static syntax::ast::Expression* GuessExpression(TokensBuffer& tokens, int32_t index, syntax::ast::NodeArena& arena);
    /// The name or variable just before `index` (blanks and comments
    /// skipped), or -1.
    static int32_t FindIdentifier(TokensBuffer& tokens, int32_t index);
    /// The index of the called name around `index`, or -1; in `foo((` the
    /// outer call is found.
    static int32_t FindSignatureStart(TokensBuffer& tokens, int32_t index, syntax::ast::NodeArena& arena,
                                      ArgumentPlace& place);

    struct NamedArgument {
        int32_t SignatureIndex = -1;
        int32_t ArgumentIndex = 0;
        /// Start of the name typed so far, or -1.
        int32_t NameStart = -1;
        std::u16string_view Name;
    };
    /// Whether the caret at `offset` stands where a named argument may be
    /// written (after "(" or ","), with its name when one is typed; with
    /// `colonRequired` the name must already be followed by ":".
    static bool MaybeNamedArgument(TokensBuffer& tokens, int32_t offset, bool colonRequired,
                                   syntax::ast::NodeArena& arena, NamedArgument& named);
};

} // namespace quorvale::php::codesense::parser
