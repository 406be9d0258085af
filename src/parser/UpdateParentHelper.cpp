#include "parser/UpdateParentHelper.h"

#include "syntax/TreeVisitor.h"
#include "text/StackObjectPool.h"

#include <memory>
#include <vector>

namespace quorvale::php::syntax {

namespace {

/// Collects the direct children of one element instead of descending.
class GetChildrenVisitor final : public TreeVisitor {
public:
    std::vector<ast::LangElement*> Children;
    void VisitElement(ast::LangElement* element) override {
        if (element)
            Children.push_back(element);
    }
};

using ElementStackPool = StackObjectPool<ast::LangElement*>;

/// Gives the borrowed stack back on every path, exceptions included.
struct StackLease {
    std::unique_ptr<ElementStackPool::Stack> Stack = ElementStackPool::Allocate();
    ~StackLease() { ElementStackPool::Free(std::move(Stack)); }
};

} // namespace

void UpdateParentHelper::UpdateParents(ast::LangElement* root) {
    if (!root)
        return;
    StackLease lease;
    std::vector<ast::LangElement*>& stack = *lease.Stack;
    GetChildrenVisitor visitor;
    stack.push_back(root);
    while (!stack.empty()) {
        ast::LangElement* element = stack.back();
        stack.pop_back();
        visitor.Children.clear();
        element->VisitMe(visitor);
        for (ast::LangElement* child : visitor.Children) {
            child->SetContainingElement(element);
            stack.push_back(child);
        }
    }
}

} // namespace quorvale::php::syntax
