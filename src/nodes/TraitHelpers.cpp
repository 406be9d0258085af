#include "nodes/TraitHelpers.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/SemanticModelHooks.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"
#include "text/ObjectPool.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/errors/ErrorSink.h"

namespace quorvale::php::nodes {

using controlflow::NameUtils;
using controlflow::analysis::tables::MergedClass;
using syntax::PhpMemberAttributes;
using syntax::ast::TraitsUse;

// Visited sets.

namespace {

syntax::ObjectPool<TraitVisitedSet>& VisitedPool() {
    static syntax::ImmortalPool<TraitVisitedSet> pool([] { return std::make_unique<TraitVisitedSet>(); },
                                                      syntax::PoolSizeForProcessors(),
                                                      [](TraitVisitedSet& set) {
                                                          if (set.bucket_count() > 1024)
                                                              TraitVisitedSet().swap(set);
                                                          else
                                                              set.clear();
                                                      });
    return pool.Get();
}

} // namespace

TraitVisitedLease::TraitVisitedLease(TraitVisitedSet* given) : set_(given) {
    if (!set_) {
        lent_ = VisitedPool().Allocate();
        set_ = lent_.get();
    }
}

TraitVisitedLease::~TraitVisitedLease() {
    if (lent_)
        VisitedPool().Free(std::move(lent_));
}

// Adaptations.

const std::shared_ptr<const TraitAdaptation>& TraitAdaptation::Empty() {
    static const auto empty = std::make_shared<const TraitAdaptation>();
    return empty;
}

std::shared_ptr<const TraitAdaptation> TraitAdaptation::Create(const TraitsUse& use) {
    const syntax::ast::TraitAdaptationBlock* block = use.TraitAdaptationBlock();
    if (!block || block->Adaptations().empty())
        return Empty();
    auto adaptation = std::make_shared<TraitAdaptation>();
    for (const TraitsUse::TraitAdaptation* entry : block->Adaptations()) {
        if (const auto* precedence = syntax::ast::NodeCast<TraitsUse::TraitAdaptationPrecedence>(entry)) {
            const syntax::Name& member = precedence->TraitMethod().Name.Name();
            for (const syntax::ast::TypeRef* trait : precedence->InsteadOf()) {
                std::optional<syntax::QualifiedName> name = trait ? trait->QualifiedName() : std::nullopt;
                if (!name)
                    throw InvalidOperationException("insteadof names no trait");
                adaptation->excluded_.emplace_back(*name, member);
            }
        } else if (const auto* alias = syntax::ast::NodeCast<Alias>(entry)) {
            adaptation->aliases_.push_back(alias);
        }
    }
    if (adaptation->IsEmpty())
        return Empty();
    return adaptation;
}

bool TraitAdaptation::IsExcluded(const syntax::QualifiedName& trait, const syntax::Name& member) const {
    for (const auto& [excludedTrait, excludedMember] : excluded_)
        if (excludedMember == member.View() && excludedTrait == trait)
            return true;
    return false;
}

std::optional<syntax::QualifiedName> TraitAdaptation::AliasTrait(const Alias& alias) {
    const syntax::ast::TypeRef* trait = alias.TraitMethod().Trait;
    return trait ? trait->QualifiedName() : std::nullopt;
}

const TraitAdaptation::Alias* TraitAdaptation::IsAliased(const syntax::QualifiedName& trait,
                                                         const syntax::Name& declaredName) const {
    // A later alias of the same name replaces an earlier one.
    for (auto it = aliases_.rbegin(); it != aliases_.rend(); ++it) {
        const Alias* alias = *it;
        if (!(alias->TraitMethod().Name.Name() == declaredName.View()))
            continue;
        const std::optional<syntax::QualifiedName> named = AliasTrait(*alias);
        if (!named || *named == trait)
            return alias;
        return nullptr;
    }
    return nullptr;
}

const TraitAdaptation::Alias* TraitAdaptation::FindByNewName(const syntax::Name& newName) const {
    for (auto it = aliases_.rbegin(); it != aliases_.rend(); ++it)
        if ((*it)->NewName().HasValue() && (*it)->NewName().Name() == newName.View())
            return *it;
    return nullptr;
}

// The walk.

namespace {

using TypePart = std::shared_ptr<const tables::ITableType>;

// Declarations popped per trait name: a name declared in many files is cut
// here rather than walked in full.
constexpr int32_t DeclarationsPerTrait = 6;

// Hands each declaration of each not yet visited trait of `use` to `step`
// (trait, shared trait); `step` returns true to stop the walk.
template <class Step>
void TraverseTraitMembers(const tables::ITables& tables, TraitVisitedSet& visited, const TraitsUse& use, Step&& step) {
    std::vector<TypePart> stack;
    for (const syntax::ast::TypeRef* reference : use.TraitsList()) {
        std::optional<syntax::QualifiedName> name = reference ? reference->QualifiedName() : std::nullopt;
        if (!name || !visited.insert(*name).second)
            continue;
        stack.clear();
        if (TypePart found = tables.GetClass(*name))
            stack.push_back(std::move(found));
        for (int32_t budget = DeclarationsPerTrait; budget > 0 && !stack.empty(); --budget) {
            TypePart top = std::move(stack.back());
            stack.pop_back();
            std::span<const TypePart> parts;
            if (MergedClass::IsMerged(top.get(), parts)) {
                // The first part is popped first.
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    stack.push_back(*it);
            } else if (top->AsTypeNode()) {
                if (step(*name, top))
                    return;
            }
        }
    }
}

std::shared_ptr<const tables::ITables> TablesOf(const TypeNode& type) {
    return type.FileProjectTables();
}

const syntax::NamingContext* NamingOf(const tables::ITableType& trait) {
    const auto* source = dynamic_cast<const TypeNode*>(&trait);
    return source ? &source->Naming() : nullptr;
}

typeref::QualifiedNameSpec TraitUseSpec(const TypeNode& type, const syntax::QualifiedName& trait) {
    return controlflow::PHPDoc::GetTraitUseSpec(type.Declaration(), trait);
}

// The methods of one trait declaration with every member flag; a source
// trait walks its own traits through the same visited set.
NodeList<IMethodNode> AllMethodsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetMethods(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetMethods(MemberQueryFlags::All);
    return node ? node->Methods() : NodeList<IMethodNode>();
}

NodeList<IFieldNode> AllFieldsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetFields(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetFields(MemberQueryFlags::All);
    return node ? node->Fields() : NodeList<IFieldNode>();
}

NodeList<IConstantNode> AllConstantsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetConstants(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetConstants(MemberQueryFlags::All);
    return node ? node->Constants() : NodeList<IConstantNode>();
}

// A trait method as a member of the using type.
std::shared_ptr<const IMethodNode> AsNode(const TypeNode& type, const TypePart& trait,
                                          std::shared_ptr<const IMethodNode> method,
                                          const TraitAdaptation::Alias* alias, const syntax::QualifiedName& traitName) {
    const ISemanticModelFactory* factory = SemanticModelHooks::Factory();
    if (!factory || !method)
        return nullptr;
    text::SharedString name;
    std::optional<PhpMemberAttributes> flags;
    if (alias) {
        if (alias->NewName().HasValue())
            name = alias->NewName().Name().Value();
        flags = alias->NewModifiers();
    }
    return factory->CreateAliasedMethod(std::move(method), std::move(name), flags,
                                        type.Share<tables::ITableType>(&type), trait, TraitUseSpec(type, traitName),
                                        NamingOf(*trait));
}

// A table answer as method nodes: a merged answer gives each part.
void AppendMethodNodes(const std::shared_ptr<const tables::ITableFunction>& found,
                       std::vector<std::shared_ptr<const IMethodNode>>& out) {
    const std::vector<std::shared_ptr<const tables::ITableFunction>> parts =
        controlflow::analysis::tables::MergedFunction::Split(found);
    for (const auto& part : parts)
        if (const IFunctionNode* function = part->AsFunctionNode())
            if (const auto* method = dynamic_cast<const IMethodNode*>(function))
                out.push_back(std::shared_ptr<const IMethodNode>(part, method));
}

// Runs `each` over the statements of `type` with the tables and a visited
// set; nothing when the type uses no trait or has no tables.
template <class Each>
void ForEachUse(const TypeNode& type, TraitVisitedSet* visited, Each&& each) {
    if (type.TraitUses().empty())
        return;
    const std::shared_ptr<const tables::ITables> tables = TablesOf(type);
    if (!tables)
        return;
    TraitVisitedLease lease(visited);
    // A trait never takes its own members again through a trait it uses.
    if (type.IsTrait())
        lease.Set().insert(type.QualifiedName());
    const std::span<const std::shared_ptr<const TraitAdaptation>> adaptations = type.TraitAdaptations();
    for (std::size_t i = 0; i < type.TraitUses().size(); ++i)
        if (const TraitsUse* use = type.TraitUses()[i]; use && each(*tables, lease.Set(), *use, *adaptations[i]))
            return;
}

} // namespace

NodeList<IMethodNode> TraitHelpers::GetMethodsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    NodeList<IMethodNode> result;
    ForEachUse(type, visited,
               [&](const tables::ITables& tables, TraitVisitedSet& set, const TraitsUse& use,
                   const TraitAdaptation& adaptationOfUse) {
                   const TraitAdaptation* adaptation = &adaptationOfUse;
                   std::vector<std::pair<TypePart, std::shared_ptr<const IMethodNode>>> pairs;
                   TraverseTraitMembers(tables, set, use, [&](const syntax::QualifiedName&, const TypePart& trait) {
                       for (auto& method : AllMethodsOf(*trait, set))
                           pairs.emplace_back(trait, std::move(method));
                       return false;
                   });
                   for (auto& [trait, method] : pairs) {
                       const tables::ITableType* declaring = method->MemberOf();
                       const syntax::QualifiedName& traitName =
                           declaring ? declaring->QualifiedName() : trait->QualifiedName();
                       const syntax::Name& name = method->MemberName();
                       const TraitAdaptation::Alias* alias = adaptation->IsAliased(traitName, name);
                       const bool excluded = adaptation->IsExcluded(traitName, name);
                       if (alias && alias->NewName().HasValue() && !(alias->NewName().Name() == name.View())) {
                           // The new name is given even to a member another trait's
                           // member is chosen over; the own name only when not excluded.
                           if (auto node = AsNode(type, trait, method, alias, trait->QualifiedName()))
                               result.push_back(std::move(node));
                           if (!excluded)
                               if (auto node = AsNode(type, trait, method, nullptr, trait->QualifiedName()))
                                   result.push_back(std::move(node));
                       } else if (!excluded) {
                           if (auto node = AsNode(type, trait, method, alias, trait->QualifiedName()))
                               result.push_back(std::move(node));
                       }
                   }
                   return false;
               });
    return result;
}

std::shared_ptr<const IMethodNode> TraitHelpers::FindTraitMethod(const TypeNode& type, TraitVisitedSet* visited,
                                                                 const syntax::Name& name) {
    std::shared_ptr<const IMethodNode> result;
    ForEachUse(type, visited,
               [&](const tables::ITables& tables, TraitVisitedSet& set, const TraitsUse& use,
                   const TraitAdaptation& adaptationOfUse) {
                   const TraitAdaptation* adaptation = &adaptationOfUse;
                   const TraitAdaptation::Alias* byAlias = adaptation->FindByNewName(name);
                   const syntax::Name& searched = byAlias ? byAlias->TraitMethod().Name.Name() : name;
                   std::optional<syntax::QualifiedName> onlyTrait;
                   if (byAlias && use.TraitsList().size() > 1)
                       onlyTrait = TraitAdaptation::AliasTrait(*byAlias);
                   TypePart foundTrait;
                   syntax::QualifiedName foundName;
                   std::shared_ptr<const tables::ITableFunction> found;
                   TraverseTraitMembers(
                       tables, set, use, [&](const syntax::QualifiedName& traitName, const TypePart& trait) {
                           // Later traits are still marked visited, but no longer asked.
                           if (found)
                               return false;
                           if (onlyTrait && !(*onlyTrait == traitName))
                               return false;
                           if (!byAlias && adaptation->IsExcluded(trait->QualifiedName(), searched))
                               return false;
                           const auto* source = dynamic_cast<const TypeNode*>(trait.get());
                           found = source ? source->GetMethod(searched, &set) : trait->GetMethod(searched);
                           if (found) {
                               foundTrait = trait;
                               foundName = traitName;
                           }
                           return false;
                       });
                   if (!found)
                       return false;
                   const TraitAdaptation::Alias* alias = byAlias;
                   if (!alias) {
                       // An alias that renames the member does not apply to it under
                       // its own name.
                       alias = adaptation->IsAliased(foundTrait->QualifiedName(), searched);
                       if (alias && alias->NewName().HasValue() && !(alias->NewName().Name() == name.View()))
                           alias = nullptr;
                   }
                   std::vector<std::shared_ptr<const IMethodNode>> methods;
                   AppendMethodNodes(found, methods);
                   NodeList<IMethodNode> nodes;
                   for (auto& method : methods)
                       if (auto node = AsNode(type, foundTrait, std::move(method), alias, foundName))
                           nodes.push_back(std::move(node));
                   if (nodes.empty())
                       return false;
                   // Several declarations of the name: the first stands for them.
                   result = std::move(nodes.front());
                   return true;
               });
    return result;
}

namespace {

template <class TNode, class Collect>
NodeList<TNode> CollectFromTraits(const TypeNode& type, TraitVisitedSet* visited, Collect collect) {
    NodeList<TNode> result;
    ForEachUse(type, visited,
               [&](const tables::ITables& tables, TraitVisitedSet& set, const TraitsUse& use, const TraitAdaptation&) {
                   TraverseTraitMembers(tables, set, use, [&](const syntax::QualifiedName&, const TypePart& trait) {
                       for (auto& member : collect(*trait, set))
                           result.push_back(std::move(member));
                       return false;
                   });
                   return false;
               });
    return result;
}

} // namespace

NodeList<IFieldNode> TraitHelpers::GetFieldsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    return CollectFromTraits<IFieldNode>(type, visited, AllFieldsOf);
}

NodeList<IConstantNode> TraitHelpers::GetConstantsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    return CollectFromTraits<IConstantNode>(type, visited, AllConstantsOf);
}

std::shared_ptr<const IFieldNode> TraitHelpers::GetFieldFromTrait(const TypeNode& type, std::u16string_view name,
                                                                  TraitVisitedSet* visited) {
    for (auto& field : GetFieldsFromTraits(type, visited))
        if (field->MemberName().View() == name)
            return field;
    return nullptr;
}

std::shared_ptr<const IConstantNode> TraitHelpers::GetConstantFromTrait(const TypeNode& type, std::u16string_view name,
                                                                        TraitVisitedSet* visited) {
    for (auto& constant : GetConstantsFromTraits(type, visited))
        if (constant->Name().View() == name)
            return constant;
    return nullptr;
}

bool TraitHelpers::IsMethodAliased(const TypeNode& type, const syntax::QualifiedName& trait,
                                   const syntax::Name& declaredName, syntax::Name& visibleName) {
    for (const std::shared_ptr<const TraitAdaptation>& adaptation : type.TraitAdaptations()) {
        const TraitAdaptation::Alias* alias = adaptation->IsAliased(trait, declaredName);
        if (alias && alias->NewName().HasValue()) {
            visibleName = alias->NewName().Name();
            return !(visibleName == declaredName.View());
        }
    }
    visibleName = declaredName;
    return false;
}

// Library types.

TraitHelpers::ParsedTraitUses TraitHelpers::ParseTraitsUse(const tables::ITableType& type, std::u16string_view text) {
    ParsedTraitUses parsed;
    if (text.empty())
        return parsed;
    const syntax::QualifiedName& name = type.QualifiedName();
    std::u16string code = u"<?php namespace ";
    code += name.NamespacePhpName();
    code += u" {class ";
    code += name.Name().View();
    if (type.BaseClassName().HasValue()) {
        code += u" extends \\";
        std::u16string base = type.BaseClassName().QualifiedName().ToString();
        if (!base.empty() && base.front() == u'\\')
            base.erase(0, 1);
        code += base;
    }
    code += u" {";
    code += text;
    code += u"}}";
    // The synthetic text is parsed on its own: its errors go nowhere and
    // nothing of it reaches a project.
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(std::move(code), u".php", &sink, unit, factory);
    unit->Parse(*factory, sink);
    AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    factory.reset();
    for (syntax::ast::TypeDecl* declaration : unit->DeclaredTypes()) {
        if (!declaration)
            continue;
        for (syntax::ast::TypeMemberDecl* member : declaration->Members())
            if (auto* use = syntax::ast::NodeCast<TraitsUse>(member)) {
                // The statements stand alone: nothing leads back to the
                // synthetic class.
                use->SetContainingElement(nullptr);
                parsed.Uses.push_back(use);
            }
    }
    if (!parsed.Uses.empty())
        parsed.Unit = std::shared_ptr<const syntax::SourceUnit>(std::move(unit));
    return parsed;
}

// Headers.

std::u16string TraitHelpers::HeaderString(const tables::ITableType& type, bool qualified, bool withBaseTypes,
                                          bool withTemplateParameters, const syntax::NamingContext* naming,
                                          const typeref::ICallSiteContext* callSite) {
    const ITypeNode* node = type.AsTypeNode();
    std::u16string_view keyword;
    if (node && node->IsClass())
        keyword = type.IsAbstract() ? u"abstract class" : type.IsFinal() ? u"final class" : u"class";
    else if (type.IsInterface())
        keyword = u"interface";
    else if (type.IsTrait())
        keyword = u"trait";
    else if (type.IsEnum())
        keyword = u"enum";
    else
        return {};
    std::u16string text(keyword);
    text += u' ';
    if (qualified) {
        std::u16string name = type.QualifiedName().ToString();
        if (!name.empty() && name.front() == u'\\')
            name.erase(0, 1);
        text += name;
    } else {
        text += type.QualifiedName().Name().View();
    }
    if (withTemplateParameters)
        FunctionHelpers::TemplateArgString(text, type.TypeArguments(), naming, callSite);
    if (withBaseTypes) {
        if (node && node->IsClass() && type.BaseClassName().HasValue()) {
            text += u" extends ";
            text += NameUtils::ToShortString(type.BaseClassName().QualifiedName(), syntax::AliasKind::Type, naming);
        }
        bool first = true;
        for (const typeref::QualifiedNameSpec& entry : type.Implements()) {
            text += first ? (type.IsInterface() ? u" extends " : u" implements ") : u", ";
            text += NameUtils::ToShortString(entry.QualifiedName(), syntax::AliasKind::Type, naming);
            first = false;
        }
    }
    return text;
}

typeref::QualifiedNameSpec TraitHelpers::GetQualifiedNameSpec(const tables::ITableType* type) {
    if (!type)
        throw ArgumentNullException("tnode");
    std::u16string templates;
    for (const auto& argument : type->TypeArguments()) {
        if (!argument || !argument->IsTemplate())
            continue;
        templates += templates.empty() ? u"<" : u",";
        templates += argument->Name().View();
    }
    if (templates.empty())
        return typeref::QualifiedNameSpec(type->QualifiedName(), typeref::TypeSpec());
    std::u16string text = type->QualifiedName().ToString();
    text += templates;
    text += u'>';
    return typeref::QualifiedNameSpec(type->QualifiedName(), typeref::TypeSpec(text));
}

} // namespace quorvale::php::nodes
