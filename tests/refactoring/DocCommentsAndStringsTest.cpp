// Elements named inside doc comments and string literals.
#include "RefactoringTestSupport.h"

#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring {
namespace {

using testing::CaretCase;
using visitors::FindNodeVisitor;

// A tag is read together with the declaration below it. The same `@param` gives a LocalVariable
// scoped to f over a plain function, but a Field of C over a promoted constructor parameter. A
// `@var` in a class's own comment names nothing, while `@property` there names a field of that
// class.
TEST(DocCommentsTest, TypedTagsAndTypes) {
    // A row holds a label, the source with ‸ at the caret, the expected description and,
    // optionally, a flag that is false to keep an alias as written. With false, `Bar` stays
    // Type+Alias 'Bar' instead of becoming A\Foo. For `self` the type is C but the span is
    // invalid, so the text after "at" is (invalid).
    static const CaretCase rows[] = {
        {"param variable", u"<?php\n/** @param int $co‸unt */\nfunction f($count) {}",
         "LocalVariable 'count' [] in function f at '$count'"},
        {"param of a promoted property",
         u"<?php class C {\n/** @param int $co‸unt */\nfunction __construct(private int $count) {} }",
         "Field 'count' [C] at '$count'"},
        {"var in a class's own comment", u"<?php\n/** @var Foo $‸x */\nclass C {}", "(none)"},
        {"property tag", u"<?php\n/** @property int $na‸me */\nclass C {}", "Field 'name' [C] in class C at '$name'"},
        {"global tag", u"<?php function f() {\n/** @global int $co‸unter */\n}",
         "GlobalVariable 'counter' [] at '$counter'"},
        {"param type", u"<?php namespace N;\n/** @param Fo‸o $x */\nfunction f($x) {}", "Type 'N\\Foo' [] at 'Foo'"},
        {"param type alias kept", u"<?php namespace N; use A\\Foo as Bar;\n/** @param Ba‸r $x */\nfunction f($x) {}",
         "Type+Alias 'Bar' [] in namespace N at 'Bar'", false},
        {"return self", u"<?php class C {\n/** @return se‸lf */\nfunction f() {} }", "Type 'C' [] at (invalid)"},
        {"known doc type", u"<?php\n/** @return in‸t */\nfunction f() {}", "Type 'int' [] at 'int'"},
        {"array-key", u"<?php\n/** @return array-k‸ey */\nfunction f() {}", "(none)"},
        {"class-string keyword", u"<?php\n/** @return class-str‸ing<Foo> */\nfunction f() {}", "(none)"},
        {"class-string argument", u"<?php\n/** @return class-string<Fo‸o> */\nfunction f() {}",
         "Type 'Foo' [] at 'Foo'"},
        {"null in a union", u"<?php\n/** @return Foo|nu‸ll */\nfunction f() {}", "Constant 'null' [] at 'null'"},
        {"object shape key", u"<?php\n/** @return object{'na‸me': string} */\nfunction f() {}",
         "Field 'name' [object] at ''name''"},
        {"class constant type", u"<?php\n/** @param Fo‸o::BAR $x */\nfunction f($x) {}", "Type 'Foo' [] at 'Foo'"},
        {"standalone var", u"<?php function f() {\n/** @var Foo $‸x */\n$x = g(); }",
         "LocalVariable 'x' [] in function f at '$x'"},
    };
    testing::RunCaretTable(rows);
}

TEST(DocCommentsTest, TemplatesConditionsAndReferences) {
    // A `@see` target is classified by its written form. `Foo::bar()` yields the combined kind
    // Method|ClassConstant, `Foo::$baz` a Field, and `helper()` outside a class a Function. The
    // bare word `other` inside class C finds C's method of that name.
    static const CaretCase rows[] = {
        {"template name", u"<?php\n/** @template T‸ */\nfunction f($item) {}",
         "Type+Template 'T' [] in function f at 'T'"},
        {"template use", u"<?php\n/**\n * @template T\n * @param T‸ $item\n */\nfunction f($item) {}",
         "Type+Template 'T' [] in function f at 'T'"},
        {"conditional subject", u"<?php\n/** @return ($mo‸de is 'a' ? int : string) */\nfunction f($mode) {}",
         "LocalVariable 'mode' [] in function f at '$mode'"},
        {"see method", u"<?php\n/** @see Foo::ba‸r() */\nfunction f() {}", "Method|ClassConstant 'bar' [Foo] at 'bar'"},
        {"see class", u"<?php\n/** @see Fo‸o::bar() */\nfunction f() {}", "Type 'Foo' [] at 'Foo'"},
        {"see function", u"<?php\n/** @see help‸er() */\nfunction f() {}", "Function 'helper' [] at 'helper'"},
        {"see property", u"<?php\n/** @see Foo::$ba‸z */\nfunction f() {}", "Field 'baz' [Foo] at '$baz'"},
        {"see own method", u"<?php class C {\n/** @see ot‸her */\nfunction f() {}\nfunction other() {} }",
         "Method 'other' [C] at 'other'"},
        {"data provider tag", u"<?php class T {\n/** @dataProvider pro‸vide */\nfunction testIt() {} }",
         "Method 'provide' [T] at 'provide'"},
        {"method tag name", u"<?php\n/** @method int ru‸n() */\nclass C {}", "Method 'run' [C] at 'run'"},
        {"method tag type", u"<?php\n/** @method Fo‸o run() */\nclass C {}", "Type 'Foo' [] at 'Foo'"},
        {"trace expression", u"<?php function f($x) {\n/** @trace $‸x */\n}",
         "LocalVariable 'x' [] in function f at '$x'"},
        {"plain comment", u"<?php\n/* @param int $co‸unt */\nfunction f($count) {}", "(none)"},
    };
    testing::RunCaretTable(rows);
}

// A string names an element here when the parameter that receives it says so. 'helper' is a
// Function for a `callable` parameter, but nothing for a `string` parameter or in a plain
// assignment. The class-string type comes from the doc comment of `make`, since its signature
// declares no type.
TEST(StringLiteralsTest, CallableAndConstantStrings) {
    // In the class-string row the four backslashes of the C++ literal are two in the PHP source,
    // which PHP reads as one. The name is therefore A\Foo, while the span text keeps both
    // backslashes and the quotes.
    static const CaretCase rows[] = {
        {"callable parameter", u"<?php function run(callable $c) {} run('hel‸per');",
         "Function 'helper' [] at ''helper''"},
        {"class-string parameter", u"<?php\n/** @param class-string $c */\nfunction make($c) {} make('A\\\\Fo‸o');",
         "Type 'A\\Foo' [] at ''A\\\\Foo''"},
        {"string parameter", u"<?php function run(string $c) {} run('hel‸per');", "(none)"},
        {"not an argument", u"<?php $a = 'hel‸per';", "(none)"},
    };
    testing::RunCaretTable(rows);
}

} // namespace
} // namespace quorvale::php::refactoring
