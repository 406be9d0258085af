// Random masks over random tables: imported into a fresh table they render
// exactly as in their own, and their renderings with structure on are read
// back whole by PHPStan's phpdoc-parser, except for the forms listed in
// `KnownRejection`.
#include "RenderingRejections.h"
#include "TypeRefTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace typeref_test;

// Builds a table of random entries. An entry's level is how deeply masks nest
// inside it; imports give mixed below level 5, so no entry goes deeper.
class RandomTable {
public:
    // One step can add several entries, or none when it finds one already there, so the count ends
    // at 56 or somewhat above. A table holds at most 62 entries, after which new types come back
    // as mixed.
    explicit RandomTable(uint32_t seed) : rng_(seed) {
        while (t_.Count() < 56)
            AddRandomEntry();
    }

    TypeRefContext& Table() { return t_; }

    // A union of one to three entries, sometimes with null.
    TypeRefMask RandomMask(int32_t maxLevel) {
        TypeRefMask mask;
        // An empty table has no index to draw, so the loop is skipped and the int fallback below
        // supplies the mask.
        const int parts = t_.Count() == 0 ? 0 : Pick(1, 3);
        for (int k = 0; k < parts; ++k) {
            const int32_t index = Pick(0, t_.Count() - 1);
            // Entries nested too deep are dropped and not redrawn, and the same index can come
            // twice, so three draws may leave one entry or none.
            if (LevelAt(index) <= maxLevel)
                mask |= TypeRefMask::FromIndex(index);
        }
        if (mask.Value == 0)
            mask = t_.GetIntTypeMask();
        if (Pick(0, 9) == 0)
            mask |= t_.GetNullTypeMask();
        return mask;
    }

private:
    // Both bounds are included. All draws go through rng_, so adding or moving a call shifts what
    // the seed yields from there on, and with it the counts expected at the end of the test.
    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
    template <class T>
    const T& PickOf(const std::vector<T>& items) {
        return items[static_cast<size_t>(Pick(0, static_cast<int>(items.size()) - 1))];
    }

    // A mask can name entries appended since levels_ last grew, such as a class made for a bound;
    // they count as level 0 until recorded.
    int32_t LevelAt(int32_t index) const {
        return static_cast<size_t>(index) < levels_.size() ? levels_[static_cast<size_t>(index)] : 0;
    }

    // Takes the deepest entry in the union. Clearing the lowest set bit each round visits every
    // entry once: for bits 1010 it reads index 1, then index 3.
    int32_t LevelOf(TypeRefMask mask) const {
        if (mask.IsMixed())
            return 0;
        int32_t level = 0;
        for (uint64_t bits = mask.TypeBits(); bits != 0; bits &= bits - 1)
            level = std::max(level, LevelAt(std::countr_zero(bits)));
        return level;
    }

    // A nested mask, now and then mixed.
    TypeRefMask Inner() { return Pick(0, 7) == 0 ? TypeRefMask::Mixed() : RandomMask(4); }

    // Records a level for an entry the table already holds; it appends nothing to the table. A
    // union, as an array split per element type can give, is left to the last loop of
    // AddRandomEntry.
    void Add(TypeRefMask mask, int32_t level) {
        if (mask.IsMixed() || !mask.IsSingleType())
            return;
        const auto index = static_cast<size_t>(std::countr_zero(mask.TypeBits()));
        if (index >= levels_.size())
            levels_.resize(index + 1, 0);
        // The same type can be drawn again and resolve to an existing entry, whose recorded level
        // must not fall.
        levels_[index] = std::max(levels_[index], level);
    }

    std::vector<TypeRefItem> Items() {
        static const std::vector<std::u16string> keys = {u"id", u"name", u"a-b", u"0", u"12", u"x y", u"it's", u"_k"};
        std::vector<TypeRefItem> items;
        std::set<std::u16string> used;
        const int count = Pick(1, 3);
        for (int k = 0; k < count; ++k) {
            const std::u16string& key = PickOf(keys);
            // A shape gets each key once. The first key always goes in, so the list is never
            // empty; a repeated key only makes it shorter.
            if (used.insert(key).second)
                items.push_back({key, Inner()});
        }
        return items;
    }

    int32_t ItemsLevel(const std::vector<TypeRefItem>& items) const {
        int32_t level = 0;
        for (const TypeRefItem& item : items)
            level = std::max(level, LevelOf(item.Value));
        return level + 1;
    }

    // Draws 9 to 11 fall to the default, so a quarter of the steps give a primitive or the empty
    // string. Inner masks stop at level 4 and a case adds at most one, which keeps entries at
    // level 5 or less.
    void AddRandomEntry() {
        // Plain and generic classes take their names from separate pools: a
        // plain name finds a generic entry of the same name, so a fresh table
        // that meets the generic one first would answer it for the plain one.
        static const std::vector<std::u16string> classes = {u"Foo",      u"bar",      u"App\\Models\\User",
                                                            u"Baz\\Qux", u"Iterator", u"Traversable"};
        static const std::vector<std::u16string> generics = {u"Box", u"Pair", u"App\\Map", u"Generator",
                                                             u"Iterator\\Of"};
        static const std::vector<std::u16string> templates = {u"T", u"TKey", u"TValue"};
        static const std::vector<std::u16string> parameterNames = {u"a", u"b", u"", u"value"};
        switch (Pick(0, 11)) {
        case 0:
            Add(Class(t_, PickOf(classes)), 0);
            break;
        case 1: {
            std::vector<TypeRefMask> arguments;
            // One list in eight is left empty, giving the generic class without arguments that
            // PHPStan is expected to reject.
            const int count = Pick(0, 7) == 0 ? 0 : Pick(1, 3);
            for (int k = 0; k < count; ++k)
                arguments.push_back(Inner());
            int32_t level = 0;
            for (TypeRefMask a : arguments)
                level = std::max(level, LevelOf(a));
            // Without arguments `CreateClassTypeRef` would make a plain class.
            Add(count == 0 ? Generic(t_, PickOf(generics), {})
                           : t_.GetTypeMask(t_.CreateClassTypeRef(Name(PickOf(generics)), arguments)),
                level + 1);
            break;
        }
        case 2: {
            // An array entry made directly keeps a union element whole, while GetArrayTypeMask in
            // case 8 splits it into one entry per element type.
            const TypeRefMask element = Inner();
            Add(t_.GetTypeMask(std::make_shared<ArrayTypeRef>(element)), LevelOf(element) + 1);
            break;
        }
        case 3: {
            auto items = Items();
            // The level has to be read before items is moved from.
            const int32_t level = ItemsLevel(items);
            Add(Shape(t_, std::move(items)), level);
            break;
        }
        case 4: {
            auto items = Items();
            const int32_t level = ItemsLevel(items);
            Add(ObjectShape(t_, std::move(items)), level);
            break;
        }
        case 5: {
            std::vector<LambdaTypeRef::ParameterEntry> parameters;
            std::vector<std::u16string> names;
            const int count = Pick(0, 3);
            // The parameters hold views into these strings. Without the reserve, a push_back that
            // grows the vector would move the strings and leave earlier views dangling.
            names.reserve(static_cast<size_t>(count));
            int32_t level = 0;
            for (int k = 0; k < count; ++k) {
                names.push_back(PickOf(parameterNames));
                const TypeRefMask type = Inner();
                level = std::max(level, LevelOf(type));
                parameters.push_back(
                    {std::u16string_view(names.back()),
                     static_cast<uint8_t>(Pick(0, 5) == 0 ? LambdaTypeRef::ParameterInfo::Variadic : 0), type});
            }
            const TypeRefMask result = Pick(0, 3) == 0 ? TypeRefMask::Mixed() : Inner();
            level = std::max(level, LevelOf(result));
            // Now and then a closure with a bound $this.
            const TypeRefMask thisType = Pick(0, 11) == 0 ? Class(t_, PickOf(classes)) : TypeRefMask::Mixed();
            // thisType needs no share in the level, being mixed or a plain class, both level 0.
            Add(Lambda(t_, std::move(parameters), result, thisType), level + 1);
            break;
        }
        case 6: {
            const TypeRefMask classMask = Pick(0, 2) == 0 ? TypeRefMask::Mixed() : Class(t_, PickOf(classes));
            // Relies on the five string kinds being consecutive in TypeRefKind, with ClassString
            // first.
            const auto kind = static_cast<TypeRefKind>(static_cast<int>(TypeRefKind::ClassString) + Pick(0, 4));
            Add(t_.GetTypeMask(StringTypeRef::Create(kind, classMask)), LevelOf(classMask) + 1);
            break;
        }
        case 7: {
            const TypeRefMask bound = Pick(0, 1) == 0 ? TypeRefMask::Mixed() : Class(t_, PickOf(classes));
            Add(Template(t_, PickOf(templates), bound), LevelOf(bound) + 1);
            break;
        }
        case 8:
            Add(t_.GetArrayTypeMask(Inner()), 0); // split per element type; levels recorded by `Add` below
            break;
        default: {
            static const PhpTypeCode codes[] = {PhpTypeCode::Int,     PhpTypeCode::String, PhpTypeCode::Float,
                                                PhpTypeCode::Bool,    PhpTypeCode::Null,   PhpTypeCode::Resource,
                                                PhpTypeCode::Mixed,   PhpTypeCode::Array,  PhpTypeCode::Object,
                                                PhpTypeCode::Callable};
            if (Pick(0, 10) == 0)
                Add(t_.GetTypeMask(EmptyStringTypeRef::Instance()), 0);
            else
                Add(t_.GetPrimitiveTypeMask(codes[Pick(0, 9)]), 0);
            break;
        }
        }
        // Entries that `GetArrayTypeMask` made on its own: level from their element.
        while (levels_.size() < static_cast<size_t>(t_.Count()))
            levels_.push_back(0);
        // An element mask can only name entries older than the array, so going up by index finds
        // their levels settled. An element at level 2 gives its array level 3.
        for (int32_t i = 0; i < t_.Count(); ++i) {
            const ITypeRef& entry = *t_.GetType(i);
            if (entry.Kind() == TypeRefKind::Array)
                levels_[static_cast<size_t>(i)] =
                    std::max(levels_[static_cast<size_t>(i)], LevelOf(entry.ElementType()) + 1);
        }
    }

    std::mt19937 rng_;
    TypeRefContext t_;
    std::vector<int32_t> levels_;
};

TEST(TypeMaskRenderingOracleTest, ImportedMasksRenderAsInTheirOwnTableAndPhpStanReadsThem) {
    std::vector<std::u16string> renderings;
    std::set<std::u16string> seen;
    int compared = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        RandomTable random(seed);
        TypeRefContext& source = random.Table();
        for (int k = 0; k < 60; ++k) {
            const TypeRefMask mask = random.RandomMask(5);
            const uint8_t nullStyle = k % 3 == 0 ? 2 : 0;
            for (int32_t depth : {3, 8}) {
                // A new table each time, so that a generic class left by one import cannot answer
                // for a plain one in the next.
                TypeRefContext fresh;
                const TypeRefMask imported = fresh.AddToContext(source, mask, 0);
                ASSERT_FALSE(imported.IsMixed()) << "seed " << seed;
                for (bool structure : {false, true}) {
                    const std::u16string own =
                        source.ToString(mask, false, false, structure, nullStyle, nullptr, 0, depth);
                    const std::u16string there =
                        fresh.ToString(imported, false, false, structure, nullStyle, nullptr, 0, depth);
                    ASSERT_EQ(Utf8(there), Utf8(own)) << "seed " << seed << " mask " << Utf8(mask.ToString());
                    ++compared;
                    // Different masks, or the same mask at depths 3 and 8, can give the same text;
                    // PHPStan gets each text once.
                    if (structure && seen.insert(own).second)
                        renderings.push_back(own);
                }
            }
        }
    }
    // 60 seeds, 60 masks, 2 depths and 2 structure settings make 14400 comparisons when nothing
    // stops the loops early.
    EXPECT_GT(compared, 10000);

    PhpStanReadBack readBack;
    // Fills readBack with the accepted count and a tally per known form. The tally is compared
    // exactly, so a form PHPStan begins to accept fails the test just as a further rejection does.
    ReadBackWithPhpStan(renderings, "type_mask_renderings", readBack);
    // The seeds are fixed, so the renderings are too: every one PHPStan does
    // not read is of a form counted here.
    EXPECT_EQ(readBack.Rejections,
              (std::map<std::string, int>{{"callable with a bound $this", 140},
                                          {"empty-string type before [] or as a callable's return type", 48},
                                          {"generic class without arguments", 90},
                                          {"object shape", 1827}}));
    std::printf("%zu renderings, %d read by PHPStan; known rejections: %s\n", renderings.size(), readBack.Accepted,
                readBack.Summary().c_str());
}

} // namespace
