// Runs the PHP formatter over a document or a span of it and answers the
// smallest text changes, checked to touch only white space and the changes
// the formatter may make.
#pragma once

#include "formatter/PhpComposerFactory.h"
#include "formatter/settings/IFormatSettings.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/ISourceTokenProvider.h"
#include "text/ITextSnap.h"
#include "text/Span.h"
#include "text/TextSnapChange.h"

#include <memory>
#include <stdexcept>
#include <stop_token>
#include <vector>

namespace quorvale::languageserver::utils {

/// The parse the formatter reads: the tree, the token buffer over the same
/// text (or none), the text itself and whether its parse reported errors.
struct FormattingUnit {
    php::syntax::ast::LangElement* Root = nullptr;
    php::syntax::ISourceTokenProvider* Tokens = nullptr;
    std::shared_ptr<text::snapshot::ITextSnap> Snapshot;
    php::syntax::LanguageFeatures Features = php::syntax::LanguageFeatures::PhpLevel84;
    bool HasSyntaxErrors = false;
};

/// The result failed the token comparison: the formatted text would read as
/// other code. Carries the same user message as the edit check's refusal.
class TokensDoNotMatchException : public std::runtime_error {
public:
    TokensDoNotMatchException(std::u16string userMessage, std::u16string detail);
    const std::u16string& UserMessage() const noexcept { return userMessage_; }
    const std::u16string& Detail() const noexcept { return detail_; }

private:
    std::u16string userMessage_;
    std::u16string detail_;
};

class PhpFormatterService {
public:
    PhpFormatterService() = delete;

    /// The changes over `target` (a later version of the unit's text, or the
    /// same). The invalid span formats the whole document. A unit with syntax
    /// errors fails (InvalidOperationException, "Cannot format code with
    /// syntax errors."); a result the edit check refuses raises
    /// `EditHelper::ContentsDoNotMatchException`, one that lexes to other
    /// tokens `TokensDoNotMatchException`; a cancelled run raises
    /// `OperationCanceledException`.
    static std::vector<text::snapshot::TextSnapChange>
    ProcessFormatting(std::shared_ptr<php::formatter::settings::IFormatSettings> settings, const FormattingUnit* unit,
                      php::syntax::Span span, const std::shared_ptr<text::snapshot::ITextSnap>& target,
                      std::stop_token cancel = {});
};

} // namespace quorvale::languageserver::utils
