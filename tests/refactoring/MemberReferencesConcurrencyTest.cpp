// Member searches spread over chunks of files ask the class graph on every
// piece's thread; their lists equal one walk's on the calling thread.
#include "ReferenceSearchSupport.h"

#include "refactoring/NodeInfo.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::DescribeReferences;
using testing::Fixture;
using testing::FixtureFile;
using testing::MakeFixture;

// Each member is searched once with a single walk, and that text is the yardstick for the chunked
// searches over the same files. Any lost, doubled or reordered reference changes the text.
TEST(MemberReferencesConcurrencyTest, ChunkedMemberSearchesEqualOneWalk) {
    // Each file declares a class of its own below a shared base, so every
    // judged call makes the graph add and walk nodes.
    std::vector<std::u16string> codes{u"<?php namespace App; interface Sized { function size(): int; }\n"
                                      u"abstract class Base implements Sized { public $count = 0; const LIMIT = 3;\n"
                                      u"  function __construct(public int $weight = 0) {} }"};
    // Every file reaches size through its own class, through the interface, through an untyped
    // variable and by an array callable, so the searches have to judge receivers of differing
    // certainty.
    for (int i = 0; i < 40; ++i) {
        // The number in the names keeps the forty classes and functions apart, as they share one
        // namespace.
        const std::u16string n = ::quorvale::text::Utf8ToUtf16(std::to_string(i));
        codes.push_back(u"<?php namespace App; class Item" + n + u" extends Base { function size(): int { return " +
                        u"$this->count + self::LIMIT; } }\n"
                        u"function use" + n + u"(Item" + n + u" $i, Sized $s, $u) { $i->size(); $s->size(); $u->size();"
                        u" $i->count; new Item" + n + u"(weight: 1); return [$i, 'size']; }");
    }
    std::vector<std::u16string> paths;
    std::vector<FixtureFile> files;
    for (std::size_t i = 0; i < codes.size(); ++i)
        paths.push_back(u"/m/f" + ::quorvale::text::Utf8ToUtf16(std::to_string(i)) + u".php");
    // The pointers are taken in a second loop, once paths is complete. Growing a vector can move
    // its strings, and a pointer taken earlier could then dangle.
    for (std::size_t i = 0; i < codes.size(); ++i)
        files.push_back({paths[i].c_str(), codes[i].c_str()});
    Fixture fixture = MakeFixture(files);
    visitors::RegisterMemberSearches();
    auto first = std::static_pointer_cast<const nodes::GlobalCodeNode>(fixture.Files.front());
    // weight is declared by a constructor parameter and is searched as a field all the same.
    const std::pair<const char16_t*, NodeKind> members[] = {
        {u"size", NodeKind::Method}, {u"count", NodeKind::Field}, {u"weight", NodeKind::Field},
        {u"LIMIT", NodeKind::ClassConstant}};
    for (const auto& [name, kind] : members) {
        // size is declared by the interface, the other three members by Base.
        const char16_t* owner = kind == NodeKind::Method ? u"App\\Sized" : u"App\\Base";
        // The code has no caret, so the element is described by name, kind and owner, with no
        // scope and no valid span.
        auto info = std::make_shared<const implementation::NodeInfo>(
            first, nullptr, name, std::vector<syntax::QualifiedName>{syntax::QualifiedName::Parse(owner, true)}, kind,
            syntax::Span::Invalid());
        const std::string one =
            DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(), info.get()));
        // Two empty lists would be equal too, so the yardstick must have a substantial length
        // first.
        EXPECT_GT(one.size(), 400u) << ::quorvale::text::Utf16ToUtf8(name);
        // Thread timing differs from run to run, and three rounds give an ordering fault more
        // chances to show.
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesInChunks(
                                                      fixture.Files, fixture.Provider.get(), info.get(), 8)),
                      one)
                << ::quorvale::text::Utf16ToUtf8(name);
    }
}

} // namespace
} // namespace quorvale::php::refactoring
