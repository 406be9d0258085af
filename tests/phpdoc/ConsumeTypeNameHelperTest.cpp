/*
 * Checks how far the type name at the front of a piece of doc comment text reaches. Each text is
 * converted to UTF-16 and measured, and the measured span is cut out and compared as text, so a
 * failure shows what was wrongly covered.
 */
#include "phpdoc/ConsumeTypeNameHelper.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace {

using quorvale::php::doccomments::ConsumeTypeNameHelper;

// The extent as the text it covers, or "<none>".
std::string Extent(std::string_view text) {
    const std::u16string text16 = quorvale::text::Utf8ToUtf16(text);
    const auto span = ConsumeTypeNameHelper::Measure(text16);
    if (!span)
        return "<none>";
    // The span counts UTF-16 units, so it must be cut from text16. In the UTF-8 input the
    // positions would shift after a non-ASCII character.
    return quorvale::text::Utf16ToUtf8(std::u16string_view(text16).substr(span->Start(), span->Length()));
}

TEST(ConsumeTypeNameHelperTest, ExtentOfTheLeadingType) {
    struct Case {
        const char* text;
        const char* extent;
    };
    // Leading blanks are left out of the extent: "  int $x" yields a span of start 2 and length 3.
    // Spaces inside brackets belong to the type.
    const Case cases[] = {
        {"array<int> $x", "array<int>"},
        {"?Foo[] rest", "?Foo[]"},
        {"callable(): void $f", "callable(): void"},
        {"A|B $x", "A|B"},
        {"  int $x", "int"},
        {"!Foo description", "!Foo"},
        {"object $o", "object"},
        {"object{a: int} $o", "object{a: int}"},
        {"array{a: int, b?: string} $a", "array{a: int, b?: string}"},
        {"(A|B)[] $x", "(A|B)[]"},
        {"($x is int ? A : B) text", "($x is int ? A : B)"},
        {"Foo::BAR|Foo::* $x", "Foo::BAR|Foo::*"},
        {"template-type<T, Foo, 'K'> x", "template-type<T, Foo, 'K'>"},
        {"callable $f", "callable"},
        // A signature without a return type still ends at its closing bracket.
        {"callable(int, string) $f", "callable(int, string)"},
        {"Closure<int> $f", "Closure<int>"},
        {"callable(int)[] $f", "callable(int)[]"},
        {"array $a", "array"},
        {"int[] $a", "int[]"},
        {"$x", "<none>"},
        {"", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Extent(c.text), c.extent) << c.text;
}

} // namespace
