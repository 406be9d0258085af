/*
 * Collects the references to one searched function, or to one searched global or magic constant,
 * across a set of PHP files. Each static entry point builds a visitor for a single search, walks
 * the files and returns the list that the visit methods filled through `AddReference`. Calls,
 * declarations, string literals and doc comments are compared with the searched name in their own
 * ways, and the match kind records how sure the result is. The searched element may also be an
 * alias or a simple name, and those two cases are decided before the general comparison. While the
 * constant finder reads a doc comment, `currentDocBlock_` links the type parser's callbacks to the
 * block they belong to.
 */
#include "refactoring/visitors/FindGlobalNameVisitors.h"

#include "phpdoc/SeeTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/DocTypeCallbacks.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "types/NameUtils.h"
#include "types/TemplateTypeHelpers.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

// Functions.

FindFunctionsVisitor::FindFunctionsVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider)
    : FindAliasedReferenceVisitor(info, typeProvider, syntax::AliasKind::Function) {}

std::vector<NodeReference> FindFunctionsVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                                const codesense::parser::INodeInfo* info) {
    FindFunctionsVisitor visitor(info, typeProvider);
    visitor.WalkSearchScope(files);
    return visitor.AsList();
}

// The short names are compared first, so a qualified name is built only for functions that could
// match. The last argument marks the reference as a declaration. The base visit runs whether or
// not the name matched.
void FindFunctionsVisitor::VisitFunctionDecl(FunctionDecl& x) {
    const syntax::Name& name = x.Name().Name();
    if (NameUtils::EqualsIgnoringCase(name.View(), SearchedName().Name().View()) &&
        NameUtils::NamesEqual(controlflow::NameUtils::MakeQualifiedName(name, CurrentNamespace()), SearchedName()))
        AddReference(x.Name().Span(), &x, MatchKind::Definite, true);
    ContextVisitor::VisitFunctionDecl(x);
}

void FindFunctionsVisitor::TestCall(const DirectFcnCall& call) {
    // A call on an object or class names a method, and a clone call names no searched function.
    if (call.IsMemberOf() || NodeCast<DirectFcnCall::CloneFcnCall>(&call))
        return;
    const syntax::TranslatedQualifiedName full = call.FullName();
    const QualifiedName& translated = full.Name().QualifiedName();
    const QualifiedName& written = full.UntranslatedName();
    const std::optional<QualifiedName>& fallback = full.FallbackName();
    // An alias exists only in the source text, so the name as written is compared, not its
    // translation. After `use function A\foo as bar`, the call `bar()` has `bar` as its written
    // name and `A\foo` as its translated one.
    if (IsAliasElement()) {
        if (NameUtils::NamesEqual(written, SearchedName()))
            AddReference(call.NameSpan(), &call, MatchKind::Definite);
        return;
    }
    // An unqualified call may reach a global function through the fallback. Inside namespace
    // `App`, `foo()` translates to `App\foo` and falls back to `foo`, so a search for global `foo`
    // matches by the second test.
    if (IsSimpleNameElement()) {
        const QualifiedName global = SearchedBaseAsGlobal();
        if (NameUtils::NamesEqual(translated, global) || (fallback && NameUtils::NamesEqual(*fallback, global)))
            AddReference(call.NameSpan(), &call, MatchKind::Definite);
        return;
    }
    // The last argument tells that the call spells the function differently from its real name:
    // for `bar()` standing for `A\foo`, `bar` differs from `foo` and the flag is true.
    if (NameUtils::NamesEqual(translated, SearchedName()) ||
        (fallback && NameUtils::NamesEqual(*fallback, SearchedName())))
        AddReference(call.NameSpan(), &call, MatchKind::Definite, false, false, nullptr,
                     written.Name().View() != translated.Name().View());
}

void FindFunctionsVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    WalkCallChain(*this, x, [this](const DirectFcnCall& call) { TestCall(call); });
}

void FindFunctionsVisitor::VisitStringLiteral(StringLiteral& x) {
    std::u16string holder;
    if (ContextVisitor::StringMatches(AstUtils::TextOf(x, holder), SearchedName()) == MatchKind::None)
        return;
    // A string that passed the text filter is reported even if it cannot be resolved, but then
    // only as possible. It becomes definite when it resolves to a function and its alias flag
    // equals that of the searched element. The flag is compared separately because the type mask
    // strips it from `kind`.
    NodeKind kind = NodeKind::Unknown;
    const LangElement* symbol = nullptr;
    MatchKind match = MatchKind::Possible;
    if (TryResolveSymbol(x, kind, symbol, NodeKind::TypeMask) && (kind & NodeKind::TypeMask) == NodeKind::Function &&
        (kind & NodeKind::IsAlias) == (ElementInfo().NodeKind() & NodeKind::IsAlias))
        match = MatchKind::Definite;
    AddReference(x.Span(), &x, match);
}

void FindFunctionsVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        auto* see = dynamic_cast<const doccomments::SeeTag*>(entry);
        if (!see)
            continue;
        syntax::QualifiedNameRef classRef, memberRef;
        int32_t propertyStart = -1;
        std::u16string property;
        if (!NameUtils::ResolveSymbolName(*see, classRef, memberRef, propertyStart, property))
            continue;
        // With a class part the tag names a member of that class, so only a name without one can
        // be the function.
        if (!classRef.HasValue() && memberRef.HasValue() &&
            NameUtils::NamesEqual(memberRef.QualifiedName(), SearchedName()))
            AddReference(memberRef.Span(), &x, MatchKind::Definite);
    }
}

// Global constants.

/// Reads the "null"/"false" names and the identifiers of conditional types.
class FindGlobalConstVisitor::DocFactory final : public helpers::DocTypeCallbacks {
public:
    explicit DocFactory(FindGlobalConstVisitor& owner) noexcept : owner_(&owner) {}

    // `span` is relative to the parsed type text, and `offset` moves it to its place in the file.
    int Type(int32_t offset, Span span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        if (owner_->IsSearchedKeyword(name))
            owner_->AddReference(Shift(span, offset), owner_->currentDocBlock_, MatchKind::Definite);
        // The parse is run for its callbacks alone and `VisitPHPDocBlock` ignores its result, so
        // the value carries no meaning.
        return 0;
    }
    // Looks only at the subject of the condition, and returns no verdict on the condition itself.
    std::optional<bool> EvaluateCondition(int32_t offset, const Condition& condition) const override {
        owner_->VisitDocIdentifier(condition.Subject, Shift(condition.SubjectSpan, offset));
        return std::nullopt;
    }

private:
    // Not owned; the factory is a local of the owner's `VisitPHPDocBlock`, so the owner outlives
    // it.
    FindGlobalConstVisitor* owner_;
};

FindGlobalConstVisitor::FindGlobalConstVisitor(const codesense::parser::INodeInfo* info,
                                               const ITypeProvider* typeProvider)
    : FindAliasedReferenceVisitor(info, typeProvider, syntax::AliasKind::Constant) {}

std::vector<NodeReference> FindGlobalConstVisitor::FindReferences(FileSequence files,
                                                                  const ITypeProvider* typeProvider,
                                                                  const codesense::parser::INodeInfo* info) {
    FindGlobalConstVisitor visitor(info, typeProvider);
    visitor.WalkSearchScope(files);
    return visitor.AsList();
}

// Both names must be the same keyword in some letter case: searching `null`, the name `NULL` gives
// true and `false` gives false. A namespaced search such as `A\null` is refused at once.
bool FindGlobalConstVisitor::IsSearchedKeyword(std::u16string_view name) const {
    if (NameUtils::HasNamespace(SearchedName()))
        return false;
    const std::u16string_view base = SearchedName().Name().View();
    return (NameUtils::EqualsIgnoringCase(base, u"null") && NameUtils::EqualsIgnoringCase(name, u"null")) ||
           (NameUtils::EqualsIgnoringCase(base, u"false") && NameUtils::EqualsIgnoringCase(name, u"false"));
}

// The tests run from the most to the least certain, and the first that applies ends the method, so
// a use is reported at most once.
void FindGlobalConstVisitor::VisitGlobalConstUse(GlobalConstUse& x) {
    const syntax::TranslatedQualifiedName& full = x.FullName();
    const QualifiedName& translated = full.Name().QualifiedName();
    const QualifiedName& written = full.UntranslatedName();
    const std::u16string_view base = SearchedName().Name().View();
    if (IsAliasElement()) {
        // Only an unqualified name can be an alias of a constant; `A\MAX` and `\MAX` bypass it.
        if (!NameUtils::HasNamespace(written) && !written.IsFullyQualifiedName() &&
            NameUtils::EqualsIgnoringCase(written.Name().View(), base))
            AddReference(x.Span(), &x, MatchKind::Definite);
        return;
    }
    if (NameUtils::NamesEqual(translated, SearchedName())) {
        AddReference(x.Span(), &x, MatchKind::Definite, false, false, nullptr, written.Name().View() != base);
        return;
    }
    if (IsSimpleNameElement() && !NameUtils::HasNamespace(written) && NameUtils::EqualsIgnoringCase(written.Name().View(), base)) {
        // Constants are case-sensitive: another letter case is another constant.
        if (written.Name().View() == base)
            AddReference(x.Span(), &x, MatchKind::Possible);
        // Also ends the method when the letter case differs, so the fallback below is not tried
        // for such a use.
        return;
    }
    // In namespace `App`, a plain `MAX` means `App\MAX` if that is defined at run time and the
    // global `MAX` otherwise. The source alone cannot settle this, hence only a possible match.
    if (full.FallbackName() && NameUtils::NamesEqual(*full.FallbackName(), SearchedName()))
        AddReference(x.Span(), &x, MatchKind::Possible);
}

void FindGlobalConstVisitor::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    const QualifiedName name =
        controlflow::NameUtils::MakeQualifiedName(syntax::Name(x.Name().View()), CurrentNamespace());
    // The full texts are compared, so letter case counts: `const max` does not declare `MAX`.
    if (name.ToString() == SearchedName().ToString())
        AddReference(x.NameSpan(), &x, MatchKind::Definite, true);
    TreeVisitor::VisitGlobalConstantDecl(x);
}

// Handles calls that carry a constant's name in an argument, such as `define('MAX', 1)`.
void FindGlobalConstVisitor::TestConstantCall(DirectFcnCall& call) {
    if (call.IsMemberOf())
        return;
    // The suffix test is a cheap filter ahead of parsing. Searching `MAX`, the text `IMAX` passes
    // it too, and the whole-name comparison below then rejects it.
    std::optional<helpers::DynamicConstInfo> constant = AstUtils::GetConstInfo(&call);
    if (!constant || constant->Kind != NodeKind::Constant ||
        !NameUtils::EndsWithIgnoringCase(constant->Name, SearchedName().Name().View()))
        return;
    const QualifiedName parsed = QualifiedName::Parse(constant->Name, false);
    MatchKind match = MatchKind::None;
    // Aliases are excluded because PHP does not apply `use` imports to names inside strings.
    if (NameUtils::NamesEqual(parsed, SearchedName()) && !IsAliasElement())
        match = MatchKind::Definite;
    else if (!NameUtils::HasNamespace(parsed) && IsSimpleNameElement() && NameUtils::NamesEqual(parsed, SearchedBaseAsGlobal()))
        match = MatchKind::Possible;
    if (match == MatchKind::None)
        return;
    // The tree has no constant node for a name inside a string, so one is made with the name's
    // span and attached to the call as its parent. Nothing in the tree owns it, which is why the
    // shared pointer is passed along with the raw one.
    auto use = std::make_shared<GlobalConstUse>(constant->Span, syntax::TranslatedQualifiedName(parsed, constant->Span));
    use->SetContainingElement(&call);
    // PHP function names ignore ASCII case, so `Define(...)` declares the constant too.
    const bool declares = NameUtils::EqualsIgnoringCase(call.SimpleName().View(), u"define");
    AddReference(constant->Span, use.get(), match, declares, false, nullptr, false, std::nullopt, use);
}

void FindGlobalConstVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    WalkCallChain(*this, x, [this](DirectFcnCall& call) { TestConstantCall(call); });
}

void FindGlobalConstVisitor::VisitPseudoConstUse(PseudoConstUse& x) {
    const std::u16string_view base = SearchedName().Name().View();
    // The length test is needed because the prefix and suffix may overlap: `___` both starts and
    // ends with two underscores.
    if (NameUtils::HasNamespace(SearchedName()) || base.size() < 4 || !base.starts_with(u"__") || !base.ends_with(u"__"))
        return;
    if (NameUtils::EqualsIgnoringCase(PseudoConstUse::TypeToDefaultString(x.Type()), base))
        AddReference(x.Span(), &x, MatchKind::Definite);
}

// Counts `null` and `false` only as parts of a compound type that is not an intersection: in
// `int|null` the `null` is reported, while a type that is just `null` is not.
void FindGlobalConstVisitor::VisitPrimitiveTypeRef(PrimitiveTypeRef& x) {
    if ((x.Type() == PrimitiveTypeRef::PrimitiveType::Null || x.Type() == PrimitiveTypeRef::PrimitiveType::False) &&
        NodeCast<MultipleTypeRef>(x.ContainingElement()) && !NodeCast<IntersectionTypeRef>(x.ContainingElement()) &&
        IsSearchedKeyword(x.SimpleName().View()))
        AddReference(x.Span(), &x, MatchKind::Definite);
}

void FindGlobalConstVisitor::VisitDocIdentifier(std::u16string_view text, Span span) {
    // The emptiness test must come first, as `front` needs a character. A subject starting with
    // `$` is a variable, not a constant.
    if (text.empty() || text.front() == u'$')
        return;
    controlflow::typeref::TemplateTypeHelpers::Entry entry;
    // A template parameter of the doc comment hides a constant of the same name.
    if (controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(currentDocBlock_, text, entry))
        return;
    QualifiedName name = QualifiedName::Parse(text, false);
    // A leading backslash makes the name fully qualified, so imports do not apply. The test reads
    // the original text rather than the parsed name.
    if (text.front() != u'\\')
        NameUtils::TryTranslateAlias(currentDocBlock_ ? &controlflow::NameUtils::GetNamingContext(currentDocBlock_)
                                                      : &NamingContext(),
                                     name, syntax::AliasKind::Constant, name);
    if (NameUtils::NamesEqual(name, SearchedName()))
        AddReference(span, currentDocBlock_, MatchKind::Definite, false, false, nullptr, false, name.ToString());
}

void FindGlobalConstVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    // Must be set before parsing, because the callbacks read it for the reference's element,
    // template names and naming context.
    currentDocBlock_ = &x;
    DocFactory factory(*this);
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!typed || typed->TypeName().View().empty())
            continue;
        const Span span = typed->TypeNameSpan();
        if (!span.IsValid() || span.Length() == 0)
            continue;
        // The start of the type text serves as the offset for the callbacks: in `int|null`
        // starting at 40, `null` lies at 4 in the text and at 44 in the file.
        factory.Parse(typed->TypeName().View(), span.Start());
    }
    currentDocBlock_ = nullptr;
}

} // namespace quorvale::php::refactoring::visitors
