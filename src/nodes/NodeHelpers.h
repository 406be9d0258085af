// Where a declaration node stands: its root, its type scope and the routine
// around a syntax element; and a duplicate-tolerant table by qualified name.
#pragma once

#include "syntax/QualifiedName.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::nodes {

class BaseAstNode;

class NodeHelpers {
public:
    NodeHelpers() = delete;

    struct QualifiedNameHash {
        std::size_t operator()(const syntax::QualifiedName& name) const noexcept {
            return static_cast<std::size_t>(name.GetHashCode());
        }
    };
    template <class T>
    using QualifiedNameDictionary = std::unordered_map<syntax::QualifiedName, T, QualifiedNameHash>;

    /// The topmost node of the parent chain (the node itself without a
    /// parent); a null node fails with an argument-null error naming "node".
    static const BaseAstNode& GetRoot(const BaseAstNode* node);
    /// The node itself when it is a type node, else the nearest ancestor that
    /// is one; null when there is none.
    static const ITypeNode* GetTypeScope(const BaseAstNode* node);

    /// The routine of the nearest enclosing routine element: global code, a
    /// function, a method, a closure (with its containing routine) or a
    /// property hook; null for a null element or a walk that finds none.
    static std::shared_ptr<const controlflow::analysis::IRoutine>
    GetContainingRoutine(const syntax::ast::LangElement* element);

    /// Each item by its qualified name; a later item with an equal name
    /// replaces the earlier one.
    template <class T>
    static QualifiedNameDictionary<T> ToDictionarySafe(const std::vector<T>& items) {
        QualifiedNameDictionary<T> result(items.size());
        for (const T& item : items)
            if (item)
                result.insert_or_assign(item->QualifiedName(), item);
        return result;
    }
};

} // namespace quorvale::php::nodes
