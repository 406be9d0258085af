#include "LevelsTestSupport.h"

#include "flow/validation/AnalysisDriverFactory.h"
#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/LanguageFeatures.h"
#include "text/Utf.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/errors/ErrorSink.h"
#include "types/nodes/TableInterfaces.h"

#include <stdexcept>

namespace quorvale::php::nodes::validation::testing {

std::string Validated::Marked(const CommonError& error) const {
    syntax::Span span = error.Span();
    if (!span.IsValid() || span.End() > static_cast<int32_t>(Code.size()))
        return "<invalid>";
    return text::Utf16ToUtf8(std::u16string_view(Code).substr(span.Start(), span.Length()));
}

std::vector<std::string> Validated::Texts() const {
    std::vector<std::string> texts;
    for (const CommonError& error : Errors) {
        std::string text = std::to_string(error.Info()->Code()) + "|";
        bool first = true;
        for (const std::u16string& arg : error.Args()) {
            if (!first)
                text += ",";
            text += text::Utf16ToUtf8(arg);
            first = false;
        }
        texts.push_back(text + "|" + Marked(error));
    }
    return texts;
}

std::vector<const CommonError*> Validated::OfCode(int32_t code) const {
    std::vector<const CommonError*> found;
    for (const CommonError& error : Errors)
        if (error.Info()->Code() == code)
            found.push_back(&error);
    return found;
}

Validated Validate(std::u16string code, std::string_view level, std::string_view parseLevel) {
    auto features = syntax::LanguageLevelOf(parseLevel);
    if (!features)
        throw std::invalid_argument("parse level");
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, u"/test/levels.php", &sink, unit, factory, *features);
    unit->Parse(*factory, sink);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    Validated result{std::shared_ptr<nodes::AstSourceUnit>(std::move(unit)), std::move(code), sink.TakeErrors(), {}};
    if (!result.Unit->Ast())
        return result;
    auto graph = controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>());
    std::unique_ptr<BasePhpAnalysis> visitor;
    if (level == "base") {
        visitor = std::make_unique<BasePhpAnalysis>(graph, true);
    } else {
        std::size_t dot = level.find('.');
        text::Version version;
        version.Major = std::stoi(std::string(level.substr(0, dot)));
        version.Minor = std::stoi(std::string(level.substr(dot + 1)));
        visitor = AnalysisDriverFactory::CreatePhpAnalysisVisitor(version, graph, true);
    }
    visitor->SetErrors(&result.Errors);
    visitor->VisitGlobalCode(*result.Unit->Ast());
    return result;
}

} // namespace quorvale::php::nodes::validation::testing
