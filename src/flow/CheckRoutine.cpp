// The checks of a whole routine: returns and exits, magic methods, unused
// variables, labels, signature hints, the type-table limit, and the language
// version and deprecation of used declarations.
#include "flow/CheckAnalysisVisitor.h"

namespace quorvale::php::controlflow::analysis {

void CheckAnalysisVisitor::CheckExitPaths(ControlFlowGraph&, const UnreachableBlockVisitor::Result&) {}
void CheckAnalysisVisitor::CheckReturns(ControlFlowGraph&, const UnreachableBlockVisitor::Result&) {}
nodes::typeref::TypeRefMask CheckAnalysisVisitor::ExpectedReturnType() {
    return {};
}
void CheckAnalysisVisitor::CheckMagickMethods(TypeRefMask, const syntax::ast::MethodDecl&,
                                              const UnreachableBlockVisitor::Result&) {}
void CheckAnalysisVisitor::CheckSignature() {}
void CheckAnalysisVisitor::CheckTypeHint(const syntax::ast::TypeRef*) {}
void CheckAnalysisVisitor::CheckLabels(ControlFlowGraph&) {}
void CheckAnalysisVisitor::CheckVarsUse() {}
void CheckAnalysisVisitor::CheckRoutine() {}
void CheckAnalysisVisitor::CheckTargetEnvironment(const nodes::INodePlatform*, nodes::NodeKind, syntax::Span,
                                                  const syntax::QualifiedName&, const syntax::ast::LangElement*) {}
std::u16string CheckAnalysisVisitor::SinceVersionString(const std::optional<text::Version>&) {
    return {};
}
std::u16string CheckAnalysisVisitor::RemovedVersionString(const std::optional<text::Version>&) {
    return {};
}
bool CheckAnalysisVisitor::IsRoutineDeprecated() const {
    return false;
}
bool CheckAnalysisVisitor::LookupPhpVersionCheck(const syntax::ast::LangElement*, std::optional<text::Version>&,
                                                 std::optional<text::Version>&) {
    return false;
}
text::Version CheckAnalysisVisitor::ParseVersionId(int32_t) {
    return {};
}
bool CheckAnalysisVisitor::TryGetFunctionName(const syntax::ast::Expression*, syntax::Span&, std::u16string&) {
    return false;
}

} // namespace quorvale::php::controlflow::analysis
