// Many threads asking a fresh library's types for trait members at once: the
// trait-use text of each type is parsed once and every thread gets the same
// statements and the same answers.
#include "LibraryFixtureSupport.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace quorvale::php::library {
namespace {

using testing::SortedNames;

// User names only Outer, and Outer names Inner, so finding INNER or inner from User needs the
// trait text of two types. "use Inner;" has no leading backslash and resolves in the namespace of
// Lib\Outer.
constexpr const char* Book = R"({"t": [
    {"n": "Lib\\Inner", "a": 256, "m": [{"n": "inner"}], "p": [{"n": "INNER", "a": 4096, "v": "1"}]},
    {"n": "Lib\\Outer", "a": 256, "td": "use Inner;", "m": [{"n": "outer"}], "p": [{"n": "field", "a": 2048}]},
    {"n": "Lib\\User", "td": "use Outer { outer as renamed; }", "m": [{"n": "own"}]}
]})";

// What one thread saw. The two pointers hold the address of the parsed statements, so they compare
// by identity: a second parse with equal content would still show up as a difference.
struct Answers {
    const void* uses = nullptr;
    const void* outerUses = nullptr;
    std::vector<std::string> methods;
    bool renamed = false;
    bool field = false;
    bool constant = false;
    std::size_t users = 0;

    friend bool operator==(const Answers&, const Answers&) = default;
};

TEST(LibraryTraitsConcurrencyTest, OneParsePerTypeAndTheSameAnswersForEveryThread) {
    constexpr int Threads = 16;
    for (int round = 0; round < 8; ++round) {
        // A fresh library each round: nothing parsed yet.
        auto library = testing::ReadLibrary(Book, u"concurrent");
        const auto* user = dynamic_cast<const LibraryTypeNode*>(
            library->GetClass(syntax::QualifiedName::Parse(u"Lib\\User", true)).get());
        const auto* outer = dynamic_cast<const LibraryTypeNode*>(
            library->GetClass(syntax::QualifiedName::Parse(u"Lib\\Outer", true)).get());
        ASSERT_TRUE(user && outer);

        // Sized in full before a thread starts: each thread writes only its own element, and the
        // vector never reallocates under them.
        std::vector<Answers> answers(Threads);
        std::latch start(Threads);
        // Declared after answers and the latch, so it is destroyed first and its threads are
        // joined while both still exist, even on an early exit.
        std::vector<std::jthread> threads;
        for (int i = 0; i < Threads; ++i) {
            threads.emplace_back([&, i] {
                // Holds every thread until the last one has arrived, so that the first calls on
                // the unparsed types overlap.
                start.arrive_and_wait();
                Answers& mine = answers[static_cast<std::size_t>(i)];
                // Threads start at different entry points, all of which parse.
                switch (i % 4) {
                // With 16 threads, four take each entry point. The results stored in this switch
                // are all overwritten below; what matters is which call comes first.
                case 0:
                    mine.renamed = user->GetMethod(syntax::Name(u"RENAMED")) != nullptr;
                    break;
                case 1:
                    mine.users = library->GetTraitUsers(syntax::QualifiedName::Parse(u"Lib\\Outer", true)).size();
                    break;
                case 2:
                    mine.field = user->GetField(syntax::VariableName(u"field")) != nullptr;
                    break;
                default:
                    mine.methods = SortedNames(user->GetMethods(nodes::MemberQueryFlags::All));
                    break;
                }
                mine.uses = user->TraitUses().data();
                mine.outerUses = outer->TraitUses().data();
                mine.methods = SortedNames(user->GetMethods(nodes::MemberQueryFlags::All));
                mine.renamed = user->GetMethod(syntax::Name(u"renamed")) != nullptr;
                mine.field = user->GetField(syntax::VariableName(u"field")) != nullptr;
                mine.constant = user->GetConstant(u"INNER") != nullptr;
                mine.users = library->GetTraitUsers(syntax::QualifiedName::Parse(u"Lib\\Outer", true)).size();
            });
        }
        // Destroying a jthread joins it, so all writes to answers are finished before the checks
        // read them.
        threads.clear();

        const Answers& first = answers.front();
        // Equality alone would also hold if every thread had got null, so the first answer is
        // checked against fixed values.
        EXPECT_NE(first.uses, nullptr);
        EXPECT_NE(first.outerUses, nullptr);
        // The alias adds renamed and keeps outer; inner arrives through Outer.
        EXPECT_EQ(first.methods, (std::vector<std::string>{"inner", "outer", "own", "renamed"}));
        EXPECT_TRUE(first.renamed && first.field && first.constant);
        EXPECT_EQ(first.users, 1u);
        for (const Answers& other : answers)
            EXPECT_EQ(other, first);
    }
}

} // namespace
} // namespace quorvale::php::library
