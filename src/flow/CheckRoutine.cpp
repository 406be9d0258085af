// The checks of a whole routine: returns and exits, magic methods, unused
// variables, labels, signature hints, the type-table limit, and the language
// version and deprecation of used declarations.
#include "flow/CheckAnalysisVisitor.h"

#include <algorithm>

#include "nodes/Routines.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeNameParser.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/RoutineHelpers.h"
#include "types/SemanticUtils.h"
#include "types/TypeHelpers.h"
#include "types/cfg/ControlFlowGraph.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"
#include "types/nodes/EnvironmentInterfaces.h"

namespace quorvale::php::controlflow::analysis {
namespace {

// An empty language name in the environment id stands for plain PHP, so the message still has a
// platform to name.
std::u16string PlatformName(const nodes::environments::PhpEnvironmentId& id) {
    return id.LanguageName.empty() ? std::u16string(u"PHP") : id.LanguageName;
}

/// The kind of a used declaration as the messages name it.
std::u16string KindName(nodes::NodeKind kind) {
    switch (kind) {
    case nodes::NodeKind::Function:
        return u"Function";
    case nodes::NodeKind::Type:
        return u"Type";
    case nodes::NodeKind::Constant:
        return u"Constant";
    case nodes::NodeKind::Method:
        return u"Method";
    case nodes::NodeKind::Field:
        return u"Field";
    case nodes::NodeKind::ClassConstant:
        return u"ClassConstant";
    default:
        // A kind without a wording of its own appears as the number of its enum value, so the
        // message argument is not left blank.
        return text::Utf8ToUtf16(std::to_string(static_cast<int32_t>(kind)));
    }
}

/// `version` is above `bound`; an absent bound is below every version.
bool IsGreater(const text::Version& version, const std::optional<text::Version>& bound) {
    // With no bound the answer is true, so a caller that tests `!IsGreater(version, lowest)`
    // treats a missing lower bound as no guard.
    if (!bound)
        return true;
    // The parts are compared from the most to the least significant, and the first that differs
    // decides. For 8.1 against 8.0 the majors are equal and 1 > 0 gives true. Equal versions fall
    // through to the last line and give false, so the test is strict.
    if (version.Major != bound->Major)
        return version.Major > bound->Major;
    if (version.Minor != bound->Minor)
        return version.Minor > bound->Minor;
    if (version.Build != bound->Build)
        return version.Build > bound->Build;
    return version.Revision > bound->Revision;
}

/// Where the routine's diagnostics about itself go: its name, a closure's
/// heading; invalid for global code.
syntax::Span RoutineNameSpan(const IRoutine& routine) {
    const syntax::ast::LangElement* element = routine.Element();
    if (const auto* function = syntax::ast::NodeCast<syntax::ast::FunctionDecl>(element))
        return function->Name().Span();
    if (const auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(element))
        return method->NameReference().Span();
    if (const auto* hook = syntax::ast::NodeCast<syntax::ast::PropertyHookDecl>(element))
        return hook->Name().Span();
    if (const auto* lambda = syntax::ast::NodeCast<syntax::ast::LambdaFunctionExpr>(element))
        return lambda->HeadingSpan();
    // The invalid span is a signal as well as a default: CheckRoutine tests for it and picks a
    // place at the start of the body instead.
    return syntax::Span::Invalid();
}

// The name is stored on RoutineBase, not on the IRoutine interface, so another implementation
// gives an empty string in the message.
std::u16string RoutineDisplayName(const IRoutine& routine) {
    const auto* base = dynamic_cast<const RoutineBase*>(&routine);
    return base ? base->Name().ToString() : std::u16string();
}

// Accepts the constant without a namespace prefix and in its exact spelling. A name such as
// `Foo\PHP_VERSION_ID` written with its prefix fails the first test and passes if its fallback
// name is the plain constant.
bool IsVersionIdConstant(const syntax::ast::Expression* expression) {
    const auto* constant = syntax::ast::NodeCast<syntax::ast::GlobalConstUse>(expression);
    if (!constant)
        return false;
    const auto named = [](const syntax::QualifiedName& name) {
        return name.Namespaces().empty() && name.Name().Value().View() == u"PHP_VERSION_ID";
    };
    // Inside a namespace the name falls back to the global constant.
    return named(constant->FullName().Name().QualifiedName()) ||
           (constant->FullName().FallbackName() && named(*constant->FullName().FallbackName()));
}

// `value` is written just on success, so a caller may chain several attempts on one variable. The
// operand must be a literal itself: `80000` matches, while `8 * 10000` is a different node and
// does not.
bool IsIntLiteral(const syntax::ast::Expression* expression, int64_t& value) {
    const auto* literal = syntax::ast::NodeCast<syntax::ast::LongIntLiteral>(expression);
    if (!literal)
        return false;
    value = literal->Value();
    return true;
}

} // namespace

void CheckAnalysisVisitor::CheckExitPaths(ControlFlowGraph& graph, const UnreachableBlockVisitor::Result& result) {
    // Routine-level diagnostics go to the graph's own list, kept across the
    // passes until this walk's report.
    BeginChecks(nullptr, false);
    // Without a routine there is nothing to judge. This test comes after BeginChecks, so the
    // checks are set up in either case.
    const auto routine = Table().Routine();
    if (!routine)
        return;
    // An exit that cannot be reached is reported when nothing explains it. A body that ends by
    // throwing has ExceptionExitReached set, and a routine marked as never returning is expected
    // to behave so; both stay silent, as does global code.
    if (result.ExitUnreachable && routine->Kind() != RoutineKind::GlobalCode && !result.ExceptionExitReached &&
        !RoutineHelpers::NeverReturns(*routine))
        AddError(errors::CommonError(errors::Err::UnreachableExit(), RoutineNameSpan(*routine)));
    // One diagnostic is given for each block, at its first element. A block without elements has
    // no source to mark and is passed over.
    for (const Block* block : result.UnreachableBlocks)
        if (const syntax::ast::LangElement* first = block ? block->GetFirstElement() : nullptr)
            AddError(errors::CommonError(errors::Err::UnreachableCode(), first->Span()));
    CheckReturns(graph, result);
}

void CheckAnalysisVisitor::CheckReturns(ControlFlowGraph&, const UnreachableBlockVisitor::Result& result) {
    const auto routine = Table().Routine();
    if (!routine)
        return;
    auto& context = Table().Context();
    // A declared or documented type gives the mask, and zero means that neither says anything.
    // Further down a zero mask is replaced by the union of the returned types.
    TypeRefMask expected = ExpectedReturnType();
    const syntax::ast::TypeRef* hint = RoutineHelpers::DeclaredReturnType(*routine);
    // `valueRequired` tells whether a bare `return;` or reaching the end is an error. The mask
    // decides first: `: int` has type bits, is not mixed and holds no null, so a value is
    // required. If the mask cannot decide, the written hint does: `: void` and `: ?T` require
    // none, other hints do. With no hint, nothing is required, so a documented type that ends up
    // as mixed does not force a value.
    bool valueRequired = false;
    if (expected.HasTypeBits() && !expected.IsMixed() && !context.IsNull(expected))
        valueRequired = true;
    else if (!hint)
        valueRequired = false;
    else if (const auto* primitive = syntax::ast::NodeCast<syntax::ast::PrimitiveTypeRef>(hint))
        valueRequired = primitive->Type() != syntax::ast::PrimitiveTypeRef::PrimitiveType::Void;
    else
        valueRequired = !syntax::ast::NodeCast<syntax::ast::NullableTypeRef>(hint);

    // In a generator, `return` sets the generator's final value and the caller receives a
    // Generator object, so the declared type says nothing about the returned expressions. Both the
    // return checks and the end-of-body check are skipped for it.
    const bool generator = Table().HasYield();
    const bool neverReturns = RoutineHelpers::NeverReturns(*routine);
    // Yields null both for a bare `return;` and for an exit statement that is not a jump, so the
    // loops below treat the two alike.
    const auto returnValue = [](const syntax::ast::Statement* statement) -> syntax::ast::Expression* {
        const auto* jump = syntax::ast::NodeCast<syntax::ast::JumpStmt>(statement);
        return jump ? jump->Expression() : nullptr;
    };
    if (!result.ExitJumps.empty() && !generator) {
        if (neverReturns) {
            for (const syntax::ast::Statement* statement : result.ExitJumps)
                AddError(errors::CommonError(errors::Err::NeverReturningReturns(), statement->Span()));
            // Each return has already been reported as forbidden, so comparing its type or
            // checking the end of the body would only repeat the same mistake to the user. The
            // magic method checks below are skipped too.
            return;
        }
        // This has to run before the type comparison. With `return 1;` and `return "a";` the mask
        // becomes int|string, and each return then fits the union it helped to build, so a routine
        // without a type gets no mismatch from its own returns.
        if (expected.Value == 0) {
            // Without a declared or documented type, the returns themselves
            // say what the routine gives.
            for (const syntax::ast::Statement* statement : result.ExitJumps)
                if (const syntax::ast::Expression* value = returnValue(statement))
                    expected = expected | TypeRefMask(value->TypeRefMask());
            valueRequired = false;
        }
        for (const syntax::ast::Statement* statement : result.ExitJumps) {
            syntax::ast::Expression* value = returnValue(statement);
            // A return without a value is judged by `valueRequired` alone. In a routine declared
            // `: int`, a bare `return;` is reported as giving void where int is expected.
            if (!value) {
                if (valueRequired)
                    AddError(errors::CommonError(
                        errors::Err::ReturnTypeMismatch(), statement->Span(),
                        {RoutineDisplayName(*routine), TypeText(expected), std::u16string(TypeRefMask::VoidTypeName)}));
                continue;
            }
            // The mask comes from the expression node, where the type analysis has stored it. This
            // check therefore needs the types to be inferred beforehand.
            const TypeRefMask type(value->TypeRefMask());
            if (type.HasTypeBits()) {
                if (!typeref::helpers::TypeHelpers::IsAssignableFrom(expected, type, context, &ClassGraph(),
                                                                     IsStrict()))
                    AddError(errors::CommonError(errors::Err::ReturnTypeMismatch(), value->Span(),
                                                 {RoutineDisplayName(*routine), TypeText(expected), TypeText(type)}));
                continue;
            }
            // The value has no type at all, as with a call to a routine that gives nothing. It is
            // reported if a value is required and the call has a name to show; other expressions
            // without a type pass silently.
            syntax::Span calledSpan;
            std::u16string called;
            if (valueRequired && TryGetFunctionName(value, calledSpan, called))
                AddError(errors::CommonError(errors::Err::VoidReturned(), calledSpan, std::move(called)));
        }
    }
    // Reaching the end is separate from the explicit returns above, so both can be reported. For
    // `: int` with `return 1;` inside an `if` and nothing after it, the return itself fits, but
    // the path around the `if` gives NotAllPathsReturn. Constructors and destructors are exempt
    // even if a doc comment gives them a return type.
    if (!generator && result.FallsOffTheEnd) {
        // A never-returning routine that reaches its end fails at run time
        // with its own error, not with a missing value. PHP checks only a
        // declared `never`: one from a doc comment or an attribute is a
        // promise callers rely on, which ends often in a callee of unknown
        // behaviour (an exit handler), and breaks nothing when it is not kept.
        if (neverReturns) {
            if (helpers::SemanticUtils::NeverReturns(RoutineHelpers::DeclaredReturnType(*routine)))
                AddError(
                    errors::CommonError(errors::Err::NeverReturningReturnsImplicitly(), RoutineNameSpan(*routine)));
        } else if (valueRequired && !RoutineHelpers::IsConstructor(*routine) && !RoutineHelpers::IsDestructor(*routine))
            AddError(errors::CommonError(errors::Err::NotAllPathsReturn(), RoutineNameSpan(*routine),
                                         RoutineDisplayName(*routine)));
    }
    if (const auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(routine->Element())) {
        // The two-underscore prefix is a cheap filter before the real name tests in
        // CheckMagickMethods. Functions, closures and property hooks are not MethodDecl nodes and
        // do not get here.
        const std::u16string_view name = method->Name().View();
        if (name.size() >= 2 && name.starts_with(u"__"))
            CheckMagickMethods(expected, *method, result);
    }
}

// The declared type wins when it is precise. If there is none, or it is just mixed, the doc
// comment may refine it. A zero result means that neither source gives a type, and CheckReturns
// relies on telling that apart from mixed.
nodes::typeref::TypeRefMask CheckAnalysisVisitor::ExpectedReturnType() {
    const auto routine = Table().Routine();
    if (!routine)
        return {};
    auto& context = Table().Context();
    TypeRefMask declared;
    // The mask is marked as coming from a hint, which sets it apart from a documented one.
    if (const syntax::ast::TypeRef* hint = RoutineHelpers::DeclaredReturnType(*routine))
        declared = context.GetTypeMask(hint, routine.get(), nullptr).WithHint(true);
    if (declared.Value != 0 && !declared.IsMixed())
        return declared;
    const helpers::ExpectedRoutineDocType docType =
        RoutineHelpers::GetRoutineDocType(*routine, DeclarationTables(), helpers::ExpectedRoutineDocType::ReturnKind);
    const doccomments::ReturnTag* tag = doccomments::DocCommentExtensions::GetReturn(docType.DocBlock());
    // Without a return tag the weak declared mask is passed on as it is: zero for no hint, mixed
    // for a mixed one.
    if (!tag)
        return declared;
    TypeRefMask documented;
    // A tag that is present but empty or cannot be resolved gives mixed, not zero. The author did
    // document a return, so CheckReturns accepts any value and does not build a union from the
    // returns.
    if (tag->TypeName().IsEmpty() || !docType.TryResolveReturnType(context, documented))
        return TypeRefMask::Mixed();
    // "@return void|T" still lets the routine end without a value.
    if (doccomments::TypeNameParser::Contains(tag->TypeName().View(), TypeRefMask::VoidTypeName))
        documented = documented | context.GetNullTypeMask();
    return documented;
}

void CheckAnalysisVisitor::CheckMagickMethods(TypeRefMask, const syntax::ast::MethodDecl& method,
                                              const UnreachableBlockVisitor::Result& result) {
    const syntax::Name& name = method.Name();
    const syntax::Span nameSpan = method.NameReference().Span();
    const std::u16string nameText = name.Value().ToU16String();
    const auto returnValue = [](const syntax::ast::Statement* statement) -> syntax::ast::Expression* {
        const auto* jump = syntax::ast::NodeCast<syntax::ast::JumpStmt>(statement);
        return jump ? jump->Expression() : nullptr;
    };
    // Constructors and destructors may leave with a bare `return;`, but a return with a value is
    // reported.
    if (name.IsConstructName() || name.IsDestructName()) {
        for (const syntax::ast::Statement* statement : result.ExitJumps) {
            const syntax::ast::Expression* value = returnValue(statement);
            if (!value)
                continue;
            // `return parent::__construct(...)` passes the parent's nothing on.
            if (const auto* call = syntax::ast::NodeCast<syntax::ast::DirectStMtdCall>(value);
                call && call->MethodName().Name() == name)
                continue;
            AddError(errors::CommonError(errors::Err::MethodMustNotReturnValue(), statement->Span(), nameText));
        }
        return;
    }
    if (!name.IsToStringName())
        return;
    // With no return statements there are two cases. If the end can be reached, the method gives
    // no string and is reported at its name. If the exit is unreachable, as when the body always
    // throws, there is no result to complain about.
    if (result.ExitJumps.empty()) {
        if (!result.ExitUnreachable)
            AddError(errors::CommonError(errors::Err::MethodMustReturnString(), nameSpan, nameText));
        return;
    }
    auto& context = Table().Context();
    // Each return is judged alone, so one bad branch is marked even if the others give strings. A
    // bare `return;` counts as not a string.
    for (const syntax::ast::Statement* statement : result.ExitJumps) {
        const syntax::ast::Expression* value = returnValue(statement);
        if (!value || !typeref::helpers::TypeHelpers::IsStringOrMixed(TypeRefMask(value->TypeRefMask()), context))
            AddError(errors::CommonError(errors::Err::MethodMustReturnString(), statement->Span(), nameText));
    }
}

void CheckAnalysisVisitor::CheckSignature() {
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    if (!base)
        return;
    // Parameters without a type are skipped here, while the return type is handed on even if
    // absent, because CheckTypeHint accepts null.
    for (const syntax::ast::FormalParam* parameter : base->Signature())
        if (parameter && parameter->TypeHint())
            CheckTypeHint(parameter->TypeHint());
    CheckTypeHint(base->ReturnType());
}

// Built-in types such as `int` name no declaration that could be unknown, so they end the check at
// once. A hint made of several types goes to CheckMultipleType, and any other form is looked up as
// one type.
void CheckAnalysisVisitor::CheckTypeHint(const syntax::ast::TypeRef* hint) {
    if (!hint || syntax::ast::NodeCast<syntax::ast::PrimitiveTypeRef>(hint))
        return;
    if (const auto* multiple = dynamic_cast<const syntax::ast::MultipleTypeRef*>(hint))
        CheckMultipleType(*multiple);
    else
        CheckUnknownType(hint);
}

void CheckAnalysisVisitor::CheckLabels(ControlFlowGraph& graph) {
    using Label = ControlFlowGraph::LabelBlockState;
    // An entry exists for each label name, whether it was seen at a definition, at a `goto` or at
    // both, and the flags tell which. A missing label has no definition to mark, so its error goes
    // to the last `goto`.
    for (const Label& label : graph.Labels()) {
        if (label.Flags & Label::Defined) {
            if (label.Flags & Label::Redefined)
                AddError(errors::CommonError(errors::Err::LabelRedefined(), label.LastLabelSpan, label.Name));
        } else {
            AddError(errors::CommonError(errors::Err::UndefinedLabel(), label.LastGotoSpan, label.Name));
        }
        // This test does not depend on the one above: a label defined twice and never jumped to
        // gets both the redefinition and the unused diagnostic.
        if (!(label.Flags & Label::Used))
            AddError(errors::CommonError(errors::Err::UnusedLabel(), label.LastLabelSpan, label.Name));
    }
}

void CheckAnalysisVisitor::CheckVarsUse() {
    const auto unused = State().Common().GetUnusedVars();
    if (unused.empty())
        return;
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    const auto* lambda = routine && routine->Kind() == RoutineKind::Lambda
                             ? syntax::ast::NodeCast<syntax::ast::LambdaFunctionExpr>(routine->Element())
                             : nullptr;
    // An assignment to a by-reference variable is seen outside the routine, so it counts as a use
    // even if the routine does not read it again. The lambda is generic because it serves both the
    // signature and a closure's `use` list.
    const auto byReference = [](auto parameters, std::u16string_view name) {
        for (const syntax::ast::FormalParam* parameter : parameters)
            if (parameter && parameter->Name().View() == name)
                return parameter->PassedByRef();
        return false;
    };
    for (const auto& [index, info] : unused) {
        const std::u16string_view name = info->Name.View();
        // A name that IsVarTagName accepts is left out before any of the other tests.
        if (State().Common().IsVarTagName(name))
            continue;
        const LocalKind kind = info->Kind();
        if (kind == LocalKind::Parameter && base && byReference(base->Signature(), name))
            continue;
        if (kind == LocalKind::UseVariable && lambda && byReference(lambda->UseVariables(), name))
            continue;
        // Names that say the assignment is deliberate.
        if (name == u"scope" || text::ContainsIgnoreAsciiCase(name, u"workaround"))
            continue;
        // Holding an object until the routine ends can be the point of it.
        if (typeref::helpers::TypeHelpers::HasDestructor(Table().GetVarType(name), Table().Context(), &ClassGraph()))
            continue;
        // The mark covers the variable alone, not the whole span stored for it. The name is kept
        // without its dollar sign, hence the extra one: `$count` has a name of 5 characters and a
        // mark of 6.
        const syntax::Span span = name.empty() || !info->Span.IsValid()
                                      ? syntax::Span::Invalid()
                                      : syntax::Span(info->Span.Start(), static_cast<int32_t>(name.size()) + 1);
        // An unused parameter gets its own error class with the same error kind, so it can be told
        // apart from an unused local.
        if (kind == LocalKind::Parameter)
            AddError(errors::UnusedParameterError(errors::Err::UnusedVariable(), span, {std::u16string(name)}));
        else
            AddError(errors::CommonError(errors::Err::UnusedVariable(), span, std::u16string(name)));
    }
}

// The type table of a routine holds at most MaxTypes entries. Once it is full, further types
// cannot be told apart, so the user is told that inference is limited. Below the limit this
// returns without a diagnostic.
void CheckAnalysisVisitor::CheckRoutine() {
    if (Table().Context().Count() < TypeRefMask::MaxTypes)
        return;
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    if (!base)
        return;
    syntax::Span span = RoutineNameSpan(*routine);
    if (!span.IsValid()) {
        // Global code has no name: mark its first characters, within the text.
        const syntax::Span body = routine->BodySpan();
        const int32_t start = body.IsValid() ? body.Start() : 0;
        // At most three characters are marked, and fewer if the body is shorter: a body from 0 to
        // 2 gives min(3, 2) = 2. The inner max keeps the length from going negative.
        int32_t length = 3;
        if (body.IsValid())
            length = std::min(length, std::max(0, body.End() - start));
        span = syntax::Span(start, length);
    }
    AddError(errors::CommonError(errors::Err::TooManyTypesForTypeInferring(), span,
                                 base->Name().Name().Value().ToU16String()));
}

void CheckAnalysisVisitor::CheckTargetEnvironment(const nodes::INodePlatform* declaration, nodes::NodeKind kind,
                                                  syntax::Span span, const syntax::QualifiedName& name,
                                                  const syntax::ast::LangElement* use) {
    // A use that was not resolved has no declaration and hence no version to compare.
    if (!declaration)
        return;
    std::u16string versionText;
    std::u16string reason;
    // The declaration compares itself with the target environment and answers with a status. It
    // also fills in the version text and the deprecation reason, which the cases below use.
    const int32_t status = declaration->CheckTargetPlatform(*CallEnvironment(), versionText, reason);
    if (status == nodes::INodePlatform::NoRestriction)
        return;
    // The version may be missing, either because the text is empty or because it does not parse.
    // The guard tests below check for that before they read it.
    const std::optional<text::Version> version =
        versionText.empty() ? std::nullopt : text::Version::TryParse(versionText);
    switch (status) {
    case nodes::INodePlatform::NotYetAvailable: {
        // The result may be null, so it is tested before the severity is changed. The error is
        // added first and softened afterwards.
        errors::CommonError* kept = AddError(errors::CommonError(
            errors::Err::NotYetAvailableConstruct(), span,
            {KindName(kind), name.ToString(), PlatformName(EnvironmentId()), SinceVersionString(version)}));
        std::optional<text::Version> lowest;
        std::optional<text::Version> highest;
        // A use guarded by a function_exists test, or by a version test that
        // already asks for the needed version, is only a hint.
        const bool guarded = (kind == nodes::NodeKind::Function && State().FunctionExists(name.ToString()) > 0) ||
                             (version && LookupPhpVersionCheck(use, lowest, highest) && !IsGreater(*version, lowest));
        if (kept && guarded)
            kept->SetSeverity(-1);
        break;
    }
    case nodes::INodePlatform::Removed: {
        errors::CommonError* kept = AddError(errors::CommonError(
            errors::Err::RemovedConstruct(), span,
            {KindName(kind), name.ToString(), PlatformName(EnvironmentId()), RemovedVersionString(version)}));
        std::optional<text::Version> lowest;
        std::optional<text::Version> highest;
        // Here the upper bound matters. For a construct removed in 8.0, a use under
        // `PHP_VERSION_ID < 80000` gives `highest` 8.0, which is not greater than 8.0, so the code
        // runs just where the construct still exists and the error becomes a hint.
        if (kept && version && LookupPhpVersionCheck(use, lowest, highest) &&
            (!highest || !IsGreater(*highest, *version)))
            kept->SetSeverity(-1);
        break;
    }
    case nodes::INodePlatform::DeprecatedInVersion: {
        const auto* node = dynamic_cast<const nodes::INode*>(declaration);
        // For `new Foo()` the resolved declaration is the constructor, but the user did not write
        // `__construct`. The message therefore shows a short header built from the declaration.
        if (syntax::ast::NodeCast<syntax::ast::NewEx>(use) &&
            text::EqualsIgnoreAsciiCase(name.Name().Value().View(), u"__construct") && node && node->AsFunction()) {
            AddError(errors::DeprecatedConstructError(span, u"Constructor",
                                                      errors::DeprecatedConstructError::FunctionShortHeader(*node),
                                                      SinceVersionString(version), nullptr));
        } else {
            AddError(errors::DeprecatedConstructError(span, KindName(kind), name.ToString(),
                                                      SinceVersionString(version), nullptr, use));
        }
        break;
    }
    case nodes::INodePlatform::Deprecated:
        // Deprecated code may go on using other deprecated code without a warning. This applies to
        // declarations marked deprecated as such, not to the version-based case above.
        if (!IsRoutineDeprecated())
            AddError(errors::CommonError(errors::Err::UserDeprecated(), span,
                                         {KindName(kind), name.ToString(), std::move(reason)}));
        break;
    default:
        break;
    }
}

std::u16string CheckAnalysisVisitor::SinceVersionString(const std::optional<text::Version>& version) {
    // An absent version or one without a positive major gives an empty string, so the message
    // shows no version. Otherwise just two parts are kept: 8.1.3 becomes "8.1".
    if (!version || version->Major <= 0)
        return {};
    return text::Version{version->Major, version->Minor}.ToString();
}

std::u16string CheckAnalysisVisitor::RemovedVersionString(const std::optional<text::Version>& version) {
    if (!version)
        return {};
    // A bare major version is shown without its zero: 8.0 with no build part becomes "8". 7.4 and
    // 8.0.0 keep their full text, since a negative build marks a part that was not given.
    if (version->Minor == 0 && version->Major != 0 && version->Build < 0)
        return text::Utf8ToUtf16(std::to_string(version->Major));
    return version->ToString();
}

bool CheckAnalysisVisitor::IsRoutineDeprecated() const {
    const auto routine = Table().Routine();
    if (!routine)
        return false;
    // SemanticUtils needs a place for the reason, but here the yes or no answer is enough and the
    // text is dropped.
    std::optional<std::u16string> reason;
    if (helpers::SemanticUtils::IsDeprecated(routine->Element(), reason))
        return true;
    // The class around the routine, as the tables know it or as it is written.
    const syntax::ast::LangElement* type = nullptr;
    if (const auto* node = dynamic_cast<const nodes::INodeWithElement*>(routine->TypeCtx()))
        type = node->Element();
    // The written code is searched when the tables give no element for the class, so a method of a
    // deprecated class still counts as deprecated.
    if (!type)
        type = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(routine->Element());
    return type && helpers::SemanticUtils::IsDeprecated(type, reason);
}

bool CheckAnalysisVisitor::LookupPhpVersionCheck(const syntax::ast::LangElement* element,
                                                 std::optional<text::Version>& lowest,
                                                 std::optional<text::Version>& highest) {
    using syntax::ast::Operations;
    // Both bounds are cleared first, so a false result leaves no bound from an earlier lookup.
    lowest.reset();
    highest.reset();
    syntax::ast::Expression* condition = nullptr;
    if (!element || !syntax::SyntaxFacts::IsConditional(element, condition) || !condition)
        return false;
    // The condition must be one direct comparison. In `PHP_VERSION_ID >= 80100 && $x` the outer
    // operation is the `&&`, which matches no form below, so it is no guard.
    const auto* comparison = dynamic_cast<const syntax::ast::BinaryEx*>(condition);
    if (!comparison)
        return false;
    const Operations operation = comparison->Operation();
    const syntax::ast::Expression* left = comparison->Left();
    const syntax::ast::Expression* right = comparison->Right();
    int64_t id = 0;
    // Both ways of writing a lower bound are accepted: `PHP_VERSION_ID >= 80100` and `80100 <=
    // PHP_VERSION_ID`. `lowest` is inclusive.
    if ((operation == Operations::GreaterThanOrEqual && IsVersionIdConstant(left) && IsIntLiteral(right, id)) ||
        (operation == Operations::LessThanOrEqual && IsIntLiteral(left, id) && IsVersionIdConstant(right))) {
        lowest = ParseVersionId(static_cast<int32_t>(id));
        return true;
    }
    // The mirrored forms for an upper bound are `PHP_VERSION_ID < 80000` and `80000 >
    // PHP_VERSION_ID`. `highest` is exclusive: it is the first version that the condition rejects.
    if ((operation == Operations::LessThan && IsVersionIdConstant(left) && IsIntLiteral(right, id)) ||
        (operation == Operations::GreaterThan && IsIntLiteral(left, id) && IsVersionIdConstant(right))) {
        highest = ParseVersionId(static_cast<int32_t>(id));
        return true;
    }
    return false;
}

text::Version CheckAnalysisVisitor::ParseVersionId(int32_t id) {
    // PHP builds the id as major * 10000 + minor * 100 + release. For 80100, 80100 / 10000 = 8 and
    // 801 % 100 = 1, giving 8.1. The last two digits are not carried over.
    return text::Version{id / 10000, (id / 100) % 100};
}

// Finds the name to show and the place to mark for a direct function or static method call. For
// any other expression it gives false and leaves both outputs as they were, so they may be read
// just after a true result.
bool CheckAnalysisVisitor::TryGetFunctionName(const syntax::ast::Expression* call, syntax::Span& span,
                                              std::u16string& name) {
    if (const auto* function = dynamic_cast<const syntax::ast::DirectFcnCall*>(call)) {
        span = function->NameSpan();
        name = function->SimpleName().Value().ToU16String();
        return true;
    }
    if (const auto* method = dynamic_cast<const syntax::ast::DirectStMtdCall*>(call)) {
        span = method->MethodName().Span();
        name = method->MethodName().Name().Value().ToU16String();
        return true;
    }
    return false;
}

} // namespace quorvale::php::controlflow::analysis
