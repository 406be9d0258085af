// A search split into pieces on the shared pool joins to exactly what one
// walk of the file list finds, in the same order: over a double finder that
// answers fixed references per file, and over the real type finder whose
// pieces each ask a class graph of their own thread; 500 corpus files.
#include "services/NodeUtils.h"

#include "../flow/FlowTestSupport.h"
#include "OracleAvailability.h"
#include "PlainTextSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindReferenceVisitor.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvale::languageserver::protocol::NodeKind;
using quorvale::languageserver::utils::NodeUtils;
using quorvale::php::controlflow::analysis::testing::FlowProject;
namespace nodes = quorvale::php::nodes;
namespace refactoring = quorvale::php::refactoring;
namespace ast = quorvale::php::syntax::ast;

// Each `new` expression of a file is a reference, in the order written.
class NewCollector final : public quorvale::php::syntax::TreeVisitor {
public:
    // Keeps a reference to the caller's vector, which must outlive the collector, and appends to
    // it, so one list can run through many files.
    NewCollector(std::shared_ptr<const nodes::GlobalCodeNode> file, std::vector<refactoring::NodeReference>& found)
        : file_(std::move(file)), found_(found) {}
    void VisitNewEx(ast::NewEx& x) override {
        // Recording comes before the descent: `new A(new B)` gives A, then B. Without the base
        // call the inner `new` would not be reached.
        found_.emplace_back(file_, &x, nullptr, refactoring::NodeReference::IsDefiniteFlag, x.Span());
        TreeVisitor::VisitNewEx(x);
    }

private:
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::vector<refactoring::NodeReference>& found_;
};

// Leaves the type provider and the element unread, so the answer depends only on the files and
// their order. Pieces of one list, joined in their order, must then give the same references as
// the whole list.
std::vector<refactoring::NodeReference> DoubleSearch(refactoring::visitors::FileSequence files,
                                                     const refactoring::ITypeProvider*,
                                                     const quorvale::php::codesense::parser::INodeInfo*) {
    std::vector<refactoring::NodeReference> found;
    for (const auto& file : files)
        if (auto parsed = refactoring::visitors::FindReferenceVisitor::ParsedFile(file)) {
            NewCollector collector(parsed, found);
            // The visitor takes a tree it may change; the collector only reads it, so the cast
            // alters nothing.
            collector.VisitElement(const_cast<ast::GlobalCode*>(&parsed->Root()));
        }
    return found;
}

using Places = std::vector<std::pair<const void*, int32_t>>;

// Two references count as the same place when file object and start offset agree. File pointers
// can be compared because the searches run over one project.
Places PlacesOf(const std::vector<refactoring::NodeReference>& references) {
    Places places;
    for (const auto& reference : references)
        places.emplace_back(reference.File().get(), reference.Span().Start());
    return places;
}

TEST(NodeUtilsReferencesConcurrencyTest, PiecesJoinToTheSequentialWalk) {
    const std::vector<std::string> paths =
        quorvale::languageserver::services::testing::EvenSample("/usr/share/php", 500);
    if (paths.size() < 500)
        QV_SKIP_OR_FAIL_UNDER_CI("corpus unavailable", "fewer than 500 PHP files under /usr/share/php");
    auto project = FlowProject::Create();
    std::shared_ptr<const nodes::GlobalCodeNode> first;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The project can end up with fewer files than were sampled, since text that is not UTF-8
        // is left out.
        if (!quorvale::text::IsValidUtf8(bytes))
            continue;
        auto file = project->Add(quorvale::text::Utf8ToUtf16(path), quorvale::text::Utf8ToUtf16(bytes));
        if (!first)
            first = file;
    }
    ASSERT_TRUE(first);
    const std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files = project->Files();

    // The double stands for the field finder in this process.
    refactoring::RefactoringFactory::Register(NodeKind::Field, &DoubleSearch);
    // The kind leads to the double, which does not look at the name. Both elements belong to the
    // first file that was added.
    const refactoring::implementation::NodeInfo field(first, nullptr, u"anything", {}, NodeKind::Field,
                                                      quorvale::php::syntax::Span::Invalid());
    // Called directly, past NodeUtils, over the project's own file order: this is the list the
    // split searches have to reproduce.
    const Places sequential = PlacesOf(DoubleSearch(files, nullptr, &field));
    // Guards against empty or tiny lists, which could match however the pieces were joined.
    ASSERT_GT(sequential.size(), 500u);

    // A class most files name.
    const refactoring::implementation::NodeInfo type(first, nullptr, u"Exception", {}, NodeKind::Type,
                                                     quorvale::php::syntax::Span::Invalid());
    NodeUtils::ReferenceSearch search;
    search.Project = project.get();
    // Taken before the loop sets `Chunks`, so this search runs with the default.
    const Places walked = PlacesOf(NodeUtils::ResolveReferences(search, type, NodeUtils::ProjectScope));
    ASSERT_GT(walked.size(), 20u);

    // The counts include 7, which does not divide a list of 500 files evenly (71 each, 3 left
    // over). The vectors are compared element by element, so a piece joined out of order fails.
    for (std::size_t chunks : {2u, 7u, 16u, 64u}) {
        search.Chunks = chunks;
        EXPECT_EQ(PlacesOf(NodeUtils::ResolveReferences(search, field, NodeUtils::ProjectScope)), sequential)
            << chunks << " pieces";
        EXPECT_EQ(PlacesOf(NodeUtils::ResolveReferences(search, type, NodeUtils::ProjectScope)), walked)
            << chunks << " pieces";
    }
}

} // namespace
