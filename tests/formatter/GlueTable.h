// A file of statements that put every kind of operand around "." and around
// unary signs, and every binary operator before a unary sign: the places where
// removed spaces could glue two tokens into others.
#pragma once

#include <string>
#include <vector>

namespace quorvale::testing::formatter {

inline std::u16string GlueTable() {
    const std::vector<std::u16string> operands{u"1", u"1.5", u".5", u"$a", u"'s'", u"\"s\"", u"A", u"f()", u"A::B"};
    const std::vector<std::u16string> unary{u"-", u"+", u"!", u"~", u"@", u"(int)", u"- -", u"+ +", u"- +", u"-(-"};
    const std::vector<std::u16string> binary{u".", u"+", u"-",  u"*",  u"/",  u"%",  u"**",  u"<<", u">>",
                                             u"<", u">", u"<=", u">=", u"==", u"!=", u"===", u"<>", u"<=>",
                                             u"&", u"|", u"^",  u"&&", u"||", u"??", u"and", u"or", u"xor"};
    std::u16string code = u"<?php\n";
    auto statement = [&](std::u16string expression) {
        int open = 0;
        for (char16_t c : expression)
            open += c == u'(' ? 1 : c == u')' ? -1 : 0;
        code += u"$r = " + expression + std::u16string(static_cast<std::size_t>(open), u')') + u";\n";
    };
    for (const auto& left : operands)
        for (const auto& right : operands) {
            statement(left + u" . " + right);
            for (const auto& sign : unary)
                statement(left + u" . " + sign + right);
        }
    for (const auto& op : binary)
        for (const auto& sign : unary)
            for (const auto& right : {u"1", u"$a", u".5"})
                statement(u"$a " + op + u" " + sign + u" " + right);
    for (const auto& sign : unary)
        for (const auto& right : operands)
            statement(sign + u" " + right);
    statement(u"$a - --$b");
    statement(u"$a + ++$b");
    statement(u"$a-- - $b");
    statement(u"$a++ + $b");
    return code;
}

} // namespace quorvale::testing::formatter
