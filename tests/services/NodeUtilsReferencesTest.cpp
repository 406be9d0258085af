// The references of the element at a caret and of a known element: the
// scopes' files, excluded files, loop keywords, constructors with the `new`
// expressions of their class, implementations, and the references' places.
#include "services/NodeUtils.h"

#include "../flow/FlowTestSupport.h"
#include "PlainTextSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using quorvale::languageserver::utils::NodeUtils;
using quorvale::php::controlflow::analysis::testing::FlowProject;
using quorvale::text::Utf16ToUtf8;
namespace nodes = quorvale::php::nodes;
namespace refactoring = quorvale::php::refactoring;

/// A project of files, one of them holding the caret ("$0"), with the
/// element and reference searches registered as the server registers them.
class ReferenceFixture {
public:
    // Runs for each fixture, and tests build several, so the registrations have to bear being
    // repeated.
    ReferenceFixture() {
        refactoring::visitors::RegisterMemberSearches();
        refactoring::visitors::RegisterKeywordAndLabelSearches();
        project_ = FlowProject::Create();
    }

    // The marker is cut out before the text is stored and parsed, so the spans of the tree fit the
    // text that Describe cuts from. The last file added with a marker holds the caret; a file
    // without one leaves it where it was.
    void Add(const std::u16string& path, std::u16string code) {
        const auto at = code.find(u"$0");
        if (at != std::u16string::npos) {
            code.erase(at, 2);
            caret_ = static_cast<int32_t>(at);
            caretPath_ = path;
        }
        codes_[path] = code;
        files_[path] = project_->Add(path, code);
    }

    // A file with a marker must have been added before, else the lookup of the empty path throws.
    NodeUtils::ElementRequest Request(int32_t flags = 1) {
        const std::u16string& code = codes_.at(caretPath_);
        // The request carries a bare pointer to this object, so the fixture owns it. The next call
        // replaces it, so a request should be used before another is made.
        lines_ = std::make_shared<quorvale::languageserver::services::testing::PlainText>(
            std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(quorvale::php::syntax::LineBreaks::Create(code)));
        NodeUtils::ElementRequest request;
        request.File = files_.at(caretPath_);
        request.Mapping = lines_.get();
        const std::u16string before = code.substr(0, static_cast<std::size_t>(caret_));
        const auto lineStart = before.rfind(u'\n');
        request.Position.Line = static_cast<int32_t>(std::count(before.begin(), before.end(), u'\n'));
        request.Position.Character =
            static_cast<int32_t>(lineStart == std::u16string::npos ? before.size() : before.size() - lineStart - 1);
        // 1 resolves an alias to what it names, 0 keeps the alias itself;
        // FilterAndAliasFlagDecideTheElement relies on both.
        request.Flags = flags;
        return request;
    }

    // Only the project is set, by a bare pointer, so the fixture must outlive the search. Tests
    // that exclude files or split the work change their own copy.
    NodeUtils::ReferenceSearch Search() const {
        NodeUtils::ReferenceSearch search;
        search.Project = project_.get();
        return search;
    }

    /// "file:text" per reference, "text" the code at its span; "!" marks a
    /// possible reference. Grouped by file name (the project keeps its own
    /// order of files), in the order found within a file.
    std::vector<std::string> Describe(const std::vector<NodeUtils::NodeReference>& references) const {
        std::vector<std::string> found;
        for (const auto& reference : references) {
            const std::u16string path(reference.File()->FilePath().View());
            // Throws for a file that was not added through the fixture, so a stray reference fails
            // the test.
            const std::u16string& code = codes_.at(path);
            const auto span = reference.Span();
            // The part after the last slash names the file: "/proj/main.php" with a span over A
            // gives "main.php:A".
            std::string text = Utf16ToUtf8(path.substr(path.rfind(u'/') + 1)) + ":" +
                               Utf16ToUtf8(code.substr(static_cast<std::size_t>(span.Start()),
                                                       static_cast<std::size_t>(span.Length())));
            if (!reference.IsDefinite())
                text += "!";
            found.push_back(text);
        }
        // Only the names before the colon are compared, and the sort is stable, so the order of
        // finding survives: foreach, break, continue, endforeach stay as they are, where sorting
        // whole strings would put break first.
        std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find(':')) < b.substr(0, b.find(':'));
        });
        return found;
    }

    const std::shared_ptr<const nodes::GlobalCodeNode>& File(const std::u16string& path) const {
        return files_.at(path);
    }

private:
    std::shared_ptr<FlowProject> project_;
    // The texts without the marker, under the same paths as the parsed files.
    std::map<std::u16string, std::u16string> codes_;
    std::map<std::u16string, std::shared_ptr<const nodes::GlobalCodeNode>> files_;
    std::u16string caretPath_;
    // Stays -1 until a file with a marker is added.
    int32_t caret_ = -1;
    std::shared_ptr<quorvale::languageserver::services::testing::PlainText> lines_;
};

const std::u16string MainPath = u"/proj/main.php";
const std::u16string OtherPath = u"/proj/other.php";

// One row of the caret test. A null Other leaves main.php the only file, and a null Element skips
// the check of the name. Scope is a plain number, so a row can also give a value outside the named
// scopes.
struct Case {
    const char* Name;
    const char16_t* Other;
    const char16_t* Main;
    int32_t Scope;
    std::vector<std::string> Expected;
    /// The element's name as the search describes it.
    const char* Element = nullptr;
};

TEST(NodeUtilsReferencesTest, CaretReferencesFollowTheScope) {
    const Case cases[] = {
        {"a class over the project's files",
         u"<?php\n$x = new A();\n",
         u"<?php\nclass A$0 {}\nfunction f(A $a) {}\n",
         NodeUtils::ProjectScope,
         {"main.php:A", "main.php:A", "other.php:A"}},
        {"the element's file alone",
         u"<?php\n$x = new A();\n",
         u"<?php\nclass A$0 {}\nfunction f(A $a) {}\n",
         NodeUtils::FileScope,
         {"main.php:A", "main.php:A"}},
        {"the project and its references",
         u"<?php\n$x = new A();\n",
         u"<?php\nclass A$0 {}\n",
         NodeUtils::ReferencedScope,
         {"main.php:A", "other.php:A"}},
        {"an unknown scope searches no file", u"<?php\n$x = new A();\n", u"<?php\nclass A$0 {}\n", 7, {}},
        {"endforeach stands for break: the loop's keywords",
         nullptr,
         u"<?php\nforeach ($a as $v):\n  if ($v) break;\n  continue;\nendforeach$0;\n",
         NodeUtils::FileScope,
         {"main.php:foreach", "main.php:break", "main.php:continue", "main.php:endforeach"},
         "break"},
        {"while stands for break too",
         nullptr,
         u"<?php\nwhi$0le (true) { break; }\n",
         NodeUtils::FileScope,
         {"main.php:while", "main.php:break"},
         "break"},
        {"a local variable stays in its function",
         u"<?php\n$v = 2;\n",
         u"<?php\nfunction f() { $v$0 = 1; return $v; }\n$v = 3;\n",
         NodeUtils::ProjectScope,
         {"main.php:$v", "main.php:$v"}},
        {"nothing at the caret", nullptr, u"<?php\n$0\n", NodeUtils::ProjectScope, {}},
    };
    for (const Case& c : cases) {
        // A fresh project for each row, so no class or variable of one row is found in the next.
        ReferenceFixture fixture;
        if (c.Other)
            fixture.Add(OtherPath, c.Other);
        fixture.Add(MainPath, c.Main);
        std::shared_ptr<const NodeUtils::ElementInfo> element;
        // The call fills `element` with what the caret resolved to, which for `endforeach` and
        // `while` is named break and not after the text under the caret.
        const auto found = fixture.Describe(
            NodeUtils::ResolveReferences(fixture.Search(), fixture.Request(), c.Scope, nullptr, element));
        EXPECT_EQ(found, c.Expected) << c.Name;
        if (c.Element) {
            // Ends the test before a null pointer would be read on the next line.
            ASSERT_TRUE(element) << c.Name;
            EXPECT_EQ(Utf16ToUtf8(element->ElementName().value_or(u"")), c.Element) << c.Name;
        }
    }
}

TEST(NodeUtilsReferencesTest, ExcludedFilesAreLeftOutButTheElementsOwn) {
    ReferenceFixture fixture;
    fixture.Add(OtherPath, u"<?php\n$x = new A();\n");
    fixture.Add(MainPath, u"<?php\nclass A$0 {}\n$y = new A();\n");
    NodeUtils::ReferenceSearch search = fixture.Search();
    std::vector<std::string> asked;
    // Refuses each path it is asked about and notes it, so the test can tell a file that was
    // dropped from one that was never asked about.
    search.IsExcluded = [&](std::u16string_view path) {
        asked.push_back(Utf16ToUtf8(path));
        return true;
    };
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    const auto found = fixture.Describe(
        NodeUtils::ResolveReferences(search, fixture.Request(), NodeUtils::ProjectScope, nullptr, element));
    // Both places in main.php remain though the callback refuses everything: the element's own
    // file is searched without a question. The next check shows that other.php is asked about
    // exactly once.
    EXPECT_EQ(found, (std::vector<std::string>{"main.php:A", "main.php:A"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"/proj/other.php"}));
}

TEST(NodeUtilsReferencesTest, FilterAndAliasFlagDecideTheElement) {
    ReferenceFixture fixture;
    fixture.Add(OtherPath, u"<?php\nnamespace Lib;\nclass Target {}\n");
    fixture.Add(MainPath, u"<?php\nuse Lib\\Target as T;\nnew T$0();\n");
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    // Resolved through the alias: the class, in both files.
    auto found = fixture.Describe(
        NodeUtils::ResolveReferences(fixture.Search(), fixture.Request(1), NodeUtils::ProjectScope, nullptr, element));
    // Four places of one class: in main.php the imported name, the alias after `as` and the name
    // after `new`, in other.php the declaration.
    EXPECT_EQ(found,
              (std::vector<std::string>{"main.php:Lib\\Target", "main.php:T", "main.php:T", "other.php:Target"}));
    // Without resolving, the alias itself: its own file only.
    found = fixture.Describe(
        NodeUtils::ResolveReferences(fixture.Search(), fixture.Request(0), NodeUtils::ProjectScope, nullptr, element));
    EXPECT_EQ(found, (std::vector<std::string>{"main.php:T", "main.php:T"}));
    // A filter that refuses the element: no element, nothing found.
    found = fixture.Describe(NodeUtils::ResolveReferences(
        fixture.Search(), fixture.Request(1), NodeUtils::ProjectScope,
        [](const NodeUtils::ElementInfo& info) {
            // The caret stands on a class name, so accepting local variables alone refuses it.
            return info.NodeKind() == quorvale::languageserver::protocol::NodeKind::LocalVariable;
        },
        element));
    EXPECT_TRUE(found.empty());
    // The same pointer went into the two earlier calls, so a value left over from them would fail
    // here.
    EXPECT_FALSE(element);
}

TEST(NodeUtilsReferencesTest, ConstructorsBringTheNewExpressionsOfTheirClass) {
    struct ConstructorCase {
        const char* Name;
        const char16_t* Main;
        std::vector<std::string> Expected;
    } cases[] = {
        {"the constructor's references, then the class named after new",
         u"<?php\nclass A {\n  function __construct$0() {}\n}\nnew A();\nfunction f(A $a) { return new \\A; }\n",
         {"main.php:__construct", "main.php:A", "main.php:\\A"}},
        {"any letter case of the constructor's name",
         u"<?php\nclass A {\n  function __Construct$0() {}\n}\nnew A();\n",
         {"main.php:__Construct", "main.php:A"}},
        {"another method: its references alone",
         u"<?php\nclass A {\n  function make$0() {}\n}\nnew A();\n",
         {"main.php:make"}},
    };
    for (const auto& c : cases) {
        ReferenceFixture fixture;
        fixture.Add(MainPath, c.Main);
        std::shared_ptr<const NodeUtils::ElementInfo> element;
        std::unique_ptr<refactoring::RefactoringTypeProvider> provider;
        NodeUtils::ReferenceSearch search = fixture.Search();
        // The caret is resolved apart from the search, which then takes the known element; the
        // overload with a request does both in one call.
        ASSERT_TRUE(NodeUtils::TryResolveNodeAt(fixture.Request(), search.Project, element, provider)) << c.Name;
        // The class declaration and the parameter type in f are not listed: for a constructor only
        // the names after `new` join its own references. `\A` keeps its backslash, as the span
        // covers the name as written.
        EXPECT_EQ(fixture.Describe(NodeUtils::ResolveReferences(search, *element, NodeUtils::ProjectScope)), c.Expected)
            << c.Name;
        // The pieces on the pool join to the same list.
        search.Chunks = 4;
        // The constructor's own references still have to come before the `new` expressions when
        // the work is split. The project has one file here, so there are also more pieces asked
        // for than files.
        EXPECT_EQ(fixture.Describe(NodeUtils::ResolveReferences(search, *element, NodeUtils::ProjectScope)), c.Expected)
            << c.Name;
    }
}

TEST(NodeUtilsReferencesTest, ImplementationsOfAKnownElement) {
    ReferenceFixture fixture;
    fixture.Add(OtherPath, u"<?php\nclass B implements I { function m() {} }\nclass C extends B {}\n");
    fixture.Add(MainPath, u"<?php\ninterface I$0 { function m(); }\n");
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    std::unique_ptr<refactoring::RefactoringTypeProvider> provider;
    ASSERT_TRUE(NodeUtils::TryResolveNodeAt(fixture.Request(), fixture.Search().Project, element, provider));
    const auto found =
        fixture.Describe(NodeUtils::ResolveImplementations(fixture.Search(), *element, NodeUtils::ProjectScope));
    EXPECT_EQ(found, (std::vector<std::string>{"other.php:B", "other.php:C"}));
    // An element whose file is gone has nothing to search from.
    const refactoring::implementation::NodeInfo orphan(fixture.File(MainPath), nullptr, u"I", {},
                                                       quorvale::languageserver::protocol::NodeKind::Type,
                                                       quorvale::php::syntax::Span::Invalid());
    EXPECT_TRUE(NodeUtils::ResolveImplementations(fixture.Search(), orphan, 99).empty());
}

TEST(NodeUtilsReferencesTest, ReferencesBecomeFileLocations) {
    ReferenceFixture fixture;
    fixture.Add(OtherPath, u"<?php\n\n  $x = new A();\n");
    fixture.Add(MainPath, u"<?php\nclass A$0 {}\n");
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    const auto references =
        NodeUtils::ResolveReferences(fixture.Search(), fixture.Request(), NodeUtils::ProjectScope, nullptr, element);
    auto locations = NodeUtils::ToLocation(references);
    // The lines below index both elements, so a wrong count has to end the test here.
    ASSERT_EQ(locations.size(), 2u);
    // The project decides the order of the files; the swap puts other.php at index 0 whichever
    // came first.
    if (locations[0].Uri != u"file:///proj/other.php")
        std::swap(locations[0], locations[1]);
    // A file that is no open document (a closed workspace file) takes the
    // lines of its own text.
    EXPECT_EQ(Utf16ToUtf8(locations[0].Uri.value_or(u"")), "file:///proj/other.php");
    EXPECT_EQ(locations[0].Range.Start.Line, 2);
    // Two blanks, `$x = ` and `new ` take 2 + 5 + 4 = 11 characters, so A spans 11 to 12, counted
    // from 0.
    EXPECT_EQ(locations[0].Range.Start.Character, 11);
    EXPECT_EQ(locations[0].Range.End.Character, 12);
    EXPECT_EQ(Utf16ToUtf8(locations[1].Uri.value_or(u"")), "file:///proj/main.php");
    EXPECT_EQ(locations[1].Range.Start.Line, 1);
    // A reference made by default has no place to give, and asking for its range throws.
    EXPECT_THROW(NodeUtils::GetRange(NodeUtils::NodeReference()), quorvale::ArgumentException);

    // A span of a unit: over its lines, through a given projection, and the
    // empty range for an invalid span.
    const auto* unit =
        dynamic_cast<const nodes::SemanticSourceUnit*>(fixture.File(OtherPath)->Root().ContainingSourceUnit());
    // The cast gives null for another kind of source unit, and the calls below dereference the
    // pointer.
    ASSERT_TRUE(unit);
    // The third line starts at offset 7, after "<?php" and two line breaks. Offset 9 is thus
    // character 2 and the end at 12 is character 5: the span covers `$x` and the blank after it.
    const auto own = NodeUtils::ToLocation(*unit, quorvale::php::syntax::Span(9, 3));
    EXPECT_EQ(Utf16ToUtf8(own.Uri.value_or(u"")), "file:///proj/other.php");
    EXPECT_EQ(own.Range.Start.Line, 2);
    EXPECT_EQ(own.Range.Start.Character, 2);
    EXPECT_EQ(own.Range.End.Character, 5);
    const quorvale::languageserver::services::testing::PlainText shifted(
        std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(
            quorvale::php::syntax::LineBreaks::Create(u"<?php\n  $x = new A();\n")));
    const auto mapped = NodeUtils::ToLocation(*unit, quorvale::php::syntax::Span(9, 3), &shifted);
    EXPECT_EQ(mapped.Range.Start.Line, 1);
    EXPECT_EQ(mapped.Range.Start.Character, 3);
    const auto invalid = NodeUtils::ToLocation(*unit, quorvale::php::syntax::Span::Invalid());
    EXPECT_EQ(Utf16ToUtf8(invalid.Uri.value_or(u"")), "file:///proj/other.php");
    // The location still names the file; only the range falls back to its default value.
    EXPECT_EQ(invalid.Range, quorvale::languageserver::protocol::Range());
}

} // namespace
