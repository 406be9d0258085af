// A global variable of a project's files: what an assignment, a `global`
// statement or a `@global` tag in global code makes known.
#pragma once

#include "syntax/VariableName.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <variant>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class PHPDocStmt;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes::project::containers {

/// One place that gives a global its value: the right side of an
/// assignment, or a standalone doc comment with a `@global` tag. The owner
/// keeps the syntax tree of that place alive.
struct GlobalVarMemento {
    using Source = std::variant<std::monostate, const syntax::ast::Expression*, const syntax::ast::PHPDocStmt*>;

    Source Value;
    syntax::VariableName Name;
    std::shared_ptr<const void> Owner;

    /// Mixed whenever a piece is missing.
    typeref::TypeRefMask GetExpectedType(controlflow::typeref::TypeRefContext& table) const;
};

/// Immutable. A merged global (one name in several places) holds every
/// place; its type is the union of theirs.
class GlobalVarNode final : public virtual IVariableNode {
public:
    using TypeRefContext = controlflow::typeref::TypeRefContext;

    /// A global of one place (or of none: a `global` statement).
    explicit GlobalVarNode(GlobalVarMemento memento);
    /// A global of several places; `mementos` holds at least two.
    GlobalVarNode(syntax::VariableName name, std::vector<GlobalVarMemento> mementos);

    const syntax::VariableName& VarName() const noexcept { return name_; }
    /// One entry for a global of one place, the places of a merged one.
    std::span<const GlobalVarMemento> Places() const noexcept { return places_; }
    /// No place gives the value (a `global` statement).
    bool HasValueSource() const noexcept;

    text::SharedString Name() const override { return name_.Value(); }
    text::SharedString Summary() const override { return {}; }
    NodeKind Kind() const override { return NodeKind::Variable; }
    text::SharedString VariableKeyword() const override;
    text::SharedString InitialValue() const override { return {}; }
    typeref::TypeRefMask GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                         int32_t flags) const override;

private:
    syntax::VariableName name_;
    std::vector<GlobalVarMemento> places_;
};

} // namespace quorvale::php::nodes::project::containers
