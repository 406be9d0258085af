// Source declarations of the PHP libraries' corpus as manual entries: every
// type serializes, and the stub writer's JSON read back by the strict book
// reader gives the same entry. Polyfills of the corpus against the books a
// project gets by default.
#include "../OracleAvailability.h"
#include "../nodes/DeclNodesSupport.h"
#include "../nodes/FakeProjects.h"

#include "library/manual/ManualProvider.h"
#include "library/manual/model/ContentJsonContext.h"
#include "library/manual/model/JsonException.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/serialization/SerializableModelExtensions.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <set>

using namespace quorvale::php;
namespace mm = quorvale::php::manual::model;
using library::serialization::SerializableModelExtensions;

namespace {

// Runs two checks over the PHP files of a local corpus. One turns each declared type into a manual
// entry, writes it as JSON and reads it back, expecting an equal entry. The other gathers the
// function names of the default books, finds the corpus functions guarded by a function_exists
// test and expects IsPolyfill to hold for exactly those that a book declares. Both collect their
// failures while the corpus is walked and report at most ten at the end.
std::string Lower(std::string text) {
    // Only the ASCII letters move, as 'A' (65) to 'a' (97), which is how PHP compares function
    // names; bytes of multi-byte characters lie outside the range and stay.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

} // namespace

TEST(SourceModelSerializationOracleTest, EveryCorpusTypeRoundTripsThroughTheStubWriterAndTheBookReader) {
    std::size_t types = 0;
    std::vector<std::string> failures;
    const std::size_t files =
        nodes::testing::ForEachLibraryCorpusFile([&](const std::string& file, const std::string&, const auto& unit) {
            for (const auto& type : nodes::GlobalCodeNode::GetNode(*unit->Ast()).Types()) {
                ++types;
                mm::Content content;
                try {
                    content.Types = std::vector<mm::Type>{SerializableModelExtensions::Serialize(*type)};
                } catch (const std::exception& error) {
                    // Nothing was built that could be written, so the type is noted and the walk
                    // goes on to the next one.
                    failures.push_back(file + ": serializing " + quorvale::text::Utf16ToUtf8(type->Name().View()) +
                                       ": " + error.what());
                    continue;
                }
                const std::string json = library::LibraryNodeContentContext::Write(content);
                try {
                    // An empty result counts as a failure just as a changed entry does. JSON that
                    // the reader refuses with its own exception is recorded by the handler below.
                    const std::optional<mm::Content> back = mm::ContentJsonContext::Default().Read(json);
                    if (!back || !(*back == content))
                        failures.push_back(file + ": " + quorvale::text::Utf16ToUtf8(type->Name().View()) +
                                           " reads back changed: " + json.substr(0, 400));
                } catch (const mm::JsonException& error) {
                    failures.push_back(file + ": " + error.what() + " in " + json.substr(0, 400));
                }
            }
        });
    if (files == 0)
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share/php");
    std::cout << files << " files, " << types << " types, " << failures.size() << " failures\n";
    for (std::size_t i = 0; i < failures.size() && i < 10; ++i)
        ADD_FAILURE() << failures[i];
}

TEST(SourceModelSerializationOracleTest, PolyfillsAreExactlyTheFunctionsTheDefaultBooksDeclare) {
    // The functions of the default books, read from the books themselves.
    std::set<std::string> declared;
    for (std::u16string_view book : library::ManualNodes::DefaultBooks())
        if (auto content = manual::ManualProvider::GetManual(book); content && content->Functions)
            for (const mm::Function& function : *content->Functions)
                if (function.Name)
                    declared.insert(Lower(quorvale::text::Utf16ToUtf8(*function.Name)));
    // With an empty set every guarded function would be expected to be no polyfill, so the
    // comparison would prove little.
    ASSERT_FALSE(declared.empty()) << "the default books declare no function";

    nodes::project::ReferenceList references;
    std::vector<std::shared_ptr<const library::LibraryNode>> books =
        library::ManualNodes::GetBookNodes(library::ManualNodes::DefaultBooks());
    // Each book becomes the tables of a project of its own, and the tested project refers to
    // these, which puts the book functions within reach of IsPolyfill.
    for (const auto& book : books)
        references.push_back(std::make_shared<nodes::testing::FakeProject>(
            std::nullopt, std::static_pointer_cast<const nodes::tables::ITables>(book)));

    // Takes the name from text such as if (!function_exists('str_contains')), with any spacing but
    // single quotes only; a guard written with double quotes is not matched.
    const std::regex guard(R"(if\s*\(\s*!\s*function_exists\s*\(\s*'([A-Za-z0-9_\\]+)'\s*\)\s*\))");
    std::size_t checked = 0, polyfills = 0;
    std::vector<std::string> mismatches;
    auto tables = std::make_shared<nodes::testing::ParsedFiles>();
    auto project = std::make_shared<nodes::testing::FakeProject>(std::nullopt, tables);
    project->SetReferences(references);
    const std::size_t files = nodes::testing::ForEachLibraryCorpusFile([&](const std::string& file,
                                                                           const std::string& bytes, const auto& unit) {
        std::set<std::string> guarded;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), guard); it != std::sregex_iterator(); ++it)
            guarded.insert(Lower((*it)[1].str()));
        if (guarded.empty())
            return;
        // Attached for the IsPolyfill calls and taken off again before the callback returns; files
        // without a guard have already left above.
        unit->SetProject(project);
        for (const auto& function : nodes::GlobalCodeNode::GetNode(*unit->Ast()).Functions()) {
            const std::string name = Lower(quorvale::text::Utf16ToUtf8(function->QualifiedName().ToString()));
            // The guards come from raw text, so the declaration has to be conditional as well as
            // named by one of them.
            if (!function->Declaration().IsConditional() || !guarded.count(name))
                continue;
            ++checked;
            // Books are asked for the last part of the name: "a\str_contains" gives
            // "str_contains", and a name without backslash is kept whole.
            const std::string simple = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
            const bool expected = declared.count(simple) > 0;
            const bool actual = nodes::NodeHelpers::IsPolyfill(*function);
            polyfills += actual;
            if (expected != actual)
                mismatches.push_back(file + ": " + name + (expected ? " is declared by a book" : " is no book's"));
        }
        unit->SetProject(nullptr);
    });
    if (files == 0)
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share/php");
    std::cout << checked << " guarded functions, " << polyfills << " polyfills, " << mismatches.size()
              << " mismatches\n";
    // A corpus without one guarded function would otherwise pass with nothing compared.
    EXPECT_GT(checked, 0u);
    for (std::size_t i = 0; i < mismatches.size() && i < 10; ++i)
        ADD_FAILURE() << mismatches[i];
}
