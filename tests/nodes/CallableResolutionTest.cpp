// PHP callable values resolved to the methods and functions they name.
#include "DeclNodesSupport.h"

#include "nodes/AstHelpers.h"
#include "nodes/ProjectExtension.h"
#include "syntax/ast/NodeArena.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

TEST(CallableResolutionTest, StringsArraysAndClassConstants) {
    // Held by a shared_ptr because AttachProject calls shared_from_this, which throws on an object
    // that no shared_ptr owns.
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    files->Add(uR"(<?php
namespace App;
class Base { static function make() {} }
class Child extends Base { function run() {} }
function helper() {}
)");
    const project::IProject* project = AstHelpers::GetProject(files->Unit(0).get());
    ASSERT_NE(project, nullptr);
    struct Case {
        std::u16string_view code;
        const char16_t* method; // null: nothing resolves
    };
    // The string form is split at the double colon and the array form needs exactly two items,
    // class then method. Both run and make are asked for on Child, though make is declared in
    // Base, so the lookup has to climb to the base class. An empty class or method part, a
    // variable in place of the class and a closure all resolve to nothing.
    const Case cases[] = {
        {u"'App\\Child::run';", u"run"},
        {u"'App\\Child::make';", u"make"},
        {u"'::run';", nullptr},
        {u"'App\\Child::';", nullptr},
        {u"['App\\Child', 'run'];", u"run"},
        {u"[\\App\\Child::class, 'make'];", u"make"},
        {u"['App\\Child', 'missing'];", nullptr},
        {u"['', 'run'];", nullptr},
        {u"['App\\Child', 'run', 'extra'];", nullptr},
        {u"[$object, 'run'];", nullptr},
        {u"function () {};", nullptr},
    };
    for (const Case& test : cases) {
        // A new arena for each case: the parsed expression is used only within this pass of the
        // loop.
        syntax::ast::NodeArena arena;
        const syntax::ast::Expression* expression = AstHelpers::ParseExpression(arena, test.code, 6);
        ASSERT_NE(expression, nullptr) << quorvale::text::Utf16ToUtf8(test.code);
        std::shared_ptr<const tables::ITableFunction> callable;
        const bool found = ProjectExtension::TryResolveCallable(project, expression, callable);
        EXPECT_EQ(found, test.method != nullptr) << quorvale::text::Utf16ToUtf8(test.code);
        // Both halves are needed, since an unexpected find leaves test.method null and a string
        // view must not be built from that.
        if (found && test.method) {
            EXPECT_EQ(callable->QualifiedName().Name().View(), std::u16string_view(test.method));
        }
    }
    std::shared_ptr<const tables::ITableFunction> callable;
    EXPECT_FALSE(ProjectExtension::TryResolveCallable(project, nullptr, callable));
    // The null project throws even though the expression is null too, so a missing expression does
    // not hide a missing project.
    EXPECT_THROW(ProjectExtension::TryResolveCallable(nullptr, nullptr, callable), quorvale::ArgumentNullException);
}
