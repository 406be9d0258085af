/*
 * Keeps what follows a function header's closing parenthesis on its line: from that ")" up to "{"
 * or ";", white space holding a line break goes to Collapse() instead of down the chain.
 */
#include "formatter/ReturnTypeCompacting.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"

namespace quorvale::php::formatter {

using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;
using visitor::TreeContextExtensions;

void ReturnTypeCompacting::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    bool atHeader = TreeContextExtensions::IsAtFunctionDeclHeaderBounds(*Context());
    bool ends = token == Tokens::T_LBRACE || token == Tokens::T_SEMI;
    if (token == Tokens::T_RPAREN && atHeader)
        afterParameters_ = true;
    else if (ends)
        afterParameters_ = false;
    // Reads afterParameters_ as just updated above, so the order matters. Once set, keepTogether_
    // collapses breaks even where atHeader is false.
    if (token == Tokens::T_RPAREN && afterParameters_ && AtLineStart() &&
        FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::DeclKeepRightParenAndOpenBraceOnOneLine))
        keepTogether_ = true;
    else if (ends)
        keepTogether_ = false;
    // The flags clear only when "{" or ";" itself arrives, so a break directly before it still
    // collapses.
    if (token == Tokens::T_WHITESPACE && !AtLineStart() && text.find(u'\n') != std::u16string_view::npos &&
        ((atHeader && afterParameters_) || keepTogether_)) {
        Collapse();
        return;
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
