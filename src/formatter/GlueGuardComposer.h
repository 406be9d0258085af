// Keeps one space where removing the white space between two tokens would
// make them read as other tokens: "1 . 5" is not "1.5", "- -$a" is not "--$a".
#pragma once

#include "formatter/WrapperComposer.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/lexer/TokenGlue.h"

#include <string>

namespace quorvale::php::formatter {

/// The last composer before the printer. It sees every token the spacing
/// rules passed on (format-off regions go to the printer directly).
class GlueGuardComposer final : public WrapperComposer {
public:
    GlueGuardComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                      syntax::LanguageFeatures features)
        : WrapperComposer(context, inner, whiteSpace), features_(features) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// The lexer-decided test the code rewrites share (`syntax::TokenGlue`).
    static bool WouldGlue(std::u16string_view left, std::u16string_view right, syntax::LanguageFeatures features) {
        return syntax::TokenGlue::WouldGlue(left, right, features);
    }
    static bool LexesDifferently(std::u16string_view left, std::u16string_view right,
                                 syntax::LanguageFeatures features) {
        return syntax::TokenGlue::LexesDifferently(left, right, features);
    }
    static bool MayGlue(std::u16string_view left, std::u16string_view right) noexcept {
        return syntax::TokenGlue::MayGlue(left, right);
    }
    /// Tokens that the string, heredoc or HTML rules read, or that a close
    /// tag hands to HTML; lexing them as code says nothing about them, so
    /// they are never guarded.
    static bool ReadsAsCode(syntax::Tokens token) noexcept;

private:
    syntax::LanguageFeatures features_;
    std::u16string_view previousText_;
    syntax::Span previousSpan_ = syntax::Span::Invalid();
    syntax::Tokens previousToken_ = syntax::Tokens::END;
    bool separated_ = true;
};

} // namespace quorvale::php::formatter
