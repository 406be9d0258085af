/*
 * Drives the flow analysis over one source unit and turns the stored errors into text lines that
 * tests can compare. CheckUnit walks the unit's elements and hands each routine to
 * FileRun::FirstPass, which either collects the routine's errors at once or parks its analysis for
 * a second pass. The analyses of one run share a single AnalysisChain, and errors are appended in
 * the order Collect is called, so the order of the walk decides the order of the output.
 */
#include "CheckTestSupport.h"

#include "DeclarationOracleSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineErrors.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/errors/ErrorInfo.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis::testing {

using namespace syntax::ast;

namespace {

struct FileRun final : IErrorSettingsSource {
    // The run keeps a reference to the caller's shared pointer and gives the chain its own
    // address, so it must stay where it was built and must not outlive `tables`.
    FileRun(const std::shared_ptr<const nodes::tables::ITables>& tables, ErrorAnalysisSettings settings)
        : Tables(tables), Settings(settings) {
        // Routines the file's analyses reach on demand report too, each
        // under the settings of its own file.
        Chain.SetErrorSettings(this);
    }
    // A routine without an element passes a null unit on. Flags is read at the time of the call,
    // which is why CheckUnit sets it before the first pass starts.
    ErrorAnalysisSettings SettingsFor(const IRoutine& routine) const override {
        const auto* unit = routine.Element() ? routine.Element()->ContainingSourceUnit() : nullptr;
        return GetErrorAnalysisSettings(unit, Flags, Settings.Handler);
    }
    int32_t Flags = 0;
    const std::shared_ptr<const nodes::tables::ITables>& Tables;
    ErrorAnalysisSettings Settings;
    AnalysisChain Chain;
    std::vector<std::unique_ptr<RoutineAnalysis>> Pending;
    std::vector<errors::CommonError> Errors;

    void Collect(const IRoutine& routine) {
        const auto stored = RoutineErrors::Get(routine.Element());
        Errors.insert(Errors.end(), stored->begin(), stored->end());
    }

    void FirstPass(const std::shared_ptr<const IRoutine>& routine, bool isClosure = false) {
        std::shared_ptr<const ILocalsTable> table;
        bool inProgress = false;
        // A routine that is already analysed is not walked again, and one still in progress is not
        // entered a second time; both contribute what is stored for them so far.
        if (!isClosure && (RoutineAnalysis::IsAnalysed(*routine, Tables->Version(), table, inProgress) || inProgress)) {
            Collect(*routine);
            return;
        }
        auto analysis = State::CreateAnalysis(routine, Tables, Settings, Chain);
        analysis->Visitor->SetLambdaHandler(&FlowAnalysis::AnalyseLambdaFunction);
        bool needsSecondPass = false;
        // An analysis that asks for a second pass is parked without being collected, so its errors
        // land after those of the routines that were done in the first pass.
        if (RoutineAnalysis::AnalyseRoutine(*analysis, Chain, isClosure, needsSecondPass) && needsSecondPass)
            Pending.push_back(std::move(analysis));
        else
            Collect(*routine);
    }
};

// Turns a 0-based offset into a 1-based line and column, counted in UTF-16 units. For the text a,
// newline, b, offset 1 gives 1:2 and offset 2 gives 2:1. An offset past the end gives the position
// just after the last unit.
std::pair<int32_t, int32_t> LineColumn(std::u16string_view code, int32_t offset) {
    int32_t line = 1, column = 1;
    for (int32_t i = 0; i < offset && i < static_cast<int32_t>(code.size()); ++i) {
        if (code[static_cast<std::size_t>(i)] == u'\n') {
            ++line;
            column = 1;
        } else
            ++column;
    }
    return {line, column};
}

} // namespace

std::vector<errors::CommonError> CheckUnit(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                                           const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t flags) {
    FileRun run(tables, GetErrorAnalysisSettings(unit.get(), flags, &StoredErrorsHandler::Instance()));
    run.Flags = flags;
    const auto elements = Elements(*unit->Ast());
    for (LangElement* element : elements)
        if (auto* function = dynamic_cast<FunctionDecl*>(element))
            run.FirstPass(RoutineFactory::CreateRoutine(*function));
    for (LangElement* element : elements) {
        auto* type = dynamic_cast<TypeDecl*>(element);
        if (!type)
            continue;
        const auto isConstructor = [](const MethodDecl& method) {
            return method.Name() == syntax::Name::SpecialMethodNames::Construct();
        };
        // The constructor goes first because its walk supplies property types that the other
        // methods read. The loop stops at the first one that has a body.
        for (TypeMemberDecl* member : type->Members())
            if (auto* method = dynamic_cast<MethodDecl*>(member); method && method->Body() && isConstructor(*method)) {
                run.FirstPass(RoutineFactory::CreateRoutine(*method));
                break;
            }
        for (TypeMemberDecl* member : type->Members()) {
            if (auto* method = dynamic_cast<MethodDecl*>(member)) {
                if (method->Body() && !isConstructor(*method))
                    run.FirstPass(RoutineFactory::CreateRoutine(*method));
            } else if (auto* property = dynamic_cast<PropertyDecl*>(member)) {
                for (PropertyHookDecl* hook : property->Hooks())
                    if (hook->Body())
                        run.FirstPass(RoutineFactory::CreateRoutine(*hook));
            }
        }
    }
    run.FirstPass(RoutineFactory::CreateRoutine(*unit->Ast()));
    for (auto& pending : run.Pending) {
        RoutineAnalysis::Analyse2ndPass(*pending, run.Chain);
        run.Collect(*pending->Routine);
    }
    // Closures were analysed where their enclosing routines met them.
    for (LangElement* element : elements)
        if (auto* lambda = dynamic_cast<LambdaFunctionExpr*>(element))
            run.Collect(*RoutineFactory::CreateRoutine(*lambda));
    // Errors is a member of a local object, which a plain return would copy; the move hands its
    // buffer over instead.
    return std::move(run.Errors);
}

std::string Describe(const errors::CommonError& error, std::u16string_view code) {
    std::string line = text::Utf16ToUtf8(error.Info()->ErrorCode()) + " " + std::to_string(error.Severity()) + " ";
    const syntax::Span span = error.Span();
    if (!span.IsValid())
        line += "-";
    else {
        const auto [startLine, startColumn] = LineColumn(code, span.Start());
        const auto [endLine, endColumn] = LineColumn(code, span.End());
        line += std::to_string(startLine) + ":" + std::to_string(startColumn) + "-" + std::to_string(endLine) + ":" +
                std::to_string(endColumn);
    }
    return line + " " + text::Utf16ToUtf8(error.ToString());
}

std::vector<std::string> Describe(const std::vector<errors::CommonError>& errors, std::u16string_view code) {
    std::vector<std::string> lines;
    lines.reserve(errors.size());
    for (const auto& error : errors)
        lines.push_back(Describe(error, code));
    return lines;
}

std::vector<std::string> CheckCode(std::u16string code, int32_t flags, std::u16string path) {
    auto project = LibraryFlowProject::Create();
    const auto node = project->Add(path, code);
    if (!node || project->Units().empty())
        return {"does not parse"};
    // Relies on the file just added being the last unit of the project.
    return Describe(CheckUnit(project->Units().back(), project->Tables(), flags), code);
}

std::vector<std::string> WithCodes(const std::vector<std::string>& lines, const std::vector<std::string>& codes) {
    std::vector<std::string> kept;
    // The space after the code makes the match whole, so "PHP040" would not keep a PHP0405 line.
    // Order and duplicates in `lines` survive.
    for (const auto& line : lines)
        if (std::any_of(codes.begin(), codes.end(),
                        [&](const std::string& code) { return line.rfind(code + " ", 0) == 0; }))
            kept.push_back(line);
    return kept;
}

} // namespace quorvale::php::controlflow::analysis::testing
