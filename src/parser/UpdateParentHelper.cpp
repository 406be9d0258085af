/*
 * Walks a syntax tree with an explicit stack: an element is popped, becomes the visitor's current
 * parent, and VisitMe hands its children to the visitor, which pushes them for a later turn.
 * Setting and clearing share one loop, while the checking walk only compares and stops early. Both
 * borrow their stack through a lease and give it back empty.
 */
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
    /// Unlinks the children instead.
    bool Clear = false;
    void VisitElement(ast::LangElement* element) override {
        if (element) {
            element->SetContainingElement(Clear ? nullptr : Parent);
            pending_.push_back(element);
        }
    }

private:
    std::vector<ast::LangElement*>& pending_;
};

/// Queues each direct child of one element, noting the first whose parent is
/// another.
class CheckChildrenVisitor final : public TreeVisitor {
public:
    explicit CheckChildrenVisitor(std::vector<ast::LangElement*>& pending) : pending_(pending) {}
    ast::LangElement* Parent = nullptr;
    const ast::LangElement* Misplaced = nullptr;
    void VisitElement(ast::LangElement* element) override {
        if (element) {
            if (!Misplaced && element->ContainingElement() != Parent)
                Misplaced = element;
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
    Walk(root, false);
}

void UpdateParentHelper::ClearParents(ast::LangElement* root) {
    Walk(root, true);
}

void UpdateParentHelper::Walk(ast::LangElement* root, bool clear) {
    if (!root)
        return;
    StackLease lease;
    std::vector<ast::LangElement*>& stack = *lease.Stack;
    GetChildrenVisitor visitor(stack);
    visitor.Clear = clear;
    // The root goes straight onto the stack, not through VisitElement, so its own parent is
    // neither set nor cleared.
    stack.push_back(root);
    while (!stack.empty()) {
        visitor.Parent = stack.back();
        stack.pop_back();
        visitor.Parent->VisitMe(visitor);
    }
}

const ast::LangElement* UpdateParentHelper::FindMisplacedParent(ast::LangElement* root) {
    if (!root)
        return nullptr;
    StackLease lease;
    std::vector<ast::LangElement*>& stack = *lease.Stack;
    CheckChildrenVisitor visitor(stack);
    stack.push_back(root);
    // The test runs between elements, so the siblings of a misplaced child are still pushed. The
    // child pushed last is expanded first, so the result is the first in that order, not in source
    // order.
    while (!stack.empty() && !visitor.Misplaced) {
        visitor.Parent = stack.back();
        stack.pop_back();
        visitor.Parent->VisitMe(visitor);
    }
    // An early stop leaves elements pending, and they must be gone before the lease returns the
    // stack to the pool.
    stack.clear();
    return visitor.Misplaced;
}

} // namespace quorvale::php::syntax
