// The checks of calls, member accesses, constants, `new` and type references.
#include "flow/CheckAnalysisVisitor.h"

namespace quorvale::php::controlflow::analysis {

void CheckAnalysisVisitor::CheckCallSignature(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                                              const CallInfo&, syntax::ast::Expression&) {}
void CheckAnalysisVisitor::CheckCallSignature_WellKnown(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                                                        const CallInfo&, syntax::ast::Expression&) {}
void CheckAnalysisVisitor::CheckMissingMandatoryParam(helpers::ICommonErrorSink*, const nodes::tables::ITableFunction&,
                                                      const CallInfo&, const ParamBitSet&) {}
void CheckAnalysisVisitor::CheckTooManyArgs(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                                            const CallInfo&) {}
void CheckAnalysisVisitor::CheckParameterUseInternal(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                                                     const CallInfo&, const syntax::ast::ActualParam&, int32_t,
                                                     syntax::ast::Expression*, TypeRefMask, syntax::Span) {}
void CheckAnalysisVisitor::CheckUnknownNamedParam(helpers::ICommonErrorSink*, const syntax::ast::ActualParam&) {}
void CheckAnalysisVisitor::CheckNamedParamOverride(helpers::ICommonErrorSink*, const syntax::ast::ActualParam&) {}
void CheckAnalysisVisitor::CheckCannotPassByRef(helpers::ICommonErrorSink*, syntax::ast::Expression&, Access) {}
void CheckAnalysisVisitor::CheckUnknownFunctionCall(const CallInfo&, std::optional<TypeRefMask>) {}
bool CheckAnalysisVisitor::IsUnknownMemberWorthReporting(TypeRefMask) {
    return false;
}
void CheckAnalysisVisitor::CheckMethodCalledViaMagic(const CallInfo&, TypeRefMask,
                                                     const helpers::ResolvedMember<nodes::tables::ITableFunction>&) {}
void CheckAnalysisVisitor::CheckMethodUse(const syntax::Name&, syntax::Span, TypeRefMask, syntax::Span) {}
void CheckAnalysisVisitor::CheckMethodCall(helpers::ICommonErrorSink&, const nodes::tables::ITableFunction&,
                                           ClassRefNode*, ClassRefNode*, const syntax::ast::TypeRef*, syntax::Span) {}
void CheckAnalysisVisitor::CheckIndirectFunctionCallName(syntax::ast::Expression*) {}
void CheckAnalysisVisitor::CheckIndirectMethodCallName(syntax::ast::Expression*) {}
void CheckAnalysisVisitor::CheckUnknownConstantUse(const syntax::QualifiedName&, syntax::Span,
                                                   const syntax::ast::TypeRef*) {}
void CheckAnalysisVisitor::CheckClassConstantUse(const syntax::ast::TypeRef*, const nodes::tables::ITableConstant&,
                                                 ClassRefNode&) {}
void CheckAnalysisVisitor::CheckPseudoConstWrongContext(syntax::ast::PseudoConstUse&) {}
void CheckAnalysisVisitor::CheckPropertyUse(const syntax::VariableName&, syntax::Span, TypeRefMask, syntax::Span) {}
void CheckAnalysisVisitor::CheckPropertyUse(const nodes::tables::ITableField&, const syntax::QualifiedName&,
                                            syntax::Span, const Access&, bool, ClassRefNode&) {}
void CheckAnalysisVisitor::CheckGetterSetterPropertyUse(TypeRefMask, const syntax::VariableName&, int32_t, bool,
                                                        const Access&,
                                                        const helpers::ResolvedMember<nodes::tables::ITableFunction>&,
                                                        TypeRefMask) {}
void CheckAnalysisVisitor::ReportUnknownPropertyUse(const syntax::VariableName&, int32_t, TypeRefMask, bool,
                                                    const helpers::ResolvedMember<nodes::tables::ITableFunction>&,
                                                    TypeRefMask) {}
void CheckAnalysisVisitor::CheckPropertyAssignment(const syntax::VariableName&, syntax::Span, TypeRefMask, syntax::Span,
                                                   TypeRefMask, TypeRefMask, syntax::Span) {}
void CheckAnalysisVisitor::CheckNewEx(ClassRefNode&, const syntax::ast::TypeRef*, const CallInfo&) {}
void CheckAnalysisVisitor::CheckNewExWithoutCtor(ClassRefNode&, const syntax::ast::TypeRef*,
                                                 const syntax::ast::CallSignature&) {}
void CheckAnalysisVisitor::CheckTypeUse(const nodes::tables::ITableType&, syntax::Span, const syntax::ast::TypeRef*) {}
void CheckAnalysisVisitor::CheckUnknownTypeUse(const syntax::QualifiedName&, syntax::Span,
                                               const syntax::ast::TypeRef*) {}
void CheckAnalysisVisitor::CheckUnknownType(const syntax::ast::TypeRef*) {}
void CheckAnalysisVisitor::CheckMultipleType(const syntax::ast::MultipleTypeRef&) {}
void CheckAnalysisVisitor::CheckInstanceOfEx(syntax::ast::InstanceOfEx&) {}

} // namespace quorvale::php::controlflow::analysis
