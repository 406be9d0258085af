// The flow analysis over the project's declarations: what constants, classes
// and members the routine names are looked up in the tables, so that their
// declared types reach the expressions that use them.
#pragma once

#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/ParamBitSet.h"
#include "flow/PhpMemberResolution.h"
#include "flow/RoutineDynamicProperties.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"
#include "types/cfg/UnreachableBlockVisitor.h"
#include "types/errors/ICommonErrorSink.h"
#include "types/nodes/IFlowThroughBehavior.h"
#include "types/nodes/PhpEnvironmentId.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::controlflow::typeref {
class FunctionCallContext;
struct CallArgument;
} // namespace quorvale::php::controlflow::typeref

namespace quorvale::php::nodes::tables {
class IDynamicTables;
class ITableFunction;
class ITableType;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::nodes::typeref {
class ITypeRef;
}

namespace quorvale::php::doccomments {
class DocBlock;
}

namespace quorvale::php::library {
class ServerVariableProvider;
}

namespace quorvale::php::nodes::frameworks {
class ICfgAnalysisExtension;
}

namespace quorvale::php::nodes::environments {
class IPhpEnvironment;
}

namespace quorvale::php::controlflow::analysis::errors {
class CommonError;
}

namespace quorvale::php::controlflow::analysis {

class AnalysisChain;

/// What the check hooks are told of a call: the span of the called name and
/// the name (for methods the method's, for `new` "__construct").
struct CallInfo {
    syntax::Span NameSpan;
    syntax::QualifiedName Name;
};

/// Answers the declaration hooks of the expression layer from the routine's
/// tables; whatever the tables do not know stays mixed. The check hooks are
/// no-ops here; the diagnostic pass overrides them, and lookups that do
/// extra work only for it test `IsCheckVisitor()`.
class TablesAnalysisVisitor : public ExpressionAnalysisVisitor {
public:
    /// What an analysis hands the visitor beside its tables.
    struct Frame {
        /// Analyses the closures the body holds; without one they give mixed.
        LambdaFunctionExprHandler Closures;
        /// The chain the routine's analysis runs on.
        const AnalysisChain* Chain = nullptr;
        /// Stamped on every call context; the tables' own when not given.
        std::optional<nodes::environments::PhpEnvironmentId> Environment;
        /// The tables of functions known whether or not the project enables
        /// them; the library's well-known tables when not given.
        std::shared_ptr<const nodes::tables::ITables> WellKnown;
    };

    /// Null tables, or a table without its routine, fail with an argument
    /// error. `checks` tells that the visitor reports diagnostics, which
    /// some lookups do extra work for.
    TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, bool checks,
                          std::stop_token stop, Frame frame);
    TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, bool checks,
                          std::stop_token stop = {});
    ~TablesAnalysisVisitor() override;

    const std::shared_ptr<const nodes::tables::ITables>& DeclarationTables() const noexcept { return tables_; }
    /// Whether this visitor reports diagnostics.
    bool IsCheckVisitor() const noexcept { return checks_; }
    /// The tables' store of dynamic properties, or null.
    const nodes::tables::IDynamicTables* DynamicTables() const noexcept { return dynamicTables_; }
    /// The framework's word on calls and array items, or null.
    const nodes::frameworks::ICfgAnalysisExtension* AnalysisExtension() const noexcept { return extension_; }
    /// The class graph of the tables, fetched on first use and held by the
    /// visitor (for tables that keep one graph per worker, the calling
    /// worker's): the graph and its nodes stay valid while the visitor
    /// lives, also when the tables replace their graph in the meantime.
    ClassRefGraph& ClassGraph();
    /// The tables that know the built-in functions whether or not the
    /// project enables them; null when there are none.
    const nodes::tables::ITables* WellKnownTables() const noexcept { return wellKnown_.get(); }
    /// The chain of nested analyses this one runs on (the frame's, else the
    /// one the analysis was tied to afterwards); null outside any.
    const AnalysisChain* Chain() const noexcept { return chain_ ? chain_ : AnalysisVisitor::Chain(); }
    /// The PHP environment every call context of this analysis carries.
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const noexcept { return environmentId_; }

    /// One pass of the routine: the walk, then, unless the pass is a
    /// provisional first one, what the unreachable blocks tell of how the
    /// routine ends.
    void VisitCFG(ControlFlowGraph& graph) override;
    /// Whether a second pass will walk the routine again, because it met a
    /// routine still in progress: what this pass finds is then not final.
    bool SecondPassDue() const noexcept;

    // --- Members, constants and array items -------------------------------

    TypeRefMask HandleGlobalConstant(syntax::ast::GlobalConstUse& x) override;
    TypeRefMask HandleClassConstant(syntax::ast::DirectClassConstUse& x) override;
    TypeRefMask HandlePseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    TypeRefMask HandleFieldUse(syntax::ast::Expression& x, TypeRefMask objectMask) override;
    TypeRefMask HandleStaticFieldUse(syntax::ast::DirectStFldUse& x) override;

    /// Runs `handler` for each known class of the receiver (the class `type`
    /// names when the mask is mixed); the union of its answers, else mixed
    /// after `knownClass` (when some class was known) and `fallback` ran.
    TypeRefMask HandleMemberUseInternal(TypeRefMask receiver, syntax::Span span, const syntax::ast::TypeRef* type,
                                        const std::function<std::optional<TypeRefMask>(ClassRefNode&)>& handler,
                                        const std::function<void()>& fallback = {},
                                        const std::function<void()>& knownClass = {});
    /// Existence checks of a class reference: the node when it has a
    /// declaration, else null (the unknown-type hook told when `syntax` is given).
    ClassRefNode* HandleTypeRef(ClassRefNode* node, const nodes::typeref::ITypeRef* type, syntax::Span span,
                                const syntax::ast::TypeRef* syntax);
    void CheckTypeRef(const syntax::ast::TypeRef* type);

    // (members: further operations)

    /// The property core of `$o->p` (no `type`) and `A::$p` (`type` the class
    /// reference): the declared type, a magic getter's, an object shape's or
    /// the dynamic property's; the written type for a write.
    TypeRefMask HandleFieldUse(const syntax::VariableName& name, syntax::Span nameSpan, TypeRefMask receiver,
                               syntax::Span receiverSpan, const syntax::ast::TypeRef* type, Access access,
                               syntax::Span valueSpan = syntax::Span::Invalid());
    TypeRefMask HandleArrayItemUse(syntax::ast::ItemUse& x, TypeRefMask containerMask, Access access) override;
    /// The same, `quiet` leaving the array-use check out.
    TypeRefMask HandleArrayItemUse(syntax::ast::ItemUse& x, TypeRefMask containerMask, Access access, bool quiet);
    /// An iterator's `current`, an aggregate's iterator, or the value type
    /// a generic iterable names.
    TypeRefMask ForeachElementType(TypeRefMask subject) override;
    TypeRefMask HandleArrayItem(const syntax::ast::ArrayItem& item) override;
    void HandleArrayIndex(syntax::ast::Expression* index) override;
    TypeRefMask HandleLocalVarEnsureArray(std::u16string_view name, TypeRefMask current, TypeRefMask element) override;
    /// The `$_SERVER` key table when the tables are a project's; null otherwise.
    const library::ServerVariableProvider* TryGetServerVariableProvider() const;

    /// The declared type of a property: the hint's with subclasses, else the
    /// doc block's `@var` as a hint (nullable when initialised with null); void without either.
    TypeRefMask GetPropertyExpectedType(const syntax::ast::TypeRef* hint, const doccomments::DocBlock* doc,
                                        syntax::ast::Expression* initializer);
    /// Before the pass of a constructor: types the class's property and
    /// constant initialisers and promoted parameters' defaults, records them
    /// as dynamic types and checks them against the declared types.
    void AnalyzeCtorInit(const syntax::ast::MethodDecl& constructor);

    /// Called at the start of each pass: forgets the last pass' dynamic properties.
    void BeginDynamicProperties();
    /// Called at the end of each pass: hands the pass' dynamic properties to
    /// the tables' store, when they keep one.
    void PublishDynamicProperties();
    RoutineDynamicProperties& DynamicProperties();
    /// The files a read of the project's dynamic properties counts for: the
    /// routine's own, and those of the chain (`AnalysisChain::DynamicReaders`).
    std::vector<std::u16string_view> DynamicPropertyReaders() const;

    /// How many receiver classes a lookup walks at most; later ones are ignored.
    static constexpr std::size_t MaxReceiverClasses = 32;

    // --- Calls ------------------------------------------------------------

    TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access) override;
    TypeRefMask HandleNewEx(syntax::ast::NewEx& x) override;

    // (calls: further operations)

    TypeRefMask HandleIndirectFunctionCall(syntax::ast::FunctionCall& x) override;
    /// `$f(...)` and `A::$m(...)`: their arguments are visited by the call.
    void VisitIndirectFcnCall(syntax::ast::IndirectFcnCall& x) override;
    void VisitIndirectStMtdCall(syntax::ast::IndirectStMtdCall& x) override;
    TypeRefMask HandleLambdaReturnType(syntax::ast::LambdaFunctionExpr& x) override;
    TypeRefMask HandleGlobalVar(std::u16string_view name) override;

    /// The arguments as a call context holds them, in a list lent per
    /// thread; `ArgumentsBack` gives the context's list back.
    static std::vector<typeref::CallArgument> ArgumentsOf(const syntax::ast::CallSignature& signature);
    struct ArgumentsBack {
        typeref::FunctionCallContext& Call;
        ~ArgumentsBack();
    };

    /// The environment of the visitor's identity that every call context is
    /// stamped with and version checks read, made once.
    const std::shared_ptr<const nodes::environments::IPhpEnvironment>& CallEnvironment();

    /// Where the calls' own diagnostics go; null (the default) drops them.
    void SetErrorSink(helpers::ICommonErrorSink* sink) noexcept { errorSink_ = sink; }
    helpers::ICommonErrorSink* ErrorSink() const noexcept { return errorSink_; }

    /// The call of one resolved routine: binding, return type, flow effects.
    /// `reached` and `declaring` are the classes of a method (null for a
    /// function); `call` is the call or `new` expression.
    TypeRefMask HandleFunctionCall(helpers::ICommonErrorSink* sink,
                                   const std::shared_ptr<const nodes::tables::ITableFunction>& routine,
                                   ClassRefNode* reached, ClassRefNode* declaring, const CallInfo& info,
                                   syntax::ast::Expression& call, const syntax::ast::CallSignature& signature,
                                   bool isNew, int32_t branch, Access access);
    /// `$o->m()` and `A::m()` once the receiver is known: every method the
    /// name stands for, the type of those that bind without errors first.
    TypeRefMask HandleMethodCall(const syntax::Name& name, syntax::Span nameSpan, TypeRefMask receiver,
                                 syntax::Span receiverSpan, const syntax::ast::TypeRef* type,
                                 syntax::ast::FunctionCall& call, int32_t branch, Access access);
    /// Binds the arguments of `signature` to the parameters of the call's
    /// routine, visiting each argument once.
    void HandleCallSignature(helpers::ICommonErrorSink* sink, typeref::FunctionCallContext& call, const CallInfo& info,
                             const syntax::ast::CallSignature& signature);
    /// Visits an argument outside binding.
    void VisitActualParam(const syntax::ast::ActualParam& argument);
    /// Whether argument `index` of the call is passed by reference.
    bool IsParamByRef(const nodes::tables::ITableFunction& routine, int32_t index,
                      const syntax::ast::CallSignature& signature) const;
    /// The routine's return type at this call, templates bound by its arguments.
    TypeRefMask GetReturnType(typeref::FunctionCallContext& call);
    /// The declaration of a merged function that fits the call, else `routine`.
    std::shared_ptr<const nodes::tables::ITableFunction>
    SelectAppliableOverload(const std::shared_ptr<const nodes::tables::ITableFunction>& routine,
                            const syntax::ast::CallSignature& signature);
    /// The closure `f(...)` makes of the call's routine.
    TypeRefMask HandleCallableConvert(typeref::FunctionCallContext& call, TypeRefMask returnType);
    /// The union of the return types of the closures in `mask`; mixed without any.
    TypeRefMask HandleCallableResultTypeRefMask(TypeRefMask mask);
    /// The method `name` of the class `type` (bound to its arguments).
    bool ResolveMethod(const nodes::typeref::ITypeRef* type, const syntax::Name& name, bool includesSubclasses,
                       int32_t flags, std::shared_ptr<const nodes::tables::ITableFunction>& method,
                       ClassRefNode*& node);
    /// What the callee asserts of the caller's variables after the call.
    void ApplyPostFlowAssertions(const typeref::FunctionCallContext& call,
                                 std::span<const nodes::PostFlowAssertion> assertions, int32_t branch,
                                 syntax::ast::Expression& callExpression, const syntax::ast::CallSignature& signature);
    /// `assert(cond, ...)`: the condition holds after the call.
    TypeRefMask HandleAssert(syntax::ast::FunctionCall& x);

    // --- Intrinsic functions ----------------------------------------------

    /// The intrinsic evaluation of a call of `function` (a name without
    /// namespace, no callable conversion): whether it typed the call (the
    /// call's mask then set on `x`). It may change the flow state either way.
    bool HandleIntrinsicCall(syntax::ast::FunctionCall& x, const CallInfo& info,
                             const std::shared_ptr<const nodes::tables::ITableFunction>& function, int32_t branch);

    /// The type a closure passed as argument `index` of the call is expected
    /// to have: the parameter's, refined for `Closure::bind`, macros and Pest
    /// tests.
    TypeRefMask ExpectedLambdaType(const typeref::FunctionCallContext& call, int32_t index);

    // (intrinsics: further operations)

    /// `clone` of an object of `objectMask`: its object types, any object
    /// when it has none.
    TypeRefMask HandleClone(TypeRefMask objectMask) override;
    /// Whether `function` is Pest's `test` or `it` in a project that has Pest;
    /// `testCase` is then the test-case class the closures run as, when known.
    bool IsPestTestFunction(const nodes::tables::ITableFunction& function,
                            std::optional<syntax::QualifiedName>& testCase) const;

    // --- Statement rules --------------------------------------------------

    // (rules: operations)

    /// Records on the routine's declaration how it ends: bit 2 when an
    /// exception leaves it, and when no path returns normally (never for
    /// global code) the soft never-returning bit for a method, the hard one
    /// for any other routine.
    void HandleUnreachableBlocks(const UnreachableBlockVisitor::Result& result);

    void VisitIncludingEx(syntax::ast::IncludingEx& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitRefAssignEx(syntax::ast::RefAssignEx& x) override;
    void VisitThrowEx(syntax::ast::ThrowEx& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitInstanceOfEx(syntax::ast::InstanceOfEx& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitEchoStmt(syntax::ast::EchoStmt& x) override;
    void VisitConcatEx(syntax::ast::ConcatEx& x) override;
    void VisitEncapsedExpression(syntax::ast::EncapsedExpression& x) override;
    /// Hands the operands of `.` and `|>` to their checks.
    void HandleBinaryResolved(syntax::ast::BinaryEx& x) override;

    /// Where `$x instanceof X` holds: X, joined by the object types of the
    /// subject that may be one (interfaces, X itself and its subclasses);
    /// for an interface X every object type of the subject stays.
    TypeRefMask MergeInstanceOfToTrue(TypeRefMask current, TypeRefMask tested) override;
    /// Whether `mask` is mixed or one of its object types is `className` or
    /// derives from it.
    bool IsAssignableFrom(const syntax::QualifiedName& className, TypeRefMask mask);
    TypeRefMask HandlePlusOperator(TypeRefMask left, TypeRefMask right,
                                   const syntax::ast::Expression* x = nullptr) override;
    TypeRefMask HandlePseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    /// An arm counts unless none of its conditions can equal the subject.
    bool HandleMatchArm(syntax::ast::MatchArm& arm) override;
    /// The assignment's doc comment read for the assigned local; unnamed
    /// `@var` tags apply to it.
    bool TryGetTypeFromDocBlock(syntax::ast::Expression& target, TypeRefMask& mask) override;
    /// The first `@var` tag of `block` that applies to `name` (without "$"):
    /// one naming it, or following a tag that names it, or (unless
    /// `requireNamed`) one naming no variable. Mixed and false without one.
    bool TryGetTypeFromDocBlock(const doccomments::DocBlock* block, std::u16string_view name, bool requireNamed,
                                TypeRefMask& mask);

    // --- Check hooks: no-ops here -------------------------------------------

    // (hooks of members, constants and array items)

    /// A named class reference without declaration.
    virtual void CheckUnknownTypeUse(const syntax::QualifiedName& /*name*/, syntax::Span /*span*/,
                                     const syntax::ast::TypeRef* /*type*/) {}
    virtual void CheckTypeUse(const nodes::tables::ITableType& /*declaration*/, syntax::Span /*span*/,
                              const syntax::ast::TypeRef* /*type*/) {}
    /// A global constant not declared (`classRef` null), or a known class
    /// without the class constant.
    virtual void CheckUnknownConstantUse(const syntax::QualifiedName& /*name*/, syntax::Span /*span*/,
                                         const syntax::ast::TypeRef* /*classRef*/) {}
    virtual void CheckClassConstantUse(const syntax::ast::TypeRef* /*classRef*/,
                                       const nodes::tables::ITableConstant& /*constant*/,
                                       ClassRefNode& /*declaringClass*/) {}
    /// Each property a use found.
    virtual void CheckPropertyUse(const nodes::tables::ITableField& /*property*/,
                                  const syntax::QualifiedName& /*declaringClassName*/, syntax::Span /*nameSpan*/,
                                  const Access& /*access*/, bool /*isStatic*/, ClassRefNode& /*declaringClass*/) {}
    /// A known class without the property, magic method or dynamic properties.
    virtual void ReportUnknownPropertyUse(const syntax::VariableName& /*name*/, int32_t /*nameStart*/,
                                          TypeRefMask /*receiver*/, bool /*namesClass*/,
                                          const helpers::ResolvedMember<nodes::tables::ITableFunction>& /*magic*/,
                                          TypeRefMask /*type*/) {}
    /// A property served by `__get` or `__set`.
    virtual void CheckGetterSetterPropertyUse(TypeRefMask /*receiver*/, const syntax::VariableName& /*name*/,
                                              int32_t /*nameStart*/, bool /*namesClass*/, const Access& /*access*/,
                                              const helpers::ResolvedMember<nodes::tables::ITableFunction>& /*magic*/,
                                              TypeRefMask /*type*/) {}
    /// After every property use.
    virtual void CheckPropertyUse(const syntax::VariableName& /*name*/, syntax::Span /*nameSpan*/,
                                  TypeRefMask /*receiver*/, syntax::Span /*receiverSpan*/) {}
    /// A value written into a property whose declared type is a language type.
    virtual void CheckPropertyAssignment(const syntax::VariableName& /*name*/, syntax::Span /*nameSpan*/,
                                         TypeRefMask /*receiver*/, syntax::Span /*receiverSpan*/,
                                         TypeRefMask /*declared*/, TypeRefMask /*written*/,
                                         syntax::Span /*writtenSpan*/) {}
    virtual void CheckArrayUse(syntax::ast::Expression& /*array*/, const Access& /*access*/) {}
    virtual void CheckArrayIndex(syntax::ast::Expression& /*index*/) {}

    // (hooks of calls)

    /// A function name the project does not know; a method no known receiver
    /// class has (then `receiver` is given).
    virtual void CheckUnknownFunctionCall(const CallInfo&, std::optional<TypeRefMask> /*receiver*/ = std::nullopt) {}
    virtual void CheckMethodUse(const syntax::Name&, syntax::Span /*nameSpan*/, TypeRefMask /*receiver*/,
                                syntax::Span /*receiverSpan*/) {}
    virtual void CheckMethodCalledViaMagic(const CallInfo&, TypeRefMask /*receiver*/,
                                           const helpers::ResolvedMember<nodes::tables::ITableFunction>& /*magic*/) {}
    virtual void CheckMethodCall(helpers::ICommonErrorSink& /*sink*/, const nodes::tables::ITableFunction& /*method*/,
                                 ClassRefNode* /*declaring*/, ClassRefNode* /*reached*/,
                                 const syntax::ast::TypeRef* /*type*/, syntax::Span /*nameSpan*/) {}
    virtual void CheckCallSignature(helpers::ICommonErrorSink* /*sink*/, const typeref::FunctionCallContext& /*call*/,
                                    const CallInfo&, syntax::ast::Expression& /*callExpression*/) {}
    virtual void CheckUnknownNamedParam(helpers::ICommonErrorSink* /*sink*/, const syntax::ast::ActualParam&) {}
    virtual void CheckNamedParamOverride(helpers::ICommonErrorSink* /*sink*/, const syntax::ast::ActualParam&) {}
    virtual void CheckParameterUseInternal(helpers::ICommonErrorSink* /*sink*/,
                                           const typeref::FunctionCallContext& /*call*/, const CallInfo&,
                                           const syntax::ast::ActualParam& /*argument*/, int32_t /*index*/,
                                           syntax::ast::Expression* /*expression*/, TypeRefMask /*type*/,
                                           syntax::Span /*span*/) {}
    virtual void CheckArgumentUnpack(syntax::ast::Expression&) {}
    /// `unbound` holds the indexes of the required parameters left unbound.
    virtual void CheckMissingMandatoryParam(helpers::ICommonErrorSink* /*sink*/, const nodes::tables::ITableFunction&,
                                            const CallInfo&, const ParamBitSet& /*unbound*/) {}
    virtual void CheckTooManyArgs(helpers::ICommonErrorSink* /*sink*/, const typeref::FunctionCallContext& /*call*/,
                                  const CallInfo&) {}
    virtual void CheckCannotPassByRef(helpers::ICommonErrorSink* /*sink*/, syntax::ast::Expression& /*call*/, Access) {}
    virtual void CheckNewEx(ClassRefNode&, const syntax::ast::TypeRef*, const CallInfo&) {}
    virtual void CheckNewExWithoutCtor(ClassRefNode&, const syntax::ast::TypeRef*, const syntax::ast::CallSignature&) {}
    virtual void CheckIndirectFunctionCallName(syntax::ast::Expression*) {}
    virtual void CheckIndirectMethodCallName(syntax::ast::Expression*) {}

    // (hooks of the statement rules)

    virtual void CheckLocalVarAccess(syntax::ast::DirectVarUse& /*use*/, const Access& /*access*/) {}
    virtual void CheckAssignment(syntax::ast::AssignEx& /*x*/, const Access& /*access*/, int32_t /*branch*/) {}
    virtual void CheckForeach(syntax::ast::Expression* /*enumeree*/, syntax::ast::ForeachVar* /*key*/,
                              syntax::ast::ForeachVar* /*value*/) {}
    virtual void CheckThrowExpression(syntax::ast::Expression* /*thrown*/) {}
    /// After a complete pass, with what the unreachable-block search found.
    virtual void CheckExitPaths(ControlFlowGraph& /*graph*/, const UnreachableBlockVisitor::Result& /*result*/) {}
    virtual void CheckInstanceOfEx(syntax::ast::InstanceOfEx& /*x*/) {}
    virtual void CheckPlusOperation(TypeRefMask /*left*/, syntax::Span /*leftSpan*/, TypeRefMask /*right*/,
                                    int32_t /*rightStart*/) {}
    /// A caught type that is no exception class; `node` is null when the
    /// reference names no class.
    virtual void CheckMissusedCatchVariableTypeRef(const syntax::ast::TypeRef& /*type*/, ClassRefNode* /*node*/) {}
    /// A magic constant that means nothing where it stands.
    virtual void CheckPseudoConstWrongContext(syntax::ast::PseudoConstUse& /*x*/) {}

    // (hooks of variables)

    /// A variable a closure imports, in the state where the closure is made.
    virtual void CheckUseVar(const syntax::ast::FormalParam& /*variable*/) {}
    /// An `echo` whose items are typed.
    virtual void CheckEchoStmt(syntax::ast::EchoStmt& /*x*/) {}
    /// One typed operand of a concatenation (`.`, `.=`, an interpolated string).
    virtual void CheckConcatExpression(syntax::ast::Expression& /*concatenation*/,
                                       syntax::ast::Expression& /*operand*/) {}
    /// The typed callable operand of `|>`.
    virtual void CheckPipeOperation(syntax::ast::Expression& /*callable*/) {}
    /// A bracketed or quoted expression whose inner expression is typed.
    virtual void HandleEncapsedExpression(syntax::ast::EncapsedExpression& /*x*/) {}

protected:
    // (members: protected)

    // (calls: protected)

    // (rules: protected)

    /// Adds a diagnostic; only a visitor that reports them keeps it, and
    /// answers the one kept (null here).
    virtual errors::CommonError* AddError(errors::CommonError /*error*/) { return nullptr; }
    TypeRefMask HandleCatchVariableTypeRef(CatchBlock& block) override;

private:
    // (members: private)
    /// The object part of an item of `array` (a mask with objects).
    TypeRefMask ObjectItemType(syntax::ast::ItemUse& x, TypeRefMask array, Access access);
    /// Whether `mask` holds objects only, each of a class that implements
    /// `ArrayAccess`: an item written to such a value goes to `offsetSet`.
    bool TakesItemsThroughOffsetSet(TypeRefMask mask);
    /// What `name` returns called on the class of `node`, its templates
    /// bound by the class's type arguments.
    TypeRefMask MethodReturnType(const syntax::Name& name, ClassRefNode& node, bool includesSubclasses);
    /// The values a `foreach` over the objects of `subject` gives; any type
    /// where one of them tells nothing. `depth` counts the iterators an
    /// aggregate handed on.
    TypeRefMask IteratedType(TypeRefMask subject, int32_t depth);
    /// Checks a value written into an `ArrayAccess` object against `offsetSet`.
    void CheckOffsetSet(syntax::ast::ItemUse& x, ClassRefNode& node, TypeRefMask array, const Access& access);
    std::optional<RoutineDynamicProperties> dynamicProperties_;

    // (calls: private)
    /// The well-known tables, or the process's when none were given.
    const nodes::tables::ITables* WellKnownOrDefault() const noexcept;
    /// The chain nested analyses of callees run on, if any.
    const AnalysisChain* CallChain() const noexcept;
    /// Binds the argument of a by-reference parameter.
    void HandleParamByRef(typeref::FunctionCallContext& call, int32_t index, syntax::ast::Expression* argument);
    /// Lets the call infer its templates from an argument passed by value.
    void HandleParamByValue(typeref::FunctionCallContext& call, int32_t index, syntax::ast::Expression* argument,
                            TypeRefMask type);
    /// Ends the current block at the exception exit when `call` is a whole
    /// statement that is the block's last.
    void EndFlowAfter(syntax::ast::Expression& call);
    /// What a post-call assertion gives a variable or a property read.
    void SetAssertedType(syntax::ast::Expression* place, TypeRefMask mask);
    /// A call of nothing known.
    TypeRefMask HandleUnresolvedCall(syntax::ast::FunctionCall& x, int32_t branch, Access access);
    /// An argument of a call of nothing known: a plain variable is read as
    /// passed by reference.
    void VisitUnresolvedArgument(const syntax::ast::ActualParam& argument);
    /// The method call of an object or class receiver.
    TypeRefMask HandleMethodCallEntry(syntax::ast::FunctionCall& x, const syntax::Name& name, int32_t branch,
                                      Access access);

    helpers::ICommonErrorSink* errorSink_ = nullptr;
    // The visitor's environment identity as the call contexts take it.
    std::shared_ptr<const nodes::environments::IPhpEnvironment> callEnvironment_;
    // The expected closure type the next closure visit hands its handler.
    TypeRefMask expectedLambda_;
    std::vector<nodes::PostFlowAssertion> assertions_;
    std::vector<const syntax::ast::Expression*> argumentExpressions_;

    // (intrinsics: private)
    /// Binds and visits the call's arguments before an intrinsic looks at them.
    void BindIntrinsicArguments(syntax::ast::FunctionCall& x, const CallInfo& info,
                                const std::shared_ptr<const nodes::tables::ITableFunction>& function);

    // (rules: private)

    /// The result type of the included file `path` names, in this routine's
    /// context; 0 when the file or its analysed global code is unknown.
    TypeRefMask IncludedFileResult(std::u16string_view path);
    /// The caught type of one class reference.
    TypeRefMask CatchTypeOf(const syntax::ast::TypeRef& type);
    /// Whether condition `condition` of an arm may equal the match subject.
    bool CanMatch(syntax::ast::MatchEx& match, syntax::ast::Expression& condition, bool reportUnreachable);
    /// What `@psalm-yield` on the classes of the yielded value, or the
    /// generator's documented sent type, says the `yield` evaluates to.
    TypeRefMask YieldResult(TypeRefMask yielded);

    nodes::environments::PhpEnvironmentId environmentId_;

    std::shared_ptr<const nodes::tables::ITables> tables_;
    std::shared_ptr<const nodes::tables::ITables> wellKnown_;
    const AnalysisChain* chain_ = nullptr;
    const nodes::tables::IDynamicTables* dynamicTables_ = nullptr;
    const nodes::frameworks::ICfgAnalysisExtension* extension_ = nullptr;
    std::shared_ptr<ClassRefGraph> graph_;
    bool checks_;
};

} // namespace quorvale::php::controlflow::analysis
