#include "library/nodes/LibraryTypeNode.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "nodes/NodeComparerByName.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNodeEnum.h"
#include "nodes/TypeNodeMixins.h"
#include "types/ClassRefGraph.h"
#include "types/MergedFunction.h"
#include "types/NameUtils.h"
#include "types/TypeAliasRef.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

#include <algorithm>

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

// Members an extension makes on demand keep the whole library alive.
std::shared_ptr<const void> OwnerOfLibraryType(const nodes::BaseNode& node) {
    const LibraryNode* library = static_cast<const LibraryTypeNode&>(node).OwningLibrary();
    return library ? std::shared_ptr<const void>(library->weak_from_this().lock()) : nullptr;
}

template <class TTarget>
void AppendList(nodes::NodeList<TTarget>& list, nodes::NodeList<TTarget>&& more) {
    if (list.empty())
        list = std::move(more);
    else
        list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

struct LibraryTypeNode::ParsedTraits {
    nodes::TraitHelpers::ParsedTraitUses Parsed;
    std::vector<std::shared_ptr<const nodes::TraitAdaptation>> Adaptations;
};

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

    // Parsed on first use: most types are never asked for trait members.
    if (model.TraitUses && !model.TraitUses->empty())
        traitUsesText_ = Intern(*model.TraitUses);

    nodes::TypeNodeEnum::CreateIfAppliable(*this, &OwnerOfLibraryType, extensions_);
}

LibraryTypeNode::~LibraryTypeNode() = default;

const LibraryTypeNode::ParsedTraits* LibraryTypeNode::Traits() const {
    if (traitUsesText_.IsEmpty())
        return nullptr;
    std::call_once(traitsOnce_, [this] {
        auto traits = std::make_unique<ParsedTraits>();
        traits->Parsed = nodes::TraitHelpers::ParseTraitsUse(*this, traitUsesText_.View());
        traits->Adaptations.reserve(traits->Parsed.Uses.size());
        for (const syntax::ast::TraitsUse* use : traits->Parsed.Uses)
            traits->Adaptations.push_back(nodes::TraitAdaptation::Create(*use));
        traits_ = std::move(traits);
    });
    return traits_.get();
}

std::span<const syntax::ast::TraitsUse* const> LibraryTypeNode::TraitUses() const {
    const ParsedTraits* traits = Traits();
    return traits ? std::span<const syntax::ast::TraitsUse* const>(traits->Parsed.Uses)
                  : std::span<const syntax::ast::TraitsUse* const>();
}

std::span<const std::shared_ptr<const nodes::TraitAdaptation>> LibraryTypeNode::TraitAdaptations() const {
    const ParsedTraits* traits = Traits();
    return traits ? std::span<const std::shared_ptr<const nodes::TraitAdaptation>>(traits->Adaptations)
                  : std::span<const std::shared_ptr<const nodes::TraitAdaptation>>();
}

bool LibraryTypeNode::AsTraitUser(nodes::TraitHelpers::TraitUser& user) const {
    user.Uses = TraitUses();
    if (user.Uses.empty() || !TryGetTables(user.Tables))
        return false;
    user.Type = Share<nodes::tables::ITableType>(this);
    user.Adaptations = TraitAdaptations();
    return true;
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
    return GetMethod(name, nullptr);
}

std::shared_ptr<const nodes::tables::ITableFunction> LibraryTypeNode::GetMethod(const syntax::Name& name,
                                                                                nodes::TraitVisitedSet* visited) const {
    auto found = nodes::NodeComparerByName::OrdinalIgnoreCase().BinarySearch(methods_, name.View());
    if (found.size() == 1)
        return Share<nodes::tables::ITableFunction>(found[0]);
    if (found.size() > 1) {
        std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> parts;
        for (const LibraryMethodNode* method : found)
            parts.push_back(Share<nodes::tables::ITableFunction>(method));
        return controlflow::analysis::tables::MergedFunction::Merge(parts);
    }
    if (nodes::TraitHelpers::TraitUser user; AsTraitUser(user))
        if (auto fromTrait = nodes::TraitHelpers::FindTraitMethod(user, visited, name))
            return fromTrait;
    for (const nodes::TypeNodeExtension* extension = extensions_.get(); extension; extension = extension->Next())
        if (auto fromExtension = extension->TryGetMethod(name))
            return fromExtension;
    return nullptr;
}

std::shared_ptr<const nodes::tables::ITableConstant> LibraryTypeNode::GetConstant(std::u16string_view name) const {
    for (const LibraryClassConstantNode* constant : constants_)
        if (constant->MemberName().View() == name)
            return Share<nodes::tables::ITableConstant>(constant);
    if (nodes::TraitHelpers::TraitUser user; AsTraitUser(user))
        return nodes::TraitHelpers::GetConstantFromTrait(user, name, nullptr);
    return nullptr;
}

std::shared_ptr<const nodes::tables::ITableField> LibraryTypeNode::GetField(const syntax::VariableName& name) const {
    for (const LibraryFieldNode* field : fields_)
        if (field->MemberName().View() == name.View())
            return Share<nodes::tables::ITableField>(field);
    if (nodes::TraitHelpers::TraitUser user; AsTraitUser(user))
        if (auto fromTrait = nodes::TraitHelpers::GetFieldFromTrait(user, name.View(), nullptr))
            return fromTrait;
    // An enum's `name` and `value` are properties as much as declared ones.
    for (const nodes::TypeNodeExtension* extension = extensions_.get(); extension; extension = extension->Next())
        if (auto fromExtension = extension->TryGetField(name))
            return fromExtension;
    return nullptr;
}

nodes::NodeList<nodes::IMethodNode> LibraryTypeNode::GetMethods(nodes::MemberQueryFlags flags) const {
    return GetMethods(nullptr, flags);
}

nodes::NodeList<nodes::IFieldNode> LibraryTypeNode::GetFields(nodes::MemberQueryFlags flags) const {
    return GetFields(nullptr, flags);
}

nodes::NodeList<nodes::IConstantNode> LibraryTypeNode::GetConstants(nodes::MemberQueryFlags flags) const {
    return GetConstants(nullptr, flags);
}

nodes::NodeList<nodes::IMethodNode> LibraryTypeNode::GetMethods(nodes::TraitVisitedSet* visited,
                                                                nodes::MemberQueryFlags flags) const {
    nodes::NodeList<nodes::IMethodNode> result;
    bool declared = text::HasFlag(flags, nodes::MemberQueryFlags::Declared);
    bool fromDoc = text::HasFlag(flags, nodes::MemberQueryFlags::PhpDoc);
    for (const LibraryMethodNode* method : methods_)
        if (method->IsFromDocBlock() ? fromDoc : declared)
            result.push_back(Share<nodes::IMethodNode>(method));
    if (nodes::TraitHelpers::TraitUser user; text::HasFlag(flags, nodes::MemberQueryFlags::Traits) && AsTraitUser(user))
        AppendList(result, nodes::TraitHelpers::GetMethodsFromTraits(user, visited));
    // A book declares an enum's `cases` (and `from`, `tryFrom`) itself: the
    // enum extension adds only what the book leaves out.
    for (const nodes::TypeNodeExtension* extension = extensions_.get(); extension; extension = extension->Next())
        for (auto& method : extension->GetMethods(flags))
            if (nodes::NodeComparerByName::OrdinalIgnoreCase()
                    .BinarySearch(methods_, method->MemberName().View())
                    .empty())
                result.push_back(std::move(method));
    return result;
}

nodes::NodeList<nodes::IFieldNode> LibraryTypeNode::GetFields(nodes::TraitVisitedSet* visited,
                                                              nodes::MemberQueryFlags flags) const {
    nodes::NodeList<nodes::IFieldNode> result;
    if (text::HasFlag(flags, nodes::MemberQueryFlags::Declared))
        for (const LibraryFieldNode* field : fields_)
            result.push_back(Share<nodes::IFieldNode>(field));
    if (nodes::TraitHelpers::TraitUser user; text::HasFlag(flags, nodes::MemberQueryFlags::Traits) && AsTraitUser(user))
        AppendList(result, nodes::TraitHelpers::GetFieldsFromTraits(user, visited));
    for (const nodes::TypeNodeExtension* extension = extensions_.get(); extension; extension = extension->Next())
        for (auto& field : extension->GetFields(flags))
            if (std::none_of(fields_.begin(), fields_.end(), [&](const LibraryFieldNode* own) {
                    return own->MemberName().View() == field->MemberName().View();
                }))
                result.push_back(std::move(field));
    return result;
}

nodes::NodeList<nodes::IConstantNode> LibraryTypeNode::GetConstants(nodes::TraitVisitedSet* visited,
                                                                    nodes::MemberQueryFlags flags) const {
    // Extensions add no constants.
    nodes::NodeList<nodes::IConstantNode> result;
    if (text::HasFlag(flags, nodes::MemberQueryFlags::Declared))
        for (const LibraryClassConstantNode* constant : constants_)
            result.push_back(Share<nodes::IConstantNode>(constant));
    if (nodes::TraitHelpers::TraitUser user; text::HasFlag(flags, nodes::MemberQueryFlags::Traits) && AsTraitUser(user))
        AppendList(result, nodes::TraitHelpers::GetConstantsFromTraits(user, visited));
    return result;
}

void LibraryTypeNode::CollectMixins(std::vector<controlflow::MixinClassRefNode>& result,
                                    controlflow::ClassRefGraph& graph, const controlflow::ClassRefNode& visited,
                                    const controlflow::ClassRefNode& start) const {
    nodes::TypeNodeMixins::CollectWellKnownMixins(*this, result, graph, visited, &start);
    if (mixins_.IsEmpty())
        return;
    TypeRefContext table;
    const nodes::MixinCallSite callSite(visited, start);
    TypeRefMask mask =
        controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, mixins_.View(), nullptr, this, &callSite);
    mask |= table.TypeArgumentsConstraints(mask, true);
    if (!mask.IsMixed())
        nodes::TypeNodeMixins::AppendClassNodes(table, mask, graph, 1, result);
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

std::u16string LibraryTypeNode::ToString() const {
    std::u16string text(u"Library: ");
    text += nodes::TraitHelpers::HeaderString(*this, true, false, false, nullptr, nullptr);
    return text;
}

void LibraryTypeNode::GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target,
                                   int32_t& line) const {
    LibraryCodeGenerator::GenerateType(*this, lines, target, line);
}

} // namespace quorvale::php::library
