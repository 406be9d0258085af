/*
 * Writes values into the parser's semantic value cell and reads them back through its typed
 * accessors. Tree nodes come from a TreeFixture's arena, while scalars, spans, names, parameters
 * and array items are handed over by value. The tests start with the scalar and reference parts,
 * move on to typed views of one object, and end with the composite values that use several parts
 * of a cell together. Each test makes its own cells, so no state passes between them.
 */
#include "TreeFixture.h"

#include "syntax/SemanticValueType.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::testing;

namespace {

TEST(SemanticValueTypeTest, ScalarAndReferenceParts) {
    TreeFixture f;
    SemanticValueType cell;
    cell.SetLong(5);
    cell.SetObject(f.V("a"));
    EXPECT_EQ(cell.Long(), 5); // writing a reference leaves the scalar
    EXPECT_TRUE(cell.Bool());
    cell.SetKind(-3);
    EXPECT_EQ(cell.Long(), -3); // sign-extended
    EXPECT_EQ(cell.Kind(), -3);
    EXPECT_TRUE(cell.Bool());
    cell.SetDouble(1.5);
    EXPECT_EQ(cell.Double(), 1.5);
    // Double 1.5 has the bits 0x3FF8000000000000, so Long() can read 0 afterwards only if SetBool
    // clears the whole scalar and not just one byte.
    cell.SetBool(false);
    EXPECT_FALSE(cell.Bool());
    EXPECT_EQ(cell.Long(), 0);
}

TEST(SemanticValueTypeTest, ZeroedCellReadsAsEmpty) {
    SemanticValueType cell;
    EXPECT_EQ(cell.Node(), nullptr);
    EXPECT_EQ(cell.NodeList(), nullptr);
    EXPECT_EQ(cell.String(), nullptr);
    EXPECT_EQ(cell.Long(), 0);
    EXPECT_FALSE(cell.Bool());
    EXPECT_TRUE(cell.Item().IsEmpty());
}

TEST(SemanticValueTypeTest, TypedViewsOfOneObject) {
    TreeFixture f;
    SemanticValueType cell;
    ClassTypeRef* type = f.T("C");
    cell.SetObject(type);
    EXPECT_EQ(cell.TypeReference(), type);
    EXPECT_EQ(cell.Node(), type);
    EXPECT_EQ(cell.Get<ClassTypeRef>(), type);
    // The cast to the base gives the address the cell must report, since a base pointer need not
    // equal the derived one.
    EXPECT_EQ(cell.Object(), static_cast<const PropertyObject*>(type));
    SemanticValueType copy = cell; // copied by value
    EXPECT_EQ(copy.TypeReference(), type);
}

#if QV_CHECKED_VALUE_CELL
TEST(SemanticValueTypeTest, CheckedBuildsRefuseAReadOfAnotherKind) {
    TreeFixture f;
    SemanticValueType cell;
    const std::u16string name = u"x";
    // The string's own address is stored and compared, so it must outlive the reads below.
    cell.SetObject(&name);
    EXPECT_EQ(cell.String(), &name);
    EXPECT_THROW(cell.Node(), std::bad_cast);
    cell.SetObject(f.V("a"));
    EXPECT_THROW(cell.TypeReference(), std::bad_cast);
    EXPECT_THROW(cell.String(), std::bad_cast);
}
#endif

TEST(SemanticValueTypeTest, QualifiedNameReferenceKeepsPartsAndFlag) {
    SemanticValueType cell;
    // The flag argument is false, yet the name reads back as fully qualified: the leading
    // backslash decides. Foo and Bar become namespaces and Baz the base name.
    QualifiedName name = QualifiedName::Parse(u"\\Foo\\Bar\\Baz", false);
    cell.SetQualifiedNameReference(Span(4, 12), name);
    auto [span, read] = cell.QualifiedNameReference();
    EXPECT_EQ(span, Span(4, 12));
    EXPECT_TRUE(read.IsFullyQualifiedName());
    ASSERT_EQ(read.Namespaces().size(), 2u);
    EXPECT_EQ(read.Namespaces()[1], Name(u"BAR"));
    EXPECT_EQ(read.Name(), Name(u"baz"));
    // Names that compare equal without regard to case must hash alike too, or hashed lookups would
    // miss them.
    EXPECT_EQ(read.Name().GetHashCode(), Name(u"BAZ").GetHashCode());

    // Unlike Node() or Long(), this accessor has no empty result and throws on a zeroed cell.
    SemanticValueType empty;
    EXPECT_THROW(empty.QualifiedNameReference(), ArgumentNullException);
}

TEST(SemanticValueTypeTest, ParamAndItemTravelUnboxed) {
    TreeFixture f;
    SemanticValueType cell;
    Expression* value = f.V("v", 8);
    cell.SetParam(ActualParam(6, value, ActualParam::IsUnpack));
    ActualParam param = cell.Param();
    EXPECT_EQ(param.Expression(), value);
    EXPECT_EQ(param.Start(), 6);
    EXPECT_EQ(param.ArgumentFlags(), ActualParam::IsUnpack);
    try {
        cell.SetParam(ActualParam(-1, value));
        // Reached only if no exception came; a plain EXPECT_THROW could not check the parameter
        // name.
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "start");
    }

    auto* named = f.arena.New<NamedArgument>(NamedArgument{value, VariableNameRef(Span(2, 1), VariableName(u"n"))});
    cell.SetParam(ActualParam(2, named));
    ActualParam namedParam = cell.Param();
    // Named() returns the wrapper, while Expression() looks through it to the wrapped value.
    EXPECT_EQ(namedParam.Named(), named);
    EXPECT_EQ(namedParam.ArgumentFlags(), 0);
    EXPECT_EQ(namedParam.Expression(), value);

    Expression* key = f.V("k");
    cell.SetItem(ArrayItem::CreateRef(key, value));
    ArrayItem item = cell.Item();
    EXPECT_EQ(item.Index(), key);
    EXPECT_EQ(item.Value(), value);
    EXPECT_TRUE(item.IsByRef());
    // Storing an empty item must also wipe the key, value and by-ref mark left by the previous
    // one.
    cell.SetItem(ArrayItem());
    EXPECT_TRUE(cell.Item().IsEmpty());
}

} // namespace
