// Rename texts: the references a search finds, each replaced by the text
// `GenerateRename` gives, written back into the files; and the refusals.
#include "ReferenceSearchSupport.h"

#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Literals.h"
#include "text/Exceptions.h"
#include "text/NotImplementedException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::Fixture;
using testing::FixtureFile;
using testing::MakeFixture;

/// The files after every reference was replaced, joined by " | "; or
/// "error: " and the refusal's text.
std::string Renamed(const Fixture& fixture, const char16_t* newName) {
    // The search runs before the try block, so an exception it throws fails the test instead of
    // being compared as the text of a refusal.
    std::vector<NodeReference> references =
        RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(), fixture.Element.get());
    std::string text;
    try {
        // Files are taken in fixture order, which fixes the order of the parts in the joined text.
        // A file without references still adds its unchanged code.
        for (std::size_t i = 0; i < fixture.Files.size(); ++i) {
            std::vector<std::pair<syntax::Span, std::u16string>> edits;
            // The search returns one list for all files, so references are matched to the current
            // file by pointer. An empty optional from `GenerateRename` means that the occurrence
            // keeps its text, and no edit is stored for it.
            for (const NodeReference& reference : references)
                if (reference.File().get() == fixture.Files[i].get())
                    if (auto replacement =
                            NodeReferenceExtensions::GenerateRename(reference, fixture.Element->NodeKind(), newName))
                        edits.emplace_back(reference.Span(), *replacement);
            // Edits run from the end of the file to its start, because spans count positions in
            // the unedited code. With `$sum` at 21 and 38 and `$total` as the new text, replacing
            // the first one first would push the second to 40, and its edit would cut in the wrong
            // place. Two edits for one occurrence would both be applied and give `$totalal`, so
            // the search must not report an occurrence twice.
            std::sort(edits.begin(), edits.end(),
                      [](const auto& a, const auto& b) { return a.first.Start() > b.first.Start(); });
            // Spans index UTF-16 code units, so the edits are made on a UTF-16 copy and the result
            // becomes UTF-8 only afterwards. Converting earlier would shift the positions behind
            // non-ASCII letters.
            std::u16string code = fixture.Codes[i];
            for (const auto& [span, replacement] : edits)
                code.replace(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()),
                             replacement);
            if (!text.empty())
                text += " | ";
            text += text::Utf16ToUtf8(code);
        }
    } catch (const std::exception& error) {
        // One refusal discards the files already joined, so a row expects either the complete set
        // of files or the error alone, never a mixture.
        return std::string("error: ") + error.what();
    }
    return text;
}

// One rename and its outcome. `Expected` holds the joined files or the "error: " text in the form
// `Renamed` returns.
struct Row {
    const char* Name;
    // The mark ‸ selects the element to rename and is not part of the code under test. It may
    // stand before a name or inside it, as in `$th‸is`.
    std::vector<FixtureFile> Files;
    const char16_t* NewName;
    const char* Expected;
    // Left empty when a mark selects the element. Rows without a mark give the element's text and
    // kind here instead.
    testing::SearchedElement Element{};
};

// Runs a table through `Renamed`. The checks are EXPECT, so a failing row is reported by its name
// and the rows after it still run.
void RunRows(std::span<const Row> rows) {
    // Comes before the first search of the table. Several tests call `RunRows` in one process, so
    // this registration has to bear being repeated.
    visitors::RegisterKeywordAndLabelSearches();
    for (const Row& row : rows)
        EXPECT_EQ(Renamed(MakeFixture(row.Files, row.Element), row.NewName), row.Expected) << row.Name;
}

// The new name is stripped of white space, quotes and the dollar before it is judged: `'$total'`
// becomes `total`, while `$` leaves nothing and is refused as empty. The form of the replacement
// then follows the occurrence: with a dollar at a variable, in quotes at a `$GLOBALS` key, bare at
// a named argument.
TEST(RenameTextTest, Variables) {
    // The names `this` and `_GET` are well-formed identifiers but are refused too, since PHP gives
    // `$this` and `$_GET` a meaning of their own and the variable would stop being an ordinary
    // local.
    static const Row rows[] = {
        {"quotes and a dollar are trimmed",
         {{u"/t/a.php", u"<?php function f() { $‸sum = 1; return $sum; }"}},
         u"'$total'",
         "<?php function f() { $total = 1; return $total; }"},
        {"only a dollar", {{u"/t/a.php", u"<?php $‸a = 1;"}}, u"$", "error: New name cannot be empty."},
        {"a global key keeps its quotes",
         {{u"/t/a.php", u"<?php $‸count = 1; function f() { echo $GLOBALS['count']; }"}},
         u"total",
         "<?php $total = 1; function f() { echo $GLOBALS['total']; }"},
        {"white space around the name is trimmed", {{u"/t/a.php", u"<?php $‸a = 1;"}}, u"\tb\n", "<?php $b = 1;"},
        {"a named argument",
         {{u"/t/a.php", u"<?php function f($‸limit) { return $limit; } f(limit: 3);"}},
         u"max",
         "<?php function f($max) { return $max; } f(max: 3);"},
        {"$this stays", {{u"/t/a.php", u"<?php class A { function m() { return $th‸is; } }"}}, u"self",
         "<?php class A { function m() { return $this; } }"},
        // A name PHP would read otherwise.
        {"a concatenation", {{u"/t/a.php", u"<?php $‸a = 1;"}}, u"a.b",
         "error: The specified name 'a.b' is not a valid identifier."},
        {"a leading digit", {{u"/t/a.php", u"<?php $‸a = 1;"}}, u"1a",
         "error: The specified name '1a' is not a valid identifier."},
        {"this", {{u"/t/a.php", u"<?php function f() { $‸a = 1; }"}}, u"this",
         "error: The specified name 'this' is not a valid identifier."},
        {"a superglobal", {{u"/t/a.php", u"<?php function f() { $‸a = 1; }"}}, u"_GET",
         "error: The specified name '_GET' is not a valid identifier."},
        {"letters from U+0080 on", {{u"/t/a.php", u"<?php $‸a = 1;"}}, u"na\u00EFve", "<?php $na\xC3\xAFve = 1;"},
    };
    RunRows(rows);
}

// Only the last part of a qualified name changes, so `\App\helper` becomes `\App\tool` and the
// alias `h` keeps working. Function names ignore letter case in PHP, hence `HELPER()` is an
// occurrence as well and takes the new spelling.
TEST(RenameTextTest, FunctionsAndConstants) {
    // In the interpolated string the backslash comes out doubled. PHP reads `\h` in double quotes
    // as two plain characters, but `\t` as a tab, so `"App\tool$x"` would no longer hold the
    // function's name. Single-quoted strings need no such doubling here. Keywords are refused in
    // either letter case, as `list` and `FOR` show, and a dollar is not trimmed for a constant as
    // it is for a variable.
    static const Row rows[] = {
        {"qualified calls, quoted names, use items",
         {{u"/t/a.php", u"<?php namespace App; function ‸helper() {}"},
          {u"/t/b.php", u"<?php \\App\\helper(); $a = 'App\\helper'; use function App\\helper as h; h();"}},
         u"tool",
         "<?php namespace App; function tool() {} | "
         "<?php \\App\\tool(); $a = 'App\\tool'; use function App\\tool as h; h();"},
        {"a double-quoted plain name keeps its quotes",
         {{u"/t/a.php", u"<?php function ‸helper() {} $f = \"helper\"; $g = 'helper';"}},
         u"tool",
         "<?php function tool() {} $f = \"tool\"; $g = 'tool';"},
        {"a call in another letter case calls it too",
         {{u"/t/a.php", u"<?php function ‸helper() {} HELPER(); helper();"}},
         u"tool",
         "<?php function tool() {} tool(); tool();"},
        {"a function named by a keyword", {{u"/t/a.php", u"<?php function ‸f() {}"}}, u"list",
         "error: The specified name 'list' is not a valid identifier."},
        {"the interpolated part of a string gets the name alone, escaped",
         {{u"/t/a.php", u"<?php namespace App; function ‸helper() {} $s = \"App\\helper$x\";"}},
         u"tool",
         "<?php namespace App; function tool() {} $s = \"App\\\\tool$x\";"},
        {"a constant, its define and its uses",
         {{u"/t/a.php", u"<?php namespace N; const ‸FOO = 1; echo FOO, \\N\\FOO; define('N\\FOO', 2);"}},
         u"BAR",
         "<?php namespace N; const BAR = 1; echo BAR, \\N\\BAR; define('N\\BAR', 2);"},
        {"a constant named by a keyword", {{u"/t/a.php", u"<?php const ‸A = 1;"}}, u"FOR",
         "error: The specified name 'FOR' is not a valid identifier."},
        {"a constant with a dollar", {{u"/t/a.php", u"<?php const ‸A = 1;"}}, u"$B",
         "error: Not allowed character: '$'. (Parameter 'newname')"},
    };
    RunRows(rows);
}

// `self`, `static` and `parent` name a class by position and stay as they are. `new F` stays too,
// because the alias still leads to the renamed class, whereas `new Foo` must follow its `use
// App\Foo`, which binds the last part of the name. In a group use the prefix stands outside the
// braces and only the item changes.
TEST(RenameTextTest, Types) {
    // Type names ignore letter case in PHP, so `List` and `Mixed` are refused just like their
    // lower-case spellings.
    static const Row rows[] = {
        {"qualified names, use items, aliases and self",
         {{u"/t/a.php", u"<?php namespace App; class ‸Foo { function m(): self { return new static; } }"},
          {u"/t/b.php", u"<?php use App\\Foo; use App\\Foo as F; new Foo; new F; new \\App\\Foo;"}},
         u"Bar",
         "<?php namespace App; class Bar { function m(): self { return new static; } } | "
         "<?php use App\\Bar; use App\\Bar as F; new Bar; new F; new \\App\\Bar;"},
        {"a group use keeps its prefix",
         {{u"/t/a.php", u"<?php namespace App; class ‸Foo {} class Kid extends Foo { function m() { return parent::m(); } }"},
          {u"/t/b.php", u"<?php use App\\{Foo, Other}; new Foo;"}},
         u"Bar",
         "<?php namespace App; class Bar {} class Kid extends Bar { function m() { return parent::m(); } } | "
         "<?php use App\\{Bar, Other}; new Bar;"},
        {"a leading digit", {{u"/t/a.php", u"<?php class ‸A {}"}}, u"1Foo",
         "error: The specified name '1Foo' is not a valid identifier."},
        {"a keyword", {{u"/t/a.php", u"<?php class ‸A {}"}}, u"List",
         "error: The specified name 'List' is not a valid identifier."},
        {"a reserved type name", {{u"/t/a.php", u"<?php class ‸A {}"}}, u"Mixed",
         "error: The specified name 'Mixed' is not a valid identifier."},
    };
    RunRows(rows);
}

// A property is written in several ways and the replacement has to fit each of them: `$count` in
// the declaration and after `::`, plain `y` after `->`. A promoted property is a constructor
// parameter as well, so renaming it must also reach the named argument `x:`.
TEST(RenameTextTest, Members) {
    // Member searches are registered here, before `RunRows` starts searching; `RunRows` itself
    // registers just the keyword and label ones.
    visitors::RegisterMemberSearches();
    // `class` is refused as a constant name because `A::class` already yields the class name.
    // Magic methods are refused in both directions, as the old name and as the new one, and
    // regardless of letter case: `__GET` counts as `__get`.
    static const Row rows[] = {
        {"a method, its calls and its callable array",
         {{u"/t/a.php", u"<?php class A { function ‸run() { $this->run(); self::run(); $f = [$this, 'run']; } }"}},
         u"go",
         "<?php class A { function go() { $this->go(); self::go(); $f = [$this, 'go']; } }"},
        {"a property with and without its dollar",
         {{u"/t/a.php", u"<?php class A { public static $‸n = 1; public $m; function f() { return self::$n + A::$n; } }"}},
         u"$count",
         "<?php class A { public static $count = 1; public $m; function f() { return self::$count + A::$count; } }"},
        {"a promoted property and its named argument",
         {{u"/t/a.php", u"<?php class P { function __construct(public int $‸x) {} } $p = new P(x: 1); echo $p->x;"}},
         u"y",
         "<?php class P { function __construct(public int $y) {} } $p = new P(y: 1); echo $p->y;"},
        {"a class constant", {{u"/t/a.php", u"<?php class A { const ‸K = 1; function f() { return static::K; } }"}},
         u"L", "<?php class A { const L = 1; function f() { return static::L; } }"},
        {"a class constant named class", {{u"/t/a.php", u"<?php class A { const ‸K = 1; }"}}, u"class",
         "error: The specified name 'class' is not a valid identifier."},
        // PHP calls these by name.
        {"a magic method", {{u"/t/a.php", u"<?php class A { function __to‸String() { return ''; } }"}}, u"text",
         "error: Magic methods cannot be renamed. (Parameter 'kind')"},
        {"a method to a magic name", {{u"/t/a.php", u"<?php class A { function ‸get($n) {} }"}}, u"__GET",
         "error: Magic methods cannot be renamed. (Parameter 'kind')"},
    };
    RunRows(rows);
}

// Labels can be renamed; keywords, magic constants and `null` in a type can be found by the search
// but not renamed. Their refusal comes from `GenerateRename`, so it shows up only if the search
// returned at least one reference.
TEST(RenameTextTest, LabelsAndRefusedKinds) {
    // A label is checked like other identifiers: `default` is a keyword and `a.b` would not parse
    // as one name.
    static const Row rows[] = {
        {"a label and its goto", {{u"/t/a.php", u"<?php ‸a: goto a;"}}, u"done", "<?php done: goto done;"},
        {"a label named by a keyword", {{u"/t/a.php", u"<?php ‸a: goto a;"}}, u"default",
         "error: The specified name 'default' is not a valid identifier."},
        {"a label with a dot", {{u"/t/a.php", u"<?php ‸a: goto a;"}}, u"a.b",
         "error: The specified name 'a.b' is not a valid identifier."},
        {"keywords", {{u"/t/a.php", u"<?php for (;;) { ‸break; }"}}, u"stop",
         "error: Keywords constants cannot be renamed. (Parameter 'kind')"},
        {"magic constants", {{u"/t/a.php", u"<?php echo __LI‸NE__;"}}, u"X",
         "error: Magic constants cannot be renamed. (Parameter 'kind')"},
        {"magic constants by their kind", {{u"/t/a.php", u"<?php echo __LINE__;"}}, u"X",
         "error: Magic constants cannot be renamed. (Parameter 'kind')", {u"__LINE__", NodeKind::MagicConstant}},
        {"null of a type", {{u"/t/a.php", u"<?php function f(): int|null {}"}}, u"nothing",
         "error: Cannot rename element of type PrimitiveTypeRef as 32.", {u"null", NodeKind::Constant}},
    };
    RunRows(rows);
}

// Calls `GenerateRename` directly, with references built by hand, to reach the argument checks
// that a search result would not trigger.
TEST(RenameTextTest, RefusedNewNamesNameTheirParameter) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php $‸a = 1;"}});
    // `front()` needs a non-empty result, which the declaration of `$a` provides. The reference is
    // copied because the vector is a temporary that ends with this statement. A local variable is
    // found here without a provider.
    const NodeReference reference =
        RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, fixture.Element.get()).front();
    // The kind is one that cannot be renamed, yet the expected parameter is `newname` and not
    // `kind`: the name is checked first. The last two names are empty, one from the start and one
    // after trimming.
    for (const char16_t* name : {u"a-b", u"a b", u"a\\b", u"", u" \t"}) {
        try {
            NodeReferenceExtensions::GenerateRename(reference, NodeKind::Keyword, name);
            // Reached only when nothing was thrown. An exception of an unrelated type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << text::Utf16ToUtf8(name) << " was accepted";
        } catch (const ArgumentException& error) {
            EXPECT_EQ(error.ParamName(), "newname") << text::Utf16ToUtf8(name);
        }
    }
    // The arguments are file, element, use item, flag bits and span. Here just the file is
    // missing, and the valid name `b` keeps the name check from answering first.
    const NodeReference noFile(nullptr, reference.Element(), nullptr, 1, reference.Span());
    try {
        NodeReferenceExtensions::GenerateRename(noFile, NodeKind::LocalVariable, u"b");
        ADD_FAILURE() << "a reference without a file was renamed";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Not a valid node. (Parameter 'node')");
    }
    // The reverse case, a file without an element, is reported by a different exception type.
    const NodeReference noElement(reference.File(), nullptr, nullptr, 1, reference.Span());
    EXPECT_THROW(NodeReferenceExtensions::GenerateRename(noElement, NodeKind::LocalVariable, u"b"),
                 ArgumentNullException);
    // File, element and name are all valid now, so the kind alone decides. The message names the
    // class of the element found, which is the variable and not a namespace.
    try {
        NodeReferenceExtensions::GenerateRename(reference, NodeKind::Namespace, u"b");
        ADD_FAILURE() << "a namespace was renamed";
    } catch (const NotImplementedException& error) {
        EXPECT_STREQ(error.what(), "Cannot rename element of type LocalDirectVarUse as 64.");
    }
}

// Inside a use item the replacement depends on where the span lies in that item, so a span that
// does not belong to it has no answer and must throw.
TEST(RenameTextTest, AnOccurrenceOutsideItsUseItemIsRefused) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php use App\\Foo; new ‸Foo;"}});
    const std::vector<NodeReference> references =
        RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(), fixture.Element.get());
    // The search returns both the imported name and `new Foo`; the one that carries a use item is
    // the import.
    const auto inUse = std::find_if(references.begin(), references.end(),
                                    [](const NodeReference& reference) { return reference.UseItem() != nullptr; });
    // Stops the test before the iterator is dereferenced if no such reference was found.
    ASSERT_NE(inUse, references.end());
    // The span covers `App\Foo` as a whole, so the text returned includes the namespace prefix.
    EXPECT_EQ(NodeReferenceExtensions::GenerateRename(*inUse, NodeKind::Type, u"Bar"), u"App\\Bar");
    // Same file, element, use item and flags, but the span now covers the first five characters,
    // `<?php`, which lie outside the use item.
    const NodeReference elsewhere(inUse->File(), inUse->Element(), inUse->UseItem(), inUse->FlagBits(),
                                  syntax::Span(0, 5));
    EXPECT_THROW(NodeReferenceExtensions::GenerateRename(elsewhere, NodeKind::Type, u"Bar"), InvalidOperationException);
}

/// The string literals of a file, in walk order.
class Literals final : public syntax::TreeVisitor {
public:
    // The pointers are not owned. They refer into the syntax tree and are valid only while the
    // parsed file lives.
    std::vector<const syntax::ast::StringLiteral*> Found;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override { Found.push_back(&x); }
};

/// A reference at the n-th string literal of the file, as the member finders report them.
NodeReference AtLiteral(const Fixture& fixture, std::size_t n) {
    auto file = visitors::FindReferenceVisitor::ParsedFile(fixture.Files.front());
    Literals literals;
    // The visitor takes a mutable tree. The cast does no harm here because `Literals` just
    // collects pointers.
    literals.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(file->Root()));
    // An index past the end throws. `NamesInStrings` calls this inside its try block, so a wrong
    // index appears there as unexpected "error: " text.
    const syntax::ast::StringLiteral* literal = literals.Found.at(n);
    // The span is that of the literal itself. For a plain quoted string it includes the quotes, so
    // the replacement has to bring them along; for a part of an interpolated string it does not.
    return NodeReference(file, literal, nullptr, 2, literal->Span());
}

// One literal and the text that should replace it. The kind is given by the row instead of being
// found by a search, so one string can be treated as a type, a method or a constant name.
struct LiteralRow {
    const char* Name;
    const char16_t* Code;
    // Zero-based position among the literals of the file, in walk order.
    std::size_t Literal;
    NodeKind Kind;
    const char16_t* NewName;
    const char* Expected;
};

// The kind tells which part of the string is the name: for a type the last part before `::`, for a
// constant or method the part behind it. So `App\Foo::bar` as a type gives `App\Baz::bar`, and
// `App\C::OLD` as a constant gives `App\C::NEW`. The rest is kept, including the kind of quotes.
TEST(RenameTextTest, NamesInStrings) {
    // Backslashes are doubled in heredocs and interpolated parts, where PHP reads escapes, but not
    // in nowdocs or single quotes. The magic check compares the whole name without regard to case,
    // so `__GET` is refused while `__getter` is not.
    static const LiteralRow rows[] = {
        {"a class constant after ::", u"<?php $a = 'App\\C::OLD';", 0, NodeKind::ClassConstant, u"NEW",
         "'App\\C::NEW'"},
        {"a class constant with ::", u"<?php $a = 'OLD';", 0, NodeKind::ClassConstant, u"A::B",
         "error: Not allowed character: ':'. (Parameter 'newname')"},
        {"a class constant named class", u"<?php $a = 'OLD';", 0, NodeKind::ClassConstant, u"CLASS",
         "error: The specified name 'CLASS' is not a valid identifier."},
        {"a method in a callable array", u"<?php $a = [$this, \"run\"];", 0, NodeKind::Method, u"go", "\"go\""},
        {"a field", u"<?php $a = 'old';", 0, NodeKind::Field, u"$new", "'new'"},
        {"a qualified type name with its member", u"<?php $a = 'App\\Foo::bar';", 0, NodeKind::Type, u"Baz",
         "'App\\Baz::bar'"},
        {"a plain type name keeps double quotes", u"<?php $a = \"Foo\";", 0, NodeKind::Type, u"Baz", "\"Baz\""},
        {"a type in the interpolated part", u"<?php $a = \"App\\Foo$x\";", 0, NodeKind::Type, u"Baz",
         "App\\\\Baz"},
        {"a member in the interpolated part", u"<?php $a = \"Foo::old$x\";", 0, NodeKind::ClassConstant, u"NEW",
         "Foo::NEW"},
        {"a plain name in the interpolated part", u"<?php $a = \"old{$x}\";", 0, NodeKind::Function, u"tool",
         "tool"},
        {"a part of a nowdoc-free heredoc", u"<?php $a = <<<EOT\nApp\\Foo$x\nEOT;", 0, NodeKind::Type, u"Baz",
         "App\\\\Baz"},
        // The closing marker needs the line's indentation and its end.
        {"a heredoc without interpolation", u"<?php $a = <<<EOT\n  App\\Foo\n  EOT;", 0, NodeKind::Type, u"Baz",
         "  App\\\\Baz\n  "},
        {"a nowdoc", u"<?php $a = <<<'EOT'\n\tApp\\Foo\n\tEOT;", 0, NodeKind::Type, u"Baz", "\tApp\\Baz\n\t"},
        // PHP calls these by name.
        {"a magic method", u"<?php $a = [$this, '__toString'];", 0, NodeKind::Method, u"text",
         "error: Magic methods cannot be renamed. (Parameter 'kind')"},
        {"a magic method in another case", u"<?php $a = 'A::__GET';", 0, NodeKind::Method, u"read",
         "error: Magic methods cannot be renamed. (Parameter 'kind')"},
        {"a method renamed to a magic name", u"<?php $a = [$this, 'run'];", 0, NodeKind::Method, u"__invoke",
         "error: Magic methods cannot be renamed. (Parameter 'kind')"},
        {"a method near a magic name", u"<?php $a = [$this, '__getter'];", 0, NodeKind::Method, u"read", "'read'"},
    };
    for (const LiteralRow& row : rows) {
        // The code has no mark, so an element is named to build the fixture. It plays no part in
        // the test, which takes its reference from `AtLiteral`.
        Fixture fixture = MakeFixture({{u"/t/a.php", row.Code}}, {u"x", NodeKind::Constant});
        std::string text;
        try {
            // An empty optional becomes visible text that no row expects, so a literal left
            // unrenamed fails the comparison instead of throwing.
            text = text::Utf16ToUtf8(
                NodeReferenceExtensions::GenerateRename(AtLiteral(fixture, row.Literal), row.Kind, row.NewName)
                    .value_or(u"<none>"));
        } catch (const std::exception& error) {
            text = std::string("error: ") + error.what();
        }
        EXPECT_EQ(text, row.Expected) << row.Name;
    }
}

} // namespace
} // namespace quorvale::php::refactoring
