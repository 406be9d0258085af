// The aliases and template parameters of a declaration, made from its tags.
#include "types/TypeAliasRef.h"

#include "phpdoc/DocParser.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php::nodes::typeref;
using quorvale::php::doccomments::CommonTag;
using quorvale::php::doccomments::DocParser;
using quorvale::php::doccomments::DocTagList;
using quorvale::php::doccomments::TypeAliasTag;
using quorvale::php::syntax::Alias;
using quorvale::php::syntax::AliasKind;
using quorvale::php::syntax::Name;
using quorvale::php::syntax::NamingContext;
using quorvale::php::syntax::QualifiedName;
using quorvale::text::Utf16ToUtf8;

// Keeps a comment together with the tags parsed from it. The text is declared before the list, so
// it exists when parsing starts and is destroyed after the tags.
struct Tags {
    std::u16string text;
    std::unique_ptr<DocTagList> list;

    explicit Tags(std::u16string comment) : text(std::move(comment)) {
        quorvale::text::SharedString summary;
        // Parses the member, because the parameter has already been moved from.
        list = DocParser::Parse(text, 0, nullptr, summary);
    }
    // Walks the linked list and keeps the tags of the alias type, in the order of the comment. The
    // pointers belong to the list, so they are valid only as long as this object lives, though
    // they outlast the returned vector.
    std::vector<const TypeAliasTag*> Aliases() const {
        std::vector<const TypeAliasTag*> result;
        for (const CommonTag* tag = list ? list->First() : nullptr; tag; tag = tag->NextTag())
            if (auto* alias = dynamic_cast<const TypeAliasTag*>(tag))
                result.push_back(alias);
        return result;
    }
};

std::string U8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

/// The namespace App: its parts, no simple name.
QualifiedName AppNamespace() {
    const std::u16string_view parts[] = {u"App"};
    return QualifiedName(parts, false, true);
}

TEST(TypeAliasRefTest, CreateFromTags) {
    Tags tags(u"/**\n"
              u" * @template T\n"
              u" * @template K of array-key\n"
              u" * @phpstan-type Row array{id: int}\n"
              u" * @phpstan-import-type Shape from Geometry as Form\n"
              u" */");
    NamingContext naming(AppNamespace());
    // The entry stands for a `use` import. Without it Geometry would be looked up in the namespace
    // App, as the next test shows.
    naming.EnsureAliases()[Alias(Name(u"Geometry"), AliasKind::Type)] = QualifiedName::Parse(u"Lib\\Geo", true);
    std::vector<std::shared_ptr<const TypeAliasRef>> aliases;
    for (const TypeAliasTag* tag : tags.Aliases())
        aliases.push_back(TypeAliasRef::Create(tag, &naming, nullptr));
    // The indexes below follow the order of the tags: T, K, Row, Form. A different count has to
    // end the test before they are used.
    ASSERT_EQ(aliases.size(), 4u);

    EXPECT_EQ(U8(aliases[0]->Name().View()), "T");
    EXPECT_EQ(aliases[0]->AsTypeRef(), nullptr) << "a template parameter without a bound";
    EXPECT_TRUE(aliases[0]->IsTemplate());
    // The alias points to the naming context it was given, so that context must outlive it; here
    // it is declared first.
    EXPECT_EQ(aliases[0]->NamingContext(), &naming);

    ASSERT_NE(aliases[1]->AsTypeRef(), nullptr);
    EXPECT_TRUE(aliases[1]->IsTemplate());
    // For a template parameter the type text is its bound, whereas for a plain alias it is the
    // aliased type.
    EXPECT_EQ(U8(aliases[1]->TypeSpec().Text()), "array-key");

    ASSERT_NE(aliases[2]->AsTypeRef(), nullptr);
    EXPECT_FALSE(aliases[2]->IsTemplate());
    EXPECT_EQ(U8(aliases[2]->Name().View()), "Row");
    EXPECT_FALSE(aliases[2]->AsTypeRef()->IsImported());

    const TypeAliasRef::TypeRef* imported = aliases[3]->AsTypeRef();
    ASSERT_NE(imported, nullptr);
    // An import has two names: Form is the one used in this declaration, Shape the one to look up
    // in the source class.
    EXPECT_EQ(U8(imported->Name().View()), "Form");
    EXPECT_EQ(U8(imported->ImportedAliasName().View()), "Shape");
    EXPECT_EQ(U8(imported->ImportedFrom().ToString()), "Lib\\Geo") << "translated through the use alias";
    // The import carries no type text of its own; the type has to come from the class it names.
    EXPECT_TRUE(imported->TypeSpec().IsEmpty());
    EXPECT_FALSE(imported->IsTemplate());

    EXPECT_EQ(TypeAliasRefExtensions::CountTemplateTypes(aliases), 2);
}

TEST(TypeAliasRefTest, ImportWithoutAliasIsResolvedInTheNamespace) {
    Tags tags(u"/** @psalm-import-type Shape from Geometry */");
    NamingContext naming(AppNamespace());
    // With no `as` part the imported name also serves as the local one. The pointer stays good
    // after the temporary vector is gone, since tags owns the tag.
    auto alias = TypeAliasRef::Create(tags.Aliases().at(0), &naming, nullptr);
    ASSERT_NE(alias->AsTypeRef(), nullptr);
    EXPECT_EQ(U8(alias->Name().View()), "Shape");
    EXPECT_EQ(U8(alias->AsTypeRef()->ImportedFrom().ToString()), "App\\Geometry");
}

TEST(TypeAliasRefTest, NullTagFails) {
    // Written as try and catch because the name of the parameter in the exception is checked too,
    // not only its type.
    try {
        TypeAliasRef::Create(nullptr, nullptr, nullptr);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "tag");
    }
}

TEST(TypeAliasRefTest, CountAndFind) {
    // The last argument marks a template. T shows that a template may have empty text, which by
    // itself does not make one: E below is empty as well and is not counted.
    std::vector<std::shared_ptr<const TypeAliasRef>> aliases{
        TypeAliasRef::CreateAlias(Name(u"T"), u"", nullptr, nullptr, true),
        TypeAliasRef::CreateAlias(Name(u"Row"), u"array", nullptr, nullptr, false),
        TypeAliasRef::CreateAlias(Name(u"K"), u"int|string", nullptr, nullptr, true),
    };
    EXPECT_EQ(TypeAliasRefExtensions::CountTemplateTypes(aliases), 2);
    EXPECT_EQ(TypeAliasRefExtensions::CountTemplateTypes({}), 0);
    // A plain alias without a type keeps its (empty) text and is no template.
    auto empty = TypeAliasRef::CreateAlias(Name(u"E"), u"", nullptr, nullptr, false);
    ASSERT_NE(empty->AsTypeRef(), nullptr);
    // The pointer and the length form a span over the single alias, so no vector is needed.
    EXPECT_EQ(TypeAliasRefExtensions::CountTemplateTypes({&empty, 1}), 0);

    std::shared_ptr<const TypeAliasRef> found;
    EXPECT_TRUE(TypeAliasRefExtensions::TryFind(aliases, u"Row", found));
    EXPECT_EQ(found, aliases[1]);
    EXPECT_FALSE(TypeAliasRefExtensions::TryFind(aliases, u"row", found)) << "names compare exactly";
    // The search before had stored Row here; a failed one resets it to null.
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(TypeAliasRefExtensions::TryFind({}, u"T", found));
}

} // namespace
