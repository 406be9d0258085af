// The checks of PHPDoc comments: misspelt tags, type names, @extends and
// @implements against the class, and tags that lack what they need.
#include "ValidationTestSupport.h"

#include "flow/validation/PHPDocAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::validation::testing {
namespace {

// Expected: "code@line [marked] message" of each report, with " => " and its
// suggested replacement when it has one.
using Case = SnippetCase;

// Joins the reports in the order given, with line breaks between them and none at the end. No
// reports give an empty string, which is how a case states that a comment is accepted.
std::string Summary(const std::vector<Reported>& reports) {
    std::string out;
    for (const auto& r : reports) {
        if (!out.empty())
            out += "\n";
        out += std::to_string(r.Code) + "@" + std::to_string(r.Line) + " [" + r.Marked + "] " + r.Text;
        // The arrow appears only with a replacement, so a case also pins down that a report offers
        // none: "6507@2 [@property] Missing variable name." ends without one.
        if (!r.Fix.empty())
            out += " => " + r.Fix;
    }
    return out;
}

// Adds nothing to the base class; it exists to give the parameterized test its suite name and
// parameter type.
class PHPDocCases : public ::testing::TestWithParam<Case> {};

// One comparison of the whole text covers code, line, marked text, message, replacement and order,
// so an additional report fails a case just as a lacking one does.
TEST_P(PHPDocCases, ReportsWhatTheCommentGetsWrong) {
    EXPECT_EQ(Summary(CheckDocComments(GetParam().Code)), GetParam().Expected);
}

const Case Cases[] = {
    {"KnownMisspelling", u"<?php\n/** @parm int $a */\nfunction f($a) {}",
     "6501@2 [@parm] '@parm' tag is not defined. Did you mean '@param'? => @param"},
    {"TypeKeywordAsTag", u"<?php\n/** @string */\nfunction f() {}",
     "6502@2 [@string] '@string' tag is not defined. Did you mean '@var string'? => @var string"},
    {"TagWithAnS", u"<?php\n/** @params int $a */\nfunction f($a) {}",
     "6503@2 [@params] '@params' tag is not defined. Did you mean '@param'? => @param"},
    {"ImportedAnnotationClass", u"<?php\nuse Foo\\Parm;\n/** @parm */\nfunction f() {}", ""},
    {"VoidParameter", u"<?php\n/** @param void $a */\nfunction f($a) {}",
     "6505@2 [void] Type name 'void' is invalid in this context"},
    {"VoidReturn", u"<?php\n/** @return void */\nfunction f() {}", ""},
    {"Callback", u"<?php\n/** @var callback $x */\n$x = 1;",
     "6504@2 [callback] Type name 'callback' is unknown. Did you mean 'callable'? => callable"},
    {"CallbackClass", u"<?php\nclass Callback {}\n/** @var callback $x */\n$x = 1;", ""},
    {"Dynamic", u"<?php\n/** @return dynamic */\nfunction f() {}",
     "6504@2 [dynamic] Type name 'dynamic' is unknown. Did you mean 'mixed'? => mixed"},
    {"ExtendsNamingAnInterface", u"<?php\ninterface I {}\n/** @extends I */\nclass C implements I {}",
     "6510@3 [@extends] Did you mean @implements? => @implements"},
    {"InterfaceExtendingTheSame", u"<?php\ninterface I {}\n/** @extends I */\ninterface J extends I {}", ""},
    {"ImplementsNamingTheParent", u"<?php\nclass P {}\n/** @implements P */\nclass C extends P {}",
     "6510@3 [@implements] Did you mean @extends? => @extends"},
    {"ExtendsNamingAnotherClass", u"<?php\nclass P {}\nclass Q {}\n/** @extends Q */\nclass C extends P {}",
     "6509@4 [Q] @extends tag specifies Q type, but the corresponding class does not extends type by that name"},
    {"ConditionalOnMissingParameter", u"<?php\n/** @return ($b is int ? int : string) */\nfunction f($a) {}",
     "6508@2 [$b] Unknown parameter $b"},
    {"ConditionalOnParameter", u"<?php\n/** @return ($a is int ? int : string) */\nfunction f($a) {}", ""},
    {"PropertyWithoutVariable", u"<?php\n/** @property int */\nclass C {}",
     "6507@2 [@property] Missing variable name."},
    {"RequireOnClass", u"<?php\n/** @phpstan-require-extends */\nclass C {}",
     "6511@2 [@phpstan-require-extends] @phpstan-require-extends tag is only valid on traits and interfaces\n"
     "6512@2 [@phpstan-require-extends] Tag @phpstan-require-extends requires a type name"},
    {"UnknownClass", u"<?php\n/** @var Nowhere $x */\n$x = 1;", "413@2 [Nowhere] Use of unknown class: 'Nowhere'"},
    {"GlobalClassInNamespace", u"<?php\nnamespace N;\n/** @var Exception $x */\n$x = 1;",
     "6506@3 [Exception] Type name 'Exception' gives different meaning in context of a namespace. Did you mean "
     "'\\Exception'? => \\Exception"},
    {"DataProviderMissing", u"<?php\nclass T {\n /** @dataProvider cases */\n function testA() {} }",
     "417@3 [cases] Call to unknown function: 'cases'"},
    {"DataProviderInParent",
     u"<?php\nclass P { static function cases() {} }\nclass T extends P {\n /** @dataProvider CASES */\n function "
     u"testA() {} }",
     ""},
    {"TemplateName", u"<?php\n/** @template T\n * @param T $a */\nfunction f($a) {}", ""},
    {"ClassTemplateInMethod", u"<?php\n/** @template T */\nclass C {\n /** @return T */\n function f() {} }", ""},
    {"TypeAliasInMethod",
     u"<?php\n/** @phpstan-type Row array{id: int} */\nclass C {\n /** @return Row */\n function f() {} }", ""},
    {"ImportedTypeAlias",
     u"<?php\nclass D {}\n/** @phpstan-import-type Row from D */\nclass C {\n /** @return Row */\n function f() {} }",
     ""},
    {"ImportFromUnknownClass", u"<?php\n/** @phpstan-import-type Row from Nowhere */\nclass C {}",
     "413@2 [Nowhere] Use of unknown class: 'Nowhere'"},
    {"PseudoTypes", u"<?php\n/** @var class-string|non-empty-array|1 $x */\n$x = 1;", ""},
};

// SnippetCaseName supplies the test names. GoogleTest wants them unique within the suite and made
// of letters, digits and underscores, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(DocComments, PHPDocCases, ::testing::ValuesIn(Cases), SnippetCaseName());

TEST(PHPDocAnalysisTest, TableRowsTakeTheirTextsFromTheModelTexts) {
    // Codes 6501 to 6512 inclusive make 12 rows. A new row changes this number and the bound of
    // the loop below. ASSERT stops the test here on a different size, before the lookups by code
    // are dereferenced.
    ASSERT_EQ(PhpDocErrors::All().size(), 12u);
    for (int32_t code = 6501; code <= 6512; ++code)
        EXPECT_EQ(PhpDocErrors::Get(code)->Category(), 2) << code;
    // The placeholders are filled per report: with '@params' and '@param' this text becomes the
    // message expected by the TagWithAnS case above. It is stored as UTF-16 and converted to
    // compare with a plain literal.
    EXPECT_EQ(quorvale::text::Utf16ToUtf8(PhpDocErrors::Get(6503)->FormatString()),
              "'{0}' tag is not defined. Did you mean '{1}'?");
    // The textual code is the number with "PHP" in front, while the reports in the cases above
    // show the bare number.
    EXPECT_EQ(quorvale::text::Utf16ToUtf8(PhpDocErrors::Get(6507)->ErrorCode()), "PHP6507");
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
