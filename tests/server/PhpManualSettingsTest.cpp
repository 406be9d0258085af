// The settings and requests around the manual selection: the books a
// "php.stubs" value names, the "quorvale/stubs" answer, the language change
// that rebuilds the selection, and the online-cache switch.
#include "ManualBooksSupport.h"
#include "ServerFixture.h"

#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "server/manual/ManualHandlers.h"
#include "server/manual/PhpManualCollection.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quorvale::php::languageserver;
using quorvale::languageserver::jsonrpc::RawJson;
using quorvale::php::library::LibraryNodesProvider;
using quorvale::php::library::ManualNodes;
namespace qvt = quorvale::php::languageserver::testing;

namespace {

// Copies the views into owned strings, so the list has the same type as the lists it is compared
// with.
std::vector<std::u16string> DefaultBooks() {
    std::vector<std::u16string> books;
    for (std::u16string_view book : ManualNodes::DefaultBooks())
        books.emplace_back(book);
    return books;
}

// `first` is taken by value, so the caller's list is left unchanged and `defaults` can serve as
// the base of several expected lists.
std::vector<std::u16string> Concat(std::vector<std::u16string> first, const std::vector<std::u16string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST(PhpManualSettings, StubNamesOfTheSetting) {
    const auto defaults = DefaultBooks();
    ASSERT_EQ(defaults.size(), 58u);
    ASSERT_EQ(defaults.front(), u"default");
    const auto withPcntl = Concat(defaults, {u"pcntl"});
    // "default" leads and is not repeated.
    std::vector<std::u16string> all{u"default"};
    // "default" is put in front by hand, so it is skipped here wherever the library lists it; the
    // other names keep the library's order.
    for (const auto& name : LibraryNodesProvider::AllReferencedExtensionsNames())
        if (name != u"default")
            all.push_back(name);
    struct Case {
        const char* json;
        std::vector<std::u16string> names;
    } cases[] = {
        // Anything but an array gives the default list, without pcntl.
        {"null", defaults},
        {"\"json\"", defaults},
        {"{\"a\":1}", defaults},
        {"[]", {u"default"}},
        // "*", "." and the empty text (a null element too) add pcntl.
        {"[\"*\"]", withPcntl},
        {"[\".\", \"\"]", withPcntl},
        {"[null]", withPcntl},
        // Other names in lower case, each once ignoring case.
        {"[\"*\", \"JSON\", \"Xdebug\"]", Concat(withPcntl, {u"xdebug"})},
        {"[\"json\", \"Json\", \"DEFAULT\"]", {u"default", u"json"}},
        {"[\"all\"]", all},
    };
    // Take `["*", "JSON", "Xdebug"]`: the star gives the default books and pcntl, "JSON" is
    // already among them as "json" and adds nothing, and "Xdebug" is appended as "xdebug". The
    // vectors are compared whole, so order matters as well as content.
    for (const Case& c : cases) {
        auto value = RawJson::Parse(c.json);
        ASSERT_TRUE(value.has_value()) << c.json;
        auto names = ManualHandlers::StubNamesOf(*value);
        EXPECT_EQ(names, c.names) << c.json;
    }
}

TEST(PhpManualSettings, TheStubsAnswer) {
    LibraryNodesProvider provider(&qvt::ReadTinyBooks);
    quorvale::php::library::PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-settings-cache");
    PhpManualCollection collection(provider, cache);
    collection.SetStubs({u"default", u"tiny"}, false);
    auto answer = ManualHandlers::GetStubs(collection);
    // The enabled names come back in the order in which they were selected.
    EXPECT_EQ(answer.Enabled, (std::vector<std::u16string>{u"default", u"tiny"}));
    EXPECT_EQ(answer.Extensions, LibraryNodesProvider::GetBookNames());
    EXPECT_EQ(answer.Extensions->size(), 168u);
    EXPECT_EQ(answer.Defaults, DefaultBooks());
    // The typed empty vector makes this an exact comparison: the field must hold an empty list.
    EXPECT_EQ(answer.Stubs, std::vector<std::u16string>{});
}

TEST(PhpManualSettings, ALanguageChangeRebuildsTheSelection) {
    qvt::ServerFixture fixture;
    LibraryNodesProvider provider(&qvt::ReadTinyBooks);
    quorvale::php::library::PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-settings-cache");
    PhpManualCollection collection(provider, cache);
    int changes = 0;
    // Counts each notification, so the numbers below show which calls really rebuilt the
    // selection.
    collection.ReferencesChanged().Add([&](const auto&) { ++changes; });
    // Before any selection there is nothing to rebuild, and nothing is selected.
    ManualHandlers::ProcessLanguageOption(fixture.server, u"de-DE", collection);
    // The language itself was still taken over, as the check on the provider's instance below
    // shows; only the rebuild was left out.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(collection.HasRoots());
    // The region is dropped, "de-DE" becoming "de". The language is read from the process-wide
    // instance, not from the local `provider`, so it outlives this test unless it is put back.
    EXPECT_EQ(LibraryNodesProvider::Instance().CurrentLanguageId(), u"de");

    collection.SetStubs({u"tiny"}, false);
    auto before = collection.Roots().at(0);
    ManualHandlers::ProcessLanguageOption(fixture.server, u"fr", collection);
    // One change comes from SetStubs and one from the switch to French.
    EXPECT_EQ(changes, 2);
    // The root must be a new object although the selected names stay the same; `before` still
    // refers to the German one.
    EXPECT_NE(collection.Roots().at(0), before);
    EXPECT_EQ(collection.StubNames(), std::vector<std::u16string>{u"tiny"});
    EXPECT_EQ(LibraryNodesProvider::Instance().CurrentLanguageId(), u"fr");

    // Back to the process's own language.
    ManualHandlers::ProcessLanguageOption(fixture.server, std::nullopt, collection);
    // Passing no language selects "en" here. Leaving out this last step would let later tests in
    // the same process run in French.
    EXPECT_EQ(LibraryNodesProvider::Instance().CurrentLanguageId(), u"en");
}

TEST(PhpManualSettings, TheOnlineCacheSwitch) {
    using quorvale::php::nodes::project::ComposerReferencesSetup;
    qvt::ServerFixture fixture;
    // The option starts as false and is then changed to true, so both ways of delivering it, at
    // initialization and by a later notification, are seen to take effect.
    fixture.Initialize(R"({"capabilities":{},"initializationOptions":{"php.cache.enableOnlineCache":false}})");
    EXPECT_FALSE(ComposerReferencesSetup::OnlineCacheEnabled());
    fixture.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.cache.enableOnlineCache":true}}})");
    // The switch is read through a static function, so it belongs to the process and not to this
    // fixture's server.
    EXPECT_TRUE(ComposerReferencesSetup::OnlineCacheEnabled());
}

TEST(PhpManualSettings, AnAddressOfNoPageIsAnErrorAnswer) {
    qvt::ServerFixture fixture;
    fixture.Initialize();
    // Takes away what initialization produced before the request is sent, so the next call looks
    // at the messages that follow it.
    fixture.Take();
    fixture.Send(R"({"id":7,"method":"quorvale/phpManual","params":{"uri":"phpmanual://nowhere/x.php"}})");
    auto answers = fixture.Take("\"id\":7");
    // A bad address must still get exactly one answer carrying the request's id; a client waiting
    // for id 7 would otherwise hang.
    ASSERT_EQ(answers.size(), 1u);
    // The writer escapes the apostrophes.
    EXPECT_NE(
        answers[0].find(
            R"("error":{"code":-32800,"message":"PHP Manual URI \u0027phpmanual://nowhere/x.php\u0027 was in invalid format."})"),
        std::string::npos)
        << answers[0];
}
