// Where the declarations of package stubs are: their package's files (or the
// phar archives they came from), else generated sources, and their help
// links.
#include "GeneratedSourcesSupport.h"

#include "library/nodes/ComposerNodesLocation.h"
#include "library/nodes/LibraryNodeSpan.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/LibraryNodeContent.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace quorvale::php::library {
namespace {

using testing::FakeDeclaration;
using testing::GeneratedSourcesRoot;
namespace fs = std::filesystem;

// Builds libraries of stub declarations and checks where each declaration says it can be opened.
// The first two tests drive the package location directly, one through fake declarations with
// chosen links and one through the path joining alone. The fixture tests send links through the
// provider's merge, then compare the spans with package paths or with the generated files on disk,
// and check the help addresses. Lines and columns in generated files count from zero.
std::string U8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

TEST(ComposerNodesLocation, PointsIntoThePackageFileOfTheFirstLink) {
    struct Row {
        std::u16string folder;
        std::optional<std::u16string> memberLink, typeLink;
        std::optional<std::string> file; // none: a generated span
        int32_t line;
    } rows[] = {
        {u"/pkg", u"src/A.php#12", std::nullopt, "/pkg/src/A.php", 12},
        {u"/pkg/", u"src/A.php# 12 ", std::nullopt, "/pkg/src/A.php", 12},
        {u"", u"src/A.php#3", std::nullopt, "src/A.php", 3},
        {u"/pkg", u"lib\\tools.phar/src\\C.php#5", std::nullopt, "phar:///pkg/lib/tools.phar/src/C.php", 5},
        {u"", u"tools.phar/C.php", std::nullopt, "phar://tools.phar/C.php", 0},
        // A member without link opens its type's file; its own anchor counts
        // unless it is negative.
        {u"/pkg", std::nullopt, u"src/T.php#9", "/pkg/src/T.php", 0},
        {u"/pkg", u"#-1", u"src/T.php#9", "/pkg/src/T.php", 9},
        {u"/pkg", u"#7", u"src/T.php", "/pkg/src/T.php", 7},
        {u"/pkg", u"#-1", u"src/T.php#-2", "/pkg/src/T.php", 0},
        {u"/pkg", u"#4", std::nullopt, std::nullopt, 0},
        {u"/pkg", std::nullopt, std::nullopt, std::nullopt, 0},
    };
    // In the row with member "#-1" and type "src/T.php#9" the member's anchor is negative, so the
    // type's 9 is taken; with no member link at all the line is 0, not 9. An anchor without any
    // file, as "#4" under a type without link, leaves only the generated span.
    for (const Row& row : rows) {
        auto location = std::make_shared<const ComposerNodesLocation>(row.folder);
        auto library = std::make_shared<LibraryNode>(u"vendor/package", u"en", location);
        // The member is a child of the type, because a member whose own link names no file finds
        // it through its parent.
        const auto* type =
            library->New<FakeDeclaration>(library.get(), u"T", std::vector<std::u16string>{}, 0, row.typeLink);
        const auto* member =
            library->New<FakeDeclaration>(type, u"m", std::vector<std::u16string>{}, 0, row.memberLink);
        std::string label =
            U8(row.folder) + " " + U8(row.memberLink.value_or(u"-")) + " " + U8(row.typeLink.value_or(u"-"));
        // Held during the second request below: two live objects cannot share an address, so
        // unequal pointers prove that a new span was made.
        auto span = member->NodeSpan();
        ASSERT_NE(span, nullptr) << label;
        // Each question makes a new span.
        EXPECT_NE(member->NodeSpan(), span) << label;
        if (!row.file) {
            EXPECT_TRUE(span->IsPseudoCode()) << label;
            continue;
        }
        EXPECT_FALSE(span->IsPseudoCode()) << label;
        EXPECT_EQ(U8(span->FileName().View()), *row.file) << label;
        EXPECT_EQ(span->Position(), (syntax::ShortPosition{row.line, 0})) << label;
        EXPECT_EQ(span->RangeInFile(), nodes::PositionRange(row.line, 0, row.line, 0)) << label;
        EXPECT_EQ(type->Calls() + member->Calls(), 0) << label;
    }
}

TEST(ComposerNodesLocation, JoinsLinksToThePackageFolder) {
    struct Row {
        std::u16string folder, link;
        std::string path;
    } rows[] = {
        {u"/pkg", u"src/A.php", "/pkg/src/A.php"},
        {u"/pkg/", u"src/A.php", "/pkg/src/A.php"},
        {u"", u"src/A.php", "src/A.php"},
        {u"/pkg", u"/abs/B.php", "/abs/B.php"},
        {u"/pkg", u"lib\\tools.phar/src\\C.php", "phar:///pkg/lib/tools.phar/src/C.php"},
        {u"/pkg", u"lib/tools.phar", "/pkg/lib/tools.phar"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(U8(ComposerNodesLocation::ResolveLink(row.folder, row.link)), row.path) << U8(row.link);
}

// Stubs merged by the provider take the package folder's location.
class MergedStubs : public ::testing::Test {
protected:
    static std::shared_ptr<const LibraryNodeContent> Content() {
        auto content = std::make_shared<LibraryNodeContent>();
        // This entry has both a link and a see-also id that is no address, so it opens a package
        // file yet has no help link; the other function is the reverse.
        manual::model::Function linked;
        linked.Name = u"linked";
        linked.Uri = u"src/functions.php#12";
        linked.SeeAlso = u"function.strlen";
        manual::model::Function unlinked;
        unlinked.Name = u"unlinked";
        unlinked.SeeAlso = u"HTTPS://Example.ORG/Doc";
        content->Functions = std::vector{linked, unlinked};
        manual::model::Type type;
        type.Name = u"Foo\\Bar";
        manual::model::Function method;
        method.Name = u"m";
        type.Methods = std::vector{method};
        content->Types = std::vector{type};
        return content;
    }

    // The caller must keep the returned library as long as it uses nodes taken from it, since
    // Function hands out references into it.
    std::shared_ptr<const LibraryNodeFromContent> Merge(std::u16string_view folder) const {
        std::shared_ptr<const LibraryNodeContent> contents[] = {Content()};
        return provider_.Merge(contents, u"vendor/package", folder, nullptr);
    }

    static const nodes::IFunctionNode& Function(const LibraryNode& library, std::u16string_view name) {
        for (const nodes::IFunctionNode* function : library.Functions())
            if (function->Name().View() == name)
                return *function;
        // A reference cannot stand for a missing function, so a wrong name ends the test here with
        // that name in the message.
        throw std::runtime_error("no function " + U8(name));
    }

    LibraryNodesProvider provider_;
};

TEST_F(MergedStubs, LinkedDeclarationsOpenThePackageFile) {
    auto library = Merge(u"/work/vendor/vendor/package");
    auto span = Function(*library, u"linked").AsNodeWithSpan()->NodeSpan();
    ASSERT_NE(span, nullptr);
    EXPECT_FALSE(span->IsPseudoCode());
    EXPECT_EQ(U8(span->FileName().View()), "/work/vendor/vendor/package/src/functions.php");
    EXPECT_EQ(span->Position(), (syntax::ShortPosition{12, 0}));

    // Without a package folder the link stands alone.
    auto alone = Function(*Merge(u""), u"linked").AsNodeWithSpan()->NodeSpan();
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(U8(alone->FileName().View()), "src/functions.php");
}

TEST_F(MergedStubs, OthersOpenTheirTypesGeneratedFile) {
    GeneratedSourcesRoot root;
    auto library = Merge(u"/pkg");
    auto function = Function(*library, u"unlinked").AsNodeWithSpan()->NodeSpan();
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->IsPseudoCode());
    fs::path folder = root.Metadata() / U8(GeneratedSourcesFolder::LibraryFolderName(u"vendor/package"));
    EXPECT_EQ(U8(function->FileName().View()), (folder / "unlinked.php").string());
    EXPECT_EQ(testing::ReadBytes(folder / "unlinked.php"),
              "\xEF\xBB\xBF<?php // Generated code\n\n/**\n */\nfunction unlinked() { /* function body is hidden */ }");
    EXPECT_EQ(function->Position(), (syntax::ShortPosition{4, 0}));

    ASSERT_EQ(library->Types().size(), 1u);
    const nodes::ITypeNode& type = *library->Types()[0];
    auto methods = type.Methods();
    ASSERT_EQ(methods.size(), 1u);
    auto typeSpan = type.AsNodeWithSpan()->NodeSpan();
    auto methodSpan = methods[0]->AsNodeWithSpan()->NodeSpan();
    ASSERT_NE(typeSpan, nullptr);
    ASSERT_NE(methodSpan, nullptr);
    // The backslash of Foo\Bar becomes a dot in the file name, and the method shares its type's
    // file rather than getting one of its own.
    EXPECT_EQ(U8(methodSpan->FileName().View()), (folder / "Foo.Bar.php").string());
    EXPECT_EQ(methodSpan->FileName(), typeSpan->FileName());

    // The method's own line in its type's file, at its indentation.
    std::string text = testing::ReadBytes(folder / "Foo.Bar.php");
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF<?php // Generated code\n\n", 0), 0u) << text;
    std::vector<std::string> lines;
    // Splitting starts at 3 to skip the three bytes of the byte order mark. The last piece may
    // have no newline, so it is added before the loop ends.
    for (std::size_t start = 3;;) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    auto isMethod = [](const std::string& line) { return line.find("function m(") != std::string::npos; };
    auto method = std::find_if(lines.begin(), lines.end(), isMethod);
    ASSERT_NE(method, lines.end()) << text;
    // The index in lines is the zero-based line number. Column 1 is the place after the single tab
    // that the next check asks for.
    EXPECT_EQ(methodSpan->Position(), (syntax::ShortPosition{static_cast<int32_t>(method - lines.begin()), 1})) << text;
    EXPECT_EQ(method->rfind("\tfunction m(", 0), 0u) << text;
    auto isType = [](const std::string& line) { return line.rfind("class Bar", 0) == 0; };
    auto typeLine = std::find_if(lines.begin(), lines.end(), isType);
    ASSERT_NE(typeLine, lines.end()) << text;
    EXPECT_EQ(typeSpan->Position(), (syntax::ShortPosition{static_cast<int32_t>(typeLine - lines.begin()), 0}));
}

TEST_F(MergedStubs, HelpLinksAreAbsoluteSeeAlsoAddressesOnly) {
    auto library = Merge(u"/pkg");
    EXPECT_TRUE(Function(*library, u"linked").AsNodeWithHelp()->F1HelpUrl().IsNull());
    // Scheme and host are lowercased while the path keeps its case, so "Doc" stays as written.
    EXPECT_EQ(U8(Function(*library, u"unlinked").AsNodeWithHelp()->F1HelpUrl().View()), "https://example.org/Doc");
}

} // namespace
} // namespace quorvale::php::library
