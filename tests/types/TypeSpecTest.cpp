// Type texts, shape keys and class-name specifications as values.
#include "types/TypeSpec.h"
#include "types/QualifiedNameSpec.h"
#include "types/TypeRefElementKey.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace {

using namespace quorvale::php::nodes::typeref;
using quorvale::php::syntax::QualifiedName;
using quorvale::text::SharedString;
using quorvale::text::Utf16ToUtf8;

// Equality and hash are checked in pairs because hashed containers need equal values to have equal
// hashes: ignoring case in only one of them would lose entries.
TEST(TypeSpecTest, ComparesIgnoringCaseAndReadsMissingAsEmpty) {
    EXPECT_EQ(TypeSpec(u"array<int, Foo>"), TypeSpec(u"ARRAY<INT, foo>"));
    EXPECT_EQ(TypeSpec(u"array<int, Foo>").GetHashCode(), TypeSpec(u"ARRAY<INT, foo>").GetHashCode());
    // The text is compared as written, so one trailing space makes a different type text.
    EXPECT_NE(TypeSpec(u"int"), TypeSpec(u"int "));
    // Beyond ASCII the simple case mapping applies.
    EXPECT_EQ(TypeSpec(u"Ärger"), TypeSpec(u"äRGER"));
    // A default `SharedString` holds no text at all, yet it must equal and hash like the empty
    // text.
    EXPECT_EQ(TypeSpec(SharedString()), TypeSpec(u""));
    EXPECT_EQ(TypeSpec(SharedString()).GetHashCode(), TypeSpec(u"").GetHashCode());
    EXPECT_EQ(TypeSpec().ToString(), u"");
    EXPECT_EQ(TypeSpec(u"?Foo").ToString(), u"?Foo");
}

// Unlike type texts, shape keys keep their case, as PHP array keys do: 'id' and 'ID' are two
// entries.
TEST(TypeSpecTest, ElementKeysAreCaseSensitive) {
    EXPECT_NE(TypeRefElementKey(u"id"), TypeRefElementKey(u"ID"));
    EXPECT_EQ(TypeRefElementKey(u"id"), TypeRefElementKey(u"id"));
    EXPECT_EQ(TypeRefElementKey(SharedString()).GetHashCode(), TypeRefElementKey(u"").GetHashCode());
    // Three insertions, one a duplicate, leave two keys. This runs the hash and the equality
    // together, as a container does.
    std::unordered_set<TypeRefElementKey> keys{TypeRefElementKey(u"id"), TypeRefElementKey(u"ID"),
                                               TypeRefElementKey(u"id")};
    EXPECT_EQ(keys.size(), 2u);
}

// Both halves count and both ignore case. `a` and `b` also differ in the flag given to `Parse`,
// which must not matter; `c` differs from `a` only in its written text.
TEST(TypeSpecTest, QualifiedNameSpecEquality) {
    QualifiedNameSpec a(QualifiedName::Parse(u"App\\Base", true), TypeSpec(u"Base<int>"));
    QualifiedNameSpec b(QualifiedName::Parse(u"app\\BASE", false), TypeSpec(u"base<INT>"));
    QualifiedNameSpec c(QualifiedName::Parse(u"App\\Base", true), TypeSpec(u"Base<string>"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.HasValue());
    EXPECT_FALSE(QualifiedNameSpec().HasValue());
    // A namespace alone has no simple name.
    const std::u16string_view parts[] = {u"App"};
    EXPECT_FALSE(QualifiedNameSpec(QualifiedName(parts, false, false), TypeSpec()).HasValue());
}

// The name decides whether anything is replaced. Only when it is the bare word parent, in any
// case, are the matching words in the text replaced as well; with the name Base, the text
// "parent|null" stays as it was.
TEST(TypeSpecTest, ReplaceParent) {
    const QualifiedName foo = QualifiedName::Parse(u"Foo", false);
    const QualifiedName nested = QualifiedName::Parse(u"App\\Models\\Foo", true);
    struct Row {
        const char* what;
        std::u16string name;
        std::u16string text;
        const QualifiedName* parent;
        std::u16string expectedName;
        std::u16string expectedText;
    };
    // In the second row both words of "Parent<parent, int>" become "\App\Models\Foo". The text
    // gains a leading backslash but the expected name has none, and `foo`, parsed with false, gets
    // the backslash too. Only whole words match, so "parents" and "parent_" stay.
    const Row rows[] = {
        {"union with null", u"parent", u"parent|null", &foo, u"Foo", u"\\Foo|null"},
        {"any case, generic arguments", u"PARENT", u"Parent<parent, int>", &nested, u"App\\Models\\Foo",
         u"\\App\\Models\\Foo<\\App\\Models\\Foo, int>"},
        {"words that only contain parent", u"parent", u"parents|Xparent|parent_", &foo, u"Foo",
         u"parents|Xparent|parent_"},
        {"empty text", u"parent", u"", &foo, u"Foo", u""},
        {"another name", u"Base", u"parent|null", &foo, u"Base", u"parent|null"},
        {"parent inside a namespace", u"App\\parent", u"parent", &foo, u"App\\parent", u"parent"},
    };
    for (const Row& row : rows) {
        QualifiedNameSpec nameSpec(QualifiedName::Parse(row.name, false), TypeSpec(row.text));
        QualifiedNameSpec replaced = nameSpec.ReplaceParent(*row.parent);
        // Compared as UTF-8 so that a failure prints readable text, with `what` naming the row.
        EXPECT_EQ(Utf16ToUtf8(replaced.QualifiedName().ToString()), Utf16ToUtf8(row.expectedName)) << row.what;
        EXPECT_EQ(Utf16ToUtf8(replaced.Written().Text()), Utf16ToUtf8(row.expectedText)) << row.what;
    }
}

} // namespace
