/*
 * Works out the source range of call arguments, builds array entries through checked factories,
 * and passes both kinds of record to a visitor.
 */
#include "syntax/ast/CallSignature.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/ArgumentChecks.h"

namespace quorvale::php::syntax::ast {

syntax::Span ActualParam::Span() const {
    if (start_ >= 0 && expression_) {
        int32_t end = LangElement::ResolveEnd(expression_);
        if (end >= 0)
            return LangElement::Between(start_, end);
    }
    // A placeholder has no expression to end at, so its length is that of the three dots: start 10
    // gives Span(10, 3).
    if (start_ >= 0 && IsPlaceholder())
        return syntax::Span(start_, 3);
    return syntax::Span::Invalid();
}

void ActualParam::VisitMe(TreeVisitor& visitor) const {
    // The visitor receives a copy, so nothing it assigns reaches the stored argument.
    ActualParam copy = *this;
    visitor.VisitActualParam(copy);
}

ArrayItem ArrayItem::CreateValue(ast::Expression* index, ast::Expression* value) {
    return ArrayItem(NotNull(value, "value"), index, Kind::Value);
}
ArrayItem ArrayItem::CreateRef(ast::Expression* index, ast::Expression* variable) {
    return ArrayItem(NotNull(variable, "value"), index, Kind::ByRef);
}
ArrayItem ArrayItem::CreateSpread(ast::Expression* value) {
    return ArrayItem(NotNull(value, "value"), nullptr, Kind::Spread);
}
ArrayItem ArrayItem::CreateFromCompressed(ast::Expression* key, ast::Expression* value, uint8_t kind) {
    // All three must be empty; a null value with a key or a nonzero kind goes on to NotNull and
    // throws.
    if (!key && !value && kind == 0)
        return ArrayItem();
    return ArrayItem(NotNull(value, "value"), key, static_cast<Kind>(kind));
}

void ArrayItem::VisitMe(TreeVisitor& visitor) const {
    ArrayItem copy = *this;
    visitor.VisitArrayItem(copy);
}

} // namespace quorvale::php::syntax::ast
