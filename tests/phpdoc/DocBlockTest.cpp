/*
 * Checks blocks built straight from comment text, first on their own and then through the static
 * queries that accept a block or an element. The first two tests follow the move from pending to
 * parsed and read summaries back; the later ones ask for tags and attach blocks to an element. The
 * shared builder places each block at file position 10, so expected positions are offsets in the
 * text plus 10.
 */
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlock.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;

// The span's length of 5 is not taken from the text; the tests here rely on the start alone.
std::unique_ptr<DocBlock> Block(std::u16string_view text) {
    return std::make_unique<DocBlock>(Span(10, 5), text);
}

TEST(DocBlockTest, ParsesOnceOnFirstUse) {
    auto empty = Block(u"");
    EXPECT_FALSE(empty->IsPending());
    EXPECT_EQ(empty->Entries(), nullptr);
    EXPECT_FALSE(empty->HasSummary());

    auto block = Block(u"/** Sum.\n * @return int */");
    EXPECT_TRUE(block->IsPending());
    const auto* first = block->Entries();
    EXPECT_FALSE(block->IsPending());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Span().Start(), 10 + 12); // file positions
    // The same pointer on the second call shows that the entries were kept, not parsed again.
    EXPECT_EQ(block->Entries(), first);
    std::u16string summary;
    EXPECT_TRUE(block->HasSummary(summary));
    EXPECT_EQ(summary, u"Sum.");
}

TEST(DocBlockTest, LongSummariesReadBackUnchanged) {
    // 127 and 128 lie on either side of the length tested below; 600 is well past it.
    for (size_t length : {127u, 128u, 600u}) {
        std::u16string text(length, u'a');
        for (size_t i = 0; i < length; i += 7)
            text[i] = u' ';
        // Both ends must be non-blank, or trimming would shorten the summary. At length 127 the
        // loop puts a blank at index 126, the last one, which the next line but one overwrites.
        text[0] = u'x';
        text[length - 1] = u'y';
        auto block = Block(u"/**" + text + u"*/");
        std::u16string summary;
        ASSERT_TRUE(block->HasSummary(summary));
        EXPECT_EQ(summary, text.substr(0, length));
        if (length < 128) {
            EXPECT_FALSE(block->Summary().IsCompressed());
        }
    }
}

TEST(DocCommentExtensionsTest, Queries) {
    auto twoReturns = Block(u"/**\n * @return int\n * @return string\n */");
    // With two @return tags the query yields the later one, hence "string" and not "int".
    const auto* last = DocCommentExtensions::GetReturn(twoReturns.get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->TypeName().View(), u"string");
    EXPECT_EQ(DocCommentExtensions::GetReturn(nullptr), nullptr);

    struct Case {
        const char16_t* text;
        bool inherit;
    };
    const Case cases[] = {
        {u"/** */", true},
        {u"/** {@InheritDoc} */", true},
        {u"/** @inheritDoc */", true},
        {u"/**\n * @inheritDoc\n * @return int\n */", false},
        {u"/**\n * Summary\n * @inheritDoc\n */", false},
    };
    // The temporary block lives until the end of the full expression, long enough for the query to
    // read it.
    for (const auto& c : cases)
        EXPECT_EQ(DocCommentExtensions::IsInheritDoc(Block(c.text).get()), c.inherit);
    EXPECT_TRUE(DocCommentExtensions::IsInheritDoc(nullptr));

    const InternalTag* internal = nullptr;
    EXPECT_TRUE(DocCommentExtensions::HasInternalTag(Block(u"/** @internal x */").get(), internal));
    ASSERT_NE(internal, nullptr);
    // The pointer still holds the first call's result here, so the null check after it shows that
    // a miss clears the out parameter.
    EXPECT_FALSE(DocCommentExtensions::HasInternalTag(Block(u"/** x */").get(), internal));
    EXPECT_EQ(internal, nullptr);
    EXPECT_EQ(DocCommentExtensions::GetSummary(Block(u"/** @var int */").get()), std::nullopt);
    EXPECT_EQ(DocCommentExtensions::GetSummary(Block(u"/** S */").get()), std::u16string(u"S"));
}

TEST(DocCommentExtensionsTest, AttachingBlocksOfBothClasses) {
    auto node = Block(u"/** node */"); // any element with a property bag
    auto mine = Block(u"/** mine */");
    quorvale::php::syntax::PHPDocBlock theirs(Span(0, 9), u"/** x */");
    EXPECT_THROW(DocCommentExtensions::SetPHPDoc(nullptr, mine.get()), quorvale::ArgumentNullException);
    EXPECT_EQ(DocCommentExtensions::GetPHPDoc(nullptr), nullptr);
    DocCommentExtensions::SetPHPDoc(node.get(), &theirs);
    DocCommentExtensions::SetPHPDoc(node.get(), mine.get());
    auto* found = DocCommentExtensions::GetPHPDoc(node.get());
    // Two blocks of different classes have been attached, and the test leaves open which one is
    // found.
    EXPECT_TRUE(found == mine.get() || found == &theirs);
    DocCommentExtensions::SetPHPDoc(node.get(), nullptr);
    DocCommentExtensions::SetPHPDoc(node.get(), nullptr);
    EXPECT_EQ(DocCommentExtensions::GetPHPDoc(node.get()), nullptr);
    // Never the element itself.
    EXPECT_EQ(DocCommentExtensions::GetContainingElementOfType<DocBlock>(mine.get()), nullptr);
    EXPECT_EQ(DocCommentExtensions::GetNamingContext(mine.get()), nullptr);
}

} // namespace
