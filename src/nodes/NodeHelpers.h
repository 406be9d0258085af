// Where a declaration node stands: its root, its type scope and the routine
// around a syntax element; and a duplicate-tolerant table by qualified name.
#pragma once

#include "syntax/QualifiedName.h"
#include "types/TypeAliasRef.h"
#include "types/nodes/AnalysisContext.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {
class ILocalsTable;
class IRoutine;
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::nodes {

class BaseAstNode;
class FunctionNode;
class TypeNode;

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
    /// The routine's locals table after its analysis over the tables of its
    /// file's project (none without one), analysing it first when needed;
    /// null when it cannot be analysed.
    static std::shared_ptr<const controlflow::analysis::ILocalsTable>
    EnsureRoutineAnalysed(const std::shared_ptr<const controlflow::analysis::IRoutine>& routine,
                          const typeref::AnalysisContext& context = {});

    /// The line and column of the node's start in its file; false with
    /// (0, 0) for a null node or one outside a parsed file.
    static bool TryGetPosition(const BaseAstNode* node, int32_t& line, int32_t& column);
    /// The file of a node over a syntax element, or the first file of a
    /// merged declaration.
    static bool TryGetFilePath(const INode* node, text::SharedString& path);
    static bool TryGetNodeSpan(const INode* node, std::shared_ptr<const INodeSpan>& span);

    /// The node's summary with "@inheritdoc" (or a blank summary) filled from
    /// the nearest base declaration that documents the same member. A null
    /// node fails with an argument-null error naming "node".
    static bool TryResolveSummary(const INode* node, const project::IProject* project, text::SharedString& summary);
    /// The same over the tables the node belongs to (a library node's).
    static bool TryResolveSummary(const INode* node, const std::shared_ptr<const tables::ITables>& tables,
                                  text::SharedString& summary);

    /// Declared under a condition that defines it only when the name is not
    /// defined yet, and a reference of the project already defines it.
    static bool IsPolyfill(const FunctionNode& function);
    static bool IsPolyfill(const TypeNode& type);
    /// "@ignore" in the doc block, or a polyfill.
    static bool IsIgnored(const FunctionNode& function);
    static bool IsIgnored(const TypeNode& type);

    /// The qualified class names a call site stands for.
    static std::vector<syntax::QualifiedName> GetCallingTypeNames(const typeref::ICallSiteContext* callSite);

    /// The one-line header of a node (hover, completion detail), or none for
    /// a kind without one.
    static std::optional<std::u16string> ConstructNodeHeader(const INode& node, bool includeTemplateArguments,
                                                             const syntax::NamingContext* naming,
                                                             const typeref::ICallSiteContext* callSite);
    /// One doc-comment tag line per template parameter or type alias.
    static void GenerateDocComment(std::vector<std::u16string>& lines, typeref::TypeAliasRefs entries);
    /// The lines of one doc-comment entry: `head` and the summary's first
    /// line, then its further lines aligned under the first.
    static void GenerateDocCommentSummary(std::vector<std::u16string>& lines, std::u16string_view prefix,
                                          std::u16string_view head, std::u16string_view summary);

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
