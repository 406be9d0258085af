// The library provider: the documentation language, one node per book,
// the merged library of several books, and merging contents.
#include "LibraryNodesSupport.h"

#include "library/nodes/ManualNodes.h"
#include "library/nodes/PhpManualLibrary.h"
#include "library/provider/LibraryNodesProvider.h"
#include "text/resources/DocumentationCulture.h"
#include "types/MergedFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace quorvale::php::library {
namespace {

using manual::model::Content;
using syntax::QualifiedName;
using testing::U8;

QualifiedName Q(std::u16string_view text) {
    return QualifiedName::Parse(text, true);
}

// Reads the embedded books and counts the reads of each name.
struct CountingReader {
    // Held by shared_ptr so that the function made by Reader, and any copy of it, counts into the
    // same map that Count reads.
    std::shared_ptr<std::mutex> Mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::map<std::u16string, int>> Reads = std::make_shared<std::map<std::u16string, int>>();

    LibraryNodesProvider::ContentReader Reader() const {
        // Captures the two pointers and not this, so the reader stays usable even when the
        // CountingReader is gone.
        return [mutex = Mutex, reads = Reads](std::u16string_view name, Content& content) {
            {
                std::lock_guard lock(*mutex);
                ++(*reads)[std::u16string(name)];
            }
            return LibraryNodesProvider::TryGetContent(name, content);
        };
    }
    // Counts one exact spelling: a read made as "json" doesn't show under "JSON". It uses find, so
    // asking for a name never read gives 0 and adds no entry.
    int Count(std::u16string_view name) const {
        std::lock_guard lock(*Mutex);
        auto found = Reads->find(std::u16string(name));
        return found == Reads->end() ? 0 : found->second;
    }
};

// Sets the documentation culture for one test and puts the old one back.
class CultureScope {
public:
    // The initializer copies the current culture before the body sets the new one; the other way
    // round the old value would be lost.
    explicit CultureScope(std::u16string_view culture) : old_(*resources::DocumentationCulture::Current()) {
        resources::DocumentationCulture::Set(culture);
    }
    // Runs also when an ASSERT returns early from the test, so a failure doesn't leak its culture
    // into the next test.
    ~CultureScope() { resources::DocumentationCulture::Set(old_); }

private:
    std::u16string old_;
};

TEST(LibraryNodesProviderTest, LanguageComesFromTheCultureUntilSet) {
    LibraryNodesProvider provider;
    struct Row {
        std::u16string_view Culture;
        const char* Language;
    };
    // The language is the part before the hyphen in lower case: de-DE gives de, zh-Hans gives zh,
    // FR gives fr.
    for (const Row& row : {Row{u"de-DE", "de"}, Row{u"zh-Hans", "zh"}, Row{u"FR", "fr"}, Row{u"", "en"}}) {
        // One scope per row, so each culture is undone before the next row sets its own.
        CultureScope culture(row.Culture);
        EXPECT_EQ(U8(provider.CurrentLanguageId()), row.Language) << U8(row.Culture);
    }
    CultureScope culture(u"de-DE");
    // A language set by hand wins over the culture, which is still de-DE, and is put in lower case
    // as well.
    provider.SetCurrentLanguageId(u"PT");
    EXPECT_EQ(U8(provider.CurrentLanguageId()), "pt");
    provider.SetCurrentLanguageId(u"");
    EXPECT_EQ(U8(provider.CurrentLanguageId()), "de");
}

TEST(LibraryNodesProviderTest, ChangingTheLanguageEmptiesTheBookCache) {
    CountingReader reads;
    LibraryNodesProvider provider(reads.Reader());
    provider.SetCurrentLanguageId(u"DE");
    EXPECT_EQ(U8(provider.CurrentLanguageId()), "de");
    // The nodes are held to the end of the test. With first still alive, a new node can't land on
    // its address, so comparing the pointers is meaningful.
    std::shared_ptr<const LibraryNode> first, again, other;
    ASSERT_TRUE(provider.TryGetBook(u"json", first));
    EXPECT_EQ(U8(first->Language()), "de");
    // The same language as the "DE" set above once case is ignored, so this is no change: the
    // cache stays, and JSON gets the json node without a second read.
    provider.SetCurrentLanguageId(u"de");
    ASSERT_TRUE(provider.TryGetBook(u"JSON", again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(reads.Count(u"json"), 1);
    // A real change drops the cached books: json is read again, which brings its count to 2, and
    // comes back as a new node in fr.
    provider.SetCurrentLanguageId(u"fr");
    ASSERT_TRUE(provider.TryGetBook(u"json", other));
    EXPECT_NE(other, first);
    EXPECT_EQ(U8(other->Language()), "fr");
    EXPECT_EQ(reads.Count(u"json"), 2);
}

TEST(LibraryNodesProviderTest, TryGetBook) {
    CountingReader reads;
    LibraryNodesProvider provider(reads.Reader());
    provider.SetCurrentLanguageId(u"en");

    std::shared_ptr<const LibraryNode> standard;
    ASSERT_TRUE(provider.TryGetBook(u"", standard));
    EXPECT_EQ(U8(standard->Name().View()), "standard");
    // This node is the PhpManualLibrary, which brings include and the global variables argv and
    // argc on top of the functions of the core book.
    EXPECT_NE(dynamic_cast<const PhpManualLibrary*>(standard.get()), nullptr);
    EXPECT_NE(standard->GetGlobalVar(syntax::VariableName(syntax::Name(u"argv"))), nullptr);
    EXPECT_NE(standard->GetGlobalVar(syntax::VariableName(syntax::Name(u"ARGC"))), nullptr);
    EXPECT_NE(standard->GetFunction(Q(u"include")), nullptr);
    EXPECT_NE(standard->GetFunction(Q(u"strlen")), nullptr);

    std::shared_ptr<const LibraryNode> core;
    // Under the name "default" the core book comes as a plain LibraryNode: strlen is there, but
    // include and argv are not.
    ASSERT_TRUE(provider.TryGetBook(u"default", core));
    EXPECT_EQ(U8(core->Name().View()), "default");
    EXPECT_EQ(dynamic_cast<const PhpManualLibrary*>(core.get()), nullptr);
    EXPECT_EQ(core->GetFunction(Q(u"include")), nullptr);
    EXPECT_EQ(core->GetGlobalVar(syntax::VariableName(syntax::Name(u"argv"))), nullptr);
    EXPECT_NE(core->GetFunction(Q(u"strlen")), nullptr);

    // Starts as a valid node on purpose: the failed lookup must reset it to null and not leave the
    // old book in place.
    std::shared_ptr<const LibraryNode> missing = standard;
    EXPECT_FALSE(provider.TryGetBook(u"no-such-book", missing));
    EXPECT_EQ(missing, nullptr);
    // Other case, same cached miss: the reader isn't called for this spelling, so its count stays
    // 0 and the first spelling's stays 1.
    EXPECT_FALSE(provider.TryGetBook(u"NO-SUCH-BOOK", missing));
    EXPECT_EQ(reads.Count(u"no-such-book"), 1);
    EXPECT_EQ(reads.Count(u"NO-SUCH-BOOK"), 0);
}

TEST(LibraryNodesProviderTest, TryGetContentFindsTheCoreOnlyForTheEmptyNameAndExactlyDefault) {
    Content content;
    EXPECT_TRUE(LibraryNodesProvider::TryGetContent(u"", content));
    ASSERT_TRUE(content.Functions);
    std::size_t coreFunctions = content.Functions->size();
    Content exact;
    EXPECT_TRUE(LibraryNodesProvider::TryGetContent(u"default", exact));
    EXPECT_EQ(exact.Functions->size(), coreFunctions);
    // Case counts at this level. TryGetContent takes only "default", while GetNodeForBooks also
    // accepts "Default" as the core. A path in front of the name isn't resolved either.
    EXPECT_FALSE(LibraryNodesProvider::TryGetContent(u"Default", exact));
    EXPECT_FALSE(LibraryNodesProvider::TryGetContent(u"../default", exact));
}

// Tells how many definitions stand behind a name: the number of parts for a merged function, 1 for
// a plain one, 0 when there is none. A book loaded twice would show as 2 for its functions.
std::size_t CountOf(const LibraryNode& library, std::u16string_view name) {
    auto function = library.GetFunction(Q(name));
    std::span<const std::shared_ptr<const nodes::tables::ITableFunction>> parts;
    if (controlflow::analysis::tables::MergedFunction::IsMerged(function.get(), parts))
        return parts.size();
    return function ? 1 : 0;
}

TEST(LibraryNodesProviderTest, GetNodeForBooks) {
    LibraryNodesProvider provider;
    // Naming the core book, in any case, makes the result a PhpManualLibrary; that is where
    // include and argv below come from.
    std::vector<std::u16string> both{u"Default", u"json"};
    auto manual = provider.GetNodeForBooks(both, u"en");
    EXPECT_EQ(U8(manual->Name().View()), "manual");
    EXPECT_NE(dynamic_cast<const PhpManualLibrary*>(manual.get()), nullptr);
    EXPECT_EQ(CountOf(*manual, u"strlen"), 1u);
    EXPECT_EQ(CountOf(*manual, u"json_encode"), 1u);
    EXPECT_EQ(CountOf(*manual, u"include"), 1u);
    EXPECT_NE(manual->GetGlobalVar(syntax::VariableName(syntax::Name(u"argv"))), nullptr);

    // Without the core book the result is a plain LibraryNode. The unknown name is skipped and
    // doesn't fail the call.
    std::vector<std::u16string> json{u"json", u"no-such-book"};
    auto plain = provider.GetNodeForBooks(json, u"de");
    EXPECT_EQ(U8(plain->Name().View()), "manual");
    EXPECT_EQ(U8(plain->Language()), "de");
    EXPECT_EQ(dynamic_cast<const PhpManualLibrary*>(plain.get()), nullptr);
    EXPECT_EQ(CountOf(*plain, u"json_encode"), 1u);
    EXPECT_EQ(CountOf(*plain, u"strlen"), 0u);

    auto empty = provider.GetNodeForBooks({}, u"en");
    EXPECT_EQ(U8(empty->Name().View()), "manual");
    EXPECT_TRUE(empty->Functions().empty());
    // Merged libraries aren't cached, unlike single books: a second call with the same arguments
    // builds another node.
    EXPECT_NE(provider.GetNodeForBooks({}, u"en"), empty);
}

TEST(LibraryNodesProviderTest, EveryNameOfTheCoreBookLoadsItOnce) {
    LibraryNodesProvider provider;
    std::vector<std::u16string> once{u"default"};
    // Four of these five names mean the core book, so only two books may be loaded: the core and
    // json.
    std::vector<std::u16string> spelled{u"Default", u"", u"DEFAULT", u"json", u"default"};
    auto single = provider.GetNodeForBooks(once, u"en");
    auto many = provider.GetNodeForBooks(spelled, u"en");
    EXPECT_NE(dynamic_cast<const PhpManualLibrary*>(many.get()), nullptr);
    EXPECT_EQ(CountOf(*many, u"strlen"), 1u);
    auto json = provider.GetNodeForBooks(std::vector<std::u16string>{u"json"}, u"en");
    // The sums hold only if the core is counted once; each further load would add all its types
    // and functions again.
    EXPECT_EQ(many->Types().size(), single->Types().size() + json->Types().size());
    EXPECT_EQ(many->Functions().size(), single->Functions().size() + json->Functions().size());
}

TEST(LibraryNodesProviderTest, BooksMergeInTheOrderOfTheNamesWhicheverLoadsFirst) {
    // "slow" finishes last; its f still comes first when it is named first.
    LibraryNodesProvider provider([](std::u16string_view name, Content& content) {
        if (name == u"slow")
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The parameter count marks the origin of f: one parameter means it came from "slow", two
        // from "fast".
        std::vector<manual::model::FunctionParameter> parameters(name == u"slow" ? 1 : 2, testing::Param(u"p"));
        content.Functions = {testing::Func(u"f", parameters)};
        // For other names the content is filled but false is returned, and it must then be
        // ignored. If "missing" got in, f would have three parts and firstParams would give -1.
        return name == u"slow" || name == u"fast";
    });
    auto firstParams = [&](std::vector<std::u16string> names, unsigned threads) {
        auto function = provider.GetNodeForBooks(names, u"en", threads)->GetFunction(Q(u"f"));
        std::span<const std::shared_ptr<const nodes::tables::ITableFunction>> parts;
        // -1 can't equal either expected count, so a missing, unmerged or wrongly merged f fails
        // the test.
        if (!controlflow::analysis::tables::MergedFunction::IsMerged(function.get(), parts) || parts.size() != 2)
            return -1;
        return parts[0]->ParamsCount();
    };
    // Runs with one thread and with two, since with two "fast" can be ready while "slow" still
    // sleeps.
    for (unsigned threads : {1u, 2u}) {
        EXPECT_EQ(firstParams({u"slow", u"fast"}, threads), 1) << threads;
        EXPECT_EQ(firstParams({u"fast", u"missing", u"slow"}, threads), 2) << threads;
    }
}

TEST(LibraryNodesProviderTest, BookNamesAndSpecialStubs) {
    auto names = LibraryNodesProvider::GetBookNames();
    auto extensions = LibraryNodesProvider::AllReferencedExtensionsNames();
    // The three special stubs are added to the book names but aren't extensions, hence the
    // difference of 3. IsSpecialStub compares case, so "WordPress" is not one.
    EXPECT_EQ(names.size(), extensions.size() + 3);
    for (std::u16string_view name : {u"wordpress", u"composer", u"php-amqp"}) {
        EXPECT_TRUE(LibraryNodesProvider::IsSpecialStub(name));
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
        EXPECT_EQ(std::find(extensions.begin(), extensions.end(), name), extensions.end());
    }
    EXPECT_FALSE(LibraryNodesProvider::IsSpecialStub(u"WordPress"));
    EXPECT_FALSE(LibraryNodesProvider::IsSpecialStub(u"json"));
}

TEST(LibraryNodesProviderTest, GetBookNodesSkipsNamesWithoutBook) {
    std::vector<std::u16string_view> names{u"json", u"no-such-book", u"ctype"};
    auto nodes = ManualNodes::GetBookNodes(names);
    ASSERT_EQ(nodes.size(), 2u);
    // The nodes follow the order of the names, with the gap closed: ctype is third in the list but
    // second in the result.
    EXPECT_EQ(U8(nodes[0]->Name().View()), "json");
    EXPECT_EQ(U8(nodes[1]->Name().View()), "ctype");
    EXPECT_EQ(ManualNodes::GetBookNodes(names)[0], nodes[0]);
}

TEST(LibraryNodesProviderTest, AddAppendsListsAndTakesStubSections) {
    LibraryNodeContent target;
    Content book;
    book.Functions = {testing::Func(u"a")};
    LibraryNodesProvider::Add(target, book);
    // Sections the book lacks stay unset in the target and don't become empty lists.
    EXPECT_FALSE(target.Types.has_value());
    EXPECT_FALSE(target.configs.has_value());

    LibraryNodeContent stub;
    stub.Functions = {testing::Func(u"b")};
    // The 1 is a count, not a key: emplace fills the optional with a list of one alias.
    stub.ClassAliases.emplace(1, manual::model::specialized::ClassAlias{u"X", u"Y"});
    stub.configs.emplace();
    stub.configs->Set(u"k", u"1");
    stub.configs->Set(u"only", std::nullopt);
    stub.Components = {BladeComponentMeta{}};
    stub.nodes_v = 16;
    stub.Routes = {LaravelRoute{}};
    LibraryNodesProvider::Add(target, stub);
    // The second round carries only k, so it shows that configs are merged key by key: k goes from
    // 1 to 2, and "only" survives from the first round.
    stub.configs = StubTextMap();
    stub.configs->Set(u"k", u"2");
    LibraryNodesProvider::Add(target, stub);

    // Lists are appended without removing duplicates: a from the book, then b twice from the two
    // rounds.
    ASSERT_EQ(target.Functions->size(), 3u);
    EXPECT_EQ((*target.Functions)[0].Name, u"a");
    EXPECT_EQ((*target.Functions)[1].Name, u"b");
    EXPECT_EQ(target.ClassAliases->size(), 2u);
    ASSERT_EQ(target.configs->size(), 2u);
    EXPECT_EQ(*target.configs->Find(u"k"), u"2");
    EXPECT_EQ(target.Components->size(), 2u);
    // Add doesn't carry over these two fields: nodes_v stays 0 although the stub has 16, and
    // Routes stays unset.
    EXPECT_EQ(target.nodes_v, 0);
    EXPECT_FALSE(target.Routes.has_value());
}

TEST(LibraryNodesProviderTest, MergeBuildsOneLibraryOverTheStubs) {
    auto first = std::make_shared<LibraryNodeContent>();
    first->Services.emplace(1, manual::model::specialized::ServiceDefinition{u"cache", u"First\\Cache", {}});
    first->configs.emplace();
    first->configs->Set(u"app.name", u"one");
    auto second = std::make_shared<LibraryNodeContent>();
    second->Functions = {testing::Func(u"helper")};
    second->configs.emplace();
    second->configs->Set(u"app.name", u"two");
    // The null entry in the middle must be skipped without losing the stub after it.
    std::vector<std::shared_ptr<const LibraryNodeContent>> stubs{first, nullptr, second};
    LibraryNodesProvider provider;
    provider.SetCurrentLanguageId(u"de");
    auto library = provider.Merge(stubs, u"acme/tools", u"/work/vendor/acme/tools", nullptr);
    EXPECT_EQ(U8(library->Name().View()), "acme/tools");
    EXPECT_EQ(U8(library->Language()), "de");
    EXPECT_NE(library->GetFunction(Q(u"helper")), nullptr);
    QualifiedName cls;
    EXPECT_TRUE(library->TryResolveServiceClass(u"cache", cls));
    std::u16string value;
    // Both stubs set app.name and the later one wins, so the order of the stubs matters.
    ASSERT_TRUE(library->TryGetConfigValue(u"app.name", value));
    EXPECT_EQ(U8(value), "two");
}

} // namespace
} // namespace quorvale::php::library
