// A file's single class against its composer.json autoload rule.
#include "LevelsTestSupport.h"

#include "flow/validation/BasePhpAnalysis.h"
#include "nodes/AstHelpers.h"
#include "project/composer/ComposerJsonModel.h"
#include "project/composer/IComposerNodesCollection.h"
#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::validation::testing {
namespace {

/// One composer.json at /p with one rule.
class OneRule final : public project::IComposerNodesCollection {
public:
    // `path` is relative to the folder of composer.json and ends in a slash. The tests pass kind 2
    // for a PSR-4 rule and 1 for a PSR-0 rule.
    OneRule(std::u16string prefix, std::u16string path, int32_t kind) {
        rule_.Prefix = text::SharedString::Make(prefix);
        rule_.Path = text::SharedString::Make(path);
        rule_.Kind = kind;
    }
    bool IsVendorFile(std::u16string_view, text::SharedString&, text::SharedString&) override { return false; }
    bool TryGetPsrRule(std::u16string_view filePath, text::SharedString& composerDir,
                       project::PsrRule& rule) const override {
        // Paths outside /p/ have no rule, and the two output arguments are then left as they were.
        if (!filePath.starts_with(u"/p/"))
            return false;
        composerDir = text::SharedString::Make(u"/p");
        rule = rule_;
        return true;
    }
    bool TryHandle(std::u16string_view, bool) override { return false; }
    void ForceRefresh() override {}

private:
    project::PsrRule rule_;
};

// Calls the check directly because it needs a path of the test's choosing, whereas Validate parses
// under a fixed file name. Each text reads "marked|expected class|expected path|suggested text".
std::vector<std::string> Reports(const project::IComposerNodesCollection& composer, const char16_t* path,
                                 const char16_t* code) {
    Validated v = Validate(code, "8.2");
    std::vector<std::string> texts;
    // `v` stays alive to the end of the function: the declared types come from its tree, and
    // Marked cuts from its Code.
    const auto& types = AstHelpers::GetDeclaredTypes(v.Unit->Ast());
    BasePhpAnalysis::CheckPsrClassNameMissmatch(composer, path, types, [&](CommonError error) {
        const auto* data = error.DataAs<controlflow::analysis::errors::PsrClassNameMissmatchError>();
        texts.push_back(v.Marked(error) + "|" + text::Utf16ToUtf8(data->ExpectedName.ToString()) + "|" +
                        text::Utf16ToUtf8(data->ExpectedPath) + "|" + text::Utf16ToUtf8(error.Text().value_or(u"")));
    });
    return texts;
}

TEST(PsrFileNameTest, APsr4FileIsNamedAfterItsClass) {
    OneRule psr4(u"App\\", u"src/", 2);
    struct Case {
        const char16_t* Path;
        const char16_t* Code;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {u"/p/src/Http/Foo.php", u"<?php namespace App\\Http; class Foo {}", {}},
        // Letter case is not the autoloader's business on this side.
        {u"/p/src/Http/foo.php", u"<?php namespace App\\Http; class Foo {}", {}},
        {u"/p/src/Http/Bar.php",
         u"<?php namespace App\\Http; class Foo {}",
         {"Foo|App\\Http\\Bar|/p/src/Http/Foo.php|Bar"}},
        // Outside the rule's namespace, nothing is expected of the file.
        {u"/p/src/Http/Bar.php", u"<?php namespace Other; class Foo {}", {}},
        // A file name that is no class name gives no expected class.
        {u"/p/src/Http/my-file.php", u"<?php namespace App\\Http; class Foo {}", {"Foo||/p/src/Http/Foo.php|my-file"}},
        {u"/q/src/Bar.php", u"<?php namespace App; class Foo {}", {}},
    };
    // The path is added to the failure message, as the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(Reports(psr4, c.Path, c.Code), c.Expected) << text::Utf16ToUtf8(c.Path);
}

TEST(PsrFileNameTest, Psr0FilesAreNotChecked) {
    OneRule psr0(u"App_", u"lib/", 1);
    // App_Foo does not match the file name Bar, so the empty result comes from the rule's kind and
    // not from names that agree.
    EXPECT_TRUE(Reports(psr0, u"/p/lib/App/Bar.php", u"<?php class App_Foo {}").empty());
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
