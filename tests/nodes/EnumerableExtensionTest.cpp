#include "nodes/EnumerableExtension.h"
#include "nodes/helpers/ArrayUtils.h"

#include <gtest/gtest.h>

#include <forward_list>
#include <functional>
#include <list>
#include <memory>
#include <ranges>
#include <stack>
#include <string>
#include <vector>

using php::kestrune::language::nodes::ConcatEnumerator;
using php::kestrune::language::nodes::EnumerableExtension;
using php::kestrune::language::nodes::helpers::ArrayUtils;
using quorvale::php::syntax::QualifiedName;

namespace {

template <class S>
std::vector<int> Walk(const S& sequence) {
    std::vector<int> items;
    for (int item : sequence)
        items.push_back(item);
    return items;
}

const std::vector<int>* const None = nullptr;

TEST(EnumerableExtensionTest, CertainlyEmptyOnlyWhenNothingNeedsWalking) {
    const std::vector<int> empty;
    const std::vector<int> one = {1};
    auto lazy = one | std::views::filter([](int) { return false; });
    EXPECT_TRUE(EnumerableExtension::IsEmptyForSure(None));
    EXPECT_TRUE(EnumerableExtension::IsEmptyForSure(empty));
    EXPECT_FALSE(EnumerableExtension::IsEmptyForSure(one));
    EXPECT_FALSE(EnumerableExtension::IsEmptyForSure(lazy)); // no items, but it would have to be walked
    EXPECT_TRUE(EnumerableExtension::IsEmptyForSure(ConcatEnumerator<int>()));
}

TEST(EnumerableExtensionTest, ConcatSafeDropsEmptyPartsAndKeepsOrder) {
    const std::vector<int> a = {1, 2};
    const std::vector<int> empty;
    const std::list<int> linked = {3, 4};
    EXPECT_TRUE(EnumerableExtension::IsEmptyForSure(EnumerableExtension::ConcatSafe(None, None)));
    EXPECT_TRUE(EnumerableExtension::ConcatSafe(None, None).begin() == std::default_sentinel);
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(&empty, &a)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(a, None)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(a, linked)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(linked, std::vector<int>{5})), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(a, std::vector<int>())), (std::vector<int>{1, 2}));
}

TEST(EnumerableExtensionTest, ConcatenationsFlattenAndAppendInOrder) {
    const std::vector<int> a = {1}, b = {2}, c = {3}, d = {4};
    const auto ab = EnumerableExtension::ConcatSafe(a, b);
    const auto cd = EnumerableExtension::ConcatSafe(c, d);
    const auto abc = EnumerableExtension::ConcatSafe(ab, c);
    EXPECT_EQ(Walk(abc), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(abc, cd)), (std::vector<int>{1, 2, 3, 3, 4}));
    EXPECT_EQ(Walk(EnumerableExtension::ConcatSafe(a, cd)), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Walk(ab), (std::vector<int>{1, 2})); // a new concatenation each time
    ConcatEnumerator<int> front;
    front.AppendEnumerable(b).PrependEnumerable(a).PrependEnumerable(std::vector<int>());
    EXPECT_EQ(Walk(front), (std::vector<int>{1, 2}));
    // Walking twice gives the same items.
    EXPECT_EQ(Walk(abc), Walk(abc));
}

TEST(EnumerableExtensionTest, ConcatenationReadsListsAsTheyAreWhenReached) {
    std::vector<int> first = {1};
    std::vector<int> second = {2};
    std::forward_list<int> walked = {4}; // not indexable: walked with its own iterators
    auto all = EnumerableExtension::ConcatSafe(first, second);
    all.AppendEnumerable(walked);
    second.push_back(3);
    walked.push_front(30);
    EXPECT_EQ(Walk(all), (std::vector<int>{1, 2, 3, 30, 4}));
    EXPECT_EQ(EnumerableExtension::ToArraySafe(all), (std::vector<int>{1, 2, 3, 30, 4}));
}

TEST(EnumerableExtensionTest, ToArraySafeHandsOverArraysByValue) {
    std::vector<int> array = {1, 2, 3};
    const int* storage = array.data();
    auto same = EnumerableExtension::ToArraySafe(std::move(array));
    EXPECT_EQ(same.data(), storage);
    EXPECT_TRUE(EnumerableExtension::ToArraySafe(None).empty());
    const std::list<int> linked = {1, 2};
    EXPECT_EQ(EnumerableExtension::ToArraySafe(linked), (std::vector<int>{1, 2}));
}

TEST(EnumerableExtensionTest, AddRangeAndForEachSeeItemsAppendedMeanwhile) {
    std::vector<int> target = {0};
    EnumerableExtension::AddRange(target, std::list<int>{1, 2});
    EnumerableExtension::AddRange(target, None);
    EnumerableExtension::AddRange(target, std::vector<int>{3});
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 3}));

    std::vector<int> growing = {1, 2};
    std::vector<int> seen;
    EnumerableExtension::ForEach(&growing, [&](int item) {
        seen.push_back(item);
        if (item < 4)
            growing.push_back(item + 2);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EnumerableExtension::ForEach(None, [&](int) { FAIL(); });
}

TEST(EnumerableExtensionTest, UpdateListKeepsThePlaceOfKeptItems) {
    struct Case {
        std::vector<char> list;
        std::vector<char> items;
        std::vector<char> result;
    };
    const Case cases[] = {
        {{'a', 'b', 'c'}, {'c', 'd', 'a'}, {'a', 'c', 'd'}},
        {{'a', 'b'}, {}, {}},
        {{'a', 'b'}, {'b', 'a'}, {'a', 'b'}},
        {{'a'}, {'b', 'c', 'b'}, {'b', 'c'}},
        {{}, {'x', 'y'}, {'x', 'y'}},
    };
    for (Case c : cases) {
        EnumerableExtension::UpdateList(c.list, c.items);
        EXPECT_EQ(c.list, c.result);
    }
    quorvale::php::controlflow::collections::ValueList<char> value;
    value.Add('a');
    value.Add('b');
    EnumerableExtension::UpdateList(value, std::vector<char>{'b', 'z'});
    EXPECT_EQ(std::vector<char>(value.begin(), value.end()), (std::vector<char>{'b', 'z'}));
    std::vector<char> list;
    EXPECT_THROW(EnumerableExtension::UpdateList(&list, static_cast<const std::vector<char>*>(nullptr)),
                 quorvale::ArgumentNullException);
}

TEST(EnumerableExtensionTest, SelectDuplicitiesComparesNamesIgnoringCase) {
    struct Item {
        const char16_t* name;
        bool wanted = true;
    };
    const auto key = [](const Item& item) { return QualifiedName::Parse(item.name, false); };
    const auto names = [&](std::vector<Item> items, std::function<bool(const Item&)> predicate = {}) {
        std::vector<std::u16string> found;
        for (const Item& item : EnumerableExtension::SelectDuplicities(std::span<const Item>(items), key, predicate))
            found.emplace_back(item.name);
        return found;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(names({{u"A\\x"}, {u"y"}, {u"a\\X"}}), Names{u"a\\X"});
    EXPECT_EQ(names({{u"Foo"}, {u"FOO"}}), Names{u"FOO"});
    EXPECT_EQ(names({{u"Foo"}, {u"Bar"}}), Names{});
    EXPECT_EQ(names({{u"x"}, {u"x"}, {u"x"}}), (Names{u"x", u"x"}));
    EXPECT_EQ(names({{u"x"}}), Names{});
    const auto wanted = [](const Item& item) { return item.wanted; };
    EXPECT_EQ(names({{u"x"}, {u"x", false}}, wanted), Names{});
    EXPECT_EQ(names({{u"x"}, {u"x", false}, {u"x"}}, wanted), Names{u"x"});
    const std::vector<Item> two = {{u"x"}, {u"x"}};
    EXPECT_THROW(
        EnumerableExtension::SelectDuplicities(std::span<const Item>(two), std::function<QualifiedName(const Item&)>()),
        quorvale::ArgumentNullException);
}

TEST(EnumerableExtensionTest, DistinctWhereNotNullAllAndPush) {
    EXPECT_EQ(EnumerableExtension::DistinctToArray(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
    std::vector<int> single = {7};
    const int* storage = single.data();
    EXPECT_EQ(EnumerableExtension::DistinctToArray(std::move(single)).data(), storage);
    EXPECT_TRUE(EnumerableExtension::DistinctToArray(None).empty());

    int one = 1, two = 2;
    const std::vector<int*> pointers = {&one, nullptr, &two};
    std::vector<int> present;
    for (int* p : EnumerableExtension::WhereNotNull(pointers))
        present.push_back(*p);
    EXPECT_EQ(present, (std::vector<int>{1, 2}));

    const std::vector<int> numbers = {2, 4};
    EXPECT_TRUE(EnumerableExtension::All(numbers, [](int n) { return n % 2 == 0; }));
    EXPECT_FALSE(EnumerableExtension::All(numbers, [](int n) { return n > 2; }));
    EXPECT_TRUE(EnumerableExtension::All(std::vector<int>(), [](int) { return false; }));
    try {
        EnumerableExtension::All(None, [](int) { return true; });
        FAIL();
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "array");
    }
    EXPECT_THROW(EnumerableExtension::All(numbers, std::function<bool(int)>()), quorvale::ArgumentNullException);

    std::stack<int> stack;
    EnumerableExtension::PushRange(stack, std::list<int>{1, 2, 3});
    EXPECT_EQ(stack.top(), 3);
    EXPECT_EQ(stack.size(), 3u);
}

TEST(EnumerableExtensionTest, SelectingAndFilteringToArrays) {
    const std::vector<int> numbers = {1, 2, 3, 4};
    EXPECT_EQ(EnumerableExtension::SelectWhereToArray(
                  &numbers, [](int n, int factor) { return n * factor; }, 10, [](int r) { return r > 15; }),
              (std::vector<int>{20, 30, 40}));
    EXPECT_EQ(EnumerableExtension::SelectWhereToArray(
                  &numbers, [](int n, int add) { return n + add; }, 1),
              (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(EnumerableExtension::SelectWhereToArray(
                    None, [](int n, int) { return n; }, 0)
                    .empty());
    EXPECT_EQ(EnumerableExtension::SelectToArray(
                  std::span<const int>(numbers), [](int n) { return -n; }, [](int r) { return r < -2; }),
              (std::vector<int>{-3, -4}));

    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    Base base;
    Derived derived;
    const std::vector<Base*> mixed = {&base, &derived, nullptr};
    EXPECT_EQ(EnumerableExtension::OfTypeToArray<Derived>(&mixed), (std::vector<Derived*>{&derived}));
    const std::vector<std::shared_ptr<Base>> shared = {std::make_shared<Derived>(), std::make_shared<Base>()};
    EXPECT_EQ(EnumerableExtension::OfTypeToArray<Derived>(&shared).size(), 1u);
}

TEST(EnumerableExtensionTest, AnyMatchesClassNamesIgnoringCase) {
    using quorvale::php::syntax::ast::ClassTypeRef;
    ClassTypeRef foo(quorvale::php::syntax::Span(0, 3), QualifiedName::Parse(u"App\\Foo", false));
    const std::vector<const ClassTypeRef*> refs = {&foo};
    EXPECT_TRUE(EnumerableExtension::Any(refs, QualifiedName::Parse(u"app\\FOO", false)));
    EXPECT_FALSE(EnumerableExtension::Any(refs, QualifiedName::Parse(u"Foo", false)));
}

TEST(EnumerableExtensionTest, ArrayUtilsConcatReusesAnEmptySidesPartner) {
    std::vector<int> first = {1, 2};
    const int* storage = first.data();
    EXPECT_EQ(ArrayUtils::Concat(std::move(first), std::vector<int>()).data(), storage);
    std::vector<int> second = {3};
    storage = second.data();
    EXPECT_EQ(ArrayUtils::Concat(std::vector<int>(), std::move(second)).data(), storage);
    EXPECT_EQ(ArrayUtils::Concat(std::vector<int>{1}, std::vector<int>{2, 3}), (std::vector<int>{1, 2, 3}));
    const std::vector<int> a = {1};
    EXPECT_EQ(ArrayUtils::Concat(std::span<const int>(a), std::span<const int>(a)), (std::vector<int>{1, 1}));
    EXPECT_EQ(ArrayUtils::Concat(std::span<const int>(a), 5), (std::vector<int>{1, 5}));
    EXPECT_EQ(ArrayUtils::LastOrDefault(std::vector<int>{1, 9}), 9);
    EXPECT_EQ(ArrayUtils::LastOrDefault(std::vector<int>()), 0);
}

} // namespace
