/*
 * Presents a property of a library type from its book model. The constructor takes the name, texts
 * and modifiers over from the model and looks up the owning type once; later calls answer from
 * these, apart from compatibility, which is asked of the parent each time.
 */
#include "library/nodes/LibraryFieldNode.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::library {

LibraryFieldNode::LibraryFieldNode(const manual::model::ConstantOrProperty& model, const nodes::BaseNode* parent)
    : BaseLibraryNode(parent), owner_(parent ? parent->AsType() : nullptr),
      attributes_(SerializableModelExtensions::AsPhpMemberAttributes(model.Attributes)) {
    name_ = InternName(model.Name ? std::u16string_view(*model.Name) : u"");
    type_ = InternOptional(model.Type);
    // Without a value the text stays null, which InitialValue passes on as none.
    if (model.Value)
        value_ = text::SharedString::Make(*model.Value);
    StoreUri(model.Uri);
    StoreSummary(model.Summary);
    StoreSeeAlso(model.SeeAlso);
}

// The cast also gives null for a null parent, so a field without a library parent reports the
// empty compatibility.
const LibraryNodeCompatibility* LibraryFieldNode::Compatibility() const {
    if (const auto* parent = dynamic_cast<const BaseLibraryNode*>(Parent()))
        return parent->Compatibility();
    return &LibraryNodeCompatibility::Empty();
}

nodes::BaseNode::TypeRefMask LibraryFieldNode::GetExpectedType(TypeRefContext& table,
                                                               const nodes::typeref::ICallSiteContext* callSite,
                                                               int32_t) const {
    if (type_.IsNull())
        return TypeRefMask::Mixed();
    const nodes::typeref::ITypeContext* typeContext = owner_;
    // The parser is handed a context even for a field whose parent is no type.
    if (!typeContext)
        typeContext = &controlflow::typeref::TypeContextExtensions::EmptyGlobal();
    return controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, type_.View(), nullptr, typeContext, callSite)
        .WithHint(true);
}

void LibraryFieldNode::GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target,
                                    int32_t& line) const {
    LibraryCodeGenerator::GenerateField(*this, lines, target, line);
}

} // namespace quorvale::php::library
