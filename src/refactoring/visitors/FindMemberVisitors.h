// The finders of class members (methods, properties, class constants and
// enum cases) and the search context that says which classes' member of a
// name is the searched one.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::php::syntax {
class PHPDocBlock;
}

namespace quorvale::php::refactoring::visitors {

/// The classes whose member of one name is the searched member.
struct MemberScope {
    std::unordered_set<syntax::QualifiedName> Types;
    /// Matching is exact: no subclass counts.
    bool IsPrivate = false;
    /// Reached from a searched member of another name (a trait alias);
    /// references under this name are written differently.
    bool NameDiffers = false;
};

/// A dictionary from member name to scope. Method names are compared
/// ignoring ASCII case, property and constant names exactly.
class FindMemberSearchContext {
public:
    /// Method names are kept folded to ASCII lower case (as `AddMemberScopes` stores them).
    using Members = std::unordered_map<std::u16string, MemberScope>;

    /// A null dictionary fails naming "members".
    FindMemberSearchContext(std::unique_ptr<Members> members, bool ignoreCase);

    /// The scope of a name, or null.
    const MemberScope* Find(std::u16string_view name) const;
    const Members& Entries() const noexcept { return *members_; }
    /// Every class of every scope.
    const std::unordered_set<syntax::QualifiedName>& AllTypes() const noexcept { return allTypes_; }
    bool IgnoresCase() const noexcept { return ignoreCase_; }

private:
    std::unique_ptr<Members> members_;
    std::unordered_set<syntax::QualifiedName> allTypes_;
    bool ignoreCase_;
};

class MemberSearchContext {
public:
    MemberSearchContext() = delete;

    /// One searched member of the node info; a null node info fails naming "INodeInfo".
    static FindMemberSearchContext SingleMethod(const codesense::parser::INodeInfo* info,
                                                const ITypeProvider* typeProvider);
    static FindMemberSearchContext SingleField(const codesense::parser::INodeInfo* info,
                                               const ITypeProvider* typeProvider);
    static FindMemberSearchContext SingleClassConstant(const codesense::parser::INodeInfo* info,
                                                       const ITypeProvider* typeProvider);

    /// Every member of the kind one class declares, for a per-type counter; a
    /// null declaration fails naming "TypeDecl".
    static FindMemberSearchContext DeclaredMethodsOfType(const syntax::ast::TypeDecl* type,
                                                         const ITypeProvider* typeProvider);
    static FindMemberSearchContext DeclaredFieldsOfType(const syntax::ast::TypeDecl* type,
                                                        const ITypeProvider* typeProvider);
    static FindMemberSearchContext DeclaredClassConstsOfType(const syntax::ast::TypeDecl* type,
                                                             const ITypeProvider* typeProvider);

    /// The scope of the method `member` of `className`: the class alone when
    /// the member is private or overrides nothing, else the classes of the
    /// members it overrides or implements, each under its own name.
    static void AddMemberScopes(FindMemberSearchContext::Members& members, const ITypeProvider* typeProvider,
                                const syntax::QualifiedName& className, std::u16string_view member, bool isPrivate);
};

/// What the member finders share: the context and the judging of one occurrence.
class FindMemberVisitor : public FindReferenceVisitor {
public:
    const FindMemberSearchContext& Context() const noexcept { return context_; }

protected:
    FindMemberVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                      FindMemberSearchContext context);

    /// The match of an occurrence of `name` reached through `candidates`;
    /// `None` when the name is not searched or the class does not match.
    MatchKind Judge(std::u16string_view name, std::span<const QualifiedName> candidates, bool exact,
                    const MemberDescriptor& member, const MemberScope** scope = nullptr) const;
    /// Judges and reports; the name given to the collection is `name`.
    bool Report(std::u16string_view name, std::span<const QualifiedName> candidates, syntax::Span span,
                const syntax::ast::LangElement* element, bool isDeclaration = false, bool includesDollar = false,
                bool exact = false, bool isMethod = false);
    /// The current class's name as a one-entry list.
    NameList CurrentClass() const;

    FindMemberSearchContext context_;
};

class FindMethodVisitor final : public FindMemberVisitor {
public:
    /// A null collection gives the finder its own list.
    FindMethodVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                      FindMemberSearchContext context);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitTraitsUse(syntax::ast::TraitsUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitDirectStMtdCall(syntax::ast::DirectStMtdCall& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;
    void VisitAttribute(syntax::ast::AttributeElement& x) override;

private:
    bool ReportMethod(std::u16string_view name, std::span<const QualifiedName> candidates, syntax::Span span,
                      const syntax::ast::LangElement* element, bool isDeclaration, bool exact = false,
                      MatchKind most = MatchKind::Definite);
    /// `[$this, 'm']`, `[self::class, 'm']`, `[static::class, 'm']`, `[C::class, 'm']`.
    void TestCallableArray(const syntax::ast::StringLiteral& literal, std::u16string_view value);
};

class FindFieldVisitor final : public FindMemberVisitor {
public:
    FindFieldVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                     FindMemberSearchContext context);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitPropertyDecl(syntax::ast::PropertyDecl& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitDirectStFldUse(syntax::ast::DirectStFldUse& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

private:
    class DocFactory;
    /// The class whose constructor a `new` or a `parent::__construct` call
    /// runs, when that constructor promotes `name`.
    bool ConstructorPromoting(const syntax::ast::LangElement& call, std::u16string_view name,
                              QualifiedName& declaring) const;

    const syntax::PHPDocBlock* currentDocBlock_ = nullptr;
};

class FindClassConstVisitor final : public FindMemberVisitor {
public:
    FindClassConstVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                          FindMemberSearchContext context);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    void VisitClassConstantDecl(syntax::ast::ClassConstantDecl& x) override;
    void VisitEnumCaseDecl(syntax::ast::EnumCaseDecl& x) override;
    void VisitDirectClassConstUse(syntax::ast::DirectClassConstUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
};

/// Registers the member and implementation searches with the reference
/// search's dispatch; called once at start-up.
void RegisterMemberSearches();

} // namespace quorvale::php::refactoring::visitors
