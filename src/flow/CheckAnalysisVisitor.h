// The diagnostic pass of the flow analysis: one walk both types a routine and
// judges what was typed. The inference visitors call the check hooks where
// they learn a fact; this class reports from them, collects the diagnostics
// per block of the graph and hands the routine's list to the errors handler
// once per completed walk.
#pragma once

#include "flow/ErrorAnalysisSettings.h"
#include "flow/TablesAnalysisVisitor.h"
#include "text/Version.h"
#include "types/errors/CommonError.h"
#include "types/errors/ICommonErrorSink.h"
#include "types/errors/IErrorsHandler.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/NodeKind.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::syntax::ast {
class FormalParam;
class JumpStmt;
class MultipleTypeRef;
class MethodDecl;
class EchoStmt;
class ConcatEx;
class EncapsedExpression;
class PipeEx;
class FunctionCall;
class IndirectFcnCall;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis {

class CheckAnalysisVisitor : public TablesAnalysisVisitor, public helpers::ICommonErrorSink {
public:
    /// A null handler fails with an argument-null error naming "handler".
    CheckAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables,
                         errors::IErrorsHandler* handler, int32_t flags, std::stop_token stop = {}, Frame frame = {});
    ~CheckAnalysisVisitor() override;

    /// The analysis flags of the routine's file (`AnalysisFlags`).
    int32_t CheckFlags() const noexcept { return flags_; }
    bool HasCheckFlag(int32_t flag) const noexcept { return (flags_ & flag) != 0; }
    bool IsStrict() const noexcept { return HasCheckFlag(AnalysisFlags::StrictTypes); }
    errors::IErrorsHandler& ErrorsHandler() const noexcept { return *handler_; }

    // --- The walk and the collection of diagnostics --------------------------

    /// The walk, the routine-level checks and, unless a second pass is still
    /// due, the report.
    void VisitCFG(ControlFlowGraph& graph) override;
    /// A block started again loses the diagnostics of its earlier visit.
    void VisitCFGBlockInit(Block& block) override;

    /// Keeps `error` in the current list unless an equal one is there;
    /// answers the one kept, which callers may still lower.
    errors::CommonError* AddError(errors::CommonError error) override;
    bool AcceptsErrors() const override { return true; }
    void Add(errors::CommonError error) override { AddError(std::move(error)); }

    /// Hands every diagnostic of the walk to the errors handler, once.
    void ReportErrors(ControlFlowGraph& graph);

    /// The text of a mask of the routine's context in its naming context:
    /// "mixed" for all bits, "void" without type bits.
    std::u16string TypeText(TypeRefMask mask) const;

    // --- Routine checks -------------------------------------------------------

    // (routine: operations)

    void CheckExitPaths(ControlFlowGraph& graph, const UnreachableBlockVisitor::Result& result) override;
    void CheckReturns(ControlFlowGraph& graph, const UnreachableBlockVisitor::Result& result);
    /// What returned values are compared against.
    TypeRefMask ExpectedReturnType();
    void CheckMagickMethods(TypeRefMask expected, const syntax::ast::MethodDecl& method,
                            const UnreachableBlockVisitor::Result& result);
    void CheckSignature();
    void CheckTypeHint(const syntax::ast::TypeRef* hint);
    void CheckLabels(ControlFlowGraph& graph);
    void CheckVarsUse();
    void CheckRoutine();
    /// The language-version and deprecation check of one used declaration.
    void CheckTargetEnvironment(const nodes::INodePlatform* declaration, nodes::NodeKind kind, syntax::Span span,
                                const syntax::QualifiedName& name, const syntax::ast::LangElement* use);
    static std::u16string SinceVersionString(const std::optional<text::Version>& version);
    static std::u16string RemovedVersionString(const std::optional<text::Version>& version);
    bool IsRoutineDeprecated() const;
    /// The PHP_VERSION_ID bounds of the condition that guards `element`.
    static bool LookupPhpVersionCheck(const syntax::ast::LangElement* element, std::optional<text::Version>& lowest,
                                      std::optional<text::Version>& highest);
    static text::Version ParseVersionId(int32_t id);
    /// The called name and its span of a direct function or static method call.
    static bool TryGetFunctionName(const syntax::ast::Expression* call, syntax::Span& span, std::u16string& name);

    // --- Call, member and type checks ----------------------------------------

    // (calls: operations)

    void CheckCallSignature(helpers::ICommonErrorSink* sink, const typeref::FunctionCallContext& call,
                            const CallInfo& info, syntax::ast::Expression& callExpression) override;
    void CheckCallSignature_WellKnown(helpers::ICommonErrorSink* sink, const typeref::FunctionCallContext& call,
                                      const CallInfo& info, syntax::ast::Expression& callExpression);
    void CheckMissingMandatoryParam(helpers::ICommonErrorSink* sink, const nodes::tables::ITableFunction& callee,
                                    const CallInfo& info, const ParamBitSet& unbound) override;
    void CheckTooManyArgs(helpers::ICommonErrorSink* sink, const typeref::FunctionCallContext& call,
                          const CallInfo& info) override;
    void CheckParameterUseInternal(helpers::ICommonErrorSink* sink, const typeref::FunctionCallContext& call,
                                   const CallInfo& info, const syntax::ast::ActualParam& argument, int32_t index,
                                   syntax::ast::Expression* expression, TypeRefMask type, syntax::Span span) override;
    void CheckUnknownNamedParam(helpers::ICommonErrorSink* sink, const syntax::ast::ActualParam& argument) override;
    void CheckNamedParamOverride(helpers::ICommonErrorSink* sink, const syntax::ast::ActualParam& argument) override;
    void CheckCannotPassByRef(helpers::ICommonErrorSink* sink, syntax::ast::Expression& expression,
                              Access access) override;
    void CheckUnknownFunctionCall(const CallInfo& info, std::optional<TypeRefMask> receiver = std::nullopt) override;
    bool IsUnknownMemberWorthReporting(TypeRefMask receiver);
    void CheckMethodCalledViaMagic(const CallInfo& info, TypeRefMask receiver,
                                   const helpers::ResolvedMember<nodes::tables::ITableFunction>& magic) override;
    void CheckMethodUse(const syntax::Name& name, syntax::Span nameSpan, TypeRefMask receiver,
                        syntax::Span receiverSpan) override;
    void CheckMethodCall(helpers::ICommonErrorSink& sink, const nodes::tables::ITableFunction& method,
                         ClassRefNode* declaring, ClassRefNode* reached, const syntax::ast::TypeRef* type,
                         syntax::Span nameSpan) override;
    void CheckIndirectFunctionCallName(syntax::ast::Expression* name) override;
    void CheckIndirectMethodCallName(syntax::ast::Expression* name) override;
    void CheckUnknownConstantUse(const syntax::QualifiedName& name, syntax::Span span,
                                 const syntax::ast::TypeRef* classRef) override;
    void CheckClassConstantUse(const syntax::ast::TypeRef* classRef, const nodes::tables::ITableConstant& constant,
                               ClassRefNode& declaringClass) override;
    void CheckPseudoConstWrongContext(syntax::ast::PseudoConstUse& x) override;
    void CheckPropertyUse(const syntax::VariableName& name, syntax::Span nameSpan, TypeRefMask receiver,
                          syntax::Span receiverSpan) override;
    void CheckPropertyUse(const nodes::tables::ITableField& property, const syntax::QualifiedName& declaringClassName,
                          syntax::Span nameSpan, const Access& access, bool isStatic,
                          ClassRefNode& declaringClass) override;
    void CheckGetterSetterPropertyUse(TypeRefMask receiver, const syntax::VariableName& name, int32_t nameStart,
                                      bool namesClass, const Access& access,
                                      const helpers::ResolvedMember<nodes::tables::ITableFunction>& magic,
                                      TypeRefMask type) override;
    /// Whether the type lists a property in its doc comment.
    static bool HasDocCommentProperty(const nodes::tables::ITableType& type);
    void ReportUnknownPropertyUse(const syntax::VariableName& name, int32_t nameStart, TypeRefMask receiver,
                                  bool namesClass, const helpers::ResolvedMember<nodes::tables::ITableFunction>& magic,
                                  TypeRefMask type) override;
    void CheckPropertyAssignment(const syntax::VariableName& name, syntax::Span nameSpan, TypeRefMask receiver,
                                 syntax::Span receiverSpan, TypeRefMask declared, TypeRefMask written,
                                 syntax::Span writtenSpan) override;
    void CheckNewEx(ClassRefNode& node, const syntax::ast::TypeRef* type, const CallInfo& info) override;
    void CheckNewExWithoutCtor(ClassRefNode& node, const syntax::ast::TypeRef* type,
                               const syntax::ast::CallSignature& signature) override;
    void CheckTypeUse(const nodes::tables::ITableType& declaration, syntax::Span span,
                      const syntax::ast::TypeRef* type) override;
    void CheckUnknownTypeUse(const syntax::QualifiedName& name, syntax::Span span,
                             const syntax::ast::TypeRef* type) override;
    void CheckUnknownType(const syntax::ast::TypeRef* type);
    void CheckMultipleType(const syntax::ast::MultipleTypeRef& type);
    void CheckInstanceOfEx(syntax::ast::InstanceOfEx& x) override;

    // --- Variable, array and operator checks ---------------------------------

    // (variables: operations)

    void CheckLocalVarAccess(syntax::ast::DirectVarUse& use, const Access& access) override;
    void CheckGlobalsVarAccess(syntax::ast::DirectVarUse& use, const Access& access);
    void CheckAssignment(syntax::ast::AssignEx& x, const Access& access, int32_t branch) override;
    void CheckArrayIndex(syntax::ast::Expression& index) override;
    void CheckArrayUse(syntax::ast::Expression& array, const Access& access) override;
    void CheckForeach(syntax::ast::Expression* enumeree, syntax::ast::ForeachVar* key,
                      syntax::ast::ForeachVar* value) override;
    void CheckArgumentUnpack(syntax::ast::Expression& unpacked) override;
    void CheckThrowExpression(syntax::ast::Expression* thrown) override;
    void CheckMissusedCatchVariableTypeRef(const syntax::ast::TypeRef& type, ClassRefNode* node) override;
    void CheckPlusOperation(TypeRefMask left, syntax::Span leftSpan, TypeRefMask right, int32_t rightStart) override;
    void CheckUseVar(const syntax::ast::FormalParam& variable) override;
    void CheckEchoStmt(syntax::ast::EchoStmt& x) override;
    void CheckConcatExpression(syntax::ast::Expression& concatenation, syntax::ast::Expression& operand) override;
    void CheckPipeOperation(syntax::ast::Expression& callable) override;
    void HandleEncapsedExpression(syntax::ast::EncapsedExpression& x) override;
    void CheckUnnecessaryParentheses(syntax::ast::EncapsedExpression& x);
    /// `$a[]` read.
    void VisitItemUse(syntax::ast::ItemUse& x) override;

protected:
    // (routine: protected)

    // (calls: protected)

    // (variables: protected)

private:
    /// One list of diagnostics: the graph's own (holder null) or a block's.
    struct ErrorList {
        const Block* Holder = nullptr;
        std::vector<errors::CommonError> Errors;
        /// The walk under way started (or, for the graph, is) this holder.
        bool StartedThisWalk = false;
    };
    /// The holder's list becomes the current one; `clear` empties it and
    /// marks it as started by this walk.
    void BeginChecks(const Block* holder, bool clear);
    /// The index of the holder's list, if it has one.
    std::optional<std::size_t> FindList(const Block* holder) const;

    // (routine: private)

    // (calls: private)

    /// The declaration of the class the routine's code lies in, or null.
    const nodes::tables::ITableType* EnclosingType();
    /// Some object type of `receiver` is the routine's own class.
    bool IsThisReceiver(TypeRefMask receiver);
    /// The routine is a closure, whose class scope may be rebound.
    bool InRebindableScope();
    /// A static-looking call through a value that PHP makes on `$this`.
    bool ForwardsThis(const syntax::ast::TypeRef* type, const nodes::tables::ITableTypeMember* method);

    // (variables: private)
    /// `$this` read where the routine's kind says it has no object.
    void CheckThisRead(syntax::ast::DirectVarUse& use);
    /// Whether the local `name` is assigned on some path to here.
    bool IsInitialized(std::u16string_view name);
    /// Whether `name` read in an arrow function comes from the enclosing scope.
    bool IsArrowFunctionCapture(std::u16string_view name);
    /// The expression's mask; mixed when it names types this routine's
    /// table does not hold.
    TypeRefMask MaskOf(const syntax::ast::Expression& expression) const;
    /// A mask with the constraints of its template type arguments.
    TypeRefMask WithConstraints(TypeRefMask mask) const;

    errors::IErrorsHandler* handler_;
    int32_t flags_;
    // Every list ever created for this graph, in order of first creation;
    // they live as long as the visitor, so a second pass finds them again.
    // A routine has few of them: they are found by a scan, which allocates
    // nothing, where a map would allocate a node for each.
    std::vector<ErrorList> lists_;
    const Block* holder_ = nullptr;
    std::optional<std::size_t> current_;
};

} // namespace quorvale::php::controlflow::analysis
