// Test helpers: the nodes of a syntax tree, and its parenthesised expressions.
#pragma once

#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"

#include <algorithm>
#include <vector>

namespace quorvale::php::testing {

/// Every node under `root`, `root` first, in tree order (an explicit stack:
/// corpus files nest deeply).
inline std::vector<syntax::ast::LangElement*> AllNodes(syntax::ast::LangElement* root) {
    std::vector<syntax::ast::LangElement*> found;
    std::vector<syntax::ast::LangElement*> pending{root};
    std::vector<syntax::ast::LangElement*> children;
    syntax::helpers::TraverseChildrenVisitor collector;
    while (!pending.empty()) {
        syntax::ast::LangElement* element = pending.back();
        pending.pop_back();
        if (!element)
            continue;
        found.push_back(element);
        children.clear();
        collector.CollectChildren(element, &children);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

/// The parenthesised expressions under `root`, by the offset of their "(".
inline std::vector<const syntax::ast::ParenthesisExpression*> ParenthesesOf(syntax::ast::LangElement* root) {
    std::vector<const syntax::ast::ParenthesisExpression*> pairs;
    for (syntax::ast::LangElement* element : AllNodes(root))
        if (const auto* pair = syntax::ast::NodeCast<syntax::ast::ParenthesisExpression>(element))
            pairs.push_back(pair);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto* a, const auto* b) { return a->Span().Start() < b->Span().Start(); });
    return pairs;
}

} // namespace quorvale::php::testing
