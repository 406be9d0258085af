/*
 * Checks doc comments from their text to their place in the tree. The first tests parse a block
 * and walk its summary and linked entries; the next ones put blocks into a container by position
 * and let it attach them to declarations or merge them into a statement list. The last test stores
 * and removes blocks through the helper directly. Positions are written by hand, so each expected
 * result follows from comparing the start and end of the spans given.
 */
#include "TreeFixture.h"

#include "syntax/DocBlockEntriesEnumerator.h"
#include "syntax/DocCommentContainer.h"
#include "syntax/PHPDocBlockHelper.h"

#include <gtest/gtest.h>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::testing;

namespace {

// A summary on the comment's one line comes back without a line break, unlike the multi-line block
// in the next test, whose text ends in "\r\n".
TEST(DocBlockTest, OneLineCommentIsJustASummary) {
    PHPDocBlock block(Span(0, 15), u"/** Summary. */");
    EXPECT_EQ(block.Summary(), std::optional<std::u16string>(u"Summary."));
    EXPECT_EQ(block.Entries(), nullptr);
    EXPECT_FALSE(block.HasText());
    std::u16string summary;
    EXPECT_TRUE(block.HasSummary(summary));
    EXPECT_EQ(summary, u"Summary.");
}

TEST(DocBlockTest, SummaryBlankLineAndOneTag) {
    const std::u16string text = u"/**\n * Summary.\n *\n * @param int $x\n */";
    PHPDocBlock block(Span(100, static_cast<int32_t>(text.size())), text);
    EXPECT_EQ(block.ToString(), u"Summary.\r\n");
    const php::ast::docblock::IDocEntry* entry = block.Entries();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ToString(), u"@param int $x");
    // Entry spans are absolute: the '@' is at offset 22 of the text and the block starts at 100,
    // so the entry starts at 122. Its 13 characters leave out the line break after it.
    EXPECT_EQ(entry->Span(), Span(100 + static_cast<int32_t>(text.find(u'@')), 13));
    EXPECT_EQ(entry->Next(), nullptr);
}

TEST(DocBlockTest, ContinuationLinesJoinTheirTag) {
    const std::u16string text = u"/**\r\n * @return int the\r\n *   count\r\n * @throws E\r\n */";
    PHPDocBlock block(Span(0, static_cast<int32_t>(text.size())), text);
    const auto* first = block.Entries();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ToString(), u"@return int the\r\ncount");
    // The span follows the source, while ToString gives the cleaned text. Here the entry covers 8
    // to 35, 27 characters with the " *   " prefix, though its text has 22.
    const int32_t countEnd = static_cast<int32_t>(text.find(u"count") + 5);
    EXPECT_EQ(first->Span().End(), countEnd);
    ASSERT_NE(first->Next(), nullptr);
    EXPECT_EQ(first->Next()->ToString(), u"@throws E");
    EXPECT_EQ(block.Summary(), std::optional<std::u16string>(u""));
}

TEST(DocBlockTest, EmptyTextGivesNothingAndIsDropped) {
    PHPDocBlock block(Span(0, 0), u"");
    std::u16string summary;
    EXPECT_FALSE(block.HasSummary(summary));
    EXPECT_EQ(block.Entries(), nullptr);
    EXPECT_FALSE(block.HasText());
}

// An entry class unrelated to CommonDocEntry, for searches by type. The next pointer does not own
// its target.
struct TagA : php::ast::docblock::IDocEntry {
    // The return type is qualified because the method named Span hides the type of that name
    // inside this struct.
    quorvale::php::syntax::Span Span() const override { return quorvale::php::syntax::Span(0, 1); }
    std::u16string ToString() const override { return u"a"; }
    const IDocEntry* Next() const override { return next; }
    const IDocEntry* next = nullptr;
};

TEST(DocBlockTest, GetElementOfTypeFindsTheFirstOfThatType) {
    PHPDocBlock block(Span(0, 30), u"/**\n * @a\n * @b\n */");
    const CommonDocEntry* first = DocBlockExtensions::GetElementOfType<CommonDocEntry>(&block);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ToString(), u"@a");
    // The parsed entries are not of type TagA, so the search runs through the chain and ends with
    // null.
    EXPECT_EQ(DocBlockExtensions::GetElementOfType<TagA>(&block), nullptr);
    PHPDocBlock empty(Span(0, 0), u"");
    EXPECT_EQ(DocBlockExtensions::GetElementOfType<CommonDocEntry>(&empty), nullptr);

    TagA second;
    CommonDocEntry head(u"@x", Span(0, 2));
    // Builds a mixed chain by hand, @x and then a TagA. The enumerator has to step over the head
    // to reach the one match, and then report the end.
    head.SetNext(&second);
    DocBlockEntriesEnumerator<TagA> entries(&head);
    ASSERT_TRUE(entries.MoveNext());
    EXPECT_EQ(entries.Current(), &second);
    EXPECT_FALSE(entries.MoveNext());
}

/// A file laid out as text positions: comments and declarations by hand.
struct Container : TreeFixture {
    DocCommentContainer container;
    // Appends a block to the container. A negative whiteSpaceBefore means that no white space
    // precedes it; otherwise that value is where the white space starts, and the block's extent
    // begins there. Comment(10, 8, 7) gives a block at 10 to 18 with an extent of 7 to 18. The
    // text is the same 8 characters each time, so callers pass 8 as the length.
    PHPDocBlock* Comment(int32_t start, int32_t length, int32_t whiteSpaceBefore = -1) {
        auto* block = arena.New<PHPDocBlock>(Span(start, length), u"/** x */");
        container.Append(block, whiteSpaceBefore >= 0 ? Tokens::T_WHITESPACE : Tokens::T_COMMENT,
                         whiteSpaceBefore >= 0 ? whiteSpaceBefore : start);
        return block;
    }
    /// The token adapter widens the last extent over white space and comments after it.
    static void Widen(PHPDocBlock* block, int32_t end) {
        // Keeps the start and moves the end alone, so white space already taken in before the
        // comment stays in the extent.
        block->SetExtent(Span::FromBounds(block->Extent().Start(), end));
    }
    // The name is put 9 characters after the start, the length of "function ".
    FunctionDecl* Function(int32_t start, int32_t length) {
        return arena.New<FunctionDecl>(Span(start, length), false, false, PhpMemberAttributes{}, nullptr,
                                       NameRef(Span(start + 9, 1), u"f"), NodeArray<FormalParam>(), Span::Invalid(),
                                       nullptr);
    }
    // Has the shape of the callback that Merge takes; the span is not needed because the statement
    // is made from the block.
    Statement* Docs(Span, PHPDocBlock* block) { return arena.New<PHPDocStmt>(block); }
};

TEST(DocBlockTest, AnnotateTakesTheCommentJustBefore) {
    Container c;
    // /** x */ at 0..8, a blank line and "// c" up to 20, then the function.
    PHPDocBlock* doc = c.Comment(0, 8);
    // The extent now ends at 20, exactly where the function starts. That contact is what lets
    // Annotate attach the block, although the comment itself ends at 8.
    Container::Widen(doc, 20);
    FunctionDecl* function = c.Function(20, 15);
    c.container.Annotate(*function);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(function), doc);
    EXPECT_EQ(doc->ContainingElement(), function);
    // Attaching takes the block out of the container, so a later Merge cannot turn it into a
    // statement as well.
    EXPECT_EQ(c.container.Count(), 0u);

    // Separated by another token: not attached.
    Container d;
    PHPDocBlock* other = d.Comment(0, 8);
    // This extent ends at 9 but the function starts at 12. The gap keeps the block in the
    // container.
    Container::Widen(other, 9);
    FunctionDecl* later = d.Function(12, 15);
    d.container.Annotate(*later);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(later), nullptr);
    EXPECT_EQ(d.container.Count(), 1u);
}

TEST(DocBlockTest, TwoCommentsInARowTheFirstBecomesAStatement) {
    Container c;
    PHPDocBlock* first = c.Comment(0, 8);
    Container::Widen(first, 9);
    PHPDocBlock* second = c.Comment(9, 8, 8);
    Container::Widen(second, 18);
    FunctionDecl* function = c.Function(18, 10);
    // The second extent ends at 18, where the function starts, so that block is attached and the
    // first one stays behind for Merge.
    c.container.Annotate(*function);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(function), second);

    std::vector<Statement*> statements{function};
    // Merge wraps the block left over in a statement and inserts it by position, here in front of
    // the function. It also empties the container over the span.
    c.container.Merge(Span(0, 28), statements, [&](Span span, PHPDocBlock* block) { return c.Docs(span, block); });
    ASSERT_EQ(statements.size(), 2u);
    auto* docStatement = dynamic_cast<PHPDocStmt*>(statements[0]);
    ASSERT_NE(docStatement, nullptr);
    EXPECT_EQ(docStatement->PHPDoc(), first);
    EXPECT_EQ(statements[1], function);
    EXPECT_EQ(c.container.Count(), 0u);
}

TEST(DocBlockTest, MergeDropsACommentInsideAStatement) {
    Container c;
    // A statement 0..40 with a doc comment inside an expression at 10..18,
    // and one after the statement at 50..58.
    Statement* statement = c.arena.New<ExpressionStmt>(Span(0, 40), c.V("x"));
    PHPDocBlock* inside = c.Comment(10, 8);
    PHPDocBlock* after = c.Comment(50, 8);
    std::vector<Statement*> statements{statement};
    // The comment at 10 to 18 lies within the statement at 0 to 40, so it is removed without a
    // statement of its own. The one at 50 lies after it and becomes the second statement.
    c.container.Merge(Span(0, 60), statements, [&](Span span, PHPDocBlock* block) { return c.Docs(span, block); });
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], statement);
    EXPECT_EQ(dynamic_cast<PHPDocStmt*>(statements[1])->PHPDoc(), after);
    EXPECT_EQ(c.container.Count(), 0u);
    (void)inside;

    // A span the container does not reach changes nothing.
    Container d;
    d.Comment(100, 8);
    std::vector<Statement*> none;
    d.container.Merge(Span(0, 50), none, [&](Span span, PHPDocBlock* block) { return d.Docs(span, block); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(d.container.Count(), 1u);
}

TEST(DocBlockTest, AnnotateSpanAndMemberLookInsideTheElement) {
    Container c;
    // #[A] /** p */ $x: a parameter 0..20 with the comment between attribute and name.
    PHPDocBlock* doc = c.Comment(5, 8);
    auto* parameter = c.arena.New<FormalParam>(Span(0, 20), VariableName(u"x"));
    // AnnotateSpan looks within the element's own span: the comment at 5 to 13 is inside 0 to 20.
    c.container.AnnotateSpan(*parameter);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(parameter), doc);

    // const A = 1 /** c */; the comment after the value belongs to the constant.
    Container d;
    PHPDocBlock* before = d.Comment(0, 8);
    PHPDocBlock* member = d.Comment(22, 8);
    auto* constant = d.arena.New<ClassConstantDecl>(Span(16, 5), VariableName(u"A"), Span(16, 1), d.V("one"));
    // AnnotateMember looks from the element's start onwards. The constant covers 16 to 21, yet the
    // comment at 22 is taken, while the one at 0 to 8 stays in the container.
    d.container.AnnotateMember(*constant);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(constant), member);
    EXPECT_EQ(d.container.Count(), 1u);
    EXPECT_EQ(d.container.LastDocBlock(), before);
    // Nothing after the element's start is left: no change.
    auto* later = d.arena.New<ClassConstantDecl>(Span(40, 5), VariableName(u"B"), Span(40, 1), d.V("two"));
    d.container.AnnotateMember(*later);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(later), nullptr);
}

TEST(DocBlockTest, SearchesAndReleaseOutsideTheList) {
    Container c;
    PHPDocBlock* first = c.Comment(10, 8, 7);
    c.Comment(30, 8);
    // The extent includes the white space from 7: 7 to 18, a length of 11. Together with the
    // second block at 30 to 38, the container reaches from 7 to 38.
    EXPECT_EQ(first->Extent(), Span(7, 11));
    EXPECT_EQ(c.container.Extent(), Span(7, 31));
    // FindIndex goes by extents, so position 7 hits the first block although its comment starts at
    // 10. Position 20 falls in the gap between the blocks and gives -1.
    EXPECT_EQ(c.container.FindIndex(7), 0);
    EXPECT_EQ(c.container.FindIndex(20), -1);
    EXPECT_EQ(c.container.FindIndex(31), 1);
    EXPECT_EQ(c.container.FindIndex(100), -1);
    // With no block in the span the result is 2 here, the number of blocks, and not -1. Callers
    // have to compare it with the count before they use it as an index.
    EXPECT_EQ(c.container.FindFirstIn(Span(0, 5)), 2);
    EXPECT_EQ(c.container.FindFirstIn(Span(15, 20)), 0);
    // Ends are exclusive: the first extent stops at 18, so a span that starts at 18 does not touch
    // it.
    EXPECT_EQ(c.container.FindFirstIn(Span(18, 20)), 1);
    PHPDocBlock* released = nullptr;
    // An index past the end or below zero returns false and leaves the output pointer null.
    EXPECT_FALSE(c.container.TryReleaseIndexedBlock(5, released));
    EXPECT_EQ(released, nullptr);
    EXPECT_FALSE(c.container.TryReleaseIndexedBlock(-1, released));
    EXPECT_EQ(DocCommentContainer().Extent(), Span::Invalid());

    // Removing an element's doc block.
    auto* function = c.Function(40, 5);
    PHPDocBlockHelper::SetPHPDocNoLock(*function, first);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(function), first);
    PHPDocBlockHelper::SetPHPDocNoLock(*function, nullptr);
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(function), nullptr);
}

/// A doc block of another class than the syntax model's own, as a derived
/// factory may make.
class ForeignDocBlock final : public PropertyObject, public php::ast::docblock::IDocBlock {
public:
    // Declares no containing element, so the helper must store this kind of block without setting
    // a parent on it.
    bool HasSummary(std::u16string&) const override { return false; }
    const php::ast::docblock::IDocEntry* GetEntries() const override { return nullptr; }
};

/// Another value a node's bag may hold next to its doc block.
class OtherProperty final : public PropertyObject {};

TEST(DocBlockTest, HelperStoresFindsAndRemovesEveryKindOfBlock) {
    TreeFixture f;
    PHPDocBlock own(Span(0, 8), u"/** x */");
    ForeignDocBlock foreign;
    OtherProperty other;
    // The cases cross the kind of block with whether the node's bag already holds another value.
    struct Case {
        php::ast::docblock::IDocBlock* block;
        bool withOtherProperty;
        bool becomesParent;
    };
    for (const Case& c :
         {Case{&own, false, true}, Case{&own, true, true}, Case{&foreign, false, false}, Case{&foreign, true, false}}) {
        // A new node for each case keeps entries of an earlier case out of the bag. The block
        // `own` serves twice, so its containing element must follow the latest node.
        ExpressionStmt* node = f.S("s");
        if (c.withOtherProperty)
            node->SetProperty(&other);
        PHPDocBlockHelper::SetPHPDocNoLock(*node, c.block);
        EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(node), c.block);
        if (c.becomesParent) {
            EXPECT_EQ(own.ContainingElement(), node);
        }
        // Setting null removes the doc block alone; the other property has to survive, as the last
        // check of the loop shows.
        PHPDocBlockHelper::SetPHPDocNoLock(*node, nullptr);
        EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(node), nullptr);
        EXPECT_EQ(node->GetProperty<OtherProperty>(), c.withOtherProperty ? &other : nullptr);
    }
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(nullptr), nullptr);
}

} // namespace
