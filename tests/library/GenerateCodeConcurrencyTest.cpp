// Generated sources asked of a fresh library by several threads at once: the
// parts made on first use (trait uses, texts) must give every thread the
// same lines as one thread alone.
#include "LibraryNodesSupport.h"

#include "library/manual/ManualProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace quorvale::php::library {
namespace {

using manual::model::MemberAttributes;

/// Every declaration's source, one text per declaration, in table order.
std::vector<std::u16string> AllSources(const LibraryNode& library) {
    std::vector<std::u16string> sources;
    // Each call starts with its own empty lines and a line of -1, so one declaration's result
    // cannot leak into the next. The reference cast throws std::bad_cast if a node is not a
    // BaseLibraryNode.
    auto add = [&sources](const nodes::INode* node) {
        std::vector<std::u16string> lines;
        int32_t line = -1;
        dynamic_cast<const BaseLibraryNode&>(*node).GenerateCode(lines, node, line);
        std::u16string text;
        for (const auto& entry : lines)
            text += entry + u'\n';
        // Each declaration is its own target, so each must report its line.
        text += line >= 0 ? u"@line" : u"@none";
        sources.push_back(std::move(text));
    };
    // The fixed order of types, functions and constants matters, since the test compares whole
    // vectors position by position.
    for (const nodes::ITypeNode* type : library.Types())
        add(type);
    for (const nodes::IFunctionNode* function : library.Functions())
        add(function);
    for (const nodes::IConstantNode* constant : library.Constants())
        add(constant);
    return sources;
}

manual::model::Content Fixture() {
    std::optional<manual::model::Content> content = manual::ManualProvider::GetManual(u"spl");
    // If the book is not found, the content starts empty and ends up with just the two types added
    // below; the size check in the test then stops the run.
    manual::model::Content result = content ? *content : manual::model::Content{};
    manual::model::Type trait;
    trait.Name = u"Ns\\Counts";
    trait.Attributes = MemberAttributes::IsTrait;
    trait.Methods = std::vector{testing::Func(u"count", {}, u"int")};
    manual::model::Type user;
    user.Name = u"Ns\\Bag";
    user.Summary = testing::English(u"A bag.");
    user.TraitUses = u"/** @use Counts<int> */ use \\Ns\\Counts { count as protected total; }";
    // Types is optional, so it must hold a vector before push_back can be called on it.
    if (!result.Types)
        result.Types.emplace();
    result.Types->push_back(trait);
    result.Types->push_back(user);
    return result;
}

TEST(GenerateCodeConcurrencyTest, ThreadsGenerateTheSameLinesFromAFreshLibrary) {
    const manual::model::Content content = Fixture();
    // The reference comes from a library of its own, used by one thread. The libraries of the
    // rounds below therefore start with nothing made yet.
    const std::vector<std::u16string> expected = AllSources(*testing::BuildLibrary(content));
    ASSERT_GT(expected.size(), 50u);
    // Bag lives in Ns, so \Ns\Counts is expected as plain Counts. Without this check the threads
    // could agree on output that never exercised trait uses.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::u16string& source) {
        return source.find(u"\tuse Counts{count as protected total;}") != std::u16string::npos;
    })) << "the fixture's trait use is not written";
    constexpr int Threads = 8;
    // Every round needs a new library, because parts made on first use exist once the first round
    // is over.
    for (int round = 0; round < 3; ++round) {
        const std::shared_ptr<const LibraryNode> library = testing::BuildLibrary(content);
        // One slot per thread is allocated up front, so threads write to separate elements and
        // need no lock.
        std::vector<std::vector<std::u16string>> results(Threads);
        std::latch start(Threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                // No thread goes on until all eight have arrived, which makes their first uses of
                // the library overlap as much as possible.
                start.arrive_and_wait();
                results[t] = AllSources(*library);
            });
        // Joining must come before the comparison, as it guarantees that every slot is completely
        // written.
        for (auto& thread : threads)
            thread.join();
        for (int t = 0; t < Threads; ++t)
            EXPECT_TRUE(results[t] == expected) << "round " << round << ", thread " << t;
    }
}

} // namespace
} // namespace quorvale::php::library
