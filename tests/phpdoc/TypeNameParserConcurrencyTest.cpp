// Parses share nothing but the list pools and the shared extent factory, so
// many threads parsing at once get what one thread gets alone.
#include "RecordingTypeNameFactory.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "phpdoc/TypeNameParserMethods.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using quorvale::php::doccomments::ConsumeTypeNameHelper;
using quorvale::php::doccomments::TypeNameParserMethods;
using quorvale::php::doccomments::testing::RecordingTypeNameFactory;

// The texts cover shapes, conditionals, generics, template types and callables, so that threads
// borrow and return lists for different constructs at the same time.
const std::u16string Texts[] = {
    u"array{a: int, 'b'?: list<string>, ...} $x",
    u"($x is int ? Closure(int $a, string ...$rest): void : null)",
    u"Foo<covariant T, *>|Bar::BAZ_*|!E_*",
    u"template-type<T, Foo, 'K'>",
    u"callable(int): (int|string)[]",
    u"array<int, array{0: int, 1: Foo<array-key, T>}> text",
};

// Joins the recorded tree and the measured extent into one comparable string. The recording
// factory is local, so its unlocked call log is never shared between threads.
std::string Tree(const std::u16string& text) {
    RecordingTypeNameFactory factory;
    std::string result;
    TypeNameParserMethods<std::string, int>::Parse(text, &factory, 0, result);
    const auto extent = ConsumeTypeNameHelper::Measure(text);
    return result + (extent ? extent->ToUtf8String() : "<none>");
}

TEST(TypeNameParserConcurrencyTest, ParallelParsesAgreeWithASerialOne) {
    std::vector<std::string> expected;
    for (const auto& text : Texts)
        expected.push_back(Tree(text));

    constexpr int threads = 8;
    constexpr int rounds = 300;
    // One counter per thread, so the workers need no lock to count.
    std::vector<int> mismatches(threads, 0);
    {
        // Leaving this block joins the jthreads, so the counters are read only after the workers
        // have finished.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Adding t shifts the starting text: thread 2 begins with the third text while
                // thread 0 begins with the first.
                for (int r = 0; r < rounds; ++r)
                    for (size_t i = 0; i < std::size(Texts); ++i)
                        if (Tree(Texts[(i + t) % std::size(Texts)]) != expected[(i + t) % std::size(Texts)])
                            ++mismatches[t];
            });
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
