#include "ValidationTestSupport.h"

#include "flow/validation/PHPDocAnalysis.h"
#include "flow/validation/TypeAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/TreeVisitor.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/errors/CommonErrorSink.h"
#include "types/errors/ErrorSink.h"

#include <algorithm>

namespace quorvale::php::nodes::validation::testing {

namespace {

std::shared_ptr<AstSourceUnit> ParseSnippet(std::u16string code, std::u16string path) {
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(std::move(code), std::move(path), &sink, unit, factory,
                           syntax::LanguageFeatures::PhpLevel84);
    unit->Parse(*factory, sink);
    AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    return unit;
}

} // namespace

SnippetTables::SnippetTables() {
    library::InstallSemanticModelHooks();
    std::shared_ptr<const library::LibraryNode> standard;
    if (library::LibraryNodesProvider::Instance().TryGetBook(u"", standard))
        library_ = standard;
}

void SnippetTables::Add(std::u16string code) {
    std::string number = std::to_string(units_.size());
    units_.push_back(ParseSnippet(std::move(code), u"/test/file" + quorvale::text::Utf8ToUtf16(number) + u".php"));
}

std::vector<const TypeNode*> SnippetTables::Types() const {
    std::vector<const TypeNode*> result;
    for (const auto& unit : units_)
        if (auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)))
            for (const auto& type : root->Types())
                result.push_back(type.get());
    return result;
}

std::shared_ptr<const tables::ITableType> SnippetTables::GetClass(const syntax::QualifiedName& name) const {
    const syntax::QualifiedName wanted = name.WithFullyQualified(true);
    for (const auto& unit : units_)
        if (auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)))
            for (const auto& type : root->Types())
                if (type->QualifiedName().WithFullyQualified(true) == wanted)
                    return root->Share<tables::ITableType>(type.get());
    return library_ ? library_->GetClass(name) : nullptr;
}

std::vector<Reported> ToReported(const std::u16string& code,
                                 const controlflow::analysis::helpers::CommonErrorSink& sink) {
    std::vector<Reported> result;
    for (const auto& error : sink.Errors()) {
        Reported r;
        r.Code = error.Info()->Code();
        r.Text = quorvale::text::Utf16ToUtf8(error.ToString());
        const syntax::Span span = error.Span();
        if (span.IsValid() && span.End() <= static_cast<int32_t>(code.size())) {
            r.Line = 1 + static_cast<int32_t>(std::count(code.begin(), code.begin() + span.Start(), u'\n'));
            r.Marked = quorvale::text::Utf16ToUtf8(code.substr(span.Start(), span.Length()));
        }
        if (error.Text())
            r.Fix = quorvale::text::Utf16ToUtf8(*error.Text());
        result.push_back(std::move(r));
    }
    return result;
}

std::vector<Reported> CheckTypes(const std::u16string& code) {
    auto tables = std::make_shared<SnippetTables>();
    tables->Add(code);
    controlflow::analysis::helpers::CommonErrorSink sink;
    TypeAnalysis analysis(tables, true, &sink);
    for (const TypeNode* type : tables->Types())
        analysis.Analyse(*type);
    return ToReported(code, sink);
}

namespace {

class DocBlocks final : public syntax::TreeVisitor {
public:
    std::vector<syntax::PHPDocBlock*> Found;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override { Found.push_back(&x); }
};

} // namespace

std::vector<Reported> CheckDocComments(const std::u16string& code) {
    auto tables = std::make_shared<SnippetTables>();
    tables->Add(code);
    auto graph = controlflow::ClassRefGraph::Get(tables);
    DocBlocks blocks;
    blocks.VisitElement(tables->Units().front()->Ast());
    controlflow::analysis::helpers::CommonErrorSink sink;
    for (syntax::PHPDocBlock* block : blocks.Found)
        PHPDocAnalysis::AnalysePHPDoc(*graph, *block, sink, true);
    return ToReported(code, sink);
}

std::string Describe(const std::vector<Reported>& reports) {
    std::string out;
    for (const auto& r : reports) {
        if (!out.empty())
            out += "\n";
        out += std::to_string(r.Code) + "@" + std::to_string(r.Line) + ": " + r.Text;
        if (!r.Fix.empty())
            out += " [fix: " + r.Fix + "]";
    }
    return out;
}

} // namespace quorvale::php::nodes::validation::testing
