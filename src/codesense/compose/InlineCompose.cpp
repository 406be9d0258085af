#include "codesense/compose/InlineCompose.h"

#include "codesense/compose/ComposeClassNameCompletion.h"
#include "codesense/compose/ComposeNamespaceCompletion.h"
#include "codesense/compose/ComposeParameterNameCompletion.h"
#include "syntax/lexer/TokensBuffer.h"

namespace quorvale::php::codesense::compose {

bool InlineCompose::TryCompose(parser::TokensBuffer& tokens, int32_t offset, std::u16string_view fileName,
                               std::optional<std::u16string_view> folderPath, std::u16string& text) {
    text.clear();
    tokens.GetTokens(syntax::Span(offset, 0));
    // The caret token holds the offset; the token typed last is the one
    // before it when the caret stands exactly at its start.
    const int32_t caret = tokens.FindTokenIndex(offset);
    const int32_t typed = tokens[caret].Span.Start() == offset ? caret - 1 : caret;
    return ComposeParameterNameCompletion::TryCompose(tokens, typed, text) ||
           ComposeClassNameCompletion::TryCompose(tokens, typed, fileName, text) ||
           (folderPath && ComposeNamespaceCompletion::TryCompose(tokens, caret, fileName, *folderPath, text));
}

} // namespace quorvale::php::codesense::compose
