#include "parser/UpdateParentHelper.h"

#include "syntax/TreeVisitor.h"
#include "text/StackObjectPool.h"

#include <memory>
#include <vector>

namespace quorvale::php::syntax {

namespace {

/// Gives each direct child of one element its parent and queues it, instead
/// of descending.
class GetChildrenVisitor final : public TreeVisitor {
public:
    explicit GetChildrenVisitor(std::vector<ast::LangElement*>& pending) : pending_(pending) {}
    ast::LangElement* Parent = nullptr;
    void VisitElement(ast::LangElement* element) override {
        if (element) {
            element->SetContainingElement(Parent);
            pending_.push_back(element);
        }
    }

private:
    std::vector<ast::LangElement*>& pending_;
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
    GetChildrenVisitor visitor(stack);
    stack.push_back(root);
    while (!stack.empty()) {
        visitor.Parent = stack.back();
        stack.pop_back();
        visitor.Parent->VisitMe(visitor);
    }
}

} // namespace quorvale::php::syntax
