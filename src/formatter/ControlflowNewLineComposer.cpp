/*
 * Puts a line break before a token that ends or continues a colon block, unless it already starts
 * its line or follows an open tag on that line. afterOpenTag_ stays set until a later call finds
 * the output at a line start.
 */
#include "formatter/ControlflowNewLineComposer.h"

#include "formatter/helpers/TokenExtensions.h"
#include "formatter/visitor/TreeContextExtensions.h"

namespace quorvale::php::formatter {

using syntax::Tokens;

void ControlflowNewLineComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    if (AtLineStart())
        afterOpenTag_ = false;
    if (token == Tokens::T_OPEN_TAG)
        afterOpenTag_ = true;
    // "<?php else: ?>" keeps its word after the tag.
    if (!AtLineStart() && !afterOpenTag_ && helpers::TokenExtensions::IsEndControlStatement(token) &&
        visitor::TreeContextExtensions::IsInColonBlock(*Context()))
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1), syntax::Span::Invalid());
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
