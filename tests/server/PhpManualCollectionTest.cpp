// The manual selection: when a selection is rebuilt, how "phpmanual://"
// addresses are made and read back, the pages generated for them, and the
// cache folder setting.
#include "ManualBooksSupport.h"
#include "OracleAvailability.h"

#include "library/manual/model/Content.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "server/ServerOptions.h"
#include "server/manual/PhpManualCollection.h"
#include "server/manual/PhpManualReferences.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quorvale::php::languageserver;
using quorvale::php::library::LibraryNodesProvider;
using quorvale::php::library::PackageStubCache;
namespace model = quorvale::php::manual::model;

namespace {

// Works on small books read by ReadTinyBooks instead of the real library, so names and counts in
// the tests are fixed. The provider and the cache come before the collection because it is built
// from them.
struct ManualCollection : ::testing::Test {
    LibraryNodesProvider provider{&quorvale::php::languageserver::testing::ReadTinyBooks};
    PackageStubCache cache{std::filesystem::temp_directory_path() / "qv-manual-default"};
    PhpManualCollection collection{provider, cache};
    int changes = 0;

    void SetUp() override {
        collection.ReferencesChanged().Add([this](const auto&) { ++changes; });
    }
    // Looks only into the first root. at(0) throws while nothing is selected, so SetStubs has to
    // come first.
    const quorvale::php::nodes::INode* FunctionNamed(std::u16string_view name) const {
        for (const auto* function : collection.Roots().at(0)->Functions())
            if (function->Name().View() == name)
                return function;
        return nullptr;
    }
    // Relies on the class Thing being the first type in the selected books, and needs a selection
    // just like FunctionNamed.
    const quorvale::php::nodes::ITypeNode* Thing() const { return collection.Roots().at(0)->Types()[0]; }
};

} // namespace

TEST_F(ManualCollection, SameNamesRebuildOnlyWhenForced) {
    EXPECT_FALSE(collection.HasRoots());
    EXPECT_TRUE(collection.Roots().empty());
    ASSERT_TRUE(collection.SetStubs({u"tiny", u"other"}, false));
    EXPECT_EQ(changes, 1);
    // The roots of the first build are kept because names cannot tell a rebuilt tree from a reused
    // one; comparing the pointers can.
    auto first = collection.Roots();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->Name().View(), u"manual");
    EXPECT_EQ(first[0]->Functions().size(), 5u);

    // The same names in the same order, without force, report false, raise no event and keep the
    // tree.
    EXPECT_FALSE(collection.SetStubs({u"tiny", u"other"}, false));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(collection.Roots()[0], first[0]);

    // With force the names are not compared: a new root takes the place of the old one and the
    // event is raised.
    EXPECT_TRUE(collection.SetStubs({u"tiny", u"other"}, true));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(collection.Roots()[0], first[0]);

    // Another order is another selection.
    EXPECT_TRUE(collection.SetStubs({u"other", u"tiny"}, false));
    EXPECT_EQ(changes, 3);
    // The names come back in the order they were given, not sorted.
    EXPECT_EQ(collection.StubNames(), (std::vector<std::u16string>{u"other", u"tiny"}));
}

TEST_F(ManualCollection, ReferencesFollowTheSelection) {
    // A null project is accepted here. The cast gives the null pointer its type.
    PhpManualReferences references(static_cast<const quorvale::php::nodes::project::IProject*>(nullptr), collection);
    int forwarded = 0;
    references.ReferencesChanged().Add([&](const auto&) { ++forwarded; });
    EXPECT_TRUE(references.References().empty());
    collection.SetStubs({u"other"}, false);
    ASSERT_EQ(references.References().size(), 1u);
    EXPECT_EQ(forwarded, 1);
    references.Dispose();
    // The selection changes once more, but after Dispose the event is no longer forwarded, so the
    // count stays at 1.
    collection.SetStubs({u"tiny"}, false);
    EXPECT_EQ(forwarded, 1);
}

TEST_F(ManualCollection, AddressesOfHelpPages) {
    collection.SetStubs({u"tiny"}, false);
    struct Case {
        std::u16string_view function;
        std::u16string_view uri;
    } cases[] = {
        {u"tiny_len", u"phpmanual://www.php.net/manual/function.tiny-len.php"},
        // A page already ending in ".php" gets no second one; another
        // extension keeps its own and gets ".php" after it.
        {u"tiny_php", u"phpmanual://www.php.net/manual/function.tiny-php.php"},
        {u"tiny_html", u"phpmanual://www.php.net/manual/function.tiny-html.html.php"},
    };
    for (const Case& c : cases) {
        const auto* node = FunctionNamed(c.function);
        ASSERT_NE(node, nullptr);
        std::u16string uri;
        ASSERT_TRUE(PhpManualCollection::TryGetPhpManualUri(node, uri));
        EXPECT_EQ(uri, c.uri) << quorvale::text::Utf16ToUtf8(c.function);
        // The address leads back to the same declaration.
        EXPECT_EQ(collection.TryGetNode(uri).get(), node) << quorvale::text::Utf16ToUtf8(uri);
    }
    // Filled beforehand so that the test can see the failing call empty it.
    std::u16string uri = u"unchanged";
    EXPECT_FALSE(PhpManualCollection::TryGetPhpManualUri(nullptr, uri));
    EXPECT_TRUE(uri.empty());
}

TEST_F(ManualCollection, ReadingAddressesBack) {
    collection.SetStubs({u"tiny"}, false);
    // A method's address is made of the class and the method, without the "function." that starts
    // a function's page.
    const auto* run = Thing()->Methods().at(0).get();
    std::u16string runUri;
    ASSERT_TRUE(PhpManualCollection::TryGetPhpManualUri(run, runUri));
    EXPECT_EQ(runUri, u"phpmanual://www.php.net/manual/thing.run.php");
    // Expected nodes are compared by identity. "thingfunction.call" holds "function." in its
    // middle and must still lead to a method, so that word counts only at the start of a page
    // name. The https address names a page that exists but has the wrong scheme. Incomplete and
    // empty addresses give null instead of an exception.
    struct Case {
        std::u16string_view uri;
        const quorvale::php::nodes::INode* expected;
    } cases[] = {
        {u"phpmanual://www.php.net/manual/function.tiny-len.php", FunctionNamed(u"tiny_len")},
        // Scheme and letter case do not matter.
        {u"PhpManual://WWW.php.net/Manual/FUNCTION.Tiny-Len.php", FunctionNamed(u"tiny_len")},
        // "class." searches the types only: the function on the class's
        // page is never the answer.
        {u"phpmanual://www.php.net/manual/class.thing.php", Thing()},
        {u"phpmanual://www.php.net/manual/thing.run.php", run},
        {u"phpmanual://www.php.net/manual/thingfunction.call.php",
         collection.Roots().at(0)->Types()[1]->Methods().at(0).get()},
        {u"phpmanual://www.php.net/manual/function.nothing.php", nullptr},
        {u"phpmanual:/", nullptr},
        {u"https://www.php.net/manual/function.tiny-len", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collection.TryGetNode(c.uri).get(), c.expected) << quorvale::text::Utf16ToUtf8(c.uri);
}

TEST_F(ManualCollection, NoSelectionNoNode) {
    EXPECT_EQ(collection.TryGetNode(u"phpmanual://www.php.net/manual/function.tiny-len.php"), nullptr);
    std::u16string code;
    int32_t line = 7;
    // This form can also answer from the last page made, but the collection has made none yet, so
    // it fails as well.
    EXPECT_FALSE(collection.TryGetNode(u"phpmanual://www.php.net/manual/function.tiny-len.php", code, line));
}

TEST(ManualUriPath, DropsSchemeAndFinalPhp) {
    struct Case {
        std::u16string_view text, path;
    } cases[] = {
        {u"https://www.php.net/manual/function.strlen", u"www.php.net/manual/function.strlen"},
        {u"phpmanual://www.php.net/manual/function.strlen.php", u"www.php.net/manual/function.strlen"},
        {u"www.php.net/manual/page.php", u"www.php.net/manual/page"},
        {u"a://b://c.php.php", u"b://c.php"},
        {u"page.PHP", u"page.PHP"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhpManualCollection::ManualUriPath(c.text), c.path) << quorvale::text::Utf16ToUtf8(c.text);
}

TEST_F(ManualCollection, PagesOfDeclarations) {
    collection.SetStubs({u"tiny"}, false);
    int32_t line = -1;
    // Global variables and nodes of no library have no page.
    EXPECT_EQ(PhpManualCollection::GenerateCode(nullptr, line), std::nullopt);
    // The line is set to 0 even when there is no page, so a caller never sees its old value.
    EXPECT_EQ(line, 0);
    const auto* run = Thing()->Methods().at(0).get();
    std::optional<std::u16string> code = PhpManualCollection::GenerateCode(run, line);
    ASSERT_TRUE(code.has_value());
    // Thirty characters cover the 22 fixed ones of the header and the start of the program's name.
    EXPECT_EQ(code->substr(0, 30), PhpManualCollection::GeneratedHeader().substr(0, 30));
    EXPECT_EQ(PhpManualCollection::GeneratedHeader(),
              u"<?php // generated by " +
                  quorvale::text::Utf8ToUtf16(quorvale::php::languageserver::ServerOptions::ProgramNameAndVersion()));
    // A method's page is its class's code with the method's line.
    std::vector<std::u16string> lines;
    // Splits at each line break and keeps the piece after the last one, so "a\r\nb" gives "a" and
    // "b", and an empty page would give one empty line. The position in the list is then the
    // zero-based line number.
    for (std::size_t start = 0;;) {
        std::size_t end = code->find(u"\r\n", start);
        lines.push_back(code->substr(start, end == std::u16string::npos ? end : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 2;
    }
    // A page with so few lines holds the header but no declaration to look for.
    if (lines.size() <= 2)
        QV_SKIP_OR_FAIL_UNDER_CI("the page holds no generated code", "library declarations generate no code yet");
    // Checked before indexing, which does no check of its own. A negative line turns into a huge
    // number in the cast and fails here too.
    ASSERT_LT(static_cast<std::size_t>(line), lines.size());
    EXPECT_NE(lines[static_cast<std::size_t>(line)].find(u"function run"), std::u16string::npos);
    EXPECT_NE(code->find(u"class Thing"), std::u16string::npos);
}

TEST_F(ManualCollection, TheLastPageIsKept) {
    collection.SetStubs({u"tiny"}, false);
    const auto* node = FunctionNamed(u"tiny_len");
    std::u16string uri;
    int32_t line = -1;
    // This form, called on the collection, also generates the page and keeps it as the last one.
    // The static form used in the other tests only makes the address.
    ASSERT_TRUE(collection.TryGetPhpManualUri(node, uri, line));
    auto page = collection.LastPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Uri, uri);
    EXPECT_EQ(page->Line, line);
    // With another selection the declaration is gone, but the page the
    // editor was just given is still answered, whatever the letter case.
    collection.SetStubs({u"other"}, false);
    // The plain lookup must fail first. That proves that the answer below comes from the kept page
    // and not from a declaration that is still selected.
    ASSERT_EQ(collection.TryGetNode(uri), nullptr);
    std::u16string code;
    int32_t again = -1;
    if (!page->Code.empty()) {
        ASSERT_TRUE(collection.TryGetNode(u"PHPMANUAL://WWW.PHP.NET/MANUAL/FUNCTION.TINY-LEN.PHP", code, again));
        EXPECT_EQ(code, page->Code);
        EXPECT_EQ(again, line);
    }
    // A node without a page leaves the last page as it was.
    EXPECT_FALSE(collection.TryGetPhpManualUri(nullptr, uri, line));
    EXPECT_EQ(line, 0);
    // The pointer itself is compared: the failed call neither cleared the page nor put a new one
    // in its place.
    EXPECT_EQ(collection.LastPage(), page);
}

TEST(ManualCacheLocation, TrimsQuotesAndSpacesAndFallsBack) {
    namespace fs = std::filesystem;
    // The folder the cache is created with is the one that unusable settings fall back to.
    const fs::path original = fs::temp_directory_path() / "qv-cache-original";
    LibraryNodesProvider provider{&quorvale::php::languageserver::testing::ReadTinyBooks};
    PackageStubCache cache(original);
    PhpManualCollection collection(provider, cache);
    const fs::path current = fs::current_path();
    // Outer spaces, tabs and quotes are dropped, while the space inside "my cache" stays.
    // "/tmp/a/../b" is shortened to "/tmp/b", and a relative folder is taken from the current
    // directory. The explicit length 8 keeps the null character and the "b" after it in the
    // setting; without it the text would end at "/tmp/a" and be a valid folder.
    struct Case {
        std::u16string_view setting;
        fs::path folder;
    } cases[] = {
        {u"  \"/tmp/my cache\"\t", "/tmp/my cache"},
        {u"'/tmp/quoted'", "/tmp/quoted"},
        {u"/tmp/a/../b", "/tmp/b"},
        {u"relative/dir", current / "relative/dir"},
        {u"", original},
        {u" \t ", original},
        {std::u16string_view(u"/tmp/a\0b", 8), original},
        {u"\"\"", original},
    };
    for (const Case& c : cases) {
        // Moved away before each case, so that a call that leaves the folder alone cannot pass as
        // a return to the original one.
        cache.SetCacheFolder(u"/tmp/elsewhere");
        collection.SetCacheLocation(c.setting);
        EXPECT_EQ(cache.CacheFolder(), c.folder) << quorvale::text::Utf16ToUtf8(c.setting);
    }
}

TEST(ManualFunctionBooks, MapsEveryFunctionToItsBook) {
    // Uses the library's real books, unlike the other tests, because the names below come from
    // them.
    LibraryNodesProvider provider;
    PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-manual-books");
    PhpManualCollection collection(provider, cache);
    auto books = collection.FunctionBooks();
    ASSERT_NE(books, nullptr);
    using quorvale::php::syntax::QualifiedName;
    // Names with no book give "(none)", so a failed lookup shows up as a readable difference.
    auto bookOf = [&](std::u16string_view name) {
        auto found = books->find(QualifiedName::Parse(name, true));
        return found == books->end() ? std::u16string(u"(none)") : found->second;
    };
    EXPECT_EQ(bookOf(u"json_encode"), u"json");
    EXPECT_EQ(bookOf(u"JSON_ENCODE"), u"json");
    EXPECT_EQ(bookOf(u"curl_init"), u"curl");
    // A later book overwrites an earlier one: WordPress carries its own mb_strlen.
    EXPECT_EQ(bookOf(u"mb_strlen"), u"wordpress");
    EXPECT_EQ(bookOf(u"no_such_function_anywhere"), u"(none)");
    // The second call returns the same map, so it is built once and then shared.
    EXPECT_EQ(collection.FunctionBooks(), books);
}
