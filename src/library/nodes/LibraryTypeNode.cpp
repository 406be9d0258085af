#include "library/nodes/LibraryTypeNode.h"

#include "library/nodes/LibraryNode.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "nodes/NodeComparerByName.h"
#include "types/MergedFunction.h"
#include "types/NameUtils.h"
#include "types/TypeAliasRef.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"

namespace quorvale::php::library {

using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeAliasRef;
using syntax::PhpMemberAttributes;
using text::SharedString;

namespace {

std::shared_ptr<const TypeAliasRef> MakeTemplate(const BaseLibraryNode& owner, const nodes::typeref::ITypeContext* self,
                                                 std::u16string_view name) {
    return std::make_shared<TypeAliasRef::SimpleTemplateTypeRef>(owner.InternName(name), nullptr, self);
}

} // namespace

LibraryTypeNode::LibraryTypeNode(const manual::model::Type& model, const nodes::BaseNode* parent)
    : BaseLibraryNode(parent), attributes_(SerializableModelExtensions::AsPhpMemberAttributes(model.Attributes)) {
    LibraryNode* library = BuildingLibrary();
    compatibility_ = MakeCompatibility(model.Compatibility);
    StoreUri(model.Uri);
    StoreSummary(model.Summary);
    StoreSeeAlso(model.SeeAlso);

    name_ = Intern(syntax::QualifiedName::Parse(model.Name ? std::u16string_view(*model.Name) : u"", true));
    nameText_ = Intern(name_.ToString());
    if (!library)
        return;
    syntax::ast::NodeArena& arena = library->Arena();

    if (model.TypeArguments && !model.TypeArguments->empty()) {
        std::vector<std::shared_ptr<const TypeAliasRef>> arguments;
        for (const std::u16string& name : *model.TypeArguments)
            arguments.push_back(MakeTemplate(*this, this, name));
        typeArguments_ = arena.NewArray(arguments);
    }

    if (model.TypeAliases && !model.TypeAliases->empty()) {
        std::vector<std::shared_ptr<const TypeAliasRef>> aliases;
        for (const auto& [aliasName, definition] : *model.TypeAliases) {
            if (aliasName.empty() || !definition || definition->empty() || aliasName == *definition)
                continue;
            syntax::Name name = InternName(aliasName);
            std::size_t from = definition->find(u" from ");
            if (from != std::u16string::npos && from > 0) {
                std::u16string_view imported = std::u16string_view(*definition).substr(0, from);
                std::u16string_view className = std::u16string_view(*definition).substr(from + 6);
                aliases.push_back(std::make_shared<TypeAliasRef::TypeRef>(
                    std::move(name), nodes::typeref::TypeSpec(SharedString::EmptyString()), nullptr, this, false,
                    Intern(imported), Intern(syntax::QualifiedName::Parse(className, true))));
            } else {
                aliases.push_back(std::make_shared<TypeAliasRef::TypeRef>(
                    std::move(name), nodes::typeref::TypeSpec(Intern(*definition)), nullptr, this, false));
            }
        }
        typeAliases_ = arena.NewArray(aliases);
    }

    if (model.BaseClass)
        baseClass_ = Intern(controlflow::NameUtils::MakeQualifiedNameSpec(*model.BaseClass, nullptr));
    if (model.Interfaces && !model.Interfaces->empty()) {
        std::vector<QualifiedNameSpec> interfaces;
        interfaces.reserve(model.Interfaces->size());
        for (const std::u16string& text : *model.Interfaces)
            interfaces.push_back(Intern(controlflow::NameUtils::MakeQualifiedNameSpec(text, nullptr)));
        interfaces_ = arena.NewArray(interfaces);
    }

    if (model.Methods && !model.Methods->empty()) {
        std::vector<const LibraryMethodNode*> methods;
        methods.reserve(model.Methods->size());
        for (const manual::model::Function& method : *model.Methods)
            if (const LibraryMethodNode* node = LibraryMethodNode::Create(method, this))
                methods.push_back(node);
        nodes::NodeComparerByName::OrdinalIgnoreCase().Sort(methods);
        methods_ = arena.NewArray(methods);
    }

    if (model.ConstantsAndProperties && !model.ConstantsAndProperties->empty()) {
        std::vector<const LibraryFieldNode*> fields;
        std::vector<const LibraryClassConstantNode*> constants;
        for (const manual::model::ConstantOrProperty& entry : *model.ConstantsAndProperties) {
            if (entry.IsProperty())
                fields.push_back(library->New<LibraryFieldNode>(entry, this));
            else if (entry.IsConstant())
                constants.push_back(library->New<LibraryClassConstantNode>(entry, this));
        }
        nodes::NodeComparerByName::Ordinal().Sort(fields);
        nodes::NodeComparerByName::OrdinalIgnoreCase().Sort(constants);
        fields_ = arena.NewArray(fields);
        constants_ = arena.NewArray(constants);
    }

    if (model.Mixins && !model.Mixins->empty()) {
        std::u16string joined;
        for (const std::u16string& mixin : *model.Mixins) {
            if (!joined.empty())
                joined += u'|';
            joined += mixin;
        }
        mixins_ = Intern(joined);
    }
}

template <class T>
std::shared_ptr<const T> LibraryTypeNode::Share(const T* node) const {
    if (const LibraryNode* library = OwningLibrary())
        return library->Share(node);
    return std::shared_ptr<const T>(std::shared_ptr<const void>(), node);
}

bool LibraryTypeNode::IsClass() const {
    return (attributes_ & (PhpMemberAttributes::Interface | PhpMemberAttributes::Trait | PhpMemberAttributes::Enum)) ==
           PhpMemberAttributes::Public;
}

std::shared_ptr<const nodes::tables::ITableFunction> LibraryTypeNode::GetMethod(const syntax::Name& name) const {
    auto found = nodes::NodeComparerByName::OrdinalIgnoreCase().BinarySearch(methods_, name.View());
    if (found.size() == 1)
        return Share<nodes::tables::ITableFunction>(found[0]);
    if (found.size() > 1) {
        std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> parts;
        for (const LibraryMethodNode* method : found)
            parts.push_back(Share<nodes::tables::ITableFunction>(method));
        return controlflow::analysis::tables::MergedFunction::Merge(parts);
    }
    return nullptr;
}

std::shared_ptr<const nodes::tables::ITableConstant> LibraryTypeNode::GetConstant(std::u16string_view name) const {
    for (const LibraryClassConstantNode* constant : constants_)
        if (constant->MemberName().View() == name)
            return Share<nodes::tables::ITableConstant>(constant);
    return nullptr;
}

std::shared_ptr<const nodes::tables::ITableField> LibraryTypeNode::GetField(const syntax::VariableName& name) const {
    for (const LibraryFieldNode* field : fields_)
        if (field->MemberName().View() == name.View())
            return Share<nodes::tables::ITableField>(field);
    return nullptr;
}

nodes::NodeList<nodes::IMethodNode> LibraryTypeNode::GetMethods(nodes::MemberQueryFlags flags) const {
    nodes::NodeList<nodes::IMethodNode> result;
    bool declared = text::HasFlag(flags, nodes::MemberQueryFlags::Declared);
    bool fromDoc = text::HasFlag(flags, nodes::MemberQueryFlags::PhpDoc);
    for (const LibraryMethodNode* method : methods_)
        if (method->IsFromDocBlock() ? fromDoc : declared)
            result.push_back(Share<nodes::IMethodNode>(method));
    return result;
}

nodes::NodeList<nodes::IFieldNode> LibraryTypeNode::GetFields(nodes::MemberQueryFlags flags) const {
    nodes::NodeList<nodes::IFieldNode> result;
    if (text::HasFlag(flags, nodes::MemberQueryFlags::Declared))
        for (const LibraryFieldNode* field : fields_)
            result.push_back(Share<nodes::IFieldNode>(field));
    return result;
}

nodes::NodeList<nodes::IConstantNode> LibraryTypeNode::GetConstants(nodes::MemberQueryFlags flags) const {
    nodes::NodeList<nodes::IConstantNode> result;
    if (text::HasFlag(flags, nodes::MemberQueryFlags::Declared))
        for (const LibraryClassConstantNode* constant : constants_)
            result.push_back(Share<nodes::IConstantNode>(constant));
    return result;
}

nodes::BaseNode::TypeRefMask LibraryTypeNode::GetSelfTypeRef(TypeRefContext& table) const {
    if (IsTrait())
        return TypeRefMask::Mixed();
    return table.GetTypeMask(table.CreateClassTypeRef(name_));
}

nodes::BaseNode::TypeRefMask LibraryTypeNode::GetParentTypeRef(TypeRefContext& table) const {
    return controlflow::typeref::TypeRefContextExtensions::GetTypeMask(table, baseClass_, nullptr, this, nullptr);
}

bool LibraryTypeNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                         const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    using controlflow::typeref::TypeRefContextExtensions;
    for (const auto& argument : typeArguments_) {
        if (argument->Name().View() == templateName.View()) {
            mask = TypeRefContextExtensions::GetTypeMask(table, argument.get(), callSite);
            return true;
        }
    }
    for (const auto& alias : typeAliases_) {
        if (alias->Name().GetHashCode() != templateName.GetHashCode() || !(alias->Name() == templateName))
            continue;
        const TypeAliasRef::TypeRef* reference = alias->AsTypeRef();
        if (reference && reference->IsImported()) {
            const nodes::tables::ITables* tables = nullptr;
            TryGetTables(tables);
            mask = TypeRefContextExtensions::GetImportedTypeMask(table, tables, alias.get(), callSite);
        } else {
            mask = TypeRefContextExtensions::GetTypeMask(table, alias.get(), callSite);
        }
        return true;
    }
    mask = TypeRefMask();
    return false;
}

} // namespace quorvale::php::library
