/*
 * Checks the array, list and collection helpers on small fixed inputs, with most of the weight on
 * null, empty and aliased arguments. Null has no single meaning across them: Equals keeps it apart
 * from an empty array, AsArray and CastToArray read it as empty, and Concat rejects it or accepts
 * it depending on the form called. Where copying matters, the tests compare storage addresses or
 * look at the source afterwards, because equal contents alone would not show it.
 */
#include "text/CollectionUtils.h"
#include "text/ArrayUtils.h"
#include "text/EmptyArray.h"
#include "text/Exceptions.h"
#include "text/ListUtils.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using quorvale::ArgumentNullException;
using quorvale::php::syntax::ArrayUtils;
using quorvale::php::syntax::CollectionUtils;
using quorvale::php::syntax::EmptyArray;
using quorvale::php::syntax::ListUtils;

namespace {

using Ints = std::vector<int>;

TEST(ArrayUtilsTest, Equals) {
    // Two separate empty arrays, so that their equality cannot come from comparing addresses.
    Ints empty1, empty2, a{1, 2}, b{1, 2}, c{1, 3}, d{1};
    const Ints* missing = nullptr;
    struct Case {
        const Ints* x;
        const Ints* y;
        bool expected;
    };
    const Case cases[] = {
        {missing, missing, true},
        {missing, &empty1, false},
        {&empty1, missing, false},
        {&empty1, &empty2, true},
        {&a, &a, true},
        {&a, &b, true},
        {&a, &c, false},
        {&a, &d, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ArrayUtils::Equals(k.x, k.y), k.expected)
            << (k.x ? k.x->size() : -1) << " " << (k.y ? k.y->size() : -1);

    // Pointer elements compare what they point at; a missing one equals only a missing one.
    auto one = std::make_shared<std::string>("x");
    // Same text in a second object: comparing the shared_ptrs themselves would call `one` and
    // `other` different.
    auto other = std::make_shared<std::string>("x");
    auto third = std::make_shared<std::string>("y");
    using Ptrs = std::vector<std::shared_ptr<std::string>>;
    EXPECT_TRUE(ArrayUtils::Equals(Ptrs{one, nullptr}, Ptrs{other, nullptr}));
    // Null is tried on both sides, since a check of just one operand would dereference the other.
    EXPECT_FALSE(ArrayUtils::Equals(Ptrs{one}, Ptrs{nullptr}));
    EXPECT_FALSE(ArrayUtils::Equals(Ptrs{nullptr}, Ptrs{one}));
    EXPECT_FALSE(ArrayUtils::Equals(Ptrs{one}, Ptrs{third}));
}

TEST(ArrayUtilsTest, Concat) {
    Ints x{1, 2}, y{3};
    EXPECT_EQ(ArrayUtils::Concat(x, y), (Ints{1, 2, 3}));
    EXPECT_TRUE(ArrayUtils::Concat(Ints{}, Ints{}).empty());
    const Ints* missing = nullptr;
    // A try block rather than EXPECT_THROW, because the parameter name inside the exception is
    // checked too. FAIL returns from the test when nothing is thrown.
    try {
        ArrayUtils::Concat(missing, &y);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "x");
    }
    try {
        ArrayUtils::Concat(&x, missing);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "y");
    }

    // Appending a single element treats a null array as empty, unlike joining two arrays, where
    // null throws.
    EXPECT_EQ(ArrayUtils::Concat(missing, 9), (Ints{9}));
    EXPECT_EQ(ArrayUtils::Concat(Ints{}, 9), (Ints{9}));
    EXPECT_EQ(ArrayUtils::Concat(x, 9), (Ints{1, 2, 9}));
}

TEST(ListUtilsTest, AsArrayAndCastToArray) {
    Ints array{1, 2, 3};
    // The address must be read before the move. Moving a vector passes its buffer on, so an equal
    // address afterwards shows that no elements were copied.
    const int* storage = array.data();
    Ints same = ListUtils::AsArray(std::move(array));
    EXPECT_EQ(same.data(), storage) << "an array handed over is returned itself, not copied";

    const std::list<int>* missing = nullptr;
    EXPECT_TRUE(ListUtils::AsArray(missing).empty());
    // Zero capacity, not just zero size: an empty sequence must not cost an allocation.
    EXPECT_EQ(ListUtils::AsArray(std::list<int>{}).capacity(), 0u);
    EXPECT_EQ(ListUtils::AsArray(std::list<int>{4, 5}), (Ints{4, 5}));
    Ints kept{6, 7};
    EXPECT_EQ(ListUtils::AsArray(kept), kept);
    EXPECT_EQ(kept.size(), 2u) << "an lvalue is copied, not taken";

    // The target type is spelled out because it cannot be deduced from a list of int; each element
    // is converted to long.
    EXPECT_EQ(ListUtils::CastToArray<long>(std::list<int>{1, 2}), (std::vector<long>{1, 2}));
    EXPECT_TRUE(ListUtils::CastToArray<long>(missing).empty());
}

TEST(ListUtilsTest, IndexOfAndForeach) {
    std::vector<std::string> words{"a", "B", "c"};
    auto ignoreCase = [](const std::string& x, const std::string& y) {
        // The size test comes first because this form of std::equal takes no end for the second
        // range and would read past a shorter `y`.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
                                                  [](char p, char q) { return std::tolower(p) == std::tolower(q); });
    };
    EXPECT_EQ(ListUtils::IndexOf(words, std::string("b"), ignoreCase), 1);
    EXPECT_EQ(ListUtils::IndexOf(words, std::string("z"), ignoreCase), -1);
    EXPECT_EQ(ListUtils::IndexOf(std::vector<std::string>{}, std::string("a"), ignoreCase), -1);

    // A list that grows while it is walked: the added elements are visited too,
    // even when the growth moves the storage.
    std::vector<int> growing{1, 2};
    // Asks for a capacity equal to the size, so that the first push_back is likely to move the
    // storage during the walk.
    growing.shrink_to_fit();
    std::vector<int> seen;
    ListUtils::Foreach(growing, [&](const int& value) {
        seen.push_back(value);
        // Visiting 1 appends 11 and visiting 2 appends 12; both are above the limit and append
        // nothing, so the walk ends after four elements. `value` may dangle once push_back has
        // moved the storage, so nothing reads it after that.
        if (value < 5)
            growing.push_back(value + 10);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 11, 12}));
}

TEST(CollectionUtilsTest, ForeachAndAdd) {
    std::list<int> sequence{1, 2, 3};
    int sum = 0;
    CollectionUtils::Foreach(sequence, [&](int v) { sum += v; });
    EXPECT_EQ(sum, 6);

    std::unordered_map<std::string, int> target{{"a", 1}, {"b", 2}};
    std::map<std::string, int> source{{"b", 20}, {"c", 30}};
    CollectionUtils::Add(target, source);
    // The source wins on a shared key: "b" goes from 2 to 20, where a plain insert would have kept
    // 2. "a" stays and "c" is added.
    EXPECT_EQ(target, (std::unordered_map<std::string, int>{{"a", 1}, {"b", 20}, {"c", 30}}));
}

TEST(EmptyArrayTest, OneSharedInstancePerType) {
    EXPECT_EQ(&EmptyArray<int>::Instance(), &EmptyArray<int>::Instance());
    EXPECT_TRUE(EmptyArray<int>::Instance().empty());
    // Pointers to different vector types do not compare directly, hence the casts to void
    // pointers.
    EXPECT_NE(static_cast<const void*>(&EmptyArray<int>::Instance()),
              static_cast<const void*>(&EmptyArray<long>::Instance()));
}

} // namespace
