// The mixins that the Eloquent model and builder classes have without
// declaring them, and the Laravel names they are recognised by.
#include "DeclNodesSupport.h"

#include "nodes/TypeNode.h"
#include "types/BoundClassRefNode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/LaravelNames.h"
#include "types/NameUtils.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using controlflow::ClassRefNode;
using controlflow::LaravelNames;

namespace {

// Collects the mixins of Eloquent classes over a small set of parsed PHP classes and checks their
// order, flags and binding. SetUp parses the classes and builds a class graph on the same files;
// Type finds a declaration, Node finds its graph node, and Mixins joins the two by calling
// CollectMixins. The tests follow both directions: from a model to a builder bound to it, and from
// a bound builder back to its model. The names come from LaravelNames, which has a test of its own
// at the end.
class WellKnownMixinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = std::make_shared<ParsedFiles>();
        // User and Thing both extend the Eloquent model, so only their namespaces can explain why
        // the tests treat them differently.
        files_->Add(u"<?php namespace Illuminate\\Database\\Eloquent { class Model {}\n"
                    u"/** @template TModel of Model */ class Builder {} }\n"
                    u"namespace Illuminate\\Database\\Query { class Builder {} }\n"
                    u"namespace App\\Models { class User extends \\Illuminate\\Database\\Eloquent\\Model {} }\n"
                    u"namespace Other { class Thing extends \\Illuminate\\Database\\Eloquent\\Model {} }");
        graph_ = std::make_unique<controlflow::ClassRefGraph>(files_);
    }

    const TypeNode& Type(const syntax::QualifiedName& name) {
        // The name must be that of a type declared in SetUp: the cast result is dereferenced at
        // once, without a null check.
        return *dynamic_cast<const TypeNode*>(files_->GetClass(name).get());
    }
    ClassRefNode& Node(std::u16string_view name) { return (*graph_)[syntax::QualifiedName::Parse(name, true)]; }

    // Here visited is the node of the class whose mixins are collected and start the node where
    // the lookup began. They differ when a parent is visited for a subclass, as with Model visited
    // for User.
    std::vector<controlflow::MixinClassRefNode> Mixins(const syntax::QualifiedName& type, ClassRefNode& visited,
                                                       ClassRefNode& start) {
        std::vector<controlflow::MixinClassRefNode> mixins;
        Type(type).CollectMixins(mixins, *graph_, visited, start);
        return mixins;
    }

    std::shared_ptr<ParsedFiles> files_;
    std::unique_ptr<controlflow::ClassRefGraph> graph_;
};

TEST_F(WellKnownMixinsTest, AnApplicationModelGetsItsBoundBuilder) {
    ClassRefNode& model = Node(u"Illuminate\\Database\\Eloquent\\Model");
    auto mixins = Mixins(LaravelNames::EloquentModel(), model, Node(u"App\\Models\\User"));
    ASSERT_EQ(mixins.size(), 2u);
    // 14 is 8 + 4 + 2, against 10 (8 + 2) for the unbound builder below, so the bound one differs
    // by the 4.
    EXPECT_EQ(mixins[0].Flags, 14);
    EXPECT_TRUE(mixins[0].Node->IsBound());
    EXPECT_EQ(mixins[0].Node->QualifiedName(), LaravelNames::EloquentBuilder());
    EXPECT_EQ(mixins[1].Node->QualifiedName(), LaravelNames::QueryBuilder());
    EXPECT_EQ(mixins[1].Flags, 10);

    // A model outside App\Models, or the model class itself: the unbound builder.
    for (std::u16string_view start : {u"Other\\Thing", u"Illuminate\\Database\\Eloquent\\Model"}) {
        // The visited class is the same as before and only the start changes, so it is the start
        // that decides whether the builder is bound.
        auto plain = Mixins(LaravelNames::EloquentModel(), model, Node(start));
        ASSERT_EQ(plain.size(), 2u);
        EXPECT_EQ(plain[0].Flags, 10);
        EXPECT_FALSE(plain[0].Node->IsBound());
    }
}

TEST_F(WellKnownMixinsTest, ABoundBuilderGetsItsModel) {
    ClassRefNode& builder = Node(u"Illuminate\\Database\\Eloquent\\Builder");
    // Unbound: only the query builder.
    auto unbound = Mixins(LaravelNames::EloquentBuilder(), builder, builder);
    ASSERT_EQ(unbound.size(), 1u);
    EXPECT_EQ(unbound[0].Node->QualifiedName(), LaravelNames::QueryBuilder());

    for (std::u16string_view model : {u"App\\Models\\User", u"Other\\Thing"}) {
        controlflow::typeref::TypeRefContext table;
        const auto mask = Node(model).GetTypeRefMask(table);
        // The mask was made in this table, so the same table has to go to Bind; the span covers
        // just the one local mask.
        ClassRefNode& bound =
            builder.Bind(*graph_, table, std::span<const controlflow::typeref::TypeRefMask>(&mask, 1));
        auto mixins = Mixins(LaravelNames::EloquentBuilder(), bound, bound);
        // Only application models join, with flags 6.
        if (model == u"App\\Models\\User") {
            // The query builder stays first and the model is added after it.
            ASSERT_EQ(mixins.size(), 2u);
            EXPECT_EQ(mixins[1].Node->QualifiedName(), LaravelNames::AppUser());
            EXPECT_EQ(mixins[1].Flags, 6);
        } else {
            EXPECT_EQ(mixins.size(), 1u);
        }
    }
    // Other classes get none.
    EXPECT_TRUE(Mixins(LaravelNames::AppUser(), Node(u"App\\Models\\User"), Node(u"App\\Models\\User")).empty());
}

TEST(LaravelNamesTest, NamesAndNamespacePrefixes) {
    EXPECT_EQ(LaravelNames::EloquentModel().ToString(), u"Illuminate\\Database\\Eloquent\\Model");
    // Names compare without regard to case, so this differently written form equals the constant.
    EXPECT_EQ(LaravelNames::EloquentModel(),
              syntax::QualifiedName::Parse(u"illuminate\\database\\eloquent\\MODEL", true));
    EXPECT_TRUE(controlflow::NameUtils::StartsWith(LaravelNames::AppUser(), LaravelNames::ModelsNamespace()));
    // The prefix has to match whole name parts: Modelsx begins with Models but is another
    // namespace.
    EXPECT_FALSE(controlflow::NameUtils::StartsWith(syntax::QualifiedName::Parse(u"App\\Modelsx\\User", true),
                                                    LaravelNames::ModelsNamespace()));
    // The namespace's own name does not count as lying inside it.
    EXPECT_FALSE(controlflow::NameUtils::StartsWith(syntax::QualifiedName::Parse(u"App\\Models", true),
                                                    LaravelNames::ModelsNamespace()));
    EXPECT_TRUE(LaravelNames::EloquentAlias().IsSimpleName());
    EXPECT_EQ(LaravelNames::MarkerText(), u"_laravel_ide");
    EXPECT_EQ(LaravelNames::PackageToolsPackage().ToString(), u"Spatie\\LaravelPackageTools\\Package");
}

} // namespace
