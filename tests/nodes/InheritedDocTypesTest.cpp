// A return type documented on an interface method and inherited by the
// implementing method resolves in the interface.
#include "DeclNodesSupport.h"
#include "SemanticParseSupport.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNode.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using controlflow::analysis::helpers::ExpectedRoutineDocType;
using testing::FindAll;
using testing::ParsedFiles;

// Parses an interface whose two methods document their returns as static and self, then a class
// that implements both with no doc comment or type of its own, and resolves the return type
// expected of the class's methods. Both results must name the interface, so the words are bound
// where the doc comment stands and not in the class the method was found in.
TEST(InheritedDocTypesTest, StaticOfAnInheritedReturnResolvesInTheInterface) {
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    files->Add(uR"(<?php
namespace N;
interface I {
    /** @return static */
    function make();
    /** @return self|null */
    function me();
})");
    const GlobalCodeNode& root = files->Add(uR"(<?php
namespace N;
class C implements I {
    function make() {}
    function me() {}
})");
    // Shares ownership with files, so the object that parsed both texts is also the symbol table
    // the lookup searches for N\I.
    std::shared_ptr<const tables::ITables> tables = files;
    struct Case {
        std::u16string_view Method;
        std::u16string_view Type;
    };
    const Case cases[] = {{u"make", u"N\\I"}, {u"me", u"N\\I|null"}};
    for (const Case& c : cases) {
        const syntax::ast::MethodDecl* declaration = nullptr;
        // Only the second text is searched, so the match is C's method and not the interface's.
        for (auto* found : FindAll<syntax::ast::MethodDecl>(const_cast<syntax::ast::GlobalCode*>(&root.Root())))
            if (found->Name().View() == c.Method)
                declaration = found;
        ASSERT_NE(declaration, nullptr);
        ExpectedRoutineDocType inherited =
            ExpectedRoutineDocType::Resolve(nullptr, tables, declaration, ExpectedRoutineDocType::ReturnKind);
        controlflow::typeref::TypeRefContext table;
        typeref::TypeRefMask mask;
        ASSERT_TRUE(inherited.TryResolveReturnType(table, mask));
        EXPECT_EQ(table.ToString(mask), c.Type);
    }
}

} // namespace
} // namespace quorvale::php::nodes
