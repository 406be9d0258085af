// A library node as symbol tables: lookups by name, merged duplicates,
// aliases within and across libraries, sub-types, the extra sections of
// package stubs, and the APCu tables.
#include "LibraryNodesSupport.h"

#include "library/nodes/AliasedTypeNode.h"
#include "library/nodes/LibraryNodeFromContent.h"
#include "library/nodes/PhpManualLibrary.h"
#include "library/nodes/PrimitiveTypeExtensionNode.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "library/provider/LibraryNodesProvider.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"

#include <gtest/gtest.h>

namespace quorvale::php::library {
namespace {

using manual::model::Content;
using syntax::QualifiedName;
using testing::Func;
using testing::U8;

// Made before main, so the shared empty library is the first library node of
// the process, as it is in the server.
const LibraryNodeFromContent& emptyLibrary = *LibraryNodeFromContent::Empty();

// Table lookups take a parsed name, not text. Building them all here with the same second argument
// makes sure that two lookups differ only in their text.
QualifiedName Q(std::u16string_view text) {
    return QualifiedName::Parse(text, true);
}

// Interfaces is assigned only when there are some, so a plain type keeps that field as a new model
// has it.
manual::model::Type TypeModel(std::u16string name, std::optional<std::u16string> base = {},
                              std::vector<std::u16string> interfaces = {}) {
    manual::model::Type type;
    type.Name = std::move(name);
    type.BaseClass = std::move(base);
    if (!interfaces.empty())
        type.Interfaces = std::move(interfaces);
    return type;
}

// The alias comes first and the class it stands for second. Both are strings, so exchanged
// arguments would compile and turn the alias round.
manual::model::specialized::ClassAlias Alias(std::u16string alias, std::u16string target) {
    return {std::move(alias), std::move(target)};
}

Content WithTypes(std::vector<manual::model::Type> types,
                  std::vector<manual::model::specialized::ClassAlias> aliases = {}) {
    Content content;
    content.Types = std::move(types);
    if (!aliases.empty())
        content.ClassAliases = std::move(aliases);
    return content;
}

// Turns a failed lookup into a text, so that a comparison reports it as a mismatch instead of
// dereferencing a null pointer.
std::string NameOf(const std::shared_ptr<const nodes::tables::ITableType>& type) {
    return type ? U8(type->QualifiedName().ToString()) : "<none>";
}

// Libraries asked in order, as a project's tables with its references ask them.
class ChainTables final : public nodes::tables::EmptyTables {
public:
    // Not owned: each library must outlive the lookups. The list is filled after the libraries are
    // made, because they already need the address of this object when they are constructed.
    std::vector<const LibraryNode*> Libraries;

    int32_t Version() const override { return 0; }
    // The first library that answers wins, so the order of the list matters. A library may come
    // back here while it resolves an alias, which makes this function re-entrant.
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const QualifiedName& name) const override {
        for (const LibraryNode* library : Libraries)
            if (auto found = library->GetClass(name))
                return found;
        return nullptr;
    }
};

// The tables are where aliases to classes of other books are looked up; with null the library has
// only its own declarations. They are passed as a plain pointer, so tests declare the ChainTables
// before the libraries and it is destroyed after them.
std::shared_ptr<const LibraryNodeFromContent> Make(const Content& content, const nodes::tables::ITables* tables,
                                                   std::u16string name = u"test") {
    return std::make_shared<const LibraryNodeFromContent>(content, std::move(name), u"en", nullptr, tables);
}

// The running stamp starts at 100, and this holds only as long as no other static object of the
// test program makes a library node earlier. The empty library serves as its own tables, so Tables
// does not return null.
TEST(LibraryTablesTest, TheSharedEmptyLibraryIsTheFirstLibraryNode) {
    EXPECT_EQ(emptyLibrary.VersionStamp(), 100);
    EXPECT_EQ(emptyLibrary.Version(), 100);
    EXPECT_EQ(U8(emptyLibrary.Name().View()), "(empty)");
    EXPECT_EQ(U8(emptyLibrary.Language()), "en");
    EXPECT_TRUE(emptyLibrary.Types().empty());
    EXPECT_EQ(emptyLibrary.Tables(), &emptyLibrary);
    EXPECT_FALSE(emptyLibrary.IsBuilding());
    auto next = Make(Content{}, nullptr);
    // Only greater, not exactly 101, since other tests may already have made library nodes in the
    // same process.
    EXPECT_GT(next->VersionStamp(), 100);
}

// The lookup through the alias returns the class node itself and no wrapper, and it ignores case.
// HasAliases stays false because both targets were found in the same book. The list still shows
// three entries: the class and one node for each of the two aliases.
TEST(LibraryTablesTest, AliasOfAClassOfTheSameBookIsTheClassAndIsListed) {
    auto library = Make(
        WithTypes({TypeModel(u"Foo\\Box")}, {Alias(u"Crate", u"Foo\\Box"), Alias(u"foo\\box", u"Foo\\Box")}), nullptr);
    auto found = library->GetClass(Q(u"crate"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(NameOf(found), "Foo\\Box");
    EXPECT_NE(dynamic_cast<const LibraryTypeNode*>(found->AsTypeNode()), nullptr);
    EXPECT_FALSE(library->HasAliases());

    ASSERT_EQ(library->Types().size(), 3u);
    const auto* alias = dynamic_cast<const AliasedTypeNode*>(library->Types()[0]);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(U8(alias->QualifiedName().ToString()), "Crate");
    // A class aliased under its own name is still the class alone.
    auto box = library->GetClass(Q(u"Foo\\Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(alias->Target().get(), box->AsTypeNode());
    // The reference view lists the alias nodes too, and keeps the library alive.
    auto reference = library->AsReference();
    EXPECT_EQ(reference->Types().size(), 3u);
    EXPECT_EQ(NameOf(reference->GetClass(Q(u"Crate"))), "Foo\\Box");
}

// A leading backslash in the target is accepted. The alias Self\Named is recognized as naming
// itself although the cases differ, so two of the three aliases remain. An alias called int cannot
// be a class name, and the answer is an extension node that still carries the name of the class,
// Other\Thing.
TEST(LibraryTablesTest, AliasesToOtherBooksResolveThroughTheTables) {
    ChainTables chain;
    auto other = Make(WithTypes({TypeModel(u"Other\\Thing")}), &chain, u"other");
    auto library = Make(WithTypes({}, {Alias(u"Thing", u"\\Other\\Thing"), Alias(u"Self\\Named", u"self\\named"),
                                       Alias(u"int", u"Other\\Thing")}),
                        &chain);
    // Has to follow the construction of both libraries and precede the first lookup; until then
    // the chain is empty and no alias to another book can be resolved.
    chain.Libraries = {library.get(), other.get()};

    EXPECT_EQ(NameOf(library->GetClass(Q(u"Thing"))), "Other\\Thing");
    // An alias naming itself is dropped.
    EXPECT_EQ(library->GetClass(Q(u"Self\\Named")), nullptr);
    // A primitive name answers the class as an extension of that type.
    auto primitive = library->GetClass(Q(u"int"));
    ASSERT_NE(primitive, nullptr);
    ASSERT_NE(primitive->AsTypeNode(), nullptr);
    EXPECT_EQ(primitive->AsTypeNode()->Kind(), PrimitiveTypeExtensionNode::ExtensionKind);
    EXPECT_EQ(NameOf(primitive), "Other\\Thing");

    auto aliased = library->AliasedTypes();
    ASSERT_EQ(aliased.size(), 2u);
    EXPECT_EQ(U8(aliased[0]->QualifiedName().ToString()), "Thing");
    EXPECT_EQ(U8(aliased[1]->QualifiedName().ToString()), "int");
    EXPECT_EQ(library->AsReference()->Types().size(), 2u);

    // Without tables that know the class, the alias answers nothing.
    auto alone = Make(WithTypes({}, {Alias(u"Thing", u"Other\\Thing")}), nullptr);
    EXPECT_EQ(alone->GetClass(Q(u"Thing")), nullptr);
    EXPECT_TRUE(alone->AliasedTypes().empty());
}

// Looking for X, library a asks the chain for Y, b then asks for Z, and c asks for X again. At
// that point a is already busy with this alias and answers nothing, so the recursion ends and null
// comes back through all three.
TEST(LibraryTablesTest, AnAliasCycleThroughThreeLibrariesAnswersNothing) {
    ChainTables chain;
    auto a = Make(WithTypes({}, {Alias(u"X", u"Y")}), &chain, u"a");
    auto b = Make(WithTypes({}, {Alias(u"Y", u"Z")}), &chain, u"b");
    auto c = Make(WithTypes({}, {Alias(u"Z", u"X")}), &chain, u"c");
    chain.Libraries = {a.get(), b.get(), c.get()};
    for (std::u16string_view name : {u"X", u"Y", u"Z"})
        EXPECT_EQ(chain.GetClass(Q(name)), nullptr) << U8(name);
    // Each guard is released on the way out: a later lookup still resolves.
    auto d = Make(WithTypes({TypeModel(u"X")}), &chain, u"d");
    // Library d goes to the end of the list. Z leads c to ask for X; the way through a and b runs
    // into the guard again, and only then does the chain reach d, which declares X as a real
    // class.
    chain.Libraries.push_back(d.get());
    EXPECT_EQ(NameOf(chain.GetClass(Q(u"Z"))), "X");
}

// One class and one alias give three list entries, exactly one of which is an extension node. The
// additional nodes must not shadow the class: Str still leads to its own type node, and string
// leads to Str as well.
TEST(LibraryTablesTest, ASameBookPrimitiveAliasAddsAnExtensionButTheClassStaysItself) {
    auto library = Make(WithTypes({TypeModel(u"Str")}, {Alias(u"string", u"Str")}), nullptr);
    ASSERT_EQ(library->Types().size(), 3u);
    int extensions = 0;
    for (const nodes::ITypeNode* type : library->Types())
        extensions += type->Kind() == PrimitiveTypeExtensionNode::ExtensionKind;
    EXPECT_EQ(extensions, 1);
    auto found = library->GetClass(Q(u"Str"));
    ASSERT_NE(found, nullptr);
    EXPECT_NE(dynamic_cast<const LibraryTypeNode*>(found->AsTypeNode()), nullptr);
    EXPECT_EQ(NameOf(library->GetClass(Q(u"string"))), "Str");
}

// Reserved type names and the three literal constants are recognized in any case. NULLABLE is
// there to show that the whole name is compared and not just its beginning.
TEST(LibraryTablesTest, ReservedTypeNamesAreSkippedAndLiteralConstantsAreBuiltIn) {
    Content content = WithTypes({TypeModel(u"self"), TypeModel(u"Array"), TypeModel(u"CALLABLE"), TypeModel(u"Box")});
    // The optional list must exist before anything can be appended to it.
    content.Constants.emplace();
    for (std::u16string name : {u"null", u"TRUE", u"False", u"NULLABLE"}) {
        manual::model::ConstantOrProperty constant;
        constant.Name = name;
        content.Constants->push_back(constant);
    }
    auto library = Make(content, nullptr);
    ASSERT_EQ(library->Types().size(), 1u);
    EXPECT_EQ(U8(library->Types()[0]->Name().View()), "Box");
    EXPECT_EQ(library->GetClass(Q(u"array")), nullptr);
    // Each spelling differs in case from the book or matches it, as with null; all are found,
    // since these constants ignore case in PHP.
    for (std::u16string_view name : {u"null", u"true", u"FALSE"}) {
        auto constant = library->GetConstant(Q(name));
        ASSERT_NE(constant, nullptr) << U8(name);
        EXPECT_EQ(constant->AsConstantNode()->Kind(), nodes::NodeKind::MagicConstant) << U8(name);
    }
    EXPECT_NE(library->GetConstant(Q(u"NULLABLE"))->AsConstantNode()->Kind(), nodes::NodeKind::MagicConstant);
}

// Names that differ only in case are one function to the lookup but remain separate entries in the
// list, hence three functions and two parts. The parts keep the order of the book: the first is
// the one with a parameter.
TEST(LibraryTablesTest, DuplicateFunctionsAreMergedAndBothListed) {
    Content content;
    content.Functions = {Func(u"twice", {testing::Param(u"a")}), Func(u"Twice"), Func(u"once")};
    auto library = Make(content, nullptr);
    EXPECT_EQ(library->Functions().size(), 3u);
    auto twice = library->GetFunction(Q(u"TWICE"));
    // A span owns nothing; it refers to the parts inside the merged function, so twice must stay
    // alive while they are read.
    std::span<const std::shared_ptr<const nodes::tables::ITableFunction>> parts;
    ASSERT_TRUE(controlflow::analysis::tables::MergedFunction::IsMerged(twice.get(), parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->ParamsCount(), 1);
    EXPECT_NE(library->GetFunction(Q(u"once"))->AsFunctionNode(), nullptr);
    // A namespaced name does not fall back to the global function here, unlike a call in PHP code;
    // that step is left to the caller.
    EXPECT_EQ(library->GetFunction(Q(u"Ns\\once")), nullptr);
    EXPECT_EQ(library->GetFunction(Q(u"")), nullptr);
}

// Base class and interfaces both count, and their names are compared without case, so Alpha is
// found although it writes countable in lower case. Base is not declared in this book and still
// has sub-types. The result does not follow the book, where Zeta comes before Alpha.
TEST(LibraryTablesTest, SubTypesInArrayOrderAndNoTraitUsers) {
    auto library = Make(WithTypes({TypeModel(u"Zeta", u"Base", {u"Countable"}), TypeModel(u"Alpha", {}, {u"countable"}),
                                   TypeModel(u"Mid", u"Base"), TypeModel(u"Countable")}),
                        nullptr);
    auto names = [](const nodes::tables::TableTypeList& types) {
        std::string joined;
        for (const auto& type : types)
            joined += NameOf(type) + " ";
        return joined;
    };
    EXPECT_EQ(names(library->GetSubTypes(Q(u"COUNTABLE"))), "Alpha Zeta ");
    EXPECT_EQ(names(library->GetSubTypes(Q(u"Base"))), "Mid Zeta ");
    EXPECT_TRUE(library->GetSubTypes(Q(u"Alpha")).empty());
    EXPECT_TRUE(library->GetTraitUsers(Q(u"Base")).empty());
    EXPECT_EQ(library->AsTypeInheritanceGraph(), library.get());
}

// The names are matched exactly here, so the upper-case spelling finds nothing, in contrast to the
// library lookups, which ignore case. Only functions are answered; the class of the same extension
// is not.
TEST(LibraryTablesTest, WellKnownTablesFindOnlyGlobalApcuFunctions) {
    const auto& tables = WellKnownLibraryTables::Instance();
    auto fetch = tables.GetFunction(Q(u"apcu_fetch"));
    ASSERT_NE(fetch, nullptr);
    EXPECT_EQ(U8(fetch->QualifiedName().ToString()), "apcu_fetch");
    EXPECT_EQ(tables.GetFunction(Q(u"APCU_FETCH")), nullptr);
    EXPECT_EQ(tables.GetFunction(Q(u"Ns\\apcu_fetch")), nullptr);
    EXPECT_EQ(tables.GetFunction(Q(u"strlen")), nullptr);
    EXPECT_EQ(tables.GetClass(Q(u"APCUIterator")), nullptr);
    EXPECT_EQ(tables.Version(), 0);
}

// A definition names a class, or an alias that leads to another service, or neither, which makes
// it a dead end.
manual::model::specialized::ServiceDefinition Service(std::u16string name, std::optional<std::u16string> cls,
                                                      std::optional<std::u16string> alias = {}) {
    return {std::move(name), std::move(cls), std::move(alias)};
}

BladeComponentMeta Component(BladeComponentType type, std::u16string name) {
    BladeComponentMeta meta;
    meta.Type = type;
    meta.RawName = std::move(name);
    return meta;
}

// Service names ignore case. Looking up A reads a, then b, then C, and the third lookup yields the
// class. From w the three lookups are w, x and a, which is still an alias, so the search gives up.
// Of two definitions with one name the later wins, so eight definitions leave seven services.
TEST(LibraryTablesTest, StubServicesConfigsAndComponents) {
    LibraryNodeContent content;
    content.Services = {Service(u"a", {}, u"b"),   Service(u"b", {}, u"c"),   Service(u"C", u"\\App\\Cache"),
                        Service(u"w", {}, u"x"),   Service(u"x", {}, u"a"),   Service(u"loose", {}),
                        Service(u"dup", u"First"), Service(u"DUP", u"Second")};
    content.configs.emplace();
    content.configs->Set(u"app.name", u"Demo");
    // A key without a value: it appears in the list of keys, but asking for its value fails.
    content.configs->Set(u"app.debug", std::nullopt);
    // The type decides which list a component goes to: one view, two view components and one
    // Livewire view. The entry of type None appears in none of the lists.
    content.Components = {Component(BladeComponentType::None, u"none"), Component(BladeComponentType::View, u"v"),
                          Component(BladeComponentType::ViewComponent, u"c1"),
                          Component(BladeComponentType::LivewireView, u"lw"),
                          Component(BladeComponentType::ViewComponent, u"c2")};
    auto library = std::make_shared<const LibraryNodeFromContent>(content, u"stub", u"en");

    QualifiedName cls;
    // Two alias steps and the class: three lookups.
    ASSERT_TRUE(library->TryResolveServiceClass(u"A", cls));
    EXPECT_EQ(U8(cls.ToString()), "App\\Cache");
    EXPECT_TRUE(cls.IsFullyQualifiedName());
    // A fourth lookup is not made; a definition without class or alias ends it.
    EXPECT_FALSE(library->TryResolveServiceClass(u"w", cls));
    EXPECT_TRUE(cls.Name().Value().IsEmpty());
    EXPECT_FALSE(library->TryResolveServiceClass(u"loose", cls));
    EXPECT_FALSE(library->TryResolveServiceClass(u"missing", cls));
    ASSERT_TRUE(library->TryResolveServiceClass(u"dup", cls));
    EXPECT_EQ(U8(cls.ToString()), "Second");

    std::optional<std::u16string> target;
    // Takes a single step and returns the definition as it stands: the alias b is handed out but
    // not followed, and the class stays empty. A missing service also clears the target that was
    // filled here.
    ASSERT_TRUE(library->TryResolveServiceDefinition(u"a", cls, target));
    EXPECT_TRUE(cls.Name().Value().IsEmpty());
    EXPECT_EQ(target, u"b");
    EXPECT_FALSE(library->TryResolveServiceDefinition(u"missing", cls, target));
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(library->Services().size(), 7u);

    std::u16string value;
    ASSERT_TRUE(library->TryGetConfigValue(u"app.name", value));
    EXPECT_EQ(U8(value), "Demo");
    EXPECT_FALSE(library->TryGetConfigValue(u"app.debug", value));
    // Configuration keys are compared with case, unlike service names.
    EXPECT_FALSE(library->TryGetConfigValue(u"APP.NAME", value));
    EXPECT_EQ(library->Configs(), (std::vector<std::u16string>{u"app.name", u"app.debug"}));
    EXPECT_TRUE(library->Paths().empty());

    ASSERT_EQ(library->Views().size(), 1u);
    EXPECT_EQ(library->Views()[0].RawName, u"v");
    ASSERT_EQ(library->Components().size(), 2u);
    EXPECT_EQ(library->Components()[1].RawName, u"c2");
    ASSERT_EQ(library->LivewireViews().size(), 1u);

    // A book has none of these.
    auto book = Make(Content{}, nullptr);
    EXPECT_FALSE(book->TryResolveServiceClass(u"a", cls));
    EXPECT_TRUE(book->Services().empty());
    EXPECT_TRUE(book->Configs().empty());
    EXPECT_TRUE(book->Views().empty());
}

// These five are language constructs and not functions, so the book does not list them. Building
// both libraries from the same content shows that the class adds them: one function plus five
// makes six.
TEST(LibraryTablesTest, TheManualLibraryAddsThePseudoFunctions) {
    Content content;
    content.Functions = {Func(u"strlen")};
    auto manualLibrary = std::make_shared<const PhpManualLibrary>(content, u"manual", u"en");
    auto plain = Make(content, nullptr);
    for (std::u16string_view name : {u"include", u"include_once", u"require", u"require_once", u"clone"}) {
        EXPECT_NE(manualLibrary->GetFunction(Q(name)), nullptr) << U8(name);
        EXPECT_EQ(plain->GetFunction(Q(name)), nullptr) << U8(name);
    }
    EXPECT_EQ(manualLibrary->Functions().size(), 6u);
}

TEST(LibraryTablesTest, LookupsKeepTheLibraryAlive) {
    std::shared_ptr<const nodes::tables::ITableType> box;
    {
        // The only direct owner of the library ends with this block. The type found must share the
        // ownership, or reading its name afterwards would touch freed memory.
        auto library = Make(WithTypes({TypeModel(u"Box")}), nullptr);
        box = library->GetClass(Q(u"box"));
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(NameOf(box), "Box");
}

// Runs the whole bundled manual through the lookups, so a name that is listed but cannot be found
// is reported with its book. An ASSERT ends the test at the first such name.
TEST(LibraryTablesTest, EveryDeclarationOfEveryBookIsFoundByName) {
    std::size_t books = 0, declarations = 0;
    for (const std::u16string& name : LibraryNodesProvider::GetBookNames()) {
        Content content;
        ASSERT_TRUE(LibraryNodesProvider::TryGetContent(name, content)) << U8(name);
        // Without tables each book has to find its declarations alone; nothing can be answered by
        // another book.
        auto library = Make(content, nullptr, name);
        ++books;
        for (const nodes::IFunctionNode* function : library->Functions()) {
            // Compares names and not nodes, because a function declared twice in a book is
            // answered by one merged object.
            auto found = library->GetFunction(function->QualifiedName());
            ASSERT_NE(found, nullptr) << U8(name) << " " << U8(function->QualifiedName().ToString());
            EXPECT_EQ(U8(found->QualifiedName().ToString()), U8(function->QualifiedName().ToString()));
        }
        for (const nodes::ITypeNode* type : library->Types())
            ASSERT_NE(library->GetClass(type->QualifiedName()), nullptr)
                << U8(name) << " " << U8(type->QualifiedName().ToString());
        for (const nodes::IConstantNode* constant : library->Constants())
            ASSERT_NE(library->GetConstant(constant->QualifiedName()), nullptr)
                << U8(name) << " " << U8(constant->QualifiedName().ToString());
        if (content.ClassAliases) {
            for (const auto& alias : *content.ClassAliases) {
                // An alias is checked only if its class is in the same book, since a class of
                // another book cannot be resolved without tables.
                if (alias.Alias && alias.ClassName && library->GetClass(Q(*alias.ClassName))) {
                    EXPECT_NE(library->GetClass(Q(*alias.Alias)), nullptr) << U8(name) << " " << U8(*alias.Alias);
                }
            }
        }
        declarations += library->Functions().size() + library->Types().size() + library->Constants().size();
    }
    // Guards against an empty or shortened list, with which the loop would pass without checking
    // anything. The number has to change whenever a book is added or removed; the declarations
    // have only a lower bound.
    EXPECT_EQ(books, 168u);
    EXPECT_GT(declarations, 5000u);
}

} // namespace
} // namespace quorvale::php::library
