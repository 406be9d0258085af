/*
 * Parses PHP code into source units, answers class lookups from their declarations before turning
 * to the built-in library, and turns what a check finds into plain rows a test can compare.
 * CheckTypes and CheckDocComments follow one path: shared tables are built, the code is added, the
 * analysis writes into an error sink, and ToReported copies the sink into rows that Describe can
 * join into text. Tables must already be owned by a shared_ptr when Add runs, because the project
 * given to each unit refers back to them.
 */
#include "ValidationTestSupport.h"

#include "../../nodes/FakeProjects.h"
#include "../FlowTestSupport.h"

#include "flow/validation/PHPDocAnalysis.h"
#include "flow/validation/TypeAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/TreeVisitor.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/MergedClass.h"
#include "types/errors/CommonErrorSink.h"

#include <algorithm>

namespace quorvale::php::nodes::validation::testing {

namespace {

/// Gives the unit a project whose tables are `tables` (held weakly: the
/// tables hold the units, which hold the project), when they are shared.
template <class Tables>
void AttachProject(Tables& tables, const std::shared_ptr<AstSourceUnit>& unit,
                   std::shared_ptr<const project::IProject>& project) {
    // The first Add creates the project and leaves it in the caller's member, so later units of
    // the same tables share that one project.
    if (!project) {
        // weak_from_this gives an expired pointer for tables no shared_ptr owns, where
        // shared_from_this would throw. Such tables still take units, but those units get no
        // project.
        std::weak_ptr<const Tables> self = tables.weak_from_this();
        if (self.expired())
            return;
        project = std::make_shared<nodes::testing::FakeProject>(
            std::nullopt,
            std::weak_ptr<const tables::ITables>(std::static_pointer_cast<const tables::ITables>(self.lock())));
    }
    unit->SetProject(project);
}

} // namespace

SnippetTables::SnippetTables() {
    library::InstallSemanticModelHooks();
    std::shared_ptr<const library::LibraryNode> standard;
    // When the lookup fails, library_ stays null and GetClass answers null for a name the files
    // don't declare.
    if (library::LibraryNodesProvider::Instance().TryGetBook(u"", standard))
        library_ = standard;
}

void SnippetTables::Add(std::u16string code) {
    // The count is taken before the push, so the paths run /test/file0.php, /test/file1.php and so
    // on, and no two files of one set of tables share a path.
    std::string number = std::to_string(units_.size());
    units_.push_back(controlflow::analysis::testing::Parse(
                         std::move(code), u"/test/file" + quorvale::text::Utf8ToUtf16(number) + u".php")
                         .Unit);
    AttachProject(*this, units_.back(), project_);
}

// The returned pointers own nothing, so the caller has to keep the tables alive while using them,
// as CheckTypes does.
std::vector<const TypeNode*> SnippetTables::Types() const {
    std::vector<const TypeNode*> result;
    for (const auto& unit : units_)
        if (auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)))
            for (const auto& type : root->Types())
                result.push_back(type.get());
    return result;
}

std::shared_ptr<const tables::ITableType> SnippetTables::GetClass(const syntax::QualifiedName& name) const {
    // Both sides of the comparison are made fully qualified, so two spellings that differ only in
    // that flag still match.
    const syntax::QualifiedName wanted = name.WithFullyQualified(true);
    // The search goes through all units instead of stopping at the first hit, because the number
    // of hits decides the answer: two or more are merged, one is returned as it is, and none
    // passes the question to the library.
    std::vector<std::shared_ptr<const tables::ITableType>> found;
    for (const auto& unit : units_)
        if (auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)))
            for (const auto& type : root->Types())
                if (type->QualifiedName().WithFullyQualified(true) == wanted)
                    found.push_back(root->Share<tables::ITableType>(type.get()));
    // Several declarations of a name come back merged, as a project's tables give them.
    if (found.size() > 1)
        return std::make_shared<controlflow::analysis::tables::MergedClass>(std::move(found));
    if (found.size() == 1)
        return found.front();
    return library_ ? library_->GetClass(name) : nullptr;
}

CorpusTables::CorpusTables() {
    library::InstallSemanticModelHooks();
    std::shared_ptr<const library::LibraryNode> standard;
    if (library::LibraryNodesProvider::Instance().TryGetBook(u"", standard))
        library_ = standard;
}

void CorpusTables::Add(std::shared_ptr<AstSourceUnit> unit, const std::set<std::u16string>& wanted) {
    AttachProject(*this, unit, project_);
    auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit));
    // A unit without a root node is dropped here and never reaches units_.
    if (!root)
        return;
    for (const auto& type : root->Types()) {
        std::u16string key = Lower(type->QualifiedName().WithFullyQualified(true).ToString());
        // The key is compared as it stands, so an entry of `wanted` with a capital letter can
        // never match.
        if (wanted.count(key) && !types_.count(key))
            types_.emplace(key, root->Share<TypeNode>(type.get()));
    }
    // The move comes last because the project and the root above are both taken from `unit`.
    units_.push_back(std::move(unit));
}

std::shared_ptr<const tables::ITableType> CorpusTables::GetClass(const syntax::QualifiedName& name) const {
    // Unlike SnippetTables, this finds one declaration by key and never merges; a later duplicate
    // was already left out by Add.
    auto found = types_.find(Lower(name.WithFullyQualified(true).ToString()));
    if (found != types_.end())
        return found->second;
    return library_ ? library_->GetClass(name) : nullptr;
}

std::shared_ptr<const TypeNode> CorpusTables::Find(std::u16string_view name) const {
    // The name goes through the same ToString and Lower steps as the keys in Add. There is no
    // fallback to the library here, so null means the name was not indexed.
    auto found = types_.find(Lower(syntax::QualifiedName::Parse(name, true).ToString()));
    return found == types_.end() ? nullptr : found->second;
}

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Letters outside A to Z, accented ones
    // included, stay as they are.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c | 0x20);
    return lower;
}

std::vector<Reported> ToReported(const std::u16string& code,
                                 const controlflow::analysis::helpers::CommonErrorSink& sink) {
    std::vector<Reported> result;
    for (const auto& error : sink.Errors()) {
        Reported r;
        r.Code = error.Info()->Code();
        r.Text = quorvale::text::Utf16ToUtf8(error.ToString());
        const syntax::Span span = error.Span();
        // An invalid span, or one that ends past `code`, leaves Line at 0 and Marked empty, but
        // the row is still reported.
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
    // make_shared matters here: with tables on the stack, Add would leave the unit without a
    // project.
    auto tables = std::make_shared<SnippetTables>();
    tables->Add(code);
    controlflow::analysis::helpers::CommonErrorSink sink;
    TypeAnalysis analysis(tables, true, &sink);
    for (const TypeNode* type : tables->Types())
        analysis.Analyse(*type);
    return ToReported(code, sink);
}

namespace {

// Gathers the doc blocks of a tree in visiting order. The pointers belong to the tree, so the
// tables holding the unit must outlive them.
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
