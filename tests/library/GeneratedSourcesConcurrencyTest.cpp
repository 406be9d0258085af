// Requests that open one built-in declaration at the same time each compare
// and write its generated file; nothing serialises them, yet one whole file
// must remain.
#include "GeneratedSourcesSupport.h"

#include "library/nodes/LibraryNodeSpan.h"
#include "library/nodes/PhpManualDocRefProvider.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::library {
namespace {

using testing::FakeDeclaration;
using testing::GeneratedSourcesRoot;
using testing::ReadBytes;
namespace fs = std::filesystem;

// In a round, sixteen threads ask sixteen separate spans of one node for its file at once. The
// file is read after they have joined, so mixed or cut writes show.
TEST(GeneratedSourcesConcurrency, SixteenWritersLeaveOneWholeFile) {
    GeneratedSourcesRoot root;
    auto library = std::make_shared<LibraryNode>(u"manual", u"en", std::make_shared<PhpManualDocRefProvider>());
    // Large enough that one write call is not the whole file.
    std::vector<std::u16string> lines;
    for (int i = 0; i < 4000; ++i)
        lines.push_back(u"\tconst C" + text::AsciiToUtf16(std::to_string(i)) + u" = 'some constant value';");
    auto* node = library->New<FakeDeclaration>(library.get(), u"Big\\Type", lines, 1);

    constexpr int Threads = 16;
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        // A new text each round, so every round rewrites the file.
        std::u16string suffix = u" // " + text::AsciiToUtf16(std::to_string(round));
        // GenerateCode reads the suffix without a lock, so it changes here, once the previous
        // round's threads have joined.
        node->SetSuffix(suffix);
        std::string expected = "\xEF\xBB\xBF<?php // Generated code\n";
        for (const auto& line : lines)
            expected += "\n" + text::Utf16ToUtf8(line + suffix);

        std::barrier start(Threads);
        // A thread writes just the elements at its own index, so these vectors, sized beforehand,
        // need no lock.
        std::vector<std::string> names(Threads);
        std::vector<syntax::ShortPosition> positions(Threads);
        std::vector<std::string> errors(Threads);
        {
            // A jthread joins in its destructor, so the end of this block makes the results
            // complete before they are read.
            std::vector<std::jthread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    try {
                        auto span = node->NodeSpan();
                        names[t] = text::Utf16ToUtf8(span->FileName().View());
                        positions[t] = span->Position();
                    } catch (const std::exception& error) {
                        // An exception leaving the thread function would call std::terminate, so
                        // its text is kept for the main thread to check.
                        errors[t] = error.what();
                    }
                });
        }
        for (int t = 0; t < Threads; ++t) {
            EXPECT_EQ(errors[t], "") << "round " << round << " thread " << t;
            EXPECT_EQ(names[t], names[0]);
            EXPECT_EQ(positions[t], (syntax::ShortPosition{3, 1}));
        }
        ASSERT_FALSE(names[0].empty());
        // The suffix differs by round, so a whole but stale file from the round before fails here
        // too.
        EXPECT_EQ(ReadBytes(names[0]), expected) << "round " << round;
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(names[0]).parent_path()))
            ++entries;
        EXPECT_EQ(entries, 1) << "temporary files left in round " << round;
    }
}

} // namespace
} // namespace quorvale::php::library
