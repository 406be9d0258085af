/*
 * Looks up short texts in a table of ready-made literals and returns the shared string on an exact
 * match. The table is built on the first lookup that needs it and is only read afterwards.
 * One-character texts index an array directly, while longer ones are compared with the few
 * literals of the same length and first character. WithIntern makes a new string when the lookup
 * misses.
 */
#include "text/StringInterns.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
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

// Every character here, and every first character above, must be below 128, as both index arrays
// of that size.
constexpr std::u16string_view SingleCharacters = u"\r\n \"'(),+-./012345678:;<=>?@ABC[\\]_abcdefghimnsuxyz{|}~";

// The longest literals above have 8 characters; a longer one would index past the buckets.
constexpr std::size_t MaxLength = 8;

struct Table {
    std::array<SharedString, 128> single;
    // The longer literals, grouped by length and then by first character;
    // buckets[n][c] is the range of those of length n that start with c.
    std::vector<SharedString> longer;
    struct Range {
        // Positions in the list must fit a byte, so there can be at most 255 longer literals.
        uint8_t Begin = 0;
        uint8_t End = 0;
    };
    std::array<std::array<Range, 128>, MaxLength + 1> buckets{};

    Table() {
        for (char16_t c : SingleCharacters)
            single[c] = SharedString::MakeImmortal(std::u16string_view(&c, 1));
        std::vector<std::u16string_view> sorted(std::begin(Longer), std::end(Longer));
        std::stable_sort(sorted.begin(), sorted.end(), [](std::u16string_view a, std::u16string_view b) {
            return a.size() != b.size() ? a.size() < b.size() : a[0] < b[0];
        });
        for (std::u16string_view literal : sorted) {
            Range& range = buckets[literal.size()][literal[0]];
            // The first literal of a bucket opens its range at the list's current end: "text"
            // opens at 19, and "this", "true" and "type" extend it to [19, 23). This relies on the
            // sort having put them side by side.
            if (range.Begin == range.End)
                range.Begin = range.End = static_cast<uint8_t>(longer.size());
            ++range.End;
            longer.push_back(SharedString::MakeImmortal(literal));
        }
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
    // Guards both lookups below, whose arrays end at index 127; the empty text has already left,
    // so a first character exists.
    if (text[0] >= 128)
        return {};
    if (length == 1)
        return table.single[text[0]];
    const Table::Range range = table.buckets[length][text[0]];
    for (uint8_t i = range.Begin; i < range.End; ++i) {
        const SharedString& literal = table.longer[i];
        // Length and first character agree by the choice of bucket, so only the rest is compared.
        if (std::memcmp(literal.Data() + 1, text.data() + 1, (length - 1) * sizeof(char16_t)) == 0)
            return literal;
    }
    return {};
}

SharedString StringInterns::WithIntern(std::u16string_view text) {
    SharedString interned = TryIntern(text);
    return interned.IsNull() ? SharedString::Make(text) : interned;
}

} // namespace quorvale::php::syntax
