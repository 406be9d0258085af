// The white space inside a line: one space or none between two tokens.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/FormatSettingDefinition.h"
#include "formatter/settings/IFormatSettings.h"

namespace quorvale::php::formatter {

/// Holds back every run of white space that does not begin a line and
/// decides, from the pair of tokens, the elements enclosing them and the
/// spacing settings, whether one space goes between them. Line breaks and
/// the indentation after them pass through; the white space before a
/// comment keeps its source text.
class PrettyPrintComposer final : public WrapperComposer {
public:
    PrettyPrintComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                        settings::IFormatSettings* settings)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// The element-shaped questions of the spacing rules, public for tests.
    static bool IsEmpty(const visitor::ScopeEntry& entry);
    static bool IsLiteralItemUse(const visitor::ScopeEntry& entry);

private:
    using Entry = visitor::ScopeEntry;

    bool SpacingApplies(syntax::Tokens token, std::u16string_view text, const Entry& d, syntax::Span span);
    bool SpaceSuppressed(syntax::Tokens token, const Entry& d, syntax::Span span);
    bool SpaceWithin(syntax::Tokens token, std::u16string_view text, const Entry& d, syntax::Span span);
    bool SpaceBeforeParen(syntax::Tokens token, const Entry& d, syntax::Span span);
    bool SpaceBeforeColon(const Entry& d, syntax::Span span);
    bool SpaceAroundOperator(syntax::Tokens token);
    template <class Kind>
    bool SpaceWithinCheck(const settings::FormatSettingDefinition<bool>& setting, syntax::Tokens token, const Entry& d,
                          syntax::Span span, syntax::Tokens open = syntax::Tokens::T_LPAREN,
                          syntax::Tokens close = syntax::Tokens::T_RPAREN);
    bool SpaceWithinDeclCheck(syntax::Tokens token, const Entry& d, syntax::Span span);
    bool SpaceWithinBracketsAroundLiteralsCheck(syntax::Tokens token, const Entry& d);
    bool SpaceWithinBracketsAroundExpressionCheck(syntax::Tokens token, std::u16string_view text, const Entry& d);
    bool InsideSimpleInterpolation(syntax::Span span) const;
    bool On(const settings::FormatSettingDefinition<bool>& setting);

    /// The last token passed on as the spacing rules read it: a keyword
    /// after "->", "?->" or "::" is a member's name (`$q->instanceof()`).
    syntax::Tokens Previous() const;

    bool spaceInserted_ = false;
    /// The last token passed on was a keyword read as a name.
    bool previousIsName_ = false;
    Entry previousScope_;
    settings::IFormatSettings* settings_;
    std::u16string_view heldBack_;
    syntax::Tokens heldBackCode_ = syntax::Tokens::END;
};

} // namespace quorvale::php::formatter
