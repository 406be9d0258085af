// How many line breaks stand before each token: the blank-line settings, the
// limit on blank lines, and the constructs that are to stay on one line.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/settings/FormatSettingDefinition.h"
#include "formatter/settings/IFormatSettings.h"
#include "syntax/lexer/TokenInfo.h"

#include <optional>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::syntax::ast {
class Statement;
}

namespace quorvale::php::formatter {

/// Holds the white space before a token, lets the tokens on either side ask
/// for blank lines, and prints the first request (class, rule, limit) that
/// was made; with none the white space passes as it came.
class BlankLinesLimitter final : public WrapperComposer {
public:
    BlankLinesLimitter(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                       settings::IFormatSettings* settings, codesense::parser::TokensBuffer* tokens,
                       helpers::RunTextBuffer* texts)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings), tokens_(tokens), texts_(texts) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// Counts larger than this are read as it: a count sizes the output, and
    /// any project's .editorconfig can set one.
    static constexpr int32_t MaxCount = 100;
    /// The setting's count, -1 when it requests nothing, clamped to -1..MaxCount.
    static int32_t ReadCount(settings::IFormatSettings& settings,
                             const settings::FormatSettingDefinition<settings::OptionalInt>& setting);

private:
    using Setting = settings::FormatSettingDefinition<settings::OptionalInt>;

    void OnWhiteSpace();
    void OnToken(syntax::Tokens token);
    bool Raise(int32_t& count, const Setting& setting);
    bool SetTo(int32_t& count, const Setting& setting);
    bool OpenTagRule();
    void PrintWhiteSpace(bool end);
    void PrintBlankLines(int32_t count, bool end);
    bool BlankLinesForbidden() const;

    settings::IFormatSettings* settings_;
    codesense::parser::TokensBuffer* tokens_;
    helpers::RunTextBuffer* texts_;
    std::optional<std::u16string_view> held_;
    syntax::ast::LangElement* previousTop_ = nullptr;
    syntax::ast::Statement* previousStatement_ = nullptr;
    std::optional<codesense::parser::TokenInfo> openTag_;
    int32_t openTagIndex_ = -1;
    int32_t classCount_ = -1;
    int32_t ruleCount_ = -1;
    int32_t limitCount_ = -1;
    syntax::Span classHeader_ = syntax::Span::Invalid();
    syntax::Span methodHeader_ = syntax::Span::Invalid();
    syntax::Span functionHeader_ = syntax::Span::Invalid();
    syntax::Span returnStatement_ = syntax::Span::Invalid();
    syntax::Span member_ = syntax::Span::Invalid();
    bool commentAfterMember_ = false;
};

} // namespace quorvale::php::formatter
