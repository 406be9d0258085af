// How a type takes members from the traits it uses: the `insteadof` and `as`
// adaptations of its trait-use statements, the walk over used traits (each
// walked once per query, at most six declarations per trait name), and the
// one-line header and the qualified name with template parameters of a
// type declaration.
#pragma once

#include "nodes/TraitVisitedSet.h"
#include "syntax/ast/Declarations.h"
#include "types/QualifiedNameSpec.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
class SourceUnit;
} // namespace quorvale::php::syntax

namespace quorvale::php::nodes {

class TypeNode;

/// The `insteadof` and `as` entries of one trait-use statement.
class TraitAdaptation {
public:
    using Alias = syntax::ast::TraitsUse::TraitAdaptationAlias;

    /// The adaptation of a statement; one shared empty adaptation for a
    /// statement without entries. A precedence entry naming a trait without
    /// a qualified name fails with an invalid-operation error.
    static std::shared_ptr<const TraitAdaptation> Create(const syntax::ast::TraitsUse& use);
    static const std::shared_ptr<const TraitAdaptation>& Empty();

    bool IsEmpty() const noexcept { return excluded_.empty() && aliases_.empty(); }
    /// A precedence entry chose another trait's member over this one.
    bool IsExcluded(const syntax::QualifiedName& trait, const syntax::Name& member) const;
    /// The last alias of the declared name that applies to `trait` (an alias
    /// naming no trait applies to every trait), or null.
    const Alias* IsAliased(const syntax::QualifiedName& trait, const syntax::Name& declaredName) const;
    /// Every alias of the declared name that applies to `trait`, in order.
    std::vector<const Alias*> AliasesOf(const syntax::QualifiedName& trait, const syntax::Name& declaredName) const;
    /// The last alias of those that keeps the declared name (one that only
    /// changes the visibility), or null.
    const Alias* KeepingName(const syntax::QualifiedName& trait, const syntax::Name& declaredName) const;
    /// Whether the alias gives the member a name other than `name`.
    static bool Renames(const Alias& alias, const syntax::Name& name);
    /// The last alias giving `newName`, or null.
    const Alias* FindByNewName(const syntax::Name& newName) const;

    /// The trait an alias names, when it names one.
    static std::optional<syntax::QualifiedName> AliasTrait(const Alias& alias);

private:
    // Excluded pairs (trait, member); few per statement, so a list.
    std::vector<std::pair<syntax::QualifiedName, syntax::Name>> excluded_;
    std::vector<const Alias*> aliases_;
};

/// A type of a layer above this one (a library type) whose members include
/// those of its traits, asked within one trait walk so that traits using each
/// other end.
class ITraitWalkMembers {
public:
    virtual ~ITraitWalkMembers() = default;
    virtual std::shared_ptr<const tables::ITableFunction> GetMethod(const syntax::Name& name,
                                                                    TraitVisitedSet* visited) const = 0;
    virtual NodeList<IMethodNode> GetMethods(TraitVisitedSet* visited, MemberQueryFlags flags) const = 0;
    virtual NodeList<IFieldNode> GetFields(TraitVisitedSet* visited, MemberQueryFlags flags) const = 0;
    virtual NodeList<IConstantNode> GetConstants(TraitVisitedSet* visited, MemberQueryFlags flags) const = 0;
};

class TraitHelpers {
public:
    TraitHelpers() = delete;

    /// What the trait walk needs of a type that uses traits; a source type
    /// describes itself through the `TypeNode` overloads below.
    struct TraitUser {
        /// The using type, which the members taken from its traits name as
        /// their containing type.
        std::shared_ptr<const tables::ITableType> Type;
        /// Where trait names are looked up; valid for the query.
        const tables::ITables* Tables = nullptr;
        std::span<const syntax::ast::TraitsUse* const> Uses;
        /// One per entry of `Uses`, in the same order.
        std::span<const std::shared_ptr<const TraitAdaptation>> Adaptations;
        /// The declaration whose "@use" tags give a trait its type arguments;
        /// null when there is none.
        const syntax::ast::TypeDecl* Declaration = nullptr;
    };

    /// Trait-use statements parsed from a stored text, with the unit that
    /// owns them.
    struct ParsedTraitUses {
        std::shared_ptr<const syntax::SourceUnit> Unit;
        std::vector<const syntax::ast::TraitsUse*> Uses;
    };

    /// The trait-use statements that `text` writes for `type` (a library
    /// type); none for an absent or empty text. The synthetic parse reports
    /// nowhere.
    static ParsedTraitUses ParseTraitsUse(const tables::ITableType& type, std::u16string_view text);

    // Members a source type takes from its traits. `visited` may be null.
    static NodeList<IMethodNode> GetMethodsFromTraits(const TypeNode& type, TraitVisitedSet* visited);
    static NodeList<IFieldNode> GetFieldsFromTraits(const TypeNode& type, TraitVisitedSet* visited);
    static NodeList<IConstantNode> GetConstantsFromTraits(const TypeNode& type, TraitVisitedSet* visited);
    /// The first trait method of the name under its visible name, or null.
    static std::shared_ptr<const IMethodNode> FindTraitMethod(const TypeNode& type, TraitVisitedSet* visited,
                                                              const syntax::Name& name);
    /// The first trait property (constant) of the name, compared exactly.
    static std::shared_ptr<const IFieldNode> GetFieldFromTrait(const TypeNode& type, std::u16string_view name,
                                                               TraitVisitedSet* visited);
    static std::shared_ptr<const IConstantNode> GetConstantFromTrait(const TypeNode& type, std::u16string_view name,
                                                                     TraitVisitedSet* visited);

    // The same for any type that describes its trait uses.
    static NodeList<IMethodNode> GetMethodsFromTraits(const TraitUser& user, TraitVisitedSet* visited);
    static NodeList<IFieldNode> GetFieldsFromTraits(const TraitUser& user, TraitVisitedSet* visited);
    static NodeList<IConstantNode> GetConstantsFromTraits(const TraitUser& user, TraitVisitedSet* visited);
    static std::shared_ptr<const IMethodNode> FindTraitMethod(const TraitUser& user, TraitVisitedSet* visited,
                                                              const syntax::Name& name);
    static std::shared_ptr<const IFieldNode> GetFieldFromTrait(const TraitUser& user, std::u16string_view name,
                                                               TraitVisitedSet* visited);
    static std::shared_ptr<const IConstantNode> GetConstantFromTrait(const TraitUser& user, std::u16string_view name,
                                                                     TraitVisitedSet* visited);

    /// Whether a trait-use statement of `type` renames the trait member;
    /// `visibleName` is the new name, else the declared one.
    static bool IsMethodAliased(const TypeNode& type, const syntax::QualifiedName& trait,
                                const syntax::Name& declaredName, syntax::Name& visibleName);

    /// "class Name", "abstract class Name", "interface Name" ... with the
    /// template parameters and base types on request; empty for a node that
    /// is none of the kinds.
    static std::u16string HeaderString(const tables::ITableType& type, bool qualified, bool withBaseTypes,
                                       bool withTemplateParameters, const syntax::NamingContext* naming,
                                       const typeref::ICallSiteContext* callSite);
    /// The type's name with its template parameters ("A\B<T,U>"); the
    /// template text is empty without template parameters. A null type fails naming
    /// "tnode".
    static typeref::QualifiedNameSpec GetQualifiedNameSpec(const tables::ITableType* type);
};

} // namespace quorvale::php::nodes
