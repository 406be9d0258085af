// A tree walk that keeps the tree context's scope stack.
#pragma once

#include "formatter/visitor/TreeContext.h"
#include "syntax/TreeVisitor.h"

namespace quorvale::php::formatter::visitor {

class TreeContextVisitor : public syntax::TreeVisitor {
public:
    /// A missing context is an argument error naming "context".
    explicit TreeContextVisitor(TreeContext* context);

    /// Pushes the element around its visit (when it is a scope element) and
    /// keeps the base's hand-off to a large stack on deep input.
    void VisitElement(syntax::ast::LangElement* element) override;
    void VisitConditionalStmt(syntax::ast::ConditionalStmt& x) override;

    TreeContext& Context() const noexcept { return *context_; }

protected:
    /// Statements, global code, trait adaptations, methods, closures, catch
    /// and finally items, property lists and match arms.
    virtual bool IsScopeElement(syntax::ast::LangElement* element) const;

    /// Pops what it pushed, also when the visit ends by an error.
    class PushScope {
    public:
        template <class T>
        PushScope(TreeContext& context, T* node) : context_(&context) {
            context.Push(node);
        }
        ~PushScope() { context_->Pop(); }
        PushScope(const PushScope&) = delete;
        PushScope& operator=(const PushScope&) = delete;

    private:
        TreeContext* context_;
    };

private:
    TreeContext* context_;
};

} // namespace quorvale::php::formatter::visitor
