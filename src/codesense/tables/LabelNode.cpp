/*
 * Gives a goto label its name and place, and a shape-only property its keyword, owner name and
 * type. The label node copies its name when made but walks the syntax tree again for its place, so
 * the tree must live as long as the node. The field node keeps a type mask beside the table it was
 * made in and carries it over when asked for another table.
 */
#include "codesense/tables/LabelNode.h"

#include "nodes/NodeSpanFactory.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::codesense::tables {

LabelNode::LabelNode(const syntax::ast::LabelStmt* label, std::shared_ptr<const void> owner)
    : label_(label), owner_(std::move(owner)) {
    if (!label_)
        throw ArgumentNullException("label");
    name_ = text::SharedString::Make(label_->Name());
}

std::shared_ptr<const nodes::INodeSpan> LabelNode::NodeSpan() const {
    const auto* root = syntax::ast::LookupContainingElement<syntax::ast::GlobalCode>(label_);
    if (!root || !root->SourceUnit())
        return nullptr;
    return nodes::NodeSpanFactory::Instance()->CreateSpanRef(*root, label_->Span());
}

DynamicInstanceFieldNode::DynamicInstanceFieldNode(std::shared_ptr<nodes::typeref::TypeRefContext> context,
                                                   nodes::typeref::TypeRefMask mask, syntax::Name name)
    : context_(std::move(context)), mask_(mask), name_(std::move(name)) {}

text::SharedString DynamicInstanceFieldNode::VariableKeyword() const {
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"var");
    return keyword;
}

const syntax::QualifiedName& DynamicInstanceFieldNode::OwnerName() {
    static const syntax::QualifiedName name{syntax::Name(u"object")};
    return name;
}

nodes::typeref::TypeRefMask DynamicInstanceFieldNode::GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                                      const nodes::typeref::ICallSiteContext*,
                                                                      int32_t) const {
    // A mask has meaning only with its own table. It is returned unchanged when there is no table
    // to carry it from, when both tables are the same, or when it lists no types or is mixed.
    if (!context_ || &table == context_.get() || !mask_.HasTypeBits() || mask_.IsMixed())
        return mask_;
    // Each type is carried into `table` (mixed once it is full); the hint and
    // subclass bits follow the stored mask.
    return table.AddToContext(*context_, mask_);
}

} // namespace quorvale::php::codesense::tables
