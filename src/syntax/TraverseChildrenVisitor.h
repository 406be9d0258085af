// Collects the immediate children of one element in default traversal order.
#pragma once

#include "syntax/TreeVisitor.h"
#include "text/ObjectPool.h"

#include <vector>

namespace quorvale::php::syntax::helpers {

class TraverseChildrenVisitor final : public TreeVisitor {
public:
    /// Appends the children of `element` to `result` without descending
    /// further; a null element adds nothing.
    void CollectChildren(ast::LangElement* element, std::vector<ast::LangElement*>* result);
    void VisitElement(ast::LangElement* element) override;

    /// Shared instances; take one, use it on one thread, give it back.
    static ObjectPool<TraverseChildrenVisitor>& Pool();

private:
    std::vector<ast::LangElement*>* result_ = nullptr;
};

} // namespace quorvale::php::syntax::helpers
