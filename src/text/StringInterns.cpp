#include "text/StringInterns.h"

#include <array>
#include <cstddef>
#include <vector>

namespace quorvale::php::syntax {

namespace {

using text::SharedString;

// Longer literals, grouped by length; lengths 7 and above 8 have none.
constexpr std::u16string_view Longer[] = {
    u"\r\n",     u"\"\"",     u"''",       u"->",    u"//",    u"[]",    u"fn",    u"id",                     // 2
    u"/..",      u"[?]",      u"int",      u"key",   u"use",                                                  // 3
    u"bool",     u"case",     u"echo",     u"enum",  u"name",  u"null",  u"text",  u"this", u"true", u"type", // 4
    u"void",                                                                                                  //
    u"UTF-8",    u"array",    u"class",    u"false", u"float", u"mixed", u"value",                            // 5
    u"public",   u"static",   u"string",                                                                      // 6
    u"callable", u"function", u"stdClass",                                                                    // 8
};

constexpr std::u16string_view SingleCharacters = u"\r\n \"'(),+-./012345678:;<=>?@ABC[\\]_abcdefghimnsuxyz{|}~";

constexpr std::size_t MaxLength = 8;

struct Table {
    std::array<SharedString, 128> single;
    // byLength[n]: the literals of length n.
    std::array<std::vector<SharedString>, MaxLength + 1> byLength;

    Table() {
        for (char16_t c : SingleCharacters)
            single[c] = SharedString::MakeImmortal(std::u16string_view(&c, 1));
        for (std::u16string_view literal : Longer)
            byLength[literal.size()].push_back(SharedString::MakeImmortal(literal));
    }
};

const Table& Literals() {
    static const Table table;
    return table;
}

} // namespace

SharedString StringInterns::TryIntern(std::u16string_view text) noexcept {
    const std::size_t length = text.size();
    if (length == 0)
        return SharedString::EmptyString();
    if (length > MaxLength)
        return {};
    const Table& table = Literals();
    if (length == 1)
        return text[0] < 128 ? table.single[text[0]] : SharedString();
    for (const SharedString& literal : table.byLength[length]) {
        if (literal[0] == text[0] && literal.View() == text)
            return literal;
    }
    return {};
}

SharedString StringInterns::WithIntern(std::u16string_view text) {
    SharedString interned = TryIntern(text);
    return interned.IsNull() ? SharedString::Make(text) : interned;
}

} // namespace quorvale::php::syntax
