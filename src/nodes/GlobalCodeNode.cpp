/*
 * Ties one declaration node to each syntax root and hands it out. The node sits in a holder in the
 * root's property bag, so a later request finds it there instead of making another. Function,
 * constant and type nodes are built from the same root at first request, with this node as their
 * parent. Asking through a unit also records that unit as the owner that LifetimeOwner later
 * returns.
 */
#include "nodes/GlobalCodeNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/TypeNode.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/PublishedArena.h"

namespace quorvale::php::nodes {

namespace {

/// Keeps the node in the root's property bag; the tree's arena owns it.
class GlobalCodeNodeHolder final : public syntax::PropertyObject {
public:
    explicit GlobalCodeNodeHolder(const syntax::ast::GlobalCode& root) : Node(std::make_unique<GlobalCodeNode>(root)) {}
    std::unique_ptr<GlobalCodeNode> Node;
};

} // namespace

GlobalCodeNode::GlobalCodeNode(const syntax::ast::GlobalCode& root)
    : BaseAstNode(nullptr, &root), root_(root), routine_(root) {}

GlobalCodeNode::~GlobalCodeNode() = default;

const GlobalCodeNode* GlobalCodeNode::TryGetNode(const syntax::ast::GlobalCode& root) {
    auto* holder = root.GetProperty<GlobalCodeNodeHolder>();
    return holder ? holder->Node.get() : nullptr;
}

// The first look takes no lock, so requests after the first stay cheap. A root without an arena
// throws, and nothing is stored on it.
const GlobalCodeNode& GlobalCodeNode::GetNode(const syntax::ast::GlobalCode& root) {
    if (const GlobalCodeNode* existing = TryGetNode(root))
        return *existing;
    auto lock = root.Lock();
    // Another thread may have made the node while this one waited for the lock; without this
    // second look the root would get two nodes and node identity would break.
    if (const GlobalCodeNode* existing = TryGetNode(root))
        return *existing;
    GlobalCodeNodeHolder* holder = nullptr;
    if (syntax::ast::NodeArena* arena = controlflow::PublishedArena::ArenaOf(root))
        holder = controlflow::PublishedArena::New<GlobalCodeNodeHolder>(*arena, root);
    else
        throw ArgumentException("root", "The syntax root belongs to no parsed unit.");
    const_cast<syntax::ast::GlobalCode&>(root).SetProperty(holder);
    return *holder->Node;
}

std::shared_ptr<const GlobalCodeNode>
GlobalCodeNode::GetNode(const std::shared_ptr<const syntax::CodeSourceUnit>& unit) {
    // Checked before the dereference below: a null unit and a unit without a root both give null.
    if (!unit || !unit->Ast())
        return nullptr;
    const GlobalCodeNode& node = GetNode(*unit->Ast());
    node.SetOwner(unit);
    // The pointer shares the unit's reference count but points at the node, so holding the node
    // holds the whole unit and the node is never deleted through it.
    return std::shared_ptr<const GlobalCodeNode>(unit, &node);
}

// Moving the state from 0 to 1 picks a single writer; later calls return without touching the
// owner. The release store of 2 comes after the write, so a reader that sees 2 also sees the
// finished pointer.
void GlobalCodeNode::SetOwner(const std::shared_ptr<const void>& owner) const {
    int expected = 0;
    if (!ownerState_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    // Held weakly, since the unit keeps this node: a strong pointer here would make the unit keep
    // itself alive.
    owner_ = owner;
    ownerState_.store(2, std::memory_order_release);
}

// Null until an owner is set, and null again once that owner has expired.
std::shared_ptr<const void> GlobalCodeNode::LifetimeOwner() const {
    if (ownerState_.load(std::memory_order_acquire) != 2)
        return nullptr;
    return owner_.lock();
}

std::span<const std::unique_ptr<FunctionNode>> GlobalCodeNode::Functions() const {
    std::call_once(functionsOnce_, [this] {
        const auto& declared = AstHelpers::GetDeclaredFunctions(&root_);
        // Null entries are skipped below, so the result can be shorter than the declared list.
        functions_.reserve(declared.size());
        for (const syntax::ast::FunctionDecl* function : declared)
            if (function)
                functions_.push_back(std::make_unique<FunctionNode>(*function, this));
    });
    return functions_;
}

std::span<const std::unique_ptr<ConstantNode>> GlobalCodeNode::Constants() const {
    std::call_once(constantsOnce_,
                   [this] { constants_ = ConstantNode::CreateArray(AstHelpers::GetDeclaredConstants(&root_), this); });
    return constants_;
}

std::span<const std::unique_ptr<TypeNode>> GlobalCodeNode::Types() const {
    std::call_once(typesOnce_, [this] { types_ = TypeNode::CreateArray(AstHelpers::GetDeclaredTypes(&root_), this); });
    return types_;
}

typeref::TypeRefMask GlobalCodeNode::GetSelfTypeRef(TypeRefContext& table) const {
    return routine_.GetSelfTypeRef(table);
}

typeref::TypeRefMask GlobalCodeNode::GetParentTypeRef(TypeRefContext& table) const {
    return routine_.GetParentTypeRef(table);
}

bool GlobalCodeNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                        const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    if (routine_.TryGetTypeArgument(table, templateName, callSite, mask))
        return true;
    // Resets whatever the routine left in the output, so a failed lookup leaves an empty mask.
    mask = TypeRefMask();
    return false;
}

} // namespace quorvale::php::nodes
