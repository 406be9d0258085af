#include "library/nodes/AliasedTypeNode.h"

#include "text/Exceptions.h"
#include "types/TypeAliasRef.h"

namespace quorvale::php::library {

AliasedTypeNode::AliasedTypeNode(std::shared_ptr<const nodes::ITypeNode> target, syntax::QualifiedName alias)
    : target_(std::move(target)), alias_(std::move(alias)) {
    if (!target_)
        throw ArgumentNullException("target");
    name_ = text::SharedString::Make(alias_.ToString());
}

text::SharedString AliasedTypeNode::F1HelpUrl() const {
    const nodes::INodeWithHelp* help = target_->AsNodeWithHelp();
    return help ? help->F1HelpUrl() : text::SharedString();
}

std::shared_ptr<const nodes::INodeSpan> AliasedTypeNode::NodeSpan() const {
    const nodes::INodeWithSpan* span = target_->AsNodeWithSpan();
    return span ? span->NodeSpan() : nullptr;
}

void AliasedTypeNode::CollectMixins(std::vector<controlflow::MixinClassRefNode>& result,
                                    controlflow::ClassRefGraph& graph, const controlflow::ClassRefNode& visited,
                                    const controlflow::ClassRefNode& start) const {
    if (const nodes::IClassWithMixins* mixins = target_->AsClassWithMixins())
        mixins->CollectMixins(result, graph, visited, start);
}

} // namespace quorvale::php::library
