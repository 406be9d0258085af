/*
 * Builds the text edits that add overriding method stubs to a PHP class declared in source. Two
 * entry points gather prototypes, first from the class's own type node and then along the
 * base-type walk, and hand them one by one to the overload that takes a prototype. That overload
 * writes the header, an optional doc block and, where possible, a call to the parent method, then
 * picks the insertion point. The edit is stored in the action, so applying it only returns what
 * was computed when it was resolved.
 */
#include "refactoring/codeactions/ImplementMethodOverride.h"

#include "codesense/tables/DeclarableType.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/ProjectExtension.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/helpers/TypeNodes.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/NameUtils.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/TypeHelpers.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/NodeInterfaces.h"

#include <unordered_set>

namespace quorvale::php::refactoring::codeactions {

namespace {

namespace ast = syntax::ast;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;

// Visibility is a value in the low two bits, so it is masked before it is compared, while static
// and abstract are single flags. For example, 0x2A masked with 3 gives 2, which is protected, and
// both flags are set as well.
constexpr int32_t VisibilityBits = 3, ProtectedBit = 2, StaticBit = 8, AbstractBit = 0x20;

// A function that is not a type member yields 0, which the masks here read as neither protected,
// static nor abstract.
int32_t AttributesOf(const nodes::IFunctionNode& function) {
    const nodes::tables::ITableTypeMember* member = function.AsTypeMember();
    return member ? static_cast<int32_t>(member->MemberAttributes()) : 0;
}

// The flag alone is not enough: a member of an interface counts as abstract even when its
// attributes do not say so.
bool IsAbstract(const nodes::IFunctionNode& function) {
    if ((AttributesOf(function) & AbstractBit) != 0)
        return true;
    const nodes::tables::ITableTypeMember* member = function.AsTypeMember();
    return member && member->MemberOf() && member->MemberOf()->IsInterface();
}

// PHP method names ignore case, so names are lowered before they serve as set keys; `getName` and
// `GETNAME` become one entry.
std::u16string Lower(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered)
        c = text::ToLowerSimple(c);
    return lowered;
}


// Null when the type has no syntax element or the element is not a type declaration; the callers
// then offer no action.
const ast::TypeDecl* DeclarationOf(const nodes::ITypeNode& type) {
    const nodes::INodeWithElement* element = type.AsNodeWithElement();
    return element ? dynamic_cast<const ast::TypeDecl*>(element->Element()) : nullptr;
}

// The signature is written for the PHP level of the project's environment, taken from its
// configured id or the default one.
syntax::LanguageFeatures LevelOf(const nodes::tables::ITables& tables) {
    const nodes::environments::PhpEnvironmentOfId environment(
        controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(tables));
    return nodes::ProjectExtension::GetLanguageFeaturesForEnvironment(&environment);
}

/// Whether `parent::name()` reaches a body: the nearest class up the extends
/// chain that has the method has a concrete one. A trait's method, or one
/// only interfaces declare, has none to call.
bool ParentHasBody(ClassRefNode& node, const syntax::Name& name) {
    int32_t depth = 0;
    // The walk starts above the class itself, and the depth limit ends it even if the extends
    // chain loops, as in `A extends B` with `B extends A`.
    for (ClassRefNode* base = node.BaseClass(); base && depth < 64; base = base->BaseClass(), ++depth) {
        if (!base->Declaration())
            return false;
        // The first base that has the method decides, and classes further up are not consulted. If
        // that method is abstract, or its visibility value is 1, the answer is false even when a
        // more distant ancestor has a concrete one.
        if (const std::shared_ptr<const nodes::tables::ITableFunction> method = base->GetMethod(name, 0)) {
            const nodes::tables::ITableTypeMember* member = method->AsTypeMember();
            const int32_t attributes = member ? static_cast<int32_t>(member->MemberAttributes()) : 0;
            return (attributes & AbstractBit) == 0 && (attributes & VisibilityBits) != 1;
        }
    }
    return false;
}

/// The names the class declares itself.
std::unordered_set<std::u16string> DeclaredNames(const ast::TypeDecl& declaration) {
    std::unordered_set<std::u16string> names;
    for (const ast::TypeMemberDecl* member : declaration.Members())
        if (const auto* method = dynamic_cast<const ast::MethodDecl*>(member))
            names.insert(Lower(method->Name().View()));
    return names;
}

} // namespace

// The parameters are moved into the members first, so the body must read `prototype_` and not the
// emptied `prototype`. A method `run` declared in `App\Job` gives the title "Implement
// App\Job::run".
ImplementMethodOverrideAction::ImplementMethodOverrideAction(const ast::TypeDecl* declaration, Prototype prototype,
                                                             std::u16string header, TextReplacement replacement)
    : declaration_(declaration), prototype_(std::move(prototype)), header_(std::move(header)),
      replacement_(std::move(replacement)) {
    title_ = u"Implement ";
    if (const nodes::tables::ITableTypeMember* member = prototype_ ? prototype_->AsTypeMember() : nullptr)
        if (member->MemberOf())
            title_.append(member->MemberOf()->QualifiedName().ToString());
    title_.append(u"::").append(prototype_ ? prototype_->Name().View() : std::u16string_view());
}

const ::quorvale::languageserver::protocol::CodeActionInfo& ImplementMethodOverrideAction::Info() const {
    return KnownCodeActions::Get(KnownAction::ImplementMethodOverride);
}

syntax::Span ImplementMethodOverrideAction::AppliableSpan() const {
    return declaration_ ? declaration_->HeadingSpan() : syntax::Span::Invalid();
}

// Both other overloads end here, so the check for whether a prototype may be overridden lives in
// this one place. Null means that no stub can be offered.
std::shared_ptr<ImplementMethodOverrideAction>
ImplementMethodOverrideAction::ResolveMethodOverrideAction(const Tables& tables, const nodes::ITypeNode& type,
                                                           Prototype prototype, bool withDocBlock,
                                                           std::u16string_view indentation) {
    if (!tables || !prototype || !nodes::FunctionHelpers::IsOverrideable(prototype.get()))
        return nullptr;
    const ast::TypeDecl* declaration = DeclarationOf(type);
    if (!declaration)
        return nullptr;
    // The naming context is that of the class receiving the stub, not of the prototype's class,
    // because the signature's type names have to resolve where the text is inserted.
    const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(declaration);
    const std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    ClassRefNode& node = (*graph)[declaration->QualifiedName()];

    const int32_t attributes = AttributesOf(*prototype);
    // Anything not protected is declared public, which also suits interface methods.
    std::u16string header = (attributes & VisibilityBits) == ProtectedBit ? u"protected " : u"public ";
    if ((attributes & StaticBit) != 0)
        header += u"static ";
    header += u"function ";
    header += codesense::tables::DeclarableType::OverrideSignature(*prototype, &naming, LevelOf(*tables));

    const std::u16string indent(indentation);
    // The text opens with a line break because it is inserted directly before the closing brace,
    // which may share its line with other code.
    std::u16string text = u"\r\n";
    auto line = [&](std::u16string_view content) { text.append(indent).append(content).append(u"\r\n"); };
    if (withDocBlock) {
        line(u"/**");
        line(u" * @inheritDoc");
        line(u" */");
    }
    line(header + u" {");
    // Only a base class's own body can be called; an abstract, interface
    // or trait method, or one no base class has, leaves the body empty.
    if (!IsAbstract(*prototype) && ParentHasBody(node, syntax::Name(prototype->Name().View()))) {
        // The PHPDoc type is consulted along with the declared one, so a method documented only as
        // `@return void` is also called without `return`.
        const nodes::TypeHintValue returns =
            prototype->GetReturnType(nodes::TypeHintSources::TypeHint | nodes::TypeHintSources::PhpDoc);
        // PHP rejects `return` with a value in a void function and any `return` in a never
        // function, and a constructor's result is of no use.
        const bool returnsNothing = controlflow::typeref::helpers::TypeHelpers::IsVoid(returns) ||
                                    controlflow::typeref::helpers::TypeHelpers::IsNever(returns) ||
                                    text::EqualsIgnoreAsciiCase(prototype->Name().View(), u"__construct");
        // `line` adds the indentation once more, so the call ends up two levels deep, one further
        // than the header. For `save($a, ...$rest)` with a result it reads `return
        // parent::save($a, ...$rest);`.
        std::u16string call = indent + (returnsNothing ? u"" : u"return ") + u"parent::";
        call.append(prototype->Name().View()).append(u"(");
        bool first = true;
        for (int32_t index = 0, count = prototype->ParamsCount(); index < count; ++index) {
            const text::SharedString name = prototype->GetParameterName(index);
            // Separators depend on `first` and not on the index, so skipping an unnamed parameter
            // leaves no stray comma.
            if (name.IsEmpty())
                continue;
            if (!first)
                call += u", ";
            first = false;
            if (prototype->IsParamVariadic(index))
                call += u"...";
            call.append(u"$").append(name.View());
        }
        call += u");";
        line(call);
    }
    line(u"}");

    // The insertion point is the last character of the body, its closing brace: a body ending at
    // 50 gives 49. Without a valid body span, the end of the whole declaration is used instead.
    const int32_t start = declaration->BodySpan().IsValid() ? declaration->BodySpan().End() - 1
                                                            : declaration->Span().End() - 1;
    // An end of 0 would give -1, which is no position in the text, so it is refused before a span
    // is made from it.
    if (start < 0)
        throw quorvale::ArgumentOutOfRangeException("start");
    return std::make_shared<ImplementMethodOverrideAction>(declaration, std::move(prototype), std::move(header),
                                                           TextReplacement{std::move(text), syntax::Span(start, 0)});
}

std::vector<std::shared_ptr<ImplementMethodOverrideAction>>
ImplementMethodOverrideAction::ResolveMethodOverrideActions(const Tables& tables, const nodes::ITypeNode& type,
                                                            bool withDocBlock, std::u16string_view indentation) {
    std::vector<std::shared_ptr<ImplementMethodOverrideAction>> actions;
    const ast::TypeDecl* declaration = DeclarationOf(type);
    if (!tables || !declaration)
        return actions;
    // Starting with the names the class declares keeps them out of the result. Each `insert` below
    // succeeds only for a new name, so the nearest prototype wins and later ones are dropped, even
    // if the nearest turns out not to be overridable.
    std::unordered_set<std::u16string> seen = DeclaredNames(*declaration);
    const std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    ClassRefGraph::BaseTypesEnumerator walk(*graph, (*graph)[declaration->QualifiedName()]);
    std::vector<Prototype> prototypes;
    // The class's own methods first: those its traits bring in.
    if (const auto own = helpers::FirstTypeNode((*graph)[declaration->QualifiedName()].Declaration()))
        for (const auto& method : own->Methods())
            if (method && seen.insert(Lower(method->Name().View())).second)
                prototypes.push_back(method);
    while (walk.MoveNext())
        if (const auto base = helpers::FirstTypeNode(walk.Current()->Declaration()))
            for (const auto& method : base->Methods())
                if (method && seen.insert(Lower(method->Name().View())).second)
                    prototypes.push_back(method);
    // Prototypes are moved out here, so the list must not be read after this loop. Those that give
    // no stub are left out, and the order of the rest is kept.
    for (Prototype& prototype : prototypes)
        if (auto action = ResolveMethodOverrideAction(tables, type, std::move(prototype), withDocBlock, indentation))
            actions.push_back(std::move(action));
    return actions;
}

std::shared_ptr<ImplementMethodOverrideAction>
ImplementMethodOverrideAction::ResolveMethodOverrideAction(const Tables& tables, const nodes::ITypeNode& type,
                                                           const syntax::Name& name, bool withDocBlock,
                                                           std::u16string_view indentation) {
    const ast::TypeDecl* declaration = DeclarationOf(type);
    if (!tables || !declaration || DeclaredNames(*declaration).contains(Lower(name.View())))
        return nullptr;
    // Candidates are gathered in the same order as for the full list, but duplicates stay in,
    // because the search below may need a later one.
    const std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    std::vector<Prototype> candidates;
    if (const auto own = helpers::FirstTypeNode((*graph)[declaration->QualifiedName()].Declaration()))
        for (const auto& method : own->Methods())
            candidates.push_back(method);
    ClassRefGraph::BaseTypesEnumerator walk(*graph, (*graph)[declaration->QualifiedName()]);
    while (walk.MoveNext())
        if (const auto base = helpers::FirstTypeNode(walk.Current()->Declaration()))
            for (const auto& method : base->Methods())
                candidates.push_back(method);
    // A matching candidate that gives no stub does not end the search; the next one of that name
    // is tried. This differs from the full list, where the first prototype of a name is the only
    // one considered.
    for (const auto& method : candidates)
                if (method && text::EqualsIgnoreCase(method->Name().View(), name.View()))
                    if (auto action = ResolveMethodOverrideAction(tables, type, method, withDocBlock, indentation))
                        return action;
    return nullptr;
}

} // namespace quorvale::php::refactoring::codeactions
