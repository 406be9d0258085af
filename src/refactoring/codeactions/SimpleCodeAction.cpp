/*
 * Builds two code actions that leave the edit to a stored function run only on Apply. The single
 * form joins the returned text to the span fixed at construction, while the compound form hands
 * the function a sink for its own edits.
 */
#include "refactoring/codeactions/SimpleCodeAction.h"

#include "text/Exceptions.h"

namespace quorvale::php::refactoring::codeactions {

SimpleCodeAction::SimpleCodeAction(std::u16string title, ::quorvale::languageserver::protocol::CodeActionInfo info,
                                   syntax::Span span, ReplacementFunction getReplacementFunc)
    : title_(std::move(title)), info_(std::move(info)), span_(span), getReplacementFunc_(std::move(getReplacementFunc)) {
    // The members are tested because the parameters have already been moved from.
    if (title_.empty())
        throw ArgumentNullException("title");
    // Calling an empty std::function would otherwise throw only later, on Apply.
    if (!getReplacementFunc_)
        throw ArgumentNullException("getReplacementFunc");
}

// An empty string from the function still gives a Text that is present, so the edit deletes span_.
TextReplacement SimpleCodeAction::Apply(codesense::parser::TokensBuffer* tokens, int32_t) {
    return {getReplacementFunc_(tokens), span_};
}

SimpleCompoundCodeAction::SimpleCompoundCodeAction(std::u16string title,
                                                   ::quorvale::languageserver::protocol::CodeActionInfo info,
                                                   syntax::Span span, ReplacementsFunction getReplacementFunc)
    : title_(std::move(title)), info_(std::move(info)), span_(span), getReplacementFunc_(std::move(getReplacementFunc)) {
    if (title_.empty())
        throw ArgumentNullException("title");
    if (!getReplacementFunc_)
        throw ArgumentNullException("getReplacementFunc");
}

void SimpleCompoundCodeAction::Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) {
    getReplacementFunc_(tokens, sink);
}

} // namespace quorvale::php::refactoring::codeactions
