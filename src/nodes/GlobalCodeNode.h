// The root declaration node of one parsed file: its functions, constants and
// types, and the file's code as a routine.
#pragma once

#include "nodes/BaseAstNode.h"
#include "nodes/Routines.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace quorvale::php::syntax {
class CodeSourceUnit;
}

namespace quorvale::php::nodes {

class ConstantNode;
class FunctionNode;
class TypeNode;

/// One node per syntax root, kept with the root (and so with its unit) and
/// made under the root's lock. The member arrays are built on first use,
/// once.
class GlobalCodeNode final : public BaseAstNode, public project::IFileInfo, public typeref::ITypeContext {
public:
    /// Use `GetNode`; public for the holder that keeps the node with its root.
    explicit GlobalCodeNode(const syntax::ast::GlobalCode& root);
    ~GlobalCodeNode() override;

    /// The node of the root, made on first request.
    static const GlobalCodeNode& GetNode(const syntax::ast::GlobalCode& root);
    /// The node of the unit's root as a pointer that keeps the unit alive;
    /// null when the unit has no root. The first such call gives every node
    /// of the file the unit as its owner.
    static std::shared_ptr<const GlobalCodeNode> GetNode(const std::shared_ptr<const syntax::CodeSourceUnit>& unit);
    /// The node when it was made already, else null.
    static const GlobalCodeNode* TryGetNode(const syntax::ast::GlobalCode& root);

    const syntax::ast::GlobalCode& Root() const noexcept { return root_; }

    /// The file name.
    text::SharedString Name() const override { return FileName(); }
    text::SharedString FilePath() const override { return FileName(); }
    NodeKind Kind() const override { return NodeKind::Unknown; }

    std::span<const std::unique_ptr<FunctionNode>> Functions() const;
    std::span<const std::unique_ptr<ConstantNode>> Constants() const;
    std::span<const std::unique_ptr<TypeNode>> Types() const;

    /// The file's code as the analysis sees it.
    const controlflow::analysis::GlobalCodeRoutine& Routine() const noexcept { return routine_; }

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    /// A file-level template of that name.
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    std::shared_ptr<const void> LifetimeOwner() const override;

private:
    void SetOwner(const std::shared_ptr<const void>& owner) const;

    const syntax::ast::GlobalCode& root_;
    controlflow::analysis::GlobalCodeRoutine routine_;

    // 0 none, 1 being written, 2 set: the owner is written once and never
    // changes afterwards, so readers that see 2 read it without a lock.
    mutable std::atomic<int> ownerState_{0};
    mutable std::weak_ptr<const void> owner_;

    mutable std::once_flag functionsOnce_, constantsOnce_, typesOnce_;
    mutable std::vector<std::unique_ptr<FunctionNode>> functions_;
    mutable std::vector<std::unique_ptr<ConstantNode>> constants_;
    mutable std::vector<std::unique_ptr<TypeNode>> types_;
};

} // namespace quorvale::php::nodes
