// The PHPDoc words that both the syntax-type factory and the mask parser
// read: they agree on class against keyword, except where listed.
#include "TypeRulesTestSupport.h"

#include "phpdoc/TypeRefFactory.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/TypeRefHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace typerules_test;
using namespace typeref_test;
namespace ast = quorvale::php::syntax::ast;

// The syntax type names a class (not a keyword type).
bool SyntaxReadsClass(std::u16string_view word) {
    ast::NodeArena arena;
    const ast::TypeRef* type = quorvale::php::doccomments::TypeRefFactory::FromString(
        arena, quorvale::php::syntax::Span(0, static_cast<int32_t>(word.size())), word, nullptr);
    if (!type)
        return false;
    return ast::NodeCast<ast::ClassTypeRef>(type) || ast::NodeCast<ast::TranslatedTypeRef>(type);
}

bool MaskReadsClass(std::u16string_view word) {
    TypeRefContext t;
    const TypeRefMask mask = Doc(t, word);
    return quorvale::php::controlflow::typeref::TypeRefHelpers::ClassEntries(t, mask).HasTypeBits();
}

TEST(PhpDocWordsTest, BothReadersAgreeOnClassAgainstKeyword) {
    struct Row {
        std::u16string_view Word;
        // Empty when both agree; otherwise why they differ.
        std::u16string_view Difference;
    };
    const std::vector<Row> rows = {
        {u"array-key", u""},
        {u"key-of", u""},
        {u"value-of", u""},
        {u"list", u""},
        {u"scalar", u""},
        {u"numeric", u""},
        {u"resource", u""},
        {u"foo-bar",
         u"an unknown dashed word: a keyword type to the syntax reader, a class named foo-bar to the mask parser"},
        {u"int", u""},
        {u"Foo", u""},
        {u"iterable", u"iterable: a keyword type, but the mask of Traversable or array"},
        {u"positive-int", u""},
        {u"class-string", u""},
        {u"non-empty-list", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.Word));
        const bool syntax = SyntaxReadsClass(row.Word), mask = MaskReadsClass(row.Word);
        if (row.Difference.empty())
            EXPECT_EQ(syntax, mask);
        else
            EXPECT_NE(syntax, mask) << Utf8(row.Difference);
    }
}

} // namespace
