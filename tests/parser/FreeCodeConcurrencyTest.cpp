// A unit's text may be freed while other threads read it: a reader that pins
// the text sees all of it or none, never freed memory.
#include "parser/CodeSourceUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::syntax {
namespace {

TEST(FreeCodeConcurrencyTest, PinnedReadersSeeTheWholeTextOrNone) {
    std::u16string code = u"<?php\n";
    for (int i = 0; i < 2000; ++i)
        code += u"$a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" = 1;\n";
    for (int round = 0; round < 20; ++round) {
        auto unit = CodeSourceUnit::ParseCode(code, u"/w/a.php");
        ASSERT_NE(unit->Ast(), nullptr);
        std::atomic<bool> go{false};
        std::atomic<int> torn{0}, whole{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&] {
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i) {
                    std::shared_ptr<const std::u16string> pinned = unit->CodeText();
                    if (!pinned)
                        break;
                    // Read every character while another thread frees the unit's text.
                    std::size_t lines = 0;
                    for (char16_t c : *pinned)
                        lines += c == u'\n';
                    (lines == 2001 ? whole : torn).fetch_add(1);
                }
            });
        go.store(true, std::memory_order_release);
        std::this_thread::yield();
        unit->FreeCode();
        for (auto& reader : readers)
            reader.join();
        EXPECT_EQ(torn.load(), 0);
        EXPECT_FALSE(unit->HasCode());
        EXPECT_EQ(unit->CodeText(), nullptr);
        EXPECT_TRUE(unit->Code().empty());
        EXPECT_EQ(unit->CodeLength(), static_cast<int32_t>(code.size()));
        EXPECT_NE(unit->Ast(), nullptr);
    }
}

} // namespace
} // namespace quorvale::php::syntax
