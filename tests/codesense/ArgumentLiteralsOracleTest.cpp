// Number literals in the argument lists the caret grammar reads have the
// values PHP gives them: prefixes, digit separators and overflow to a float.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "CaretFixture.h"
#include "syntax/ast/Literals.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

// Asks the installed PHP for the type and value of a list of number literals, then checks that the
// caret grammar builds a literal node of the same kind and value from each one when it is the sole
// argument of a call. One php process evaluates the whole list, and its output lines are read back
// in list order, so a literal and its line are paired by position alone.
TEST(ArgumentLiteralsOracleTest, NumbersReadAsPhpReadsThem) {
    const std::vector<std::string> literals = {
        "0x10",  "0b11", "017", "0o17", "1_000", "9223372036854775807", "9223372036854775808", "0xFFFFFFFFFFFFFFFFF",
        "1_0.5", "1e3",  "0"};
    std::string list;
    for (const auto& literal : literals)
        list += (list.empty() ? "" : ", ") + literal;
    const std::string output = quorvale::testing::ReadCommandOutput(
        "php -r 'foreach ([" + list +
        "] as $v) { echo gettype($v), \" \", var_export($v, true), \"\\n\"; }' 2>/dev/null");
    if (output.empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::istringstream lines(output);
    for (const auto& literal : literals) {
        std::string type, value;
        ASSERT_TRUE(lines >> type >> value) << literal;
        // The caret follows ")", so the match of "()" starts at that closing token.
        testing::Caret caret(text::Utf8ToUtf16("<?php f(" + literal + ")$0"));
        auto match = caret.Run("()");
        ASSERT_TRUE(match.Matched) << literal;
        auto& items = std::get<ArgumentList>(match.Value).Items;
        ASSERT_EQ(items.size(), 1u);
        // gettype() calls a float "double", which takes the other branch. 9223372036854775807
        // still fits a signed 64-bit integer, while one more makes PHP read a float.
        if (type == "integer") {
            auto* number = dynamic_cast<syntax::ast::LongIntLiteral*>(items[0].Expression());
            ASSERT_TRUE(number) << literal << " is an integer";
            EXPECT_EQ(number->Value(), std::stoll(value)) << literal;
        } else {
            auto* number = dynamic_cast<syntax::ast::DoubleLiteral*>(items[0].Expression());
            ASSERT_TRUE(number) << literal << " is a float";
            EXPECT_DOUBLE_EQ(number->Value(), std::strtod(value.c_str(), nullptr)) << literal;
        }
    }
}

} // namespace
} // namespace quorvale::php::codesense::parser
