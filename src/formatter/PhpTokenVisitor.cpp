/*
 * Decides before each element whether the walk goes on, and ends it with an exception once a stop
 * is requested.
 */
#include "formatter/PhpTokenVisitor.h"

#include "support/OperationCanceledException.h"

namespace quorvale::php::formatter {

bool PhpTokenVisitor::VisitPredicate(syntax::ast::LangElement* element) {
    if (!element)
        return false;
    return !selection_.IsValid() || !chain_->SourceCodeSpan().IsValid();
}

void PhpTokenVisitor::ThrowIfCancelled() const {
    if (cancel_.stop_requested())
        throw languageserver::jsonrpc::OperationCanceledException();
}

void PhpTokenVisitor::VisitElement(syntax::ast::LangElement* element) {
    if (!VisitPredicate(element))
        return;
    // Checked after the predicate, so elements behind a finished selection return quietly even
    // when a stop was requested.
    ThrowIfCancelled();
    TokenVisitor::VisitElement(element);
}

} // namespace quorvale::php::formatter
