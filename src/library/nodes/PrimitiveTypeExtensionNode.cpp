/*
 * Presents a class's static methods as if they were instance methods of a primitive value.
 * PrimitiveTypeExtensionNode wraps the type and hands out ExtensionMethodNode wrappers, which hide
 * the first parameter and shift the rest by one. CreateFrom is the entry for type tables and
 * treats merged types part by part. Neither wrapper copies data: each shares ownership of what it
 * wraps and forwards to it. Fields, constants, base class and interfaces are reported as empty.
 */
#include "library/nodes/PrimitiveTypeExtensionNode.h"

#include "nodes/FunctionHelpers.h"
#include "text/Exceptions.h"
#include "types/MergedClass.h"
#include "types/QualifiedNameSpec.h"
#include "types/TypeAliasRef.h"
#include "types/TypeContextExtensions.h"

#include <algorithm>

namespace quorvale::php::library {

using nodes::typeref::TypeRefMask;

namespace {

// The returned pointer addresses the method but shares ownership with the function it came from,
// so holding the method keeps the whole function node alive.
std::shared_ptr<const nodes::IMethodNode> AsMethodNode(const std::shared_ptr<const nodes::tables::ITableFunction>& f) {
    const nodes::IFunctionNode* function = f ? f->AsFunctionNode() : nullptr;
    const nodes::IMethodNode* method = function ? function->AsMethod() : nullptr;
    return method ? std::shared_ptr<const nodes::IMethodNode>(f, method) : nullptr;
}

} // namespace

PrimitiveTypeExtensionNode::PrimitiveTypeExtensionNode(std::shared_ptr<const nodes::ITypeNode> type)
    : type_(std::move(type)) {
    // The member is tested, not the parameter, which is empty after the move.
    if (!type_)
        throw ArgumentNullException("type");
}

std::shared_ptr<const nodes::tables::ITableType>
PrimitiveTypeExtensionNode::CreateFrom(const std::shared_ptr<const nodes::tables::ITableType>& node) {
    using controlflow::analysis::tables::MergedClass;
    std::span<const std::shared_ptr<const nodes::tables::ITableType>> parts;
    // Merged types are handled first so that each part gets its own extension. Parts that are not
    // type nodes are skipped, and Merge may therefore receive an empty list.
    if (MergedClass::IsMerged(node.get(), parts)) {
        std::vector<std::shared_ptr<const nodes::tables::ITableType>> extensions;
        for (const auto& part : parts)
            if (const nodes::ITypeNode* type = part->AsTypeNode())
                extensions.push_back(std::make_shared<const PrimitiveTypeExtensionNode>(
                    std::shared_ptr<const nodes::ITypeNode>(part, type)));
        return MergedClass::Merge(extensions);
    }
    if (const nodes::ITypeNode* type = node ? node->AsTypeNode() : nullptr)
        return std::make_shared<const PrimitiveTypeExtensionNode>(std::shared_ptr<const nodes::ITypeNode>(node, type));
    return nullptr;
}

std::u16string PrimitiveTypeExtensionNode::ToString() const {
    std::u16string text(u"(extension) ");
    text.append(type_->Name().View());
    return text;
}

nodes::NodeList<nodes::IMethodNode> PrimitiveTypeExtensionNode::Methods() const {
    nodes::NodeList<nodes::IMethodNode> methods;
    // The value takes the place of the first argument, so a method without parameters could not
    // receive it. Wrappers are made anew on each call; compare the wrapped methods, not the
    // wrapper pointers.
    for (const auto& method : type_->Methods())
        if (text::HasFlag(method->MemberAttributes(), syntax::PhpMemberAttributes::Static) && method->ParamsCount() > 0)
            methods.push_back(std::make_shared<const ExtensionMethodNode>(method));
    return methods;
}

const nodes::typeref::QualifiedNameSpec& PrimitiveTypeExtensionNode::BaseClassName() const {
    // The caller gets a reference, so the empty name must outlive the call.
    static const nodes::typeref::QualifiedNameSpec none;
    return none;
}

std::shared_ptr<const nodes::tables::ITableFunction>
PrimitiveTypeExtensionNode::GetMethod(const syntax::Name& name) const {
    std::shared_ptr<const nodes::IMethodNode> method = AsMethodNode(type_->GetMethod(name));
    return method ? std::make_shared<const ExtensionMethodNode>(std::move(method)) : nullptr;
}

TypeRefMask PrimitiveTypeExtensionNode::GetParentTypeRef(nodes::typeref::TypeRefContext& table) const {
    // The question goes to the empty global context instead of the wrapped type, in keeping with
    // the empty BaseClassName.
    return controlflow::typeref::TypeContextExtensions::EmptyGlobal().GetParentTypeRef(table);
}

bool PrimitiveTypeExtensionNode::TryGetTypeArgument(nodes::typeref::TypeRefContext& table,
                                                    const syntax::Name& templateName,
                                                    const nodes::typeref::ICallSiteContext* callSite,
                                                    TypeRefMask& mask) const {
    return controlflow::typeref::TypeContextExtensions::EmptyGlobal().TryGetTypeArgument(table, templateName, callSite,
                                                                                         mask);
}

PrimitiveTypeExtensionNode::ExtensionMethodNode::ExtensionMethodNode(std::shared_ptr<const nodes::IMethodNode> method)
    : method_(std::move(method)) {
    if (!method_)
        throw ArgumentNullException("extensionmethod");
}

int32_t PrimitiveTypeExtensionNode::ExtensionMethodNode::ParamsCount() const {
    // Three parameters are reported as two. GetMethod can also wrap a method that has none, and
    // the lower bound then keeps the count at 0 instead of -1.
    return std::max(method_->ParamsCount() - 1, 0);
}

int32_t PrimitiveTypeExtensionNode::ExtensionMethodNode::RequiredParamsCount() const {
    // The bound also matters when the first parameter is optional: zero required parameters stay
    // zero.
    return std::max(method_->RequiredParamsCount() - 1, 0);
}

bool PrimitiveTypeExtensionNode::ExtensionMethodNode::TryGetParamByName(const syntax::VariableName& name,
                                                                        int32_t& index) const {
    int32_t found = -1;
    // Position 0 is the hidden parameter and counts as not found. A name at position 2 of the
    // wrapped method is reported as 1, and a failed search sets the index to -1.
    if (!method_->TryGetParamByName(name, found) || found < 1) {
        index = -1;
        return false;
    }
    index = found - 1;
    return true;
}

syntax::PhpMemberAttributes PrimitiveTypeExtensionNode::ExtensionMethodNode::MemberAttributes() const {
    // Static is cleared because the method is shown as called on a value; the other flags pass
    // unchanged.
    return method_->MemberAttributes() & ~syntax::PhpMemberAttributes::Static;
}

std::u16string PrimitiveTypeExtensionNode::ExtensionMethodNode::ToString() const {
    std::u16string text(u"(extension) ");
    // Passing this wrapper, not the wrapped method, makes the header read the shifted parameters
    // and so leave out the hidden one.
    text += nodes::FunctionHelpers::HeaderString(*this, nodes::FunctionHelpers::HeaderOptions{});
    return text;
}

} // namespace quorvale::php::library
