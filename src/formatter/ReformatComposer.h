// Where braces, else, catch and finally stand, where closing braces and the
// namespace keyword break their line, and the regions that line comments
// switch formatting off for.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/settings/FormatSettingDefinition.h"
#include "formatter/settings/IFormatSettings.h"

#include <vector>

namespace quorvale::php::formatter {

/// Holds each run of white space until the next token decides it, then passes
/// it on as one token without a source span. While formatting is off every
/// token goes straight to the printer, so the region keeps its source text.
class ReformatComposer final : public WrapperComposer {
public:
    ReformatComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                     settings::IFormatSettings* settings, IFormattingComposer* printer, helpers::RunTextBuffer* texts)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings), printer_(printer), texts_(texts) {}

    IFormattingComposer* Composer() const noexcept override {
        return formatting_ ? WrapperComposer::Composer() : printer_;
    }
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    bool FormattingOn() const noexcept { return formatting_; }

private:
    void OnBeforeConsumeToken(syntax::Tokens token, std::u16string_view text) noexcept;
    void Decide(syntax::Tokens token);
    void Flush();
    void Append(std::u16string_view text);
    bool Allowed(const settings::FormatSettingDefinition<bool>& setting);
    bool FunctionWrappingAllowed();
    bool ClassWrappingAllowed();
    bool PendingHasNewLine() const noexcept;
    void DecideOpenBrace();
    bool TakeOpenedOnOwnLine(syntax::Span closingBrace);

    settings::IFormatSettings* settings_;
    IFormattingComposer* printer_;
    helpers::RunTextBuffer* texts_;
    std::u16string_view pending_;
    bool formatting_ = true;
    // Scope elements whose "{" this run put at a line start: their "}" breaks
    // its line even where the source had the whole expression on one line, or
    // the second run would make that break.
    std::vector<const syntax::ast::LangElement*> openedOnOwnLine_;
    bool closesOwnLineBrace_ = false;
};

} // namespace quorvale::php::formatter
