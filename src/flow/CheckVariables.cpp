// The checks of variables, assignments, arrays and iteration, output,
// operators, exceptions and parentheses.
#include "flow/CheckAnalysisVisitor.h"

#include "flow/LocalBitSet.h"
#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "syntax/SourceUnit.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/ClassRefNode.h"
#include "types/IRoutine.h"
#include "types/ITypeRef.h"
#include "types/SemanticUtils.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

#include <string>
#include <string_view>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using helpers::SemanticUtils;
using nodes::typeref::TypeRefMask;
using typeref::helpers::TypeHelpers;

namespace {

// The test is a chain with a fallback: a text other than the first two, even a misspelt one,
// yields FFI\CData. A new class therefore needs its own branch here. The result refers to a
// static, so callers may keep the reference.
const syntax::QualifiedName& ClassName(std::u16string_view text) {
    // Built once: the array checks ask for these on every item use.
    static const syntax::QualifiedName storage = syntax::QualifiedName::Parse(u"SplObjectStorage", true);
    static const syntax::QualifiedName arrayAccess = syntax::QualifiedName::Parse(u"ArrayAccess", true);
    static const syntax::QualifiedName cdata = syntax::QualifiedName::Parse(u"FFI\\CData", true);
    return text == u"SplObjectStorage" ? storage : text == u"ArrayAccess" ? arrayAccess : cdata;
}


// std::to_string yields ASCII digits and perhaps a minus sign, so widening each char to one UTF-16
// unit is exact.
std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// Reads the mask stored on the node and turns it into mixed when it holds a type bit beyond the
// current table. The checks below read types through this, so that a stale bit is not looked up in
// the context.
CheckAnalysisVisitor::TypeRefMask CheckAnalysisVisitor::MaskOf(const Expression& expression) const {
    // A mask another analysis of the node left behind, of a larger table,
    // names nothing here: it is judged as unknown.
    const TypeRefMask mask(expression.TypeRefMask());
    const int32_t count = Table().Context().Count();
    // One bit per type in the table: with 3 types, known is 7, so a mask with value 8 becomes
    // mixed while 5 is kept. The first branch keeps the shift below the width of the integer,
    // where it would be undefined.
    const uint64_t known = count >= TypeRefMask::MaxTypes ? TypeRefMask::TypeBitsMask : (uint64_t{1} << count) - 1;
    if (!mask.IsMixed() && (mask.Value & TypeRefMask::TypeBitsMask & ~known) != 0)
        return TypeRefMask::Mixed();
    return mask;
}

// The bounds of type arguments are added to the mask and the original bits stay, so a check sees
// both. CheckArgumentUnpack replaces the arguments by their bounds instead.
CheckAnalysisVisitor::TypeRefMask CheckAnalysisVisitor::WithConstraints(TypeRefMask mask) const {
    if (mask.IsMixed())
        return mask;
    return mask | Table().Context().TypeArgumentsConstraints(mask, false);
}

// Answers from the strongest fact at hand: a name missing from the table is uninitialized, a
// tracked index is looked up in the flow state, and the rest is judged by kind and by recorded
// types.
bool CheckAnalysisVisitor::IsInitialized(std::u16string_view name) {
    const int32_t index = State().Common().IndexOf(name);
    if (index < 0)
        return false;
    if (LocalBitSet::Tracked(index))
        return State().IsVarInitialized(index);
    // Parameters, globals, statics and captures are bound on entry.
    const auto vars = Table().Vars();
    const auto at = static_cast<std::size_t>(index);
    // The bounds test must come first, since vars is indexed right after it. An index past the end
    // counts as initialized, which keeps the check quiet where nothing is known.
    if (at >= vars.size() || vars[at].Kind() != LocalKind::Local)
        return true;
    // Past the bit set the state keeps no assigned bit: a plain local counts
    // once anything was assigned to it.
    return State().GetVarTypeAt(index).Value != 0 || Table().Types()[at].Value != 0;
}

// True means the arrow function itself never assigns the name. In `fn() => $x` the read of $x is
// left alone, while a name with its assigned bit set is still judged by IsInitialized.
bool CheckAnalysisVisitor::IsArrowFunctionCapture(std::u16string_view name) {
    // An arrow function takes every variable of the enclosing scope it reads;
    // what that scope holds is the enclosing routine's to judge.
    const auto routine = Table().Routine();
    if (!routine || !NodeCast<ArrowFunctionExpr>(const_cast<LangElement*>(routine->Element())))
        return false;
    const int32_t index = State().Common().IndexOf(name);
    return index < 0 || !State().Common().Assigned().Test(index);
}

// Variables.

void CheckAnalysisVisitor::CheckLocalVarAccess(DirectVarUse& use, const Access& access) {
    if (use.IsMemberOf())
        return;
    const std::u16string_view name = use.Variable().View();
    // `$this` takes its own branch and so never reaches the initialization test. For other names,
    // a write, an isset-like check, an array being ensured or a by-reference read may legitimately
    // meet a variable without a value.
    if (name == u"this") {
        if (access.Value & Access::Write)
            AddError(errors::CommonError(errors::Err::CannotReassignThis(), use.NameSpan()));
        // `isset($this)` is how code asks whether there is an object.
        else if (!(access.Value & Access::Check))
            CheckThisRead(use);
    } else if (!(access.Value & (Access::Write | Access::Check | Access::EnsureArray | Access::ReadByRef)) &&
               !IsInitialized(name) && !IsArrowFunctionCapture(name)) {
        AddError(errors::CommonError(errors::Err::UninitializedVarUse(), use.NameSpan(), std::u16string(name)));
    }
    // Stands apart from the chain above, because the rules for `$GLOBALS` apply to writes as well
    // as reads.
    if (name == u"GLOBALS")
        CheckGlobalsVarAccess(use, access);
}

// Decides by the kind of routine that holds the use. Each kind that is recognized returns from its
// own branch, so the error at the end is left for routines that bind no object, such as plain
// functions.
void CheckAnalysisVisitor::CheckThisRead(DirectVarUse& use) {
    const auto routine = Table().Routine();
    const LangElement* element = routine ? routine->Element() : nullptr;
    auto* mutableElement = const_cast<LangElement*>(element);
    if (const auto* method = NodeCast<MethodDecl>(mutableElement)) {
        if ((method->Modifiers() & syntax::PhpMemberAttributes::Static) == syntax::PhpMemberAttributes::Static)
            AddError(errors::CommonError(errors::Err::ThisOutsideObject(), use.NameSpan()));
        return;
    }
    if (const auto* closure = NodeCast<LambdaFunctionExpr>(mutableElement)) {
        if (closure->IsStatic())
            AddError(errors::CommonError(errors::Err::ThisOutsideObject(), use.NameSpan()));
        return;
    }
    if (NodeCast<GlobalCode>(mutableElement)) {
        // Templates and comparisons use `$this` knowingly; a file that is no
        // plain PHP script is included by something that binds it.
        LangElement* parent = use.ContainingElement();
        if (NodeCast<InstanceOfEx>(parent) || NodeCast<BinaryEx>(parent))
            return;
        // Without a source unit the path is empty, does not end in .php, and nothing is reported.
        // The two template suffixes need their own tests because they also end in .php: index.php
        // is judged, page.html.php is not.
        const syntax::SourceUnit* unit = element->ContainingSourceUnit();
        const std::u16string_view path = unit ? unit->FilePath() : std::u16string_view();
        if (path.ends_with(u".html.php") || path.ends_with(u".blade.php") || !path.ends_with(u".php"))
            return;
        // Global code starts with the bare `object`, which says nothing of
        // what the includer binds; only a documented type is known.
        const TypeRefMask type = State().GetVarType(u"this");
        const TypeRefMask bare = Table().Context().GetPrimitiveTypeMask(typeref::PhpTypeCode::Object);
        // Reported when the type is mixed, empty or exactly the bare `object`. Both sides are cut
        // down to their type bits, so flag bits cannot make two equal types look different.
        if (type.IsMixed() || !type.HasTypeBits() ||
            (type.Value & TypeRefMask::TypeBitsMask) == (bare.Value & TypeRefMask::TypeBitsMask))
            AddError(errors::CommonError(errors::Err::ThisInGlobalCode(), use.NameSpan()));
        return;
    }
    // Code placed directly in a type declaration or a property hook is accepted without a further
    // test.
    if (NodeCast<NamedTypeDecl>(mutableElement) || NodeCast<AnonymousTypeDecl>(mutableElement) ||
        NodeCast<PropertyHookDecl>(mutableElement))
        return;
    AddError(errors::CommonError(errors::Err::ThisOutsideObject(), use.NameSpan()));
}

void CheckAnalysisVisitor::CheckGlobalsVarAccess(DirectVarUse& use, const Access& access) {
    // An unknown language version counts as older than 8.1, the version that restricted
    // `$GLOBALS`, so nothing is reported for it.
    if (!SemanticUtils::IsPhpVersionOrHigher(EnvironmentId(), 8, 1).value_or(false))
        return;
    // Returning here keeps one use from being reported a second time through its parent below.
    if (access.Value & Access::Write) {
        AddError(errors::CommonError(errors::Err::WritingToGlobals(), use.NameSpan()));
        return;
    }
    // Unsetting and referencing are recognized by the parent node rather than by the access.
    // Comparing RValue with this use separates `$a = &$GLOBALS` from a reference assignment that
    // has it on the left.
    LangElement* parent = use.ContainingElement();
    if (NodeCast<UnsetStmt>(parent))
        AddError(errors::CommonError(errors::Err::WritingToGlobals(), use.NameSpan()));
    else if (const auto* reference = NodeCast<RefAssignEx>(parent); reference && reference->RValue() == &use)
        AddError(errors::CommonError(errors::Err::ReferencingGlobals(), use.NameSpan()));
    // `global $GLOBALS;` compiles and imports the array itself: nothing.
}

// A by-reference capture creates the variable when it does not exist yet, so only captures by
// value need one that is already initialized.
void CheckAnalysisVisitor::CheckUseVar(const FormalParam& variable) {
    if (variable.PassedByRef())
        return;
    const std::u16string_view name = variable.Name().View();
    if (!IsInitialized(name))
        AddError(errors::CommonError(errors::Err::UninitializedVarUse(), variable.NameSpan(), std::u16string(name)));
}

void CheckAnalysisVisitor::CheckAssignment(AssignEx& x, const Access&, int32_t) {
    Expression* value = x.RValue();
    if (!value || !x.Target())
        return;
    // An empty mask means the expression yields no value. It is reported when a function name can
    // be found for it, since the message needs that name and its span; otherwise it passes
    // silently.
    if (!MaskOf(*value).HasTypeBits()) {
        syntax::Span span;
        std::u16string name;
        if (TryGetFunctionName(value, span, name))
            AddError(errors::CommonError(errors::Err::VoidAssigned(), span, std::move(name)));
    }
    // Limited to plain `=`, because compound forms such as `$a .= $a` do change the variable. The
    // span runs from the target to the end of the value and so covers the whole assignment.
    if (x.Operation() == Operations::AssignValue &&
        syntax::comparison::SemanticComparer::Default().Equals(x.Target(), value))
        AddError(errors::CommonError(errors::Err::AssignToSame(),
                                     syntax::Span::FromBounds(x.Target()->Span().Start(), value->Span().End())));
}

// Arrays and iteration.

void CheckAnalysisVisitor::VisitItemUse(ItemUse& x) {
    // Taken before the base visit, so that it is the access under which this item use was reached,
    // whatever visiting its parts does to the current one.
    const Access access = CurrentAccess();
    TablesAnalysisVisitor::VisitItemUse(x);
    // From here on the item is `$a[]` being read. An item with an index, or one being written or
    // ensured as an array, is fine.
    if (x.Index() || !x.Array() || (access.Value & (Access::Write | Access::EnsureArray)))
        return;
    LangElement* parent = x.ContainingElement();
    // `$x = &$a[]` appends a new element and refers to it, so it is not a plain read.
    if (const auto* reference = NodeCast<RefAssignEx>(parent); reference && reference->RValue() == &x)
        return;
    // The parameter may be taken by reference, in which case `$a[]` appends, so an argument of a
    // call is not judged here.
    if (NodeCast<FunctionCall>(parent))
        return;
    // Covers the brackets alone: with `$a[]` at 0, the array ends at 2 and the item at 4, giving
    // the span 2 to 4.
    AddError(errors::CommonError(errors::Err::NeedsArrayIndexForReading(),
                                 syntax::Span::FromBounds(x.Array()->Span().End(), x.Span().End())));
}

void CheckAnalysisVisitor::CheckArrayIndex(Expression& index) {
    const TypeRefMask key = WithConstraints(MaskOf(index));
    // No mask at all is no fact to judge.
    if (key.IsMixed() || !key.HasTypeBits())
        return;
    auto& context = Table().Context();
    if (context.IsMixed(key))
        return;
    // The array is reached through the parent of the index. The identity test makes sure the
    // expression really is the index and not the array side of the same item.
    const auto* item = NodeCast<ItemUse>(index.ContainingElement());
    if (!item || item->Index() != &index || !item->Array())
        return;
    const TypeRefMask array = MaskOf(*item->Array());
    if (array.IsMixed())
        return;
    // Must come before the ArrayAccess test: SplObjectStorage implements that interface too, and
    // the later test would let a scalar key through.
    if (IsAssignableFrom(ClassName(u"SplObjectStorage"), array)) {
        if (!context.IsObject(key))
            AddError(errors::CommonError(errors::Err::ArrayIndexTypeMismatch(), index.Span(),
                                         {TypeText(key), u"object"}));
        return;
    }
    // A class with ArrayAccess decides for itself which offsets it takes, so its keys are not
    // restricted to int or string.
    if (IsAssignableFrom(ClassName(u"ArrayAccess"), array) || context.IsArrayKey(key))
        return;
    errors::CommonError* kept = AddError(
        errors::CommonError(errors::Err::ArrayIndexTypeMismatch(), index.Span(), {TypeText(key), u"int or string"}));
    // AddError may hand back null, so the replacement text is set only on an error that exists.
    if (!kept)
        return;
    // A plain local name has no dollar sign, hence the prefix: an index `$k` gets the text
    // `(string)$k`. It is offered only if the key converts to string implicitly.
    if (const auto name = PlainLocalName(&index);
        name && TypeHelpers::IsImplicitConversionToString(key, context, &ClassGraph()))
        kept->SetText(u"(string)$" + std::u16string(*name));
}

// The type bounds are included, so a type argument is judged by what it may stand for. If objects
// are in the mask, only they are named in the error; the scalar error is reached when there are
// none.
void CheckAnalysisVisitor::CheckArrayUse(Expression& array, const Access& access) {
    if (access.Value & (Access::EnsureArray | Access::Check))
        return;
    const TypeRefMask mask = WithConstraints(MaskOf(array));
    if (mask.IsMixed() || !mask.HasTypeBits())
        return;
    auto& context = Table().Context();
    if (TypeHelpers::HasArrayAccess(mask, context, &ClassGraph()))
        return;
    const TypeRefMask objects = context.GetObjectsFromMask(mask);
    if (objects.HasTypeBits()) {
        // The bare `object` may be a class with array access, so it is not reported.
        if (context.IsAnObject(objects))
            return;
        // FFI\CData supports indexing without implementing ArrayAccess, so the test above does not
        // recognize it. One such type in a union is enough to stay quiet.
        for (const auto& type : context.GetTypes(objects))
            if (type.IsObject() && type.QualifiedName() == ClassName(u"FFI\\CData"))
                return;
        AddError(errors::CommonError(errors::Err::ObjectUsedAsArray(), array.Span(), TypeText(objects)));
        return;
    }
    AddError(errors::CommonError(errors::Err::ScalarUsedAsArray(), array.Span(), TypeText(mask)));
}

void CheckAnalysisVisitor::CheckForeach(Expression* enumeree, ForeachVar*, ForeachVar* value) {
    if (!enumeree)
        return;
    // Catches `foreach ($a as $a)`. It compares syntax rather than types, so it comes before the
    // returns for unknown types.
    if (value && value->Target() && syntax::comparison::SemanticComparer::Default().Equals(value->Target(), enumeree))
        AddError(errors::CommonError(errors::Err::EnumereeUsedAsValue(), value->Span()));
    const TypeRefMask mask = MaskOf(*enumeree);
    if (mask.IsMixed() || !mask.HasTypeBits())
        return;
    auto& context = Table().Context();
    if (TypeHelpers::IsForeachable(mask, context))
        return;
    const TypeRefMask objects = context.GetObjectsFromMask(mask);
    if (objects.HasTypeBits())
        AddError(errors::CommonError(errors::Err::ObjectUsedAsArray(), enumeree->Span(), TypeText(objects)));
    // What remains after the objects, with flag bits cleared: if int is bit 2 and Foo bit 4, mask
    // 6 leaves 2. Unlike CheckArrayUse, such a union gets both errors, one for each part.
    const TypeRefMask rest(mask.Value & ~objects.Value & TypeRefMask::TypeBitsMask);
    if (rest.HasTypeBits())
        AddError(errors::CommonError(errors::Err::ScalarUsedAsArray(), enumeree->Span(), TypeText(rest)));
}

void CheckAnalysisVisitor::CheckArgumentUnpack(Expression& unpacked) {
    const TypeRefMask own = MaskOf(unpacked);
    if (own.IsMixed() || !own.HasTypeBits())
        return;
    auto& context = Table().Context();
    // The bounds take the place of the type arguments here. The second mixed test is needed
    // because a replaced argument can turn the mask into mixed.
    const TypeRefMask mask = context.ReplaceTypeArgumentsConstraints(own, false);
    if (mask.IsMixed() || TypeHelpers::IsTraversable(mask, context, &ClassGraph()))
        return;
    AddError(errors::CommonError(errors::Err::NonTraversableUnpacked(), unpacked.Span(), TypeText(mask)));
}

// Output, strings and operators.

void CheckAnalysisVisitor::CheckEchoStmt(EchoStmt& x) {
    if (NodeCast<EchoStmt::HtmlCode>(&x))
        return;
    auto& context = Table().Context();
    int32_t number = 0;
    for (Expression* item : x.Parameters()) {
        // Counted before the null test, so the number in the message matches the position in the
        // statement: in `echo "a", 5, []` the array is parameter 3.
        ++number;
        if (!item)
            continue;
        const TypeRefMask type = MaskOf(*item);
        if (!type.HasTypeBits() || type.IsMixed() || context.IsNumber(type) || context.IsNull(type))
            continue;
        TypeRefMask arguments;
        // A type argument is skipped as its real type is not known here; the out parameter is
        // needed for the call but not read.
        if (context.IsTypeArgument(type, arguments))
            continue;
        if (TypeHelpers::IsAssignableFrom(context.GetStringTypeMask(), type, context, &ClassGraph(), IsStrict()))
            continue;
        AddError(errors::CommonError(errors::Err::ParameterTypeMismatch(), item->Span(),
                                     {Decimal(number), u"echo", u"string", TypeText(type)}));
    }
}

void CheckAnalysisVisitor::CheckConcatExpression(Expression&, Expression& operand) {
    const TypeRefMask type = WithConstraints(MaskOf(operand));
    auto& context = Table().Context();
    // Numbers pass even in strict mode, since concatenation converts them regardless of
    // strict_types.
    if (type.IsMixed() || context.IsMixed(type) || context.IsNumber(type))
        return;
    if (IsStrict()) {
        if (context.IsString(type) || TypeHelpers::IsObjectConvertibleToString(type, context, &ClassGraph()))
            return;
    } else if (TypeHelpers::IsImplicitConversionToString(type, context, &ClassGraph())) {
        return;
    }
    // A variable without a type is not a mismatch; CheckLocalVarAccess deals with uninitialized
    // reads. Other operands with an empty mask, such as a call that returns nothing, go on to the
    // error.
    if (!type.HasTypeBits())
        if (const auto* variable = NodeCast<DirectVarUse>(&operand); variable && !variable->IsMemberOf())
            return;
    AddError(errors::CommonError(errors::Err::TypeMismatch(), operand.Span(), {TypeText(type), u"string"}));
}

void CheckAnalysisVisitor::CheckPlusOperation(TypeRefMask left, syntax::Span leftSpan, TypeRefMask right,
                                              int32_t rightStart) {
    // The order test keeps the span below from running backwards when the right operand does not
    // start after the left one.
    if (!IsStrict() || !leftSpan.IsValid() || rightStart < leftSpan.End())
        return;
    auto& context = Table().Context();
    // A right side of unknown type may be anything; only a known string says
    // `.` was meant.
    if (!TypeHelpers::IsStringOnly(left, context) || !right.IsReal() || !context.IsString(right))
        return;
    // The span is the gap between the operands: in `"a" + "b"` it runs from 3 to 6, so the text `
    // . ` replaces the operator together with its spaces.
    if (errors::CommonError* kept = AddError(errors::CommonError(
            errors::Err::WrongStringConcat(), syntax::Span::FromBounds(leftSpan.End(), rightStart))))
        kept->SetText(u" . ");
}

void CheckAnalysisVisitor::CheckPipeOperation(Expression& callable) {
    const TypeRefMask own = MaskOf(callable);
    const TypeRefMask type = WithConstraints(own);
    if (type.IsMixed() || !type.HasTypeBits())
        return;
    auto& context = Table().Context();
    TypeRefMask arguments;
    // The type argument test uses the mask before its bounds were added, so it sees the argument
    // alone.
    if (context.IsTypeArgument(own, arguments) || TypeHelpers::IsCallable(type, context, &ClassGraph()))
        return;
    AddError(errors::CommonError(errors::Err::TypeMismatch(), syntax::SyntaxFacts::EntireSpan(&callable),
                                 {TypeText(type), u"callable"}));
}

// Exceptions.

void CheckAnalysisVisitor::CheckThrowExpression(Expression* thrown) {
    if (!thrown)
        return;
    const TypeRefMask type = MaskOf(*thrown);
    if (type.IsMixed() || !type.HasTypeBits())
        return;
    bool passes;
    // `new X` names its class, which allows an exact test against the class graph. Without such a
    // name the mask decides, and there an object type of whatever class is accepted.
    const auto* created = NodeCast<NewEx>(thrown);
    const auto name = created && created->ClassNameRef() ? created->ClassNameRef()->QualifiedName() : std::nullopt;
    if (name) {
        // Known not to be throwable only when every class above it is known.
        ClassRefNode* missing = nullptr;
        passes = TypeHelpers::IsThrowableTypeOrUnknown(*name, ClassGraph()) ||
                 !ClassRefGraphExtensions::AllExists(ClassGraph(), ClassGraph()[*name], missing);
    } else
        passes = Table().Context().IsObject(type);
    if (!passes)
        AddError(errors::CommonError(errors::Err::NonExceptionThrown(), thrown->Span(), TypeText(type)));
}

// Does not itself test whether the class is throwable, so it must be called only for a class
// already found not to be. It merely drops the cases where that finding would prove little.
void CheckAnalysisVisitor::CheckMissusedCatchVariableTypeRef(const TypeRef& type, ClassRefNode* node) {
    // An interface is left out because an exception class may implement it, which makes catching
    // it meaningful.
    if (!node || !node->Declaration() || node->Declaration()->IsInterface())
        return;
    ClassRefNode* missing = nullptr;
    // With an unknown class among the ancestors, that class might be the one that makes this
    // throwable, so nothing is claimed.
    if (!ClassRefGraphExtensions::AllExists(ClassGraph(), *node, missing))
        return;
    AddError(errors::CommonError(errors::Err::NonExceptionCatch(), type.Span(), node->QualifiedName().ToString()));
}

// Parentheses.

void CheckAnalysisVisitor::HandleEncapsedExpression(EncapsedExpression& x) {
    // Only the file in the editor gets the hints.
    if (!HasCheckFlag(AnalysisFlags::OpenFile) || !NodeCast<ParenthesisExpression>(&x))
        return;
    CheckUnnecessaryParentheses(x);
}

void CheckAnalysisVisitor::CheckUnnecessaryParentheses(EncapsedExpression& x) {
    const syntax::Span span = x.Span();
    // Validity is tested before the length, and fewer than two characters cannot hold both
    // parentheses, whose one-character spans would then overlap.
    if (!span.IsValid() || span.Length() < 2 || !SemanticUtils::IsUnnecessary(x, EnvironmentId()))
        return;
    // One fix removes both: each keeps the whole expression's span.
    auto pair = errors::UnnecessaryParenthesesError::Pair(span);
    AddError(errors::UnnecessaryParenthesesError(errors::Err::UnnecessaryParentheses(), syntax::Span(span.Start(), 1),
                                                 pair));
    // With an expression from 10 to 17, the errors sit at 10 and 16. The pair is moved only in
    // this second call, as the first still needs to leave it intact.
    AddError(errors::UnnecessaryParenthesesError(errors::Err::UnnecessaryParentheses(),
                                                 syntax::Span(span.End() - 1, 1), std::move(pair)));
}

} // namespace quorvale::php::controlflow::analysis
