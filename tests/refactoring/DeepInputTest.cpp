// Deep input answers with the stack intact: a fluent chain of 100,000 calls
// and expressions nested 50,000 deep. Chains are walked in a loop; other
// depth continues on large-stack threads.
#include "RefactoringTestSupport.h"

#include "refactoring/visitors/FindNodeVisitor.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::php::refactoring {
namespace {

using testing::Describe;
using visitors::FindNodeVisitor;

// The count must not be negative, because the cast to size_t would turn it into a huge
// reservation. Reserving first lets the loop append without reallocating: 50,000 copies of "g("
// take 100,000 units in one go.
std::u16string Repeat(std::u16string_view text, int32_t times) {
    std::u16string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int32_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// The caret is the first occurrence of the marker plus `into` units, so a marker has to be chosen
// by where it first appears in the code. The search runs on a one-file project, with no type
// provider and with aliases resolved.
std::string FindIn(std::u16string code, std::u16string_view marker, int32_t into) {
    auto project = testing::TestProject::Create();
    const std::size_t at = code.find(marker);
    EXPECT_NE(at, std::u16string::npos);
    auto file = project->Add(u"/test/deep.php", code);
    auto found = FindNodeVisitor::FindNodeAt(file, static_cast<int32_t>(at) + into, nullptr, true);
    return Describe(found.get(), code);
}

TEST(DeepInputTest, LongCallChain) {
    std::u16string code = u"<?php $a";
    constexpr int32_t links = 100'000;
    for (int32_t i = 0; i < links; ++i)
        code += u"->m" + std::u16string(text::Utf8ToUtf16(std::to_string(i))) + u"()";
    code += u";";
    // Offset 3 passes "->m" and puts the caret on the first digit of the name, halfway along the
    // chain. The numbered names make the answer show which link was found.
    EXPECT_EQ(FindIn(code, u"->m50000(", 3), "Method 'm50000' [] at 'm50000'");
    EXPECT_EQ(FindIn(code, u"$a", 1), "GlobalVariable 'a' [] at '$a'");
}

TEST(DeepInputTest, DeeplyNestedExpressions) {
    constexpr int32_t depth = 50'000;
    const std::u16string parentheses =
        u"<?php function f($y) { return " + Repeat(u"(", depth) + u"$y" + Repeat(u")", depth) + u"; }";
    EXPECT_EQ(FindIn(parentheses, u"$y)", 1), "LocalVariable 'y' [] in function f at '$y'");
    const std::u16string calls =
        u"<?php function f($y) { return " + Repeat(u"g(", depth) + u"$y" + Repeat(u")", depth) + u"; }";
    EXPECT_EQ(FindIn(calls, u"$y)", 1), "LocalVariable 'y' [] in function f at '$y'");
    const std::u16string arrays =
        u"<?php function f($y) { return " + Repeat(u"[", depth) + u"$y" + Repeat(u"]", depth) + u"; }";
    // The bracket in the marker passes over the parameter, which is followed by a parenthesis, so
    // the caret lands on the innermost element of the arrays.
    EXPECT_EQ(FindIn(arrays, u"$y]", 1), "LocalVariable 'y' [] in function f at '$y'");
}

} // namespace
} // namespace quorvale::php::refactoring
