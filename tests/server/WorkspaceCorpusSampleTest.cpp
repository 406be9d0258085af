// Real files indexed through the workspace project's queues: a file read
// from disk keeps only its tree, line table and mapping, so every text its
// declarations give later (names, summaries, doc comments, headers, type
// and value texts, positions) must come from what the unit kept. The
// address-sanitiser build runs this, so a view into a dropped text fails
// there; everywhere the texts must equal those of a unit that kept its text.
#include "CorpusFiles.h"
#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "nodes/ConstantNode.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNode.h"
#include "project/tables/FileDeclarations.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/EncodingHelper.h"
#include "syntax/IDocBlock.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;
using quorvale::php::nodes::FunctionHelpers;
using quorvale::php::nodes::GlobalCodeNode;
using quorvale::php::nodes::INode;
using quorvale::php::nodes::NodeHelpers;

namespace {

std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// About twenty files with declarations and doc comments, one from each
// twentieth of the sorted corpus, so that several libraries and the
// applications are met.
std::vector<std::string> Sample() {
    const std::vector<std::string> files = quorvale::testing::CorpusFiles();
    constexpr std::size_t parts = 20, tries = 50;
    std::vector<std::string> sample;
    for (std::size_t part = 0; part < parts && !files.empty(); ++part) {
        // Multiplying before dividing spreads the starts evenly: with 1000 files, part 3 starts at
        // 3 * 1000 / 20 = 150. With 10 files, parts 0 and 1 both start at 0, so one file can be
        // picked twice.
        const std::size_t first = part * files.size() / parts;
        for (std::size_t i = first; i < files.size() && i < first + tries; ++i) {
            const std::string bytes = ReadBytes(files[i]);
            // The tests on the bytes are plain text searches, so a match inside a string or
            // comment counts too. The limit of 128 KiB keeps the two parses of each picked file
            // short.
            if (bytes.size() <= 128 * 1024 && bytes.find("/**") != std::string::npos &&
                (bytes.find("class ") != std::string::npos || bytes.find("function ") != std::string::npos)) {
                sample.push_back(files[i]);
                break;
            }
        }
    }
    return sample;
}

// Writes what the declarations of a tree say into one stream, so that two trees can be compared as
// two strings. Both trees must be read by this same class: any change to the order or format then
// applies to both sides.
class Reader {
public:
    std::ostringstream Out;

    void File(const GlobalCodeNode& root) {
        for (const auto& type : root.Types()) {
            Node(*type);
            for (const auto& method : type->Methods())
                Node(*method);
            for (const auto& field : type->Fields())
                Node(*field);
            for (const auto& constant : type->Constants())
                Node(*constant);
        }
        for (const auto& function : root.Functions())
            Node(*function);
        for (const auto& constant : root.Constants())
            Node(*constant);
    }

private:
    void Node(const INode& node) {
        ++Count;
        // The kind goes out as its number, so two nodes with equal texts but different kinds still
        // make the outputs differ.
        Out << "node " << Utf8(node.Name().View()) << " | " << Utf8(node.Summary().View()) << " | "
            << static_cast<int>(node.Kind());
        if (const auto* withSpan = node.AsNodeWithSpan())
            if (auto span = withSpan->NodeSpan()) {
                auto range = span->RangeInFile();
                Out << " @" << range.StartLine << ':' << range.StartColumn << '-' << range.EndLine << ':'
                    << range.EndColumn;
            }
        // A header that cannot be made prints "-", which keeps it apart from an empty one.
        Out << "\n  header " << Utf8(NodeHelpers::ConstructNodeHeader(node, true, nullptr, nullptr).value_or(u"-"));
        quorvale::text::SharedString summary;
        // Both trees are asked without a project, because the tree that KeptTexts builds belongs
        // to none and the answers have to be comparable.
        if (NodeHelpers::TryResolveSummary(&node, static_cast<const quorvale::php::nodes::project::IProject*>(nullptr),
                                           summary))
            Out << "\n  summary " << Utf8(summary.View());
        if (const auto* withDoc = node.AsNodeWithDocBlock())
            if (const auto* block = withDoc->DocBlock()) {
                std::u16string text;
                // The operands of << are evaluated from left to right since C++17, so HasSummary
                // has filled the text before Utf8 reads it. Splitting or reordering this line must
                // keep that order.
                Out << "\n  doc " << block->HasSummary(text) << ' ' << Utf8(text);
                for (const auto* entry = block->GetEntries(); entry; entry = entry->Next())
                    Out << "\n    " << Utf8(entry->ToString());
            }
        if (const auto* typed = node.AsNodeWithTypeString())
            Out << "\n  type " << Utf8(typed->TypeString().View());
        if (const auto* variable = node.AsVariable())
            Out << "\n  var " << Utf8(variable->VariableKeyword().View()) << " = "
                << Utf8(variable->InitialValue().View());
        if (const auto* constant = node.AsConstant())
            Out << "\n  const " << Utf8(constant->KnownType().View()) << " = " << Utf8(constant->KnownValue().View());
        if (const auto* function = node.AsFunction())
            Function(*function);
        Out << '\n';
    }

    void Function(const quorvale::php::nodes::IFunctionNode& function) {
        using quorvale::php::nodes::TypeHintSources;
        // The options ask for as much of the header as they can, so that more of the stored texts
        // are read and compared.
        FunctionHelpers::HeaderOptions options;
        options.ModifierMask = 0xffff;
        options.ShowPublic = true;
        options.IncludeTemplateArguments = true;
        Out << "\n  fn " << Utf8(FunctionHelpers::HeaderString(function, options));
        Out << "\n  returns "
            << Utf8(function.GetReturnType(TypeHintSources::TypeHint | TypeHintSources::PhpDoc).ToString()) << " | "
            << Utf8(function.ReturnSummary().View());
        for (int32_t i = 0; i < function.ParamsCount(); ++i)
            Out << "\n  param " << Utf8(function.GetParameterName(i).View()) << ' '
                << Utf8(function.GetParameterType(i, TypeHintSources::TypeHint | TypeHintSources::PhpDoc).ToString())
                << " = " << Utf8(function.GetParameterInitValue(i).View()) << " | "
                << Utf8(function.GetParameterSummary(i).View());
        // The generated comment is built from the function's parts rather than copied from the
        // source, so it reads the stored texts once more by another path.
        std::vector<std::u16string> lines;
        FunctionHelpers::GenerateDocComment(function, lines, u"  ", nullptr);
        for (const auto& line : lines)
            Out << "\n  " << Utf8(line);
    }

public:
    // Counts the nodes visited, so that the test can tell a real comparison from one of two empty
    // outputs.
    std::size_t Count = 0;
};

/// The texts of a unit that keeps its text: the same file parsed apart from
/// any project, the way the read queue parses it.
std::string KeptTexts(WorkspaceProject& project, const std::u16string& uri, const std::string& bytes) {
    // The steps build on one another: the detected text decides the language features, and text
    // and features make the document from which the unit is parsed. These locals live until the
    // texts have been written out, so nothing read below has lost its source.
    std::u16string text;
    quorvale::languageserver::utils::EncodingHelper::DetectEncoding(
        uri, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);
    const auto features = project.GuessLanguageFeatures(text);
    auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, text, 0);
    auto document = std::make_shared<PhpTextDocument>(nullptr, quorvale::languageserver::textdocument::ClientUri(uri),
                                                      std::move(snapshot), features, VersionStamp::Now(-1));
    auto unit = std::make_shared<PhpSourceUnit>(*document);
    std::vector<quorvale::php::controlflow::analysis::errors::CommonError> errors;
    // What Reader writes is empty or begins with "node", so this answer equals no output of it: a
    // file that has a node in the project but fails to parse here makes the comparison fail.
    if (!unit->ParseUnit(false, errors))
        return "no tree";
    auto node = GlobalCodeNode::GetNode(std::static_pointer_cast<const quorvale::php::syntax::CodeSourceUnit>(unit));
    // The counterpart of the check in the test below: this side must still have its text, or two
    // units without text would be compared with each other.
    EXPECT_TRUE(unit->HasCode());
    Reader reader;
    reader.File(*node);
    return reader.Out.str();
}

TEST(WorkspaceCorpusSampleTest, DeclarationTextsOfIndexedFilesOutliveTheirSourceText) {
    const std::vector<std::string> sample = Sample();
    // What the corpus holds depends on the machine, so too small a sample skips the test instead
    // of failing it.
    if (sample.size() < 10)
        GTEST_SKIP() << "no corpus under /usr/share";
    WorkspaceTempTree tree("corpus");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // The index in front keeps the copies apart when two libraries have a file of the same
        // name, since copy_file reports an error if the target exists.
        names.push_back(std::to_string(i) + "-" + std::filesystem::path(sample[i]).filename().string());
        std::filesystem::copy_file(sample[i], tree.root / names.back());
    }
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    WorkspaceProject& project = s.server.RootProject();
    // Initialize starts the load and draining runs the queues to their end. The assertion below
    // makes sure that no read or parse is still to come when the nodes are fetched.
    s.DrainQueues();
    ASSERT_EQ(project.PendingLoadCount(), 0);
    // Files that do not parse have no node, so a quarter may be lacking: 20 files need 20 * 3 / 4
    // = 15 nodes. The loop below skips those without one.
    EXPECT_GE(project.NodeCount(), sample.size() * 3 / 4);

    std::size_t declarations = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        SCOPED_TRACE(sample[i]);
        const std::u16string uri = tree.Uri16(names[i]);
        auto node = project.GetNode(uri);
        if (!node)
            continue;
        auto root = quorvale::php::nodes::project::containers::FileDeclarations::Tree(node);
        ASSERT_NE(root, nullptr);
        // The unit is a bare pointer into the tree, so root has to stay in scope as long as it is
        // used.
        const auto* unit = dynamic_cast<const PhpSourceUnit*>(root->Root().SourceUnit());
        ASSERT_NE(unit, nullptr);
        // The texts are gone before anything below reads them.
        EXPECT_FALSE(unit->HasCode());
        EXPECT_EQ(unit->TextSnapshot(), nullptr);
        EXPECT_EQ(unit->Document(), nullptr);
        Reader reader;
        reader.File(*root);
        declarations += reader.Count;
        // The second parse takes the bytes of the original file but the URI of the copy, so a text
        // that depends on the URI comes out the same on both sides.
        EXPECT_EQ(reader.Out.str(), KeptTexts(project, uri, ReadBytes(sample[i])));
    }
    // Guards against an empty success: if the trees held no declarations, the comparisons above
    // would match without testing anything.
    EXPECT_GT(declarations, sample.size());
    RecordProperty("Declarations", std::to_string(declarations));
}

} // namespace
