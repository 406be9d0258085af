/*
 * Works out which methods, fields and constants a type gets from its PHP trait "use" statements,
 * applying "insteadof" and "as" to the methods. A TraitUser describes the using type; ForEachUse
 * goes through its statements, TraverseTraitMembers through the declarations of each statement's
 * traits, and callbacks collect members or pick one. One visited set runs through a whole query,
 * nested queries on source traits included, so that traits using each other do not loop. The
 * TypeNode overloads build the TraitUser and hand over to the overloads that take one. The last
 * part parses the trait-use text of library types inside a synthetic class and writes type headers
 * and generic name specs.
 */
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

#include <algorithm>

namespace quorvale::php::nodes {

using controlflow::NameUtils;
using controlflow::analysis::tables::MergedClass;
using syntax::PhpMemberAttributes;
using syntax::ast::TraitsUse;

// Visited sets.

namespace {

// One pool for the process, built on the first call; the language makes the initialization of a
// local static safe against concurrent first calls.
syntax::ObjectPool<TraitVisitedSet>& VisitedPool() {
    static syntax::ImmortalPool<TraitVisitedSet> pool([] { return std::make_unique<TraitVisitedSet>(); },
                                                      syntax::PoolSizeForProcessors(),
                                                      [](TraitVisitedSet& set) {
                                                          // Clearing a hash set usually keeps its bucket
                                                          // array, so one very large walk would leave a big
                                                          // set in the pool. Above 1024 buckets the content is
                                                          // swapped into a temporary and its memory released;
                                                          // at 1024 or fewer the buckets are kept for reuse.
                                                          if (set.bucket_count() > 1024)
                                                              TraitVisitedSet().swap(set);
                                                          else
                                                              set.clear();
                                                      });
    return pool.Get();
}

} // namespace

// Uses the caller's set when one is given and borrows one from the pool otherwise. A nested query
// thus adds its marks to the set of the outer walk, while a query started without a set gets one
// of its own.
TraitVisitedLease::TraitVisitedLease(TraitVisitedSet* given) : set_(given) {
    if (!set_) {
        lent_ = VisitedPool().Allocate();
        set_ = lent_.get();
    }
}

// lent_ is null when the caller gave the set, so that set keeps its marks after the lease ends and
// stays with its owner.
TraitVisitedLease::~TraitVisitedLease() {
    if (lent_)
        VisitedPool().Free(std::move(lent_));
}

// Adaptations.

const std::shared_ptr<const TraitAdaptation>& TraitAdaptation::Empty() {
    // One instance serves all uses without effective adaptations, so Create has a non-null result
    // to return for them as well.
    static const auto empty = std::make_shared<const TraitAdaptation>();
    return empty;
}

// Turns the braces of one "use" statement into a list of exclusions and a list of aliases. For
// "use A, B { A::m insteadof B; B::m as n; }" excluded_ gets the pair (B, m) and aliases_ gets the
// "as" entry. The aliases are plain pointers into the syntax tree, so the tree must outlive the
// adaptation.
std::shared_ptr<const TraitAdaptation> TraitAdaptation::Create(const TraitsUse& use) {
    const syntax::ast::TraitAdaptationBlock* block = use.TraitAdaptationBlock();
    if (!block || block->Adaptations().empty())
        return Empty();
    auto adaptation = std::make_shared<TraitAdaptation>();
    for (const TraitsUse::TraitAdaptation* entry : block->Adaptations()) {
        if (const auto* precedence = syntax::ast::NodeCast<TraitsUse::TraitAdaptationPrecedence>(entry)) {
            const syntax::Name& member = precedence->TraitMethod().Name.Name();
            // The traits after "insteadof" are the ones that lose the member: "A::m insteadof B,
            // C" adds (B, m) and (C, m) and nothing for A.
            for (const syntax::ast::TypeRef* trait : precedence->InsteadOf()) {
                // A null reference and a reference without a qualified name end alike in the
                // exception, so an exclusion is not dropped silently.
                std::optional<syntax::QualifiedName> name = trait ? trait->QualifiedName() : std::nullopt;
                if (!name)
                    throw InvalidOperationException("insteadof names no trait");
                adaptation->excluded_.emplace_back(*name, member);
            }
        } else if (const auto* alias = syntax::ast::NodeCast<Alias>(entry)) {
            adaptation->aliases_.push_back(alias);
        }
    }
    // A block with entries can still leave both lists bare, for instance when its entries are of
    // neither kind; the shared instance then replaces the new one.
    if (adaptation->IsEmpty())
        return Empty();
    return adaptation;
}

// Both halves of the pair must match: (B, m) hides m of B but leaves m of A and the other members
// of B alone.
bool TraitAdaptation::IsExcluded(const syntax::QualifiedName& trait, const syntax::Name& member) const {
    for (const auto& [excludedTrait, excludedMember] : excluded_)
        if (excludedMember == member.View() && excludedTrait == trait)
            return true;
    return false;
}

// The short form "m as n" names no trait and gives an empty result, which the callers read as no
// restriction to one trait, not as a failure.
std::optional<syntax::QualifiedName> TraitAdaptation::AliasTrait(const Alias& alias) {
    const syntax::ast::TypeRef* trait = alias.TraitMethod().Trait;
    return trait ? trait->QualifiedName() : std::nullopt;
}

// Gives the alias in force for a declared member, or null. The alias may carry a new name, new
// modifiers or both, so a caller interested in renaming has to test for a new name itself.
const TraitAdaptation::Alias* TraitAdaptation::IsAliased(const syntax::QualifiedName& trait,
                                                         const syntax::Name& declaredName) const {
    // A later alias of the same member replaces an earlier one; an alias of
    // another trait's member of that name (`B::m as n` beside `A::m as o`)
    // leaves this trait's own alias in force.
    for (auto it = aliases_.rbegin(); it != aliases_.rend(); ++it) {
        const Alias* alias = *it;
        if (!(alias->TraitMethod().Name.Name() == declaredName.View()))
            continue;
        const std::optional<syntax::QualifiedName> named = AliasTrait(*alias);
        if (!named || *named == trait)
            return alias;
    }
    return nullptr;
}

// Applies the same test as IsAliased but keeps all the matches, in source order. KeepingName and
// GetMethodsFromTraits both let a later alias replace an earlier one and depend on that order.
std::vector<const TraitAdaptation::Alias*> TraitAdaptation::AliasesOf(const syntax::QualifiedName& trait,
                                                                      const syntax::Name& declaredName) const {
    std::vector<const Alias*> applying;
    for (const Alias* alias : aliases_) {
        if (!(alias->TraitMethod().Name.Name() == declaredName.View()))
            continue;
        const std::optional<syntax::QualifiedName> named = AliasTrait(*alias);
        if (!named || *named == trait)
            applying.push_back(alias);
    }
    return applying;
}

// A change of visibility alone, "m as protected", has no new name, and "m as m" repeats the old
// one; neither counts as renaming. "m as n" does.
bool TraitAdaptation::Renames(const Alias& alias, const syntax::Name& name) {
    return alias.NewName().HasValue() && !(alias.NewName().Name() == name.View());
}

// Overwrites its candidate while going forward, so the last match wins: for "m as protected; m as
// private; m as n" the result is the private entry, because the third one renames.
const TraitAdaptation::Alias* TraitAdaptation::KeepingName(const syntax::QualifiedName& trait,
                                                           const syntax::Name& declaredName) const {
    const Alias* keeping = nullptr;
    for (const Alias* alias : AliasesOf(trait, declaredName))
        if (!Renames(*alias, declaredName))
            keeping = alias;
    return keeping;
}

// Goes the other way from IsAliased: from the name the using type shows back to the alias that
// introduced it. The scan runs from the end so that the last alias of a new name wins, as it does
// in GetMethodsFromTraits. Entries that set just a visibility have no new name and are passed
// over.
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
        // The insert tests and marks in one step. A trait listed twice, or already reached through
        // another trait, is skipped here; the mark is set before the table lookup, so a name the
        // tables do not know is marked too.
        if (!name || !visited.insert(*name).second)
            continue;
        // The budget can run out with parts of the previous trait still stacked; without the clear
        // they would be handed out under the next trait's name.
        stack.clear();
        if (TypePart found = tables.GetClass(*name))
            stack.push_back(std::move(found));
        // The budget counts pops, not declarations handed out. A merged class uses up one pop
        // itself, so with a budget of 6 a trait merged from eight files gives step at most five
        // declarations.
        for (int32_t budget = DeclarationsPerTrait; budget > 0 && !stack.empty(); --budget) {
            TypePart top = std::move(stack.back());
            stack.pop_back();
            std::span<const TypePart> parts;
            if (MergedClass::IsMerged(top.get(), parts)) {
                // The first part is popped first.
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    stack.push_back(*it);
            } else if (top->AsTypeNode()) {
                // A true result ends the whole statement, not just this trait, and the traits
                // listed after it stay unmarked in the visited set.
                if (step(*name, top))
                    return;
            }
        }
    }
}

// A source type as a trait user; `tables` keeps the project's tables for
// the query. Nothing to walk without trait uses or tables.
bool UserOf(const TypeNode& type, std::shared_ptr<const tables::ITables>& tables, TraitHelpers::TraitUser& user) {
    if (type.TraitUses().empty())
        return false;
    tables = type.FileProjectTables();
    if (!tables)
        return false;
    user.Type = type.Share<tables::ITableType>(&type);
    // A plain pointer: the shared pointer in the caller's "tables" is the owner and has to stay in
    // scope for as long as the user is queried.
    user.Tables = tables.get();
    user.Uses = type.TraitUses();
    user.Adaptations = type.TraitAdaptations();
    user.Declaration = &type.Declaration();
    return true;
}

// Only a source type has a naming context to offer; for other types the result is null, and AsNode
// passes that on unchanged.
const syntax::NamingContext* NamingOf(const tables::ITableType& trait) {
    const auto* source = dynamic_cast<const TypeNode*>(&trait);
    return source ? &source->Naming() : nullptr;
}

// The type arguments of a trait use come from the PHPDoc of the using declaration. A user without
// a declaration has none to read, so its spec is the trait's name with an empty type spec.
typeref::QualifiedNameSpec TraitUseSpec(const TraitHelpers::TraitUser& user, const syntax::QualifiedName& trait) {
    if (user.Declaration)
        return controlflow::PHPDoc::GetTraitUseSpec(*user.Declaration, trait);
    return typeref::QualifiedNameSpec(trait, typeref::TypeSpec());
}

// The methods of one trait declaration with every member flag; a source
// trait walks its own traits through the same visited set.
NodeList<IMethodNode> AllMethodsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    // The cases run from the most to the least capable. The first two accept the visited set, so a
    // trait that uses other traits continues the current walk; they must come before the node
    // queries, which take no set and would lose the marks that stop a cycle. A type without a node
    // gives an empty list.
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetMethods(&visited, MemberQueryFlags::All);
    if (const auto* walked = dynamic_cast<const ITraitWalkMembers*>(&trait))
        return walked->GetMethods(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetMethods(MemberQueryFlags::All);
    return node ? node->Methods() : NodeList<IMethodNode>();
}

// Follows the order of cases of AllMethodsOf for the same reason. The full flag set matters
// because PHP copies private members of a trait into the using class, and a narrower query could
// leave them out.
NodeList<IFieldNode> AllFieldsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetFields(&visited, MemberQueryFlags::All);
    if (const auto* walked = dynamic_cast<const ITraitWalkMembers*>(&trait))
        return walked->GetFields(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetFields(MemberQueryFlags::All);
    return node ? node->Fields() : NodeList<IFieldNode>();
}

// Has the same shape as AllFieldsOf, a declaration and the visited set in and a list out, so that
// CollectFromTraits can take either as its collector.
NodeList<IConstantNode> AllConstantsOf(const tables::ITableType& trait, TraitVisitedSet& visited) {
    if (const auto* source = dynamic_cast<const TypeNode*>(&trait))
        return source->GetConstants(&visited, MemberQueryFlags::All);
    if (const auto* walked = dynamic_cast<const ITraitWalkMembers*>(&trait))
        return walked->GetConstants(&visited, MemberQueryFlags::All);
    const ITypeNode* node = trait.AsTypeNode();
    if (const ITypeNodeEx* extended = node ? node->AsTypeNodeEx() : nullptr)
        return extended->GetConstants(MemberQueryFlags::All);
    return node ? node->Constants() : NodeList<IConstantNode>();
}

// A trait method as a member of the using type.
std::shared_ptr<const IMethodNode> AsNode(const TraitHelpers::TraitUser& user, const TypePart& trait,
                                          std::shared_ptr<const IMethodNode> method,
                                          const TraitAdaptation::Alias* alias, const syntax::QualifiedName& traitName) {
    // Without an installed factory no node can be made. The callers test for null, so trait
    // methods are then absent from the results instead of causing an error.
    const ISemanticModelFactory* factory = SemanticModelHooks::Factory();
    if (!factory || !method)
        return nullptr;
    text::SharedString name;
    std::optional<PhpMemberAttributes> flags;
    // Name and flags are filled independently: "m as n" sets the name, while "m as protected"
    // leaves it at its default and passes on just the modifiers. Without an alias both keep their
    // defaults.
    if (alias) {
        if (alias->NewName().HasValue())
            name = alias->NewName().Name().Value();
        flags = alias->NewModifiers();
    }
    return factory->CreateAliasedMethod(std::move(method), std::move(name), flags, user.Type, trait,
                                        TraitUseSpec(user, traitName), NamingOf(*trait));
}

// A table answer as method nodes: a merged answer gives each part.
void AppendMethodNodes(const std::shared_ptr<const tables::ITableFunction>& found,
                       std::vector<std::shared_ptr<const IMethodNode>>& out) {
    const std::vector<std::shared_ptr<const tables::ITableFunction>> parts =
        controlflow::analysis::tables::MergedFunction::Split(found);
    // Parts that are not methods, such as plain functions, are left out. The pointer stored shares
    // ownership with its part through the aliasing constructor, so holding the method node keeps
    // the table entry behind it alive.
    for (const auto& part : parts)
        if (const IFunctionNode* function = part->AsFunctionNode())
            if (const auto* method = dynamic_cast<const IMethodNode*>(function))
                out.push_back(std::shared_ptr<const IMethodNode>(part, method));
}

// Runs `each` over the statements of `user` with the tables and a visited
// set; nothing when the type uses no trait or has no tables.
template <class Each>
void ForEachUse(const TraitHelpers::TraitUser& user, TraitVisitedSet* visited, Each&& each) {
    if (user.Uses.empty() || !user.Tables || !user.Type)
        return;
    // One lease covers all statements of the type, so a trait named in two of them is walked for
    // the first one alone.
    TraitVisitedLease lease(visited);
    // A trait never takes its own members again through a trait it uses.
    if (user.Type->IsTrait())
        lease.Set().insert(user.Type->QualifiedName());
    for (std::size_t i = 0; i < user.Uses.size(); ++i) {
        // Statements and adaptations correspond by index. A user may have fewer adaptations than
        // statements, or null ones; the shared empty adaptation then stands in, and the callbacks
        // can rely on a valid reference.
        const TraitAdaptation& adaptation =
            i < user.Adaptations.size() && user.Adaptations[i] ? *user.Adaptations[i] : *TraitAdaptation::Empty();
        if (const TraitsUse* use = user.Uses[i]; use && each(*user.Tables, lease.Set(), *use, adaptation))
            return;
    }
}

} // namespace

NodeList<IMethodNode> TraitHelpers::GetMethodsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    // Declared here to keep the tables alive until the query returns; the other overloads that
    // take a TypeNode do the same.
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? GetMethodsFromTraits(user, visited) : NodeList<IMethodNode>();
}

// Works in two passes for each statement: it first gathers the methods of all its traits, then
// applies aliases and exclusions to each. For "use A, B { A::m insteadof B; B::m as n; }" with m
// declared in both traits, the result is m from A followed by n from B. Names are not made unique
// across traits.
NodeList<IMethodNode> TraitHelpers::GetMethodsFromTraits(const TraitUser& user, TraitVisitedSet* visited) {
    NodeList<IMethodNode> result;
    ForEachUse(user, visited,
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
                       // Aliases and exclusions are matched against the type the method reports as
                       // its owner, with the walked declaration as the fallback. The nodes built
                       // below are still given the name of the walked trait.
                       const tables::ITableType* declaring = method->MemberOf();
                       const syntax::QualifiedName& traitName =
                           declaring ? declaring->QualifiedName() : trait->QualifiedName();
                       const syntax::Name& name = method->MemberName();
                       // Each alias that renames the member gives it one more
                       // name (the last alias of a new name wins), even when
                       // another trait's member is chosen over it; the own name
                       // stays unless excluded, with the visibility of the last
                       // alias that keeps it.
                       const TraitAdaptation::Alias* keeping = nullptr;
                       std::vector<const TraitAdaptation::Alias*> renaming;
                       for (const TraitAdaptation::Alias* alias : adaptation->AliasesOf(traitName, name)) {
                           if (!TraitAdaptation::Renames(*alias, name)) {
                               keeping = alias;
                               continue;
                           }
                           // Matches by new name, so one name gives one node: "m as n; m as
                           // protected n" leaves a single entry, the second alias in the place of
                           // the first.
                           auto same = std::find_if(renaming.begin(), renaming.end(), [&](const auto* earlier) {
                               return earlier->NewName().Name() == alias->NewName().Name().View();
                           });
                           if (same != renaming.end())
                               *same = alias;
                           else
                               renaming.push_back(alias);
                       }
                       // The method pointer is copied, not moved, since one member can give
                       // several nodes: "m as n; m as o" produces n, then o, then m itself.
                       for (const TraitAdaptation::Alias* alias : renaming)
                           if (auto node = AsNode(user, trait, method, alias, trait->QualifiedName()))
                               result.push_back(std::move(node));
                       // An exclusion removes the member's own name but not the renamed nodes
                       // added above. With no alias that keeps the name, "keeping" is null and the
                       // node is made without a new name or modifiers.
                       if (!adaptation->IsExcluded(traitName, name))
                           if (auto node = AsNode(user, trait, method, keeping, trait->QualifiedName()))
                               result.push_back(std::move(node));
                   }
                   // Each statement adds to the result, so the walk is not cut short.
                   return false;
               });
    return result;
}

std::shared_ptr<const IMethodNode> TraitHelpers::FindTraitMethod(const TypeNode& type, TraitVisitedSet* visited,
                                                                 const syntax::Name& name) {
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? FindTraitMethod(user, visited, name) : nullptr;
}

// Looks up one name and stops at the first statement that yields a method node. The name is first
// translated back through the aliases: with "B::m as n", a search for n asks B for m.
std::shared_ptr<const IMethodNode> TraitHelpers::FindTraitMethod(const TraitUser& user, TraitVisitedSet* visited,
                                                                 const syntax::Name& name) {
    std::shared_ptr<const IMethodNode> result;
    ForEachUse(user, visited,
               [&](const tables::ITables& tables, TraitVisitedSet& set, const TraitsUse& use,
                   const TraitAdaptation& adaptationOfUse) {
                   const TraitAdaptation* adaptation = &adaptationOfUse;
                   const TraitAdaptation::Alias* byAlias = adaptation->FindByNewName(name);
                   const syntax::Name& searched = byAlias ? byAlias->TraitMethod().Name.Name() : name;
                   std::optional<syntax::QualifiedName> onlyTrait;
                   // In a statement with one trait the qualifier of the alias cannot choose
                   // between traits and is ignored. With several, "B::m as n" limits the search to
                   // B, while an unqualified "m as n" leaves onlyTrait empty and the traits are
                   // asked in order.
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
                           // Exclusions are skipped for a name that came from an alias. With "A::m
                           // insteadof B; B::m as n" the pair (B, m) is excluded, yet a search for
                           // n must still reach m of B.
                           if (!byAlias && adaptation->IsExcluded(trait->QualifiedName(), searched))
                               return false;
                           // The nested lookup gets the same set, so a trait that leads back to
                           // one already visited finds it marked and the recursion ends. Other
                           // table types are asked directly, without a set.
                           if (const auto* source = dynamic_cast<const TypeNode*>(trait.get()))
                               found = source->GetMethod(searched, &set);
                           else if (const auto* walked = dynamic_cast<const ITraitWalkMembers*>(trait.get()))
                               found = walked->GetMethod(searched, &set);
                           else
                               found = trait->GetMethod(searched);
                           // Two identities are kept: the declaration, whose own name selects the
                           // alias below, and the name written in the statement, which goes into
                           // the trait-use spec.
                           if (found) {
                               foundTrait = trait;
                               foundName = traitName;
                           }
                           return false;
                       });
                   // No trait of this statement has the member; false sends ForEachUse on to the
                   // next one.
                   if (!found)
                       return false;
                   // An alias that renames the member does not apply to it under
                   // its own name.
                   const TraitAdaptation::Alias* alias =
                       byAlias ? byAlias : adaptation->KeepingName(foundTrait->QualifiedName(), searched);
                   std::vector<std::shared_ptr<const IMethodNode>> methods;
                   AppendMethodNodes(found, methods);
                   NodeList<IMethodNode> nodes;
                   for (auto& method : methods)
                       if (auto node = AsNode(user, foundTrait, std::move(method), alias, foundName))
                           nodes.push_back(std::move(node));
                   // An answer without a usable method node does not end the search either: the
                   // next statement still gets its turn.
                   if (nodes.empty())
                       return false;
                   // Several declarations of the name: the first stands for them.
                   result = std::move(nodes.front());
                   // The one place in these walks that stops ForEachUse early.
                   return true;
               });
    return result;
}

namespace {

// The common walk for fields and constants. PHP applies "insteadof" and "as" to methods alone, so
// the adaptation is left unnamed and unused. Members of the same name from several traits or
// declarations all stay in the list, in walk order.
template <class TNode, class Collect>
NodeList<TNode> CollectFromTraits(const TraitHelpers::TraitUser& user, TraitVisitedSet* visited, Collect collect) {
    NodeList<TNode> result;
    ForEachUse(user, visited,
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

NodeList<IFieldNode> TraitHelpers::GetFieldsFromTraits(const TraitUser& user, TraitVisitedSet* visited) {
    return CollectFromTraits<IFieldNode>(user, visited, AllFieldsOf);
}

NodeList<IConstantNode> TraitHelpers::GetConstantsFromTraits(const TraitUser& user, TraitVisitedSet* visited) {
    return CollectFromTraits<IConstantNode>(user, visited, AllConstantsOf);
}

// Takes the first match from the full list, so when two traits declare a field of the same name,
// the one walked first wins.
std::shared_ptr<const IFieldNode> TraitHelpers::GetFieldFromTrait(const TraitUser& user, std::u16string_view name,
                                                                  TraitVisitedSet* visited) {
    for (auto& field : GetFieldsFromTraits(user, visited))
        if (field->MemberName().View() == name)
            return field;
    return nullptr;
}

// The complete list is built before the search, as for fields. A set passed in therefore ends up
// with the marks of all the traits walked, wherever the match was.
std::shared_ptr<const IConstantNode> TraitHelpers::GetConstantFromTrait(const TraitUser& user, std::u16string_view name,
                                                                        TraitVisitedSet* visited) {
    for (auto& constant : GetConstantsFromTraits(user, visited))
        if (constant->Name().View() == name)
            return constant;
    return nullptr;
}

NodeList<IFieldNode> TraitHelpers::GetFieldsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? GetFieldsFromTraits(user, visited) : NodeList<IFieldNode>();
}

NodeList<IConstantNode> TraitHelpers::GetConstantsFromTraits(const TypeNode& type, TraitVisitedSet* visited) {
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? GetConstantsFromTraits(user, visited) : NodeList<IConstantNode>();
}

// Null means either that no field matched or that the type has no trait uses or tables; a caller
// cannot tell these apart from the result.
std::shared_ptr<const IFieldNode> TraitHelpers::GetFieldFromTrait(const TypeNode& type, std::u16string_view name,
                                                                  TraitVisitedSet* visited) {
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? GetFieldFromTrait(user, name, visited) : nullptr;
}

std::shared_ptr<const IConstantNode> TraitHelpers::GetConstantFromTrait(const TypeNode& type, std::u16string_view name,
                                                                        TraitVisitedSet* visited) {
    std::shared_ptr<const tables::ITables> tables;
    TraitUser user;
    return UserOf(type, tables, user) ? GetConstantFromTrait(user, name, visited) : nullptr;
}

// Tells whether a declared trait member is visible under another name. The statements are tried in
// order and the first whose alias in force has a new name decides. visibleName is written on each
// path: for "m as n" it becomes n and the result is true; for "m as m" it becomes m and the result
// is false; without such an alias it is the declared name.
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
    // Wraps the text in the least code a parser accepts. For a class User in namespace App with
    // base App\Model and the text "use T;", the code is "<?php namespace App {class User extends
    // \App\Model {use T;}}". The real namespace matters because relative trait names resolve
    // against it.
    const syntax::QualifiedName& name = type.QualifiedName();
    std::u16string code = u"<?php namespace ";
    code += name.NamespacePhpName();
    code += u" {class ";
    code += name.Name().View();
    if (type.BaseClassName().HasValue()) {
        code += u" extends \\";
        std::u16string base = type.BaseClassName().QualifiedName().ToString();
        // The backslash was already written after "extends", so a leading one in the name would
        // double it and spoil the syntax.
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
                // A plain pointer into the tree of the unit; it is valid for as long as that unit
                // lives.
                parsed.Uses.push_back(use);
            }
    }
    // The result carries the unit along to keep the collected statements alive. If none were
    // found, Unit stays empty and the tree is freed on return.
    if (!parsed.Uses.empty())
        parsed.Unit = std::shared_ptr<const syntax::SourceUnit>(std::move(unit));
    return parsed;
}

// Headers.

std::u16string TraitHelpers::HeaderString(const tables::ITableType& type, bool qualified, bool withBaseTypes,
                                          bool withTemplateParameters, const syntax::NamingContext* naming,
                                          const typeref::ICallSiteContext* callSite) {
    // A class is recognized through its node, while interface, trait and enum are asked of the
    // type itself, so a type without a node can still get one of those headers. Anything else
    // gives an empty string. Abstract is tested before final, so at most one of the two modifiers
    // is written.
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
        // The qualified form is written without a leading backslash: "\App\User" becomes
        // "App\User".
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

// Describes a type applied to its own template parameters: a class Map with templates K and V
// gives the spec of "Map<K,V>". A null type is rejected with an exception.
typeref::QualifiedNameSpec TraitHelpers::GetQualifiedNameSpec(const tables::ITableType* type) {
    if (!type)
        throw ArgumentNullException("tnode");
    std::u16string templates;
    for (const auto& argument : type->TypeArguments()) {
        if (!argument || !argument->IsTemplate())
            continue;
        // The separator depends on what has been written so far, not on the position in the list,
        // so a skipped first argument does not leave a stray comma.
        templates += templates.empty() ? u"<" : u",";
        templates += argument->Name().View();
    }
    // Nothing but templates opens the bracket, so a type without them gets its plain name and an
    // empty type spec instead of "Map<>".
    if (templates.empty())
        return typeref::QualifiedNameSpec(type->QualifiedName(), typeref::TypeSpec());
    // The opening bracket is already part of "templates", here "<K,V", so just the closing one is
    // added after it.
    std::u16string text = type->QualifiedName().ToString();
    text += templates;
    text += u'>';
    return typeref::QualifiedNameSpec(type->QualifiedName(), typeref::TypeSpec(text));
}

} // namespace quorvale::php::nodes
