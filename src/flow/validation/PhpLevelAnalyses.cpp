/*
 * Reports constructs that are newer than the PHP version being checked. The classes form a chain
 * in which a level's override reports what the next version introduced and then calls the same
 * method of the next newer level, so an old target also collects the reports of the levels above
 * it. That closing call carries the newer checks, and dropping it would silence them for every
 * older level. Most checks work on syntax nodes alone, while some read the source text through
 * `Between` because the tree does not hold the detail they need. Apart from the reports they
 * issue, the checks here keep no state between nodes.
 */
#include "flow/validation/PhpLevelAnalyses.h"

#include "syntax/Name.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"
#include "types/errors/Err.h"

#include <algorithm>

namespace quorvale::php::nodes::validation {

using namespace syntax::ast;
using controlflow::analysis::errors::Err;
using syntax::PhpMemberAttributes;
using syntax::Span;

namespace {

// A flag of several bits needs all of them set. Asking for `Public` gives false whatever the value
// holds, so this cannot be used to test for public members.
bool Has(PhpMemberAttributes value, PhpMemberAttributes flag) noexcept {
    return (value & flag) == flag && flag != PhpMemberAttributes::Public;
}

// One shared bit is enough here, unlike in `Has`, which makes this the test for a mask of
// alternatives.
bool HasAny(PhpMemberAttributes value, PhpMemberAttributes flags) noexcept {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flags)) != 0;
}

bool IsStringLiteral(const Expression* e) noexcept {
    return dynamic_cast<const StringLiteral*>(e) || dynamic_cast<const BinaryStringLiteral*>(e);
}

bool IsLiteral(const Expression* e) noexcept {
    return dynamic_cast<const Literal*>(e) != nullptr;
}

// A null type gives false, so callers can pass an absent return type without a check.
bool IsReservedStatic(const TypeRef* type) noexcept {
    auto* reserved = dynamic_cast<const ReservedTypeRef*>(type);
    return reserved && reserved->Type() == ReservedTypeRef::ReservedType::Static;
}

// The second cast keeps intersections such as `A&B` from being reported as unions. Null gives
// false here too.
bool IsUnion(const TypeRef* type) noexcept {
    return dynamic_cast<const MultipleTypeRef*>(type) && !dynamic_cast<const IntersectionTypeRef*>(type);
}

// The largest end among the arguments that have a valid span, or -1 when there are none. Callers
// must test for -1 before using it as a position.
int32_t LastEnd(std::span<const ActualParam> arguments) {
    int32_t end = -1;
    for (const ActualParam& argument : arguments)
        if (argument.Span().IsValid())
            end = std::max(end, argument.Span().End());
    return end;
}

bool IsAsciiBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

// ---- 8.5 ----

void Php85Analysis::CheckUnsetCast(UnaryEx& x) {
    // Unlike the version checks below, this is raised as a syntax error and names no version that
    // would accept the cast.
    OnSyntaxError(x.Span(), u"(unset)");
}

// ---- 8.4: what 8.5 introduced ----

void Php84Analysis::CheckBinaryEx(BinaryEx& x) {
    if (x.Operation() == Operations::Pipe)
        ReportOperator(x, u"|>", u"8.5");
    Php85Analysis::CheckBinaryEx(x);
}

void Php84Analysis::CheckDirectCall(DirectFcnCall& x) {
    const CallSignature& signature = x.CallSignature();
    // `clone($x)` with one argument is left alone. A second argument, as in `clone($x, $y)`, or
    // the callable form `clone(...)` is what gets reported. Member calls and qualified names are
    // ruled out first, since a method may bear the same name. The signature's span must be valid
    // because the report is placed on it.
    if (!x.IsMemberOf() && x.FullName().UntranslatedName().IsSimpleName() &&
        x.SimpleName() == syntax::Name::CloneFunctionName() && signature.Span().IsValid() &&
        (signature.Parameters().size() > 1 || signature.IsCallableConvert()))
        UnsupportedConstruct(signature.Span(), u"'clone with'", u"8.5");
    Php85Analysis::CheckDirectCall(x);
}

// ---- 8.3: what 8.4 introduced ----

void Php83Analysis::VisitNewEx(NewEx& x) {
    auto* parent = dynamic_cast<VarLikeConstructUse*>(x.ContainingElement());
    // Being contained in a member access is not enough, as the `new` could stand elsewhere in that
    // element. It has to be the very object the member is taken from, as in `new A()->b()`.
    if (parent && parent->IsMemberOf() == &x) {
        CommonError error(Err::UnsupportedConstruct(), x.Span(), {u"'new' without parentheses", u"8.4"});
        // The naming context at this node is handed to the printer for the names in the
        // expression. For `new A()` the error carries the text `(new A())`.
        const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(&x);
        error.SetText(u"(" + syntax::printer::CodeGeneratorExtensions::GenerateCode(&x, &naming) + u")");
        HandleError(std::move(error));
    }
    Php84Analysis::VisitNewEx(x);
}

void Php83Analysis::VisitGlobalConstUse(GlobalConstUse& x) {
    // This catches `__PROPERTY__` when the tree holds it as an ordinary constant, in any letter
    // case. A qualified or fully qualified name is another constant and passes.
    // `VisitPseudoConstUse` covers the case where the tree has a node of its own for it.
    const syntax::QualifiedName& name = x.FullName().UntranslatedName();
    if (name.IsSimpleName() && !name.IsFullyQualifiedName() &&
        text::EqualsIgnoreAsciiCase(name.Name().Value().View(), u"__PROPERTY__"))
        UnsupportedConstruct(x.Span(), u"property hooks", u"8.4");
    Php84Analysis::VisitGlobalConstUse(x);
}

void Php83Analysis::VisitPseudoConstUse(PseudoConstUse& x) {
    if (x.Type() == PseudoConstUse::Types::Property)
        UnsupportedConstruct(x.Span(), u"property hooks", u"8.4");
    Php84Analysis::VisitPseudoConstUse(x);
}

void Php83Analysis::VisitFieldDeclList(FieldDeclList& x) {
    // Any one of the three set-visibility flags is enough, hence `HasAny`; `Has` with this mask
    // would demand all three together.
    if (HasAny(x.Modifiers(),
               PhpMemberAttributes::PublicSet | PhpMemberAttributes::ProtectedSet | PhpMemberAttributes::PrivateSet))
        UnsupportedConstruct(x.Span(), u"asymmetric visibility", u"8.4");
    Php84Analysis::VisitFieldDeclList(x);
}

// ---- 8.2: what 8.3 introduced ----

void Php82Analysis::VisitConstDeclList(ConstDeclList& x) {
    if (x.Type())
        UnsupportedConstruct(x.Type()->Span(), u"typed constants", u"8.3");
    Php83Analysis::VisitConstDeclList(x);
}

// ---- 8.1: what 8.2 introduced ----

void Php81Analysis::VisitNamedTypeDecl(NamedTypeDecl& x) {
    // Traits and interfaces are left out, so the read-only flag on one of them brings no report
    // about classes.
    if (Has(x.MemberAttributes(), PhpMemberAttributes::ReadOnly) &&
        !Has(x.MemberAttributes(), PhpMemberAttributes::Trait) &&
        !Has(x.MemberAttributes(), PhpMemberAttributes::Interface))
        UnsupportedConstruct(x.HeadingSpan(), u"read-only classes", u"8.2");
    Php82Analysis::VisitNamedTypeDecl(x);
}

void Php81Analysis::VisitConstDeclList(ConstDeclList& x) {
    // There is one report per constant, all placed on the trait's heading: a list of three
    // constants yields three reports at the same span. A list without a containing type is passed
    // over.
    const TypeDecl* type = x.ContainingType();
    if (type && Has(type->MemberAttributes(), PhpMemberAttributes::Trait))
        for (std::size_t i = 0; i < x.Constants().size(); ++i)
            UnsupportedConstruct(type->HeadingSpan(), u"constants in traits", u"8.2");
    Php82Analysis::VisitConstDeclList(x);
}

// ---- 8.0: what 8.1 introduced ----

void Php80Analysis::VisitLongIntLiteral(LongIntLiteral& x) {
    Span span = x.Span();
    // The octal flag alone does not tell `017` from `0o17`, so the second source character
    // decides. The length test keeps a lone `0` from being read past its end.
    std::u16string_view written = Between(span.Start(), span.End());
    if ((x.Flags() & Literal::IsOctal) && written.size() > 1 && (written[1] == u'o' || written[1] == u'O'))
        UnsupportedConstruct(span, u"explicit octal notation", u"8.1");
    Php81Analysis::VisitLongIntLiteral(x);
}

void Php80Analysis::VisitFieldDeclList(FieldDeclList& x) {
    // The marked span runs from the start of the declaration to the first field, so it takes in
    // the modifiers and any type but not the names. The list must not be empty, because `front()`
    // needs an element.
    if (Has(x.Modifiers(), PhpMemberAttributes::ReadOnly) && !x.Fields().empty())
        UnsupportedConstruct(Span::FromBounds(x.Span().Start(), x.Fields().front()->Span().Start()),
                             u"read-only properties", u"8.1");
    Php81Analysis::VisitFieldDeclList(x);
}

void Php80Analysis::VisitFieldDecl(FieldDecl& x) {
    // Only an initializer that is itself a `new` is reported here, not one that has a `new` nested
    // deeper.
    if (auto* created = dynamic_cast<NewEx*>(x.Initializer()))
        UnsupportedConstruct(created->Span(), u"new in initializers", u"8.1");
    Php81Analysis::VisitFieldDecl(x);
}

void Php80Analysis::VisitFormalParam(FormalParam& x) {
    // The two tests are independent: a promoted `readonly` parameter whose default is a `new` gets
    // both reports.
    if (x.IsConstructorProperty() && Has(x.ConstructorPropertyFlags(), PhpMemberAttributes::ReadOnly))
        UnsupportedConstruct(x.Span(), u"read-only properties", u"8.1");
    if (auto* created = dynamic_cast<NewEx*>(x.DefaultValue()))
        UnsupportedConstruct(created->Span(), u"new in initializers", u"8.1");
    Php81Analysis::VisitFormalParam(x);
}

void Php80Analysis::VisitConstDeclList(ConstDeclList& x) {
    if (Has(x.Modifiers(), PhpMemberAttributes::Final))
        UnsupportedConstruct(x.Span(), u"final const", u"8.1");
    Php81Analysis::VisitConstDeclList(x);
}

void Php80Analysis::VisitActualParam(ActualParam& x) {
    // The placeholder is the `...` of a call such as `strlen(...)`.
    if (x.IsPlaceholder())
        UnsupportedConstruct(x.Span(), u"first-class callable syntax", u"8.1");
    Php81Analysis::VisitActualParam(x);
}

void Php80Analysis::VisitIntersectionTypeRef(IntersectionTypeRef& x) {
    UnsupportedConstruct(x.Span(), u"intersection types", u"8.1");
    Php81Analysis::VisitIntersectionTypeRef(x);
}

// ---- 7.4: what 8.0 introduced ----

namespace {

// Shared by the four kinds of member access below, so that they all report the same wording.
constexpr std::u16string_view NullSafe = u"null-safe object operator ?->";

} // namespace

void Php74Analysis::VisitDirectVarUse(DirectVarUse& x) {
    // The operator has no span of its own here, so the mark is counted from the end of the object:
    // in `$a?->b` the object ends at 2 and the mark covers 2 to 5, the three characters of `?->`.
    // The null test on `IsMemberOf()` must come first, since its span is read afterwards.
    if (x.IsMemberOf() && VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x))
        UnsupportedConstruct(FixedSpan(x.IsMemberOf()->Span().End(), 3), NullSafe, u"8.0");
    Php80Analysis::VisitDirectVarUse(x);
}

void Php74Analysis::VisitIndirectVarUse(IndirectVarUse& x) {
    if (x.IsMemberOf() && VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x))
        UnsupportedConstruct(FixedSpan(x.IsMemberOf()->Span().End(), 3), NullSafe, u"8.0");
    Php80Analysis::VisitIndirectVarUse(x);
}

void Php74Analysis::VisitIndirectFcnCall(IndirectFcnCall& x) {
    if (x.IsMemberOf() && VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x))
        UnsupportedConstruct(FixedSpan(x.IsMemberOf()->Span().End(), 3), NullSafe, u"8.0");
    Php80Analysis::VisitIndirectFcnCall(x);
}

void Php74Analysis::CheckDirectCall(DirectFcnCall& x) {
    if (x.IsMemberOf() && VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x))
        UnsupportedConstruct(FixedSpan(x.IsMemberOf()->Span().End(), 3), NullSafe, u"8.0");
    Php80Analysis::CheckDirectCall(x);
}

void Php74Analysis::VisitMatchEx(MatchEx& x) {
    // Five is the length of the word `match`; the arms stay unmarked.
    UnsupportedConstruct(FixedSpan(x.Span().Start(), 5), u"match expression", u"8.0");
    Php80Analysis::VisitMatchEx(x);
}

void Php74Analysis::VisitCatchItem(CatchItem& x) {
    // With no variable to point at, the report goes on the caught type, which therefore has to
    // exist.
    if (!x.Variable() && x.TargetType())
        UnsupportedConstruct(x.TargetType()->Span(), u"non-capturing catch", u"8.0");
    Php80Analysis::VisitCatchItem(x);
}

void Php74Analysis::VisitAttributeGroup(AttributeGroup& x) {
    // Below 8.0 `#[...]` is a comment: PHP runs the code, so this informs only.
    CommonError error(Err::UnsupportedConstruct(), x.Span(), {u"attribute", u"8.0"});
    // The severity is lowered before the error is handed over. That is why the error is built by
    // hand here and not through `UnsupportedConstruct`.
    error.SetSeverity(0);
    HandleError(std::move(error));
}

// Neither this method nor `VisitAttributeGroup` calls the newer level, so they do not lead the
// walk into an attribute's arguments. Calling it would let constructs inside what is a comment at
// this level be reported as code.
void Php74Analysis::VisitAttribute(AttributeElement&) {}

void Php74Analysis::VisitActualParam(ActualParam& x) {
    if (const NamedArgument* named = x.Named();
        named && named->Name.Span().IsValid() && !named->Name.Span().IsEmpty()) {
        // The name's span may run to its colon; the report marks the name.
        Span span = named->Name.Span();
        // For a name span holding `size :` the loop drops the colon and the blank, leaving `size`
        // and a length of 4. If nothing is left, the untrimmed span is used. Note that the `Span`
        // constructor takes a length, while `FromBounds` takes an end.
        std::u16string_view written = Between(span.Start(), span.End());
        while (!written.empty() && (written.back() == u':' || IsAsciiBlank(written.back())))
            written.remove_suffix(1);
        UnsupportedConstruct(written.empty() ? span : Span(span.Start(), static_cast<int32_t>(written.size())),
                             u"named argument", u"8.0");
    }
    Php80Analysis::VisitActualParam(x);
}

void Php74Analysis::VisitFormalParam(FormalParam& x) {
    if (IsUnion(x.TypeHint()))
        UnsupportedConstruct(x.TypeHint()->Span(), u"union types", u"8.0");
    if (x.IsConstructorProperty())
        UnsupportedConstruct(x.Span(), u"constructor property promotion", u"8.0");
    Php80Analysis::VisitFormalParam(x);
}

void Php74Analysis::VisitPseudoClassConstUse(PseudoClassConstUse& x) {
    // The target is an expression, as in `$object::class`; a written class name such as `A::class`
    // is not of this type.
    if (dynamic_cast<IndirectTypeRef*>(x.TargetType()))
        UnsupportedConstruct(x.Span(), u"::class on objects", u"8.0");
    Php80Analysis::VisitPseudoClassConstUse(x);
}

void Php74Analysis::CheckTrailingParameterComma(const Signature& signature) {
    // The span includes both parentheses, so anything shorter than two characters cannot be a
    // list.
    Span list = signature.Span;
    if (!list.IsValid() || list.Length() < 2)
        return;
    // Starting just past the opening parenthesis gives a valid position even when there are no
    // parameters. For `($a, )` at offset 0, `last` becomes 3 and `close` is 5, so the text `, ` is
    // examined and marked.
    int32_t last = list.Start() + 1;
    for (const FormalParam* parameter : signature.Parameters)
        if (parameter && parameter->Span().IsValid())
            last = std::max(last, parameter->Span().End());
    int32_t close = list.End() - 1;
    std::u16string_view between = Between(last, close);
    // A slash or hash may begin a comment, and a comma inside a comment proves nothing, so such
    // text is not reported.
    if (between.find(u',') != std::u16string_view::npos && between.find_first_of(u"/#") == std::u16string_view::npos)
        UnsupportedConstruct(Span::FromBounds(last, close), u"trailing comma in parameter lists", u"8.0");
}

void Php74Analysis::VisitMethodDecl(MethodDecl& x) {
    if (IsReservedStatic(x.ReturnType()))
        UnsupportedConstruct(x.ReturnType()->Span(), u"'static'", u"8.0");
    CheckTrailingParameterComma(x.Signature());
    Php80Analysis::VisitMethodDecl(x);
}

void Php74Analysis::VisitFunctionDecl(FunctionDecl& x) {
    CheckTrailingParameterComma(x.Signature());
    Php80Analysis::VisitFunctionDecl(x);
}

void Php74Analysis::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    CheckTrailingParameterComma(x.Signature());
    Php80Analysis::VisitLambdaFunctionExpr(x);
}

void Php74Analysis::VisitThrowEx(ThrowEx& x) {
    if (!dynamic_cast<ExpressionStmt*>(x.ContainingElement()))
        UnsupportedConstruct(x.Span(), u"throw expression", u"8.0");
    Php80Analysis::VisitThrowEx(x);
}

// ---- 7.3: what 7.4 introduced ----

void Php73Analysis::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    // Arrow functions arrive through the same visitor as closures, so the node's type has to tell
    // them apart.
    if (dynamic_cast<ArrowFunctionExpr*>(&x))
        UnsupportedConstruct(x.HeadingSpan(), u"arrow function", u"7.4");
    Php74Analysis::VisitLambdaFunctionExpr(x);
}

void Php73Analysis::VisitArrayEx(ArrayEx& x) {
    // Each spread item is reported on its own value, so `[...$a, ...$b]` gives two reports.
    for (const ArrayItem& item : x.Items())
        if (item.IsSpread() && item.Value())
            UnsupportedConstruct(item.Value()->Span(), u"spread array", u"7.4");
    Php74Analysis::VisitArrayEx(x);
}

void Php73Analysis::VisitValueAssignEx(ValueAssignEx& x) {
    if (x.Operation() == Operations::AssignCoalesce)
        ReportAssignOperator(x, u"?\?=", u"7.4");
    Php74Analysis::VisitValueAssignEx(x);
}

void Php73Analysis::VisitFieldDeclList(FieldDeclList& x) {
    if (x.Type())
        UnsupportedConstruct(x.Type()->Span(), u"typed properties", u"7.4");
    Php74Analysis::VisitFieldDeclList(x);
}

void Php73Analysis::VisitLongIntLiteral(LongIntLiteral& x) {
    // Integers have a flag for the separator, whereas `VisitDoubleLiteral` has to look for the
    // underscore in the source text.
    if (x.Flags() & Literal::HasSeparator)
        UnsupportedConstruct(x.Span(), u"underscores in numeric values", u"7.4");
    Php74Analysis::VisitLongIntLiteral(x);
}

void Php73Analysis::VisitDoubleLiteral(DoubleLiteral& x) {
    std::u16string_view written = Between(x.Span().Start(), x.Span().End());
    if (written.find(u'_') != std::u16string_view::npos)
        UnsupportedConstruct(x.Span(), u"underscores in numeric values", u"7.4");
    Php74Analysis::VisitDoubleLiteral(x);
}

// ---- 7.2: what 7.3 introduced ----

void Php72Analysis::VisitInstanceOfEx(InstanceOfEx& x) {
    if (IsLiteral(x.Expression()))
        UnsupportedConstruct(x.Expression()->Span(), u"'instanceof' with literals", u"7.3");
    Php73Analysis::VisitInstanceOfEx(x);
}

void Php72Analysis::CheckTrailingComma(int32_t lastEnd, int32_t closeEnd) {
    // `closeEnd` is the position just past the closing parenthesis. In `f($a, )` the last argument
    // ends at 4 and `closeEnd` is 7, so the text from 4 to 6 is tested and marked. Callers must
    // pass an end that really follows a parenthesis, or the wrong character is cut off.
    int32_t close = closeEnd - 1;
    std::u16string_view between = Between(lastEnd, close);
    // Only blanks and one comma: a comment there could hold a comma of its own.
    if (between.empty() || std::count(between.begin(), between.end(), u',') != 1 ||
        !std::all_of(between.begin(), between.end(), [](char16_t c) { return c == u',' || IsAsciiBlank(c); }))
        return;
    UnsupportedConstruct(Span::FromBounds(lastEnd, close), u"trailing comma", u"7.3");
}

void Php72Analysis::CheckCallTrailingComma(const CallSignature& signature) {
    // The callable form `f(...)` has no argument list to check, and `f()` is skipped because
    // `LastEnd` returns -1. The other call visitors below all come through here.
    if (signature.Span().IsValid() && !signature.IsCallableConvert())
        if (int32_t last = LastEnd(signature.Parameters()); last >= 0)
            CheckTrailingComma(last, signature.Span().End());
}

void Php72Analysis::CheckDirectCall(DirectFcnCall& x) {
    CheckCallTrailingComma(x.CallSignature());
    Php73Analysis::CheckDirectCall(x);
}

void Php72Analysis::VisitIndirectFcnCall(IndirectFcnCall& x) {
    CheckCallTrailingComma(x.CallSignature());
    Php73Analysis::VisitIndirectFcnCall(x);
}

void Php72Analysis::VisitDirectStMtdCall(DirectStMtdCall& x) {
    CheckCallTrailingComma(x.CallSignature());
    Php73Analysis::VisitDirectStMtdCall(x);
}

void Php72Analysis::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    CheckCallTrailingComma(x.CallSignature());
    Php73Analysis::VisitIndirectStMtdCall(x);
}

void Php72Analysis::VisitNewEx(NewEx& x) {
    CheckCallTrailingComma(x.CallSignature());
    Php73Analysis::VisitNewEx(x);
}

void Php72Analysis::VisitIssetEx(IssetEx& x) {
    // The end of an `isset` is taken as the end of its closing parenthesis and passed on as it is.
    // `back()` requires a non-empty list, and its element may be null.
    if (!x.VarList().empty() && x.VarList().back())
        CheckTrailingComma(x.VarList().back()->Span().End(), x.Span().End());
    Php73Analysis::VisitIssetEx(x);
}

void Php72Analysis::VisitUnsetStmt(UnsetStmt& x) {
    if (!x.VarList().empty() && x.VarList().back()) {
        // The statement ends with ");"; find the parenthesis.
        std::u16string_view text = Between(x.VarList().back()->Span().End(), x.Span().End());
        // The search runs backwards from the statement's end. For `unset($a, );` the text after
        // `$a` is `, );`, the parenthesis is found at 2, and adding 1 gives the end that
        // `CheckTrailingComma` expects. If there is no parenthesis, as with a statement closed
        // differently, nothing is checked.
        std::size_t close = text.rfind(u')');
        if (close != std::u16string_view::npos)
            CheckTrailingComma(x.VarList().back()->Span().End(),
                               x.VarList().back()->Span().End() + static_cast<int32_t>(close) + 1);
    }
    Php73Analysis::VisitUnsetStmt(x);
}

void Php72Analysis::CheckListReferences(const ArrayEx& x) {
    // Both array visitors call this, so the operation is what separates a destructuring target
    // from an array literal, where by-reference items are not reported.
    if (x.Operation() != Operations::List)
        return;
    for (const ArrayItem& item : x.Items())
        if (item.IsByRef() && item.Value()) {
            Span span = item.Value()->Span();
            // The item starts at its "&".
            std::u16string_view before = Between(x.Span().Start(), span.Start());
            // Searching backwards finds the `&` nearest to the value, not that of an earlier item.
            // In `list(&$a)` it is at 5 and the value ends at 8, so the mark covers `&$a`. If none
            // is found, the mark starts at the value.
            std::size_t amp = before.rfind(u'&');
            int32_t start =
                amp == std::u16string_view::npos ? span.Start() : x.Span().Start() + static_cast<int32_t>(amp);
            UnsupportedConstruct(Span::FromBounds(start, span.End()), u"list() reference assignment", u"7.3");
        }
}

void Php72Analysis::VisitListEx(ArrayEx& x) {
    CheckListReferences(x);
    Php73Analysis::VisitListEx(x);
}

void Php72Analysis::VisitArrayEx(ArrayEx& x) {
    CheckListReferences(x);
    Php73Analysis::VisitArrayEx(x);
}

// ---- 7.0: what 7.1 introduced ----

void Php70Analysis::VisitNullableTypeRef(NullableTypeRef& x) {
    UnsupportedConstruct(x.Span(), u"nullable type", u"7.1");
    Php71Analysis::VisitNullableTypeRef(x);
}

void Php70Analysis::VisitCatchItem(CatchItem& x) {
    // For `catch (A | B $e)` the mark covers the whole list of types, and the report is made once
    // however many there are.
    if (IsUnion(x.TargetType()))
        UnsupportedConstruct(x.TargetType()->Span(), u"multi-type catch", u"7.1");
    Php71Analysis::VisitCatchItem(x);
}

void Php70Analysis::VisitConstDeclList(ConstDeclList& x) {
    if (HasAny(x.Modifiers(),
               PhpMemberAttributes::Private | PhpMemberAttributes::Protected | PhpMemberAttributes::Final) &&
        !x.Constants().empty()) {
        // The mark ends where the earliest constant begins, so it covers the modifiers and not the
        // values. Taking the minimum means the result does not depend on the order of the list.
        int32_t first = x.Constants().front()->Span().Start();
        for (const ClassConstantDecl* constant : x.Constants())
            first = std::min(first, constant->Span().Start());
        UnsupportedConstruct(Span::FromBounds(x.Span().Start(), first), u"class constant visibility", u"7.1");
    }
    Php71Analysis::VisitConstDeclList(x);
}

// ---- 5.6: what 7.0 introduced ----

void Php56Analysis::VisitUseStatement(UseStatement& x) {
    // `any_of` stops at the first group, so a statement gets one report even if it has several.
    if (std::any_of(x.Uses().begin(), x.Uses().end(), [](UseBase* use) { return dynamic_cast<GroupUse*>(use); }))
        UnsupportedConstruct(x.Span(), u"group use declaration", u"7.0");
    Php70Analysis::VisitUseStatement(x);
}

void Php56Analysis::VisitAnonymousTypeDecl(AnonymousTypeDecl& x) {
    UnsupportedConstruct(x.HeadingSpan(), u"anonymous type", u"7.0");
    Php70Analysis::VisitAnonymousTypeDecl(x);
}

void Php56Analysis::VisitFunctionDecl(FunctionDecl& x) {
    if (x.ReturnType())
        UnsupportedConstruct(x.ReturnType()->Span(), u"return type", u"7.0");
    Php70Analysis::VisitFunctionDecl(x);
}

void Php56Analysis::VisitMethodDecl(MethodDecl& x) {
    if (x.ReturnType())
        UnsupportedConstruct(x.ReturnType()->Span(), u"return type", u"7.0");
    Php70Analysis::VisitMethodDecl(x);
}

void Php56Analysis::VisitYieldFromEx(YieldFromEx& x) {
    UnsupportedConstruct(x.Span(), u"yield from", u"7.0");
    Php70Analysis::VisitYieldFromEx(x);
}

void Php56Analysis::CheckBinaryEx(BinaryEx& x) {
    // An operation is one or the other, so a node gets at most one report from this level before
    // the newer checks run.
    if (x.Operation() == Operations::Spaceship)
        ReportOperator(x, u"<=>", u"7.0");
    else if (x.Operation() == Operations::Coalesce)
        ReportOperator(x, u"??", u"7.0");
    Php70Analysis::CheckBinaryEx(x);
}

// ---- 5.5: what 5.6 introduced ----

void Php55Analysis::VisitUseStatement(UseStatement& x) {
    // A kind set on the whole statement gives a single report. Otherwise the groups are searched,
    // and each function or constant item in them is reported separately.
    if (x.Kind() == syntax::AliasKind::Function)
        UnsupportedConstruct(x.Span(), u"function alias", u"5.6");
    else if (x.Kind() == syntax::AliasKind::Constant)
        UnsupportedConstruct(x.Span(), u"constant alias", u"5.6");
    else
        for (UseBase* use : x.Uses())
            if (auto* group = dynamic_cast<GroupUse*>(use))
                for (SimpleUse* item : group->Uses()) {
                    // A mixed group keeps each item's kind only as the word before its name.
                    int32_t at = item->Name().Span().Start();
                    std::u16string_view before = Between(group->Span().Start(), at);
                    // The blanks between keyword and name are removed so that the text ends in the
                    // keyword. For `use A\{function f, B}` the text before `f` then ends in
                    // `function`, while the text before `B` ends in a comma and matches nothing.
                    while (!before.empty() && IsAsciiBlank(before.back()))
                        before.remove_suffix(1);
                    if (before.ends_with(u"function") || before.ends_with(u"FUNCTION"))
                        UnsupportedConstruct(item->Span(), u"function alias", u"5.6");
                    else if (before.ends_with(u"const") || before.ends_with(u"CONST"))
                        UnsupportedConstruct(item->Span(), u"constant alias", u"5.6");
                }
    Php56Analysis::VisitUseStatement(x);
}

void Php55Analysis::VisitFormalParam(FormalParam& x) {
    if (x.IsVariadicParam())
        UnsupportedConstruct(x.Span(), u"variadic paramter", u"5.6");
    Php56Analysis::VisitFormalParam(x);
}

void Php55Analysis::VisitActualParam(ActualParam& x) {
    if (x.IsSpread())
        UnsupportedConstruct(x.Span(), u"unpack paramter", u"5.6");
    Php56Analysis::VisitActualParam(x);
}

void Php55Analysis::VisitValueAssignEx(ValueAssignEx& x) {
    if (x.Operation() == Operations::AssignPow)
        ReportAssignOperator(x, u"**=", u"5.6");
    Php56Analysis::VisitValueAssignEx(x);
}

void Php55Analysis::VisitConstantDecl(ConstantDecl& x) {
    // Class and global constants share this check, and it runs before the newer level sees the
    // node.
    CheckConstantValue(x);
    Php56Analysis::VisitConstantDecl(x);
}

void Php55Analysis::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    CheckConstantValue(x);
    Php56Analysis::VisitGlobalConstantDecl(x);
}

void Php55Analysis::CheckConstantValue(const ConstantDecl& x) {
    Expression* value = x.Initializer();
    Expression* inner = value;
    // One leading sign is looked through, so `-1` counts as a literal. `1 + 2` is neither a
    // literal nor a variable-like use and is reported. The mark uses `value`, not `inner`, so it
    // includes the sign. A missing initializer gives no report.
    if (auto* unary = dynamic_cast<UnaryEx*>(inner);
        unary && (unary->Operation() == Operations::Plus || unary->Operation() == Operations::Minus))
        inner = unary->Expr();
    if (value && !dynamic_cast<VarLikeConstructUse*>(inner) && !IsLiteral(inner))
        UnsupportedConstruct(value->Span(), u"constant expression", u"5.6");
}

void Php55Analysis::CheckBinaryEx(BinaryEx& x) {
    if (x.Operation() == Operations::Pow)
        ReportOperator(x, u"**", u"5.6");
    Php56Analysis::CheckBinaryEx(x);
}

// ---- 5.4: what 5.5 introduced ----

void Php54Analysis::VisitYieldEx(YieldEx& x) {
    UnsupportedConstruct(x.Span(), u"yield", u"5.5");
    Php55Analysis::VisitYieldEx(x);
}

void Php54Analysis::VisitFinallyItem(FinallyItem& x) {
    UnsupportedConstruct(x.Span(), u"finally", u"5.5");
    Php55Analysis::VisitFinallyItem(x);
}

void Php54Analysis::VisitForeachStmt(ForeachStmt& x) {
    // The key and the value are tested alike, and either may be null, for instance when the loop
    // has no key.
    for (ForeachVar* target : {x.KeyTarget(), x.ValueTarget()})
        if (target && dynamic_cast<ArrayEx*>(target->Target()))
            UnsupportedConstruct(target->Span(), u"list in foreach", u"5.5");
    Php55Analysis::VisitForeachStmt(x);
}

void Php54Analysis::VisitItemUse(ItemUse& x) {
    Expression* operand = x.Array();
    // The dereferenced expression may sit inside an indirect variable node; one such layer is
    // removed before testing. After that `[1, 2][0]` is an array and `"abc"[0]` a string literal,
    // and the mark covers the operand without its index.
    if (auto* indirect = dynamic_cast<IndirectVarUse*>(operand))
        operand = indirect->NameExpression();
    if (dynamic_cast<ArrayEx*>(operand))
        UnsupportedConstruct(operand->Span(), u"array dereferencing", u"5.5");
    else if (IsStringLiteral(operand))
        UnsupportedConstruct(operand->Span(), u"string literal dereferencing", u"5.5");
    Php55Analysis::VisitItemUse(x);
}

} // namespace quorvale::php::nodes::validation
