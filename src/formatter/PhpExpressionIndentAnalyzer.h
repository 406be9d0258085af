// The continuation level of a line from the tokens of its construct: bracket
// nesting, chained member accesses and array values, at most one level more
// per line.
#pragma once

#include "syntax/Tokens.h"
#include "syntax/lexer/TokenInfo.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::formatter {

/// Reads the tokens of one construct from its start up to each line's first
/// token. The reading is a state machine with an explicit stack: the state is
/// saved before the first step that looks at the previous line's first token
/// or beyond (everything before it reads the same for a later line), so each
/// line resumes there instead of reading the construct from its start again.
class PhpExpressionIndentAnalyzer {
public:
    /// Source position to output line.
    using LineOf = std::function<int32_t(int64_t)>;

    PhpExpressionIndentAnalyzer(codesense::parser::TokensBuffer* tokens, std::u16string_view text, int32_t start);

    int32_t Start() const noexcept { return start_; }
    /// The level of the line whose first token starts at `position`; a
    /// position before the last one asked starts over from the construct's start.
    int32_t GetIndentOnPos(const LineOf& lineOf, int32_t position);

    struct Token {
        syntax::Tokens Code = syntax::Tokens::END;
        int32_t Start = -1;
        int32_t Length = 0;
        syntax::TokenCategory Category = syntax::TokenCategory::Unknown;
    };
    /// The token at `index`; outside the buffer code 0 with category Unknown.
    static Token TokenAt(codesense::parser::TokensBuffer& tokens, int32_t index);
    static bool IsIgnored(const Token& token) noexcept;
    static bool IsMemberAccessOperator(syntax::Tokens code) noexcept;
    /// "(", "[", "#[" and the braces that open an interpolation.
    static bool IsOpening(syntax::Tokens code) noexcept;
    static bool IsClosing(syntax::Tokens code) noexcept;

private:
    enum class Kind : uint8_t { Expression, Member, Value };
    /// Where a frame goes on when it runs next.
    enum class Pc : uint8_t { Loop, Start, AfterCall, AfterValue };
    struct Frame {
        Kind FrameKind = Kind::Expression;
        Pc At = Pc::Loop;
        /// Expression: stop at its closing bracket; member and value: broken over lines.
        bool Flag = false;
        int32_t Depth = 0;
    };
    struct Node {
        Frame Below;
        int32_t Parent;
    };
    struct State {
        int32_t Index = 0, Indent = 0, CurrentLine = 0, StartLine = 0, Pending = 0;
        /// The highest token index looked at.
        int32_t Touched = -1;
        Frame Top;
        /// The frames below the top, in `nodes_`; -1 for none.
        int32_t Rest = -1;
        bool Running = true;
    };

    void Step(State& s);
    void StepExpression(State& s);
    void StepMember(State& s);
    void StepValue(State& s);
    void BreakIfNextStartsLine(State& s);
    void Push(State& s, Frame frame);
    void Pop(State& s);

    Token Info(State& s, int32_t index);
    /// The loop test `index < end index`; it looks at the token at index.
    bool Before(State& s);
    bool IsNewLine(const Token& token, const State& s) const;
    bool StartsNewLine(const Token& token, const State& s) const;
    syntax::Tokens Read(State& s);
    void NewLine(State& s, const Token& token);
    void SkipIgnored(State& s);
    Token PeekNextNotIgnored(State& s);
    syntax::Tokens LookbackNonWhitespaceToken(State& s);

    codesense::parser::TokensBuffer* tokens_;
    std::u16string_view text_;
    int32_t start_;
    int32_t startIndex_;
    const LineOf* lineOf_ = nullptr;
    int32_t end_ = 0;

    bool saved_ = false;
    State savedState_;
    std::size_t savedNodes_ = 0;
    int32_t savedEnd_ = -1;
    /// Frames never change once stored, so a saved state shares them.
    std::vector<Node> nodes_;
};

} // namespace quorvale::php::formatter
