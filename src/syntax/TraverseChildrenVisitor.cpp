/*
 * Gathers the elements reported during one visit into the caller's list, appending to what it
 * already holds and skipping nulls.
 */
#include "syntax/TraverseChildrenVisitor.h"

#include "text/Exceptions.h"

namespace quorvale::php::syntax::helpers {

void TraverseChildrenVisitor::CollectChildren(ast::LangElement* element, std::vector<ast::LangElement*>* result) {
    if (!result)
        throw ArgumentNullException("result");
    if (!element)
        return;
    // Clears the pointer on every exit, exceptions included, so a visitor reused from the pool
    // never keeps a list that its caller has destroyed.
    struct Reset {
        std::vector<ast::LangElement*>*& slot;
        ~Reset() { slot = nullptr; }
    } reset{result_};
    result_ = result;
    element->VisitMe(*this);
}

void TraverseChildrenVisitor::VisitElement(ast::LangElement* element) {
    if (element && result_)
        result_->push_back(element);
}

ObjectPool<TraverseChildrenVisitor>& TraverseChildrenVisitor::Pool() {
    static ImmortalPool<TraverseChildrenVisitor> pool([] { return std::make_unique<TraverseChildrenVisitor>(); },
                                                      PoolSizeForProcessors());
    return pool.Get();
}

} // namespace quorvale::php::syntax::helpers
