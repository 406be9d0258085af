// The selection's code actions: names under the selection (doc-comment types
// included) and "Import all ...", the commands offered for properties, types,
// use statements and doc blocks, and the extractions of a selection. The
// server's commands are doubles that record what they were offered.
#include "services/codeactions/CodeActionsVisitor.h"
#include "CodeActionsSupport.h"
#include "services/codeactions/CodeActionsBag.h"
#include "services/codeactions/CodeActionsResolver.h"

#include "refactoring/codeactions/ICodeActionWithPlaceholder.h"
#include "syntax/ast/Declarations.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::languageserver::codeactions {
namespace {

namespace php = quorvale::php;
namespace ast = php::syntax::ast;
using php::syntax::Span;
using protocol::CodeAction;
using protocol::Command;
using protocol::Range;
using testing::Document;
using testing::U8;

// It is opened next to the fixture as a second document, so the rows have something to resolve and
// import: two classes and one function, all in the namespace Lib.
const char16_t* const Library = u"<?php\nnamespace Lib;\nclass Foo {}\nclass Bar {}\nfunction helper() {}\n";

/// "[[" and "]]" mark the selection, or "$0" an empty one.
struct Marked {
    // Holds the fixture without its markers. Start and End are offsets into this text, not into
    // the marked one.
    std::u16string Code;
    int32_t Start = 0;
    int32_t End = 0;
};
// Turns a marked fixture into plain code plus offsets. The text "a[[b]]c" becomes "abc" with Start
// 1 and End 2, and "a$0b" becomes "ab" with both at 1. Brackets win when both kinds of marker are
// present, and then a "$0" stays in the code.
Marked Mark(std::u16string code) {
    Marked marked;
    if (auto open = code.find(u"[["); open != std::u16string::npos) {
        code.erase(open, 2);
        // The search runs after the opening marker is gone, so its result is already an offset
        // into the final text. It starts at the beginning of the code, so a fixture must hold no
        // earlier "]]" of its own, such as nested array indexing. A missing "]]" makes the erase
        // below throw std::out_of_range.
        const auto close = code.find(u"]]");
        code.erase(close, 2);
        marked = {code, static_cast<int32_t>(open), static_cast<int32_t>(close)};
    } else if (auto caret = code.find(u"$0"); caret != std::u16string::npos) {
        code.erase(caret, 2);
        marked = {code, static_cast<int32_t>(caret), static_cast<int32_t>(caret)};
    } else {
        // Without a marker the offsets keep their default of 0, which is an empty selection at the
        // start of the file.
        marked.Code = code;
    }
    return marked;
}

/// What the server's command doubles were asked for, one line per offer.
struct Offers {
    // Lines stand in the order in which the doubles were called. A double writes its line even
    // when it then returns no command, so a call and a visible action are checked separately.
    std::vector<std::string> Calls;
};

// Joins the names with commas and puts "param " before constructor parameters, so a promoted
// property cannot pass for a declared one. Two parameters give "param a,param b". An element of
// another kind adds no name.
std::string Names(const std::vector<const ast::LangElement*>& fields) {
    std::string names;
    for (const ast::LangElement* field : fields) {
        if (!names.empty())
            names += ",";
        if (const auto* property = dynamic_cast<const ast::FieldDecl*>(field))
            names += U8(property->Name().Value().View());
        else if (const auto* parameter = dynamic_cast<const ast::FormalParam*>(field))
            names += "param " + U8(parameter->Name().Value().View());
    }
    return names;
}

// Installs the recording doubles in the request. The lambdas hold a reference to the offers, so
// that object has to outlive the request and the bag the request is moved into.
void AddDoubles(CodeActionsRequest& request, Offers& offers) {
    CodeActionSources& sources = request.Sources;
    // With no registry source, the actions in the outcome come from the visitor and from the
    // doubles below.
    sources.RegistryActions = nullptr;
    sources.GetterSetterCommands = [&offers](const std::vector<const ast::LangElement*>& fields) {
        offers.Calls.push_back("accessors " + Names(fields));
        return CodeActionSources::Commands{Command(std::u16string(u"Add accessors"), std::u16string(u"gs"), {})};
    };
    sources.ConstructorCommands = [&offers](const ast::TypeDecl& type) {
        // The name is recorded as the type reports it, which for a class A in the namespace App is
        // "App\A" without a leading backslash.
        offers.Calls.push_back("constructor " + U8(type.QualifiedName().ToString()));
        return CodeActionSources::Commands{Command(std::u16string(u"Add __construct ..."), std::u16string(u"c"), {})};
    };
    // The three flags become three digits in parameter order, since std::to_string prints a bool
    // as 0 or 1. "uses 010 at 33" therefore means that removal alone was asked for at offset 33.
    // With all flags false the call is still recorded, as "uses 000", and the returned list is
    // empty.
    sources.OrganizeUsesCommands = [&offers](bool removeAndSort, bool remove, bool sort, int32_t offset) {
        offers.Calls.push_back("uses " + std::to_string(removeAndSort) + std::to_string(remove) + std::to_string(sort) +
                               " at " + std::to_string(offset));
        CodeActionSources::Commands commands;
        // The second text travels as the command's first argument. UseStatementsOnTheLines later
        // compares it with the id of the finished action, so the names passed here have to stay
        // distinct for each variant.
        auto add = [&](const char16_t* title, const char16_t* name) {
            commands.emplace_back(std::u16string(title), std::u16string(u"o"),
                                  std::vector<std::optional<std::u16string>>{std::u16string(name)});
        };
        // This order is not the order of the final list: the use statement test expects "Remove
        // Unused Uses" ahead of "Remove Unused Uses and Sort".
        if (removeAndSort)
            add(u"Remove Unused Uses and Sort", u"SortAndRemoveUnusedUses");
        if (remove)
            add(u"Remove Unused Uses", u"RemoveUnusedUses");
        if (sort)
            add(u"Sort Uses", u"SortUses");
        return commands;
    };
    // The numbers are the start and the exclusive end of the target. For "function f() {}" after a
    // six-character first line they are 6 and 6 + 15 = 21.
    sources.DocBlockCommand = [&offers](Span span) {
        offers.Calls.push_back("docblock " + std::to_string(span.Start()) + ":" + std::to_string(span.End()));
        return std::optional<Command>(Command(std::u16string(u"Add missing /** ..."), std::u16string(u"d"), {}));
    };
    // Records the title of the extraction next to its start offset, so a selection with two
    // possible extractions leaves two lines. The kind is set by hand, because the action is built
    // from a command that carries none.
    sources.ExtractionAction = [&offers](int32_t start,
                                         std::shared_ptr<php::refactoring::codeactions::IExtractCodeAction> action) {
        offers.Calls.push_back("extract " + U8(action->Title()) + " at " + std::to_string(start));
        CodeAction offered(Command(action->Title(), std::u16string(u"x"), {}));
        offered.kind = std::u16string(u"refactor.extract");
        return std::optional<CodeAction>(std::move(offered));
    };
}

using Only = std::optional<std::vector<std::u16string>>;

struct Outcome {
    // Each entry is a "*" for a preferred action, the title, and the kind in brackets, as in
    // "*\Lib\Foo [quickfix]". A missing title or kind shows up as empty text, so one comparison
    // covers three properties and the order of the list.
    std::vector<std::string> Titles;
    std::vector<std::string> Calls;
    // Kept in full for the tests that apply an action's edits or look into its command, which the
    // titles cannot show.
    std::vector<CodeAction> Actions;
};

/// The request of the marked selection, optionally changed, through the
/// visitor and the extraction offer with the command doubles.
template <class Change>
Outcome Resolve(Document& document, const Marked& marked, Change change) {
    // The order of steps matters here. The doubles go in first, so that the change can still
    // replace one or set it to null, and both must be done before the request is moved into the
    // bag.
    CodeActionsRequest request = document.Request();
    request.Range = Range(document.At(marked.Start), document.At(marked.End));
    // Declared ahead of the bag and so destroyed after it, which keeps the reference held by the
    // doubles valid for as long as the bag exists.
    Offers offers;
    AddDoubles(request, offers);
    change(request);
    CodeActionsBag bag(std::move(request));
    CodeActionsResolver::ResolveAstActions(bag);
    Outcome outcome;
    outcome.Actions = bag.GetCodeActions();
    for (const CodeAction& action : outcome.Actions)
        outcome.Titles.push_back((action.IsPreferred ? "*" : "") + U8(action.title.value_or(u"")) + " [" +
                                 U8(action.kind.value_or(u"")) + "]");
    // Taken only after the resolver has run, since that is when the doubles write their lines.
    outcome.Calls = std::move(offers.Calls);
    return outcome;
}
Outcome Resolve(Document& document, const Marked& marked) {
    return Resolve(document, marked, [](CodeActionsRequest&) {});
}

/// The recorded offers of one command double.
std::vector<std::string> CallsOf(const Outcome& outcome, const std::string& prefix) {
    // Filters by the first word of the line and keeps the order. A test of one double is then not
    // disturbed by others that answer the same selection, for instance a doc block offered beside
    // accessors.
    std::vector<std::string> calls;
    for (const std::string& call : outcome.Calls)
        if (call.starts_with(prefix))
            calls.push_back(call);
    return calls;
}
/// A fixture, the request's only list and the one offer expected of a
/// command double ("" for none).
struct CallRow {
    const char16_t* Code;
    Only Requested;
    const char* Call;
};
// Opens the fixture alone, without the library document, so these rows can rely only on what they
// declare themselves.
Outcome Resolve(const CallRow& row) {
    Document document;
    const Marked marked = Mark(row.Code);
    document.Open(marked.Code);
    return Resolve(document, marked, [&](CodeActionsRequest& r) { r.Only = row.Requested; });
}

/// One expected call, or none for "".
std::vector<std::string> Expected(const char* call) {
    // The empty string becomes an empty vector, so a row without an offer fails if the double was
    // called at all.
    return *call ? std::vector<std::string>{call} : std::vector<std::string>{};
}

// Titles are compared as a whole list, so an extra action or a changed order fails the row. The
// rows with "\lib\FOO" show the effect of the requested kinds: with none given both the import and
// the case fix appear, while "quickfix" leaves the case fix alone, and applying it keeps the name
// fully qualified.
TEST(CodeActionsVisitorTest, NamesUnderTheSelection) {
    struct Row {
        const char16_t* Code;
        Only Requested;
        std::vector<std::string> Titles;
        /// The document after the first action; empty: not compared.
        const char* Applied = "";
    };
    const Row rows[] = {
        // A fully qualified name under the selection gets its import.
        {u"<?php\nnamespace App;\n$x = new [[\\Lib\\Foo]]();\n",
         std::nullopt,
         {"use Lib\\Foo [refactor]"},
         "<?php\nnamespace App;\n\nuse Lib\\Foo;\n$x = new Foo();\n"},
        // Written in another case: the import takes the declared spelling, and
        // the case fix is preferred.
        {u"<?php\nnamespace App;\n$x = new [[\\lib\\FOO]]();\n",
         std::nullopt,
         {"use Lib\\Foo [refactor]", "*\\Lib\\Foo [quickfix]"},
         "<?php\nnamespace App;\n\nuse Lib\\Foo;\n$x = new Foo();\n"},
        {u"<?php\nnamespace App;\n$x = new [[\\lib\\FOO]]();\n",
         std::vector<std::u16string>{u"quickfix"},
         {"*\\Lib\\Foo [quickfix]"},
         "<?php\nnamespace App;\n$x = new \\Lib\\Foo();\n"},
        {u"<?php\nnamespace App;\n$x = new [[\\lib\\FOO]]();\n",
         std::vector<std::u16string>{u"source.fixAll"},
         {"*\\Lib\\Foo [source.fixAll]"}},
        {u"<?php\nnamespace App;\n$x = new [[\\Lib\\Foo]]();\n",
         std::vector<std::u16string>{u"source.organizeImports"},
         {}},
        // An alias that stands for the name already: the alias is enough.
        {u"<?php\nnamespace App;\nuse Lib\\Foo;\n$x = new [[\\Lib\\Foo]]();\n",
         std::nullopt,
         {"Foo [refactor]"},
         "<?php\nnamespace App;\nuse Lib\\Foo;\n$x = new Foo();\n"},
        {u"<?php\nnamespace App;\n$x = [[\\Lib\\helper]]();\n",
         std::nullopt,
         {"use function Lib\\helper [refactor]"},
         "<?php\nnamespace App;\n\nuse function Lib\\helper;\n$x = helper();\n"},
        // Class names of doc-comment types, but not their keywords.
        {u"<?php\nnamespace App;\n/** @param [[\\Lib\\Foo]]|null $f */\nfunction f($f) {}\n",
         std::nullopt,
         {"use Lib\\Foo [refactor]"},
         "<?php\nnamespace App;\n\nuse Lib\\Foo;\n/** @param Foo|null $f */\nfunction f($f) {}\n"},
        {u"<?php\nnamespace App;\n/** @return [[int|self|static]] */\nfunction f() {}\n", std::nullopt, {}},
        // A caret just after the name still touches it.
        {u"<?php\nnamespace App;\n$x = new \\Lib\\Foo$0();\n", std::nullopt, {"use Lib\\Foo [refactor]"}},
        // Not under the selection; a method call; a partly qualified name.
        {u"<?php\nnamespace App;\n$x = new \\Lib\\Foo(); $0\n", std::nullopt, {}},
        {u"<?php\nnamespace App;\n$o->[[helper]]();\n", std::nullopt, {}},
        {u"<?php\n$x = new [[Lib\\Foo]]();\n", std::nullopt, {}},
        // A simple name gets the name actions of an unknown one.
        {u"<?php\nnamespace App;\n$x = new [[Foo]]();\n",
         std::nullopt,
         {"use Lib\\Foo [refactor]", "\\Lib\\Foo [refactor]"}},
        // The file declares a class of that simple name: PHP would refuse the
        // import ("name is already in use").
        {u"<?php\nnamespace App;\nclass Foo {}\n$x = new [[\\Lib\\Foo]]();\n", std::nullopt, {}},
        {u"<?php\nnamespace App;\nfunction helper() {}\n$x = [[\\Lib\\helper]]();\n", std::nullopt, {}},
        // An alias of that simple name for another class or function: a
        // second import of the name is refused the same way.
        {u"<?php\nnamespace App;\nuse Other\\Foo;\n$x = new [[\\Lib\\Foo]]();\n", std::nullopt, {}},
        {u"<?php\nnamespace App;\nuse Other\\foo as FOO;\n$x = new [[\\lib\\foo]]();\n",
         std::nullopt,
         {"*\\Lib\\Foo [quickfix]"}},
        // A use statement of another name under the same alias: PHP would
        // refuse the import too.
        {u"<?php\nnamespace App;\nuse Other\\Foo;\n/** @return [[\\Lib\\Foo]] */\nfunction f() {}\n", std::nullopt, {}},
        {u"<?php\nnamespace App;\nuse function Other\\helper;\n$x = [[\\Lib\\helper]]();\n", std::nullopt, {}},
    };
    for (const Row& row : rows) {
        Document document;
        document.AddOther(u"/w/lib.php", Library);
        const Marked marked = Mark(row.Code);
        document.Open(marked.Code);
        const Outcome outcome = Resolve(document, marked, [&](CodeActionsRequest& r) {
            r.Only = row.Requested;
            // Many of these selections are whole expressions, which could also be extracted.
            // Switching that offer off keeps the lists down to the actions for names.
            r.Sources.ExtractionAction = nullptr;
        });
        EXPECT_EQ(outcome.Titles, row.Titles) << U8(row.Code);
        // EXPECT_EQ lets the test go on after a mismatch, so the list may be empty here even
        // though the row expects an action, and front() on an empty vector is undefined.
        if (*row.Applied && !outcome.Actions.empty()) {
            // Only the first action is applied. Where a row expects two, the text is the result of
            // the import and not of the case fix.
            EXPECT_EQ(document.Applied(outcome.Actions.front()), row.Applied) << U8(row.Code);
        }
    }
}

TEST(CodeActionsVisitorTest, ImportAllInsertsEachUseOnce) {
    Document document;
    document.AddOther(u"/w/lib.php", Library);
    // Four written names stand for three distinct ones, because Foo appears twice. That makes a
    // repeated import visible, and the nested Bar inside the arguments of helper checks that names
    // within a call are collected too.
    const Marked marked = Mark(u"<?php\nnamespace App;\n[[$a = new \\Lib\\Foo();\n$b = new \\Lib\\Foo();\n"
                               u"$c = \\Lib\\helper(new \\Lib\\Bar());]]\n");
    document.Open(marked.Code);
    const Outcome outcome = Resolve(document, marked);
    const auto all = std::find_if(outcome.Actions.begin(), outcome.Actions.end(),
                                  [](const CodeAction& a) { return a.title == u"Import all ..."; });
    // This has to be an assertion that stops the test, because the iterator is dereferenced right
    // after it.
    ASSERT_NE(all, outcome.Actions.end()) << ::testing::PrintToString(outcome.Titles);
    EXPECT_EQ(U8(all->kind.value_or(u"")), "refactor");
    // Each use once (an editor applies insertions at one place in order),
    // every name in its short form.
    const std::string applied = document.Applied(*all);
    // Each statement is looked for on its own, so the order of the inserted lines is left open.
    for (const char* use : {"use Lib\\Foo;\n", "use Lib\\Bar;\n", "use function Lib\\helper;\n"}) {
        const auto first = applied.find(use);
        // A second search from one past the first hit must find nothing. The check for npos comes
        // first, so that search does not run when the statement is absent.
        EXPECT_TRUE(first != std::string::npos && applied.find(use, first + 1) == std::string::npos) << use << applied;
    }
    // Compares the end of the document, where all four names must be short, including both uses of
    // Foo.
    EXPECT_TRUE(applied.ends_with("\n$a = new Foo();\n$b = new Foo();\n$c = helper(new Bar());\n")) << applied;
    // One name alone offers no "Import all ...".
    Document single;
    single.AddOther(u"/w/lib.php", Library);
    const Marked one = Mark(u"<?php\nnamespace App;\n[[$a = new \\Lib\\Foo();]]\n");
    single.Open(one.Code);
    // The selection is a complete statement, so the extraction offer is removed to leave the
    // import as the one possible title.
    EXPECT_EQ(Resolve(single, one, [](CodeActionsRequest& r) { r.Sources.ExtractionAction = nullptr; }).Titles,
              std::vector<std::string>{"use Lib\\Foo [refactor]"});
}

// Private and protected properties count, static ones included, and public ones do not. In the
// constructor row this drops the public $c and the plain parameter $d. A list on one line is
// offered as a whole, "a,b", while the list spread over lines yields just the declaration at the
// caret.
TEST(CodeActionsVisitorTest, PropertiesOfferedForAccessors) {
    const CallRow rows[] = {
        {u"<?php\nclass A {\n    private int $count$0;\n}\n", std::nullopt, "accessors count"},
        {u"<?php\nclass A {\n    protected $a$0, $b;\n}\n", std::nullopt, "accessors a,b"},
        {u"<?php\nclass A {\n    public $a$0;\n}\n", std::nullopt, ""},
        // The list's line touches both declarations of a two-line list only
        // where each stands.
        {u"<?php\nclass A {\n    private\n    $a$0,\n    $b;\n}\n", std::nullopt, "accessors a"},
        {u"<?php\nclass A {\n    private static $one;$0\n}\n", std::nullopt, "accessors one"},
        {u"<?php\nclass A {\n    function __construct(private int $a, protected $b, public $c, $d) {}$0\n}\n",
         std::nullopt, "accessors param a,param b"},
        {u"<?php\nclass A {\n    private int $count$0;\n}\n", std::vector<std::u16string>{u"quickfix"}, ""},
        {u"<?php\nclass A {\n    private int $count$0;\n}\n", std::vector<std::u16string>{u"refactor.rewrite"},
         "accessors count"},
    };
    for (const CallRow& row : rows) {
        const Outcome outcome = Resolve(row);
        EXPECT_EQ(CallsOf(outcome, "accessors"), Expected(row.Call)) << U8(row.Code);
        // The kind is part of the searched text. A request for "refactor.rewrite" is therefore
        // expected to get an action whose own kind is the wider "refactor".
        const bool offered =
            std::find(outcome.Titles.begin(), outcome.Titles.end(), "Add accessors [refactor]") != outcome.Titles.end();
        // Ties the recorded call to the result: the command must reach the final list when the
        // double was asked, and be missing when it was not.
        EXPECT_EQ(offered, *row.Call != 0) << U8(row.Code);
    }
}

TEST(CodeActionsVisitorTest, TypeHeadingsOfferConstructorOverridesAndDocBlock) {
    struct Row {
        const char16_t* Code;
        bool Overrides; // the client runs "vantorix.implementOverrides"
        std::vector<std::string> Titles;
        std::vector<std::string> Calls;
    };
    // The offsets show how much of a type is the target. In 21:47 the class starts after 6 + 15
    // characters and the span ends just behind the opening brace, so it is the heading alone. In
    // 16:91 the end lies behind the closing brace, so it is the whole class.
    const Row rows[] = {
        {u"<?php\nnamespace App;\nclass $0A extends \\Lib\\Foo {\n}\n",
         true,
         {"Add __construct ... [refactor]", "Add missing /** ... [refactor]", "Override Methods [quickfix]"},
         {"constructor App\\A", "docblock 21:47"}},
        {u"<?php\nnamespace App;\nclass $0A extends \\Lib\\Foo {\n}\n",
         false,
         {"Add __construct ... [refactor]", "Add missing /** ... [refactor]"},
         {"constructor App\\A", "docblock 21:47"}},
        // No base class, no overrides; a doc comment, no doc block.
        {u"<?php\n/** A. */\nclass $0A {\n}\n", true, {"Add __construct ... [refactor]"}, {"constructor A"}},
        // A constructor of any case is one.
        {u"<?php\n/** A. */\nclass $0A {\n    /** C. */\n    function __CONSTRUCT() {}\n}\n", true, {}, {}},
        // An undocumented member makes the whole type the doc-block target.
        {u"<?php\n/** A. */\nclass $0A {\n    /** C. */\n    function __construct() {}\n    function f() {}\n}\n",
         true,
         {"Add missing /** ... [refactor]"},
         {"docblock 16:91"}},
        // Inside the body the heading is not touched.
        {u"<?php\nclass A extends B {\n    /** F. */\n    function f() { $0 }\n}\n", true, {}, {}},
    };
    for (const Row& row : rows) {
        Document document;
        document.AddOther(u"/w/lib.php", Library);
        const Marked marked = Mark(row.Code);
        document.Open(marked.Code);
        const Outcome outcome = Resolve(document, marked, [&](CodeActionsRequest& r) {
            // Copied so that the predicate stored in the request holds its own value and does not
            // refer to the row.
            const bool overrides = row.Overrides;
            // Says yes to every command but the one under test, so the flag changes nothing else
            // in the row.
            r.SupportsCommand = [overrides](std::u16string_view command) {
                return overrides || command != u"vantorix.implementOverrides";
            };
        });
        EXPECT_EQ(outcome.Titles, row.Titles) << U8(row.Code);
        EXPECT_EQ(outcome.Calls, row.Calls) << U8(row.Code);
        // No double stands behind this action, so its command is checked directly. Rows that do
        // not offer it pass through the loop without a check.
        for (const CodeAction& action : outcome.Actions)
            if (action.title == u"Override Methods") {
                // Both optionals are dereferenced in the next lines, so a missing one must end the
                // test here.
                ASSERT_TRUE(action.command && action.command->arguments);
                EXPECT_EQ(action.command->command, u"vantorix.implementOverrides");
                // The sole argument is the qualified name of the class that receives the
                // overrides, not the name of its base class.
                EXPECT_EQ(*action.command->arguments, std::vector<std::optional<std::u16string>>{u"App\\A"});
            }
    }
}

TEST(CodeActionsVisitorTest, DocBlockTargets) {
    // In 45:60 the end lies just behind the semicolon of "private $b;". The start is the first
    // column of that line, so the four spaces of indentation belong to the span, unlike the class
    // span 16:91 that begins at a keyword in column one.
    const CallRow rows[] = {
        {u"<?php\nfunction $0f() {}\n", std::nullopt, "docblock 6:21"},
        {u"<?php\n/** F. */\nfunction $0f() {}\n", std::nullopt, ""},
        // Inside the body: no heading.
        {u"<?php\nfunction f() {\n    $0echo 1;\n}\n", std::nullopt, ""},
        {u"<?php\nclass A {\n    /** A. */\n    public $a;\n    private $0$b;\n}\n", std::nullopt, "docblock 45:60"},
        {u"<?php\nclass A {\n    /** M. */\n    public function $0m() {}\n}\n", std::nullopt, ""},
        // Offered whatever kinds are asked for.
        {u"<?php\nfunction $0f() {}\n", std::vector<std::u16string>{u"quickfix"}, "docblock 6:21"},
    };
    for (const CallRow& row : rows)
        EXPECT_EQ(CallsOf(Resolve(row), "docblock"), Expected(row.Call)) << U8(row.Code);
}

TEST(CodeActionsVisitorTest, UseStatementsOnTheLines) {
    struct Row {
        const char16_t* Code;
        Only Requested;
        std::vector<std::string> Titles;
        std::vector<std::string> Calls;
    };
    // Only Bar is used below the statements, so Foo is the unused one, and the pair allows
    // removing as well as sorting.
    const char16_t* const twoUses = u"<?php\nnamespace App;\n[[use Lib\\Foo;\nuse Lib\\Bar;]]\nnew Bar();\n";
    // The offset in a call is where the last use statement ends, which is also the end of the
    // selection or the caret. One statement after 21 characters ends at 21 + 12 = 33, and a second
    // one, after the line break, at 34 + 12 = 46. The row for "source.fixAll" expects no call at
    // all, which differs from "uses 000", a call with nothing to offer.
    const Row rows[] = {
        // Two statements, one unused: every variant.
        {twoUses,
         std::nullopt,
         {"Remove Unused Uses [quickfix]", "Remove Unused Uses and Sort [quickfix]", "Sort Uses [quickfix]"},
         {"uses 111 at 46"}},
        // Two statements, both used: sorting alone.
        {u"<?php\nnamespace App;\n[[use Lib\\Foo;\nuse Lib\\Bar;]]\nnew Bar(); new Foo();\n",
         std::nullopt,
         {"Sort Uses [quickfix]"},
         {"uses 001 at 46"}},
        // One statement, used: nothing to offer.
        {u"<?php\nnamespace App;\nuse Lib\\Bar;$0\nnew Bar();\n", std::nullopt, {}, {"uses 000 at 33"}},
        {u"<?php\nnamespace App;\nuse Lib\\Foo;$0\nnew Bar();\n",
         std::nullopt,
         {"Remove Unused Uses [quickfix]"},
         {"uses 010 at 33"}},
        // The organise-imports kinds choose the variant and give it their kind.
        {twoUses,
         std::vector<std::u16string>{u"source.organizeImports"},
         {"Sort Uses [source.organizeImports]"},
         {"uses 001 at 46"}},
        {twoUses,
         std::vector<std::u16string>{u"source.sortAndRemoveImports"},
         {"Remove Unused Uses and Sort [source.sortAndRemoveImports]"},
         {"uses 100 at 46"}},
        {twoUses, std::vector<std::u16string>{u"source.fixAll"}, {}, {}},
    };
    for (const Row& row : rows) {
        Document document;
        document.AddOther(u"/w/lib.php", Library);
        const Marked marked = Mark(row.Code);
        document.Open(marked.Code);
        // The requested kinds are the sole change, so the extraction double stays active, and a
        // stray extraction of the selected use statements would show up in both lists.
        const Outcome outcome = Resolve(document, marked, [&](CodeActionsRequest& r) { r.Only = row.Requested; });
        EXPECT_EQ(outcome.Titles, row.Titles) << U8(row.Code);
        EXPECT_EQ(outcome.Calls, row.Calls) << U8(row.Code);
        for (const CodeAction& action : outcome.Actions)
            if (!row.Requested) { // the known action's id, for merging and conventions
                // The id must equal the name the double gave as first argument, for example
                // "SortUses". Rows that name their kinds are left out of this check.
                EXPECT_EQ(action.Info.Id, (*action.command->arguments)[0]) << U8(*action.title);
            }
    }
}

TEST(CodeActionsVisitorTest, ExtractionsOfTheSelection) {
    struct Row {
        const char16_t* Code;
        bool ClientApplies; // "workspace/applyExtractMethod"
        std::vector<std::string> Calls;
    };
    // The offset is the start of the selection without markers: 6 + 17 + 4 = 27 for the
    // statements, and 6 + 15 + 11 = 32 for the literal 42. A literal yields two offers, in this
    // order, and both start at the same place.
    const Row rows[] = {
        {u"<?php\nfunction f($a) {\n    [[$b = $a + 1;\n    echo $b;]]\n}\n", true, {"extract Extract function at 27"}},
        {u"<?php\nfunction f() {\n    return [[42]];\n}\n",
         true,
         {"extract Extract constant at 32", "extract Extract constant and replace at 32"}},
        {u"<?php\nfunction f($a) {\n    [[$b = $a + 1;\n    echo $b;]]\n}\n", false, {}},
        // An empty selection, and code that cannot move.
        {u"<?php\nfunction f($a) {\n    $0$b = $a + 1;\n}\n", true, {}},
        {u"<?php\nfunction f() {\n    [[return;]]\n}\n", true, {}},
    };
    for (const Row& row : rows) {
        Document document;
        const Marked marked = Mark(row.Code);
        document.Open(marked.Code);
        const Outcome outcome = Resolve(document, marked, [&](CodeActionsRequest& r) {
            // Held by value for the predicate below, which denies a single command when the flag
            // is false. The first and third rows share their code, so this flag alone decides
            // between an offer and none.
            const bool applies = row.ClientApplies;
            r.SupportsCommand = [applies](std::u16string_view c) {
                return applies || c != u"workspace/applyExtractMethod";
            };
        });
        EXPECT_EQ(CallsOf(outcome, "extract"), row.Calls) << U8(row.Code);
    }
}

TEST(CodeActionsVisitorTest, AKindAboveConstantsIsRefused) {
    Document document;
    const Marked marked = Mark(u"<?php\n$0f();\n");
    document.Open(marked.Code);
    CodeActionsRequest request = document.Request();
    CodeActionsBag bag(std::move(request));
    // The visitor is driven by hand here, without the resolver and without the doubles. Span takes
    // a start and a length, so the second span is an empty selection at offset 6, right before the
    // call.
    CodeActionsVisitor visitor(bag, Span(0, 10), Span(6, 0));
    // The name's span covers the "f" at offset 6 and so touches the caret, which means the
    // selection is no reason to pass over it. The cast supplies the kind that must make the method
    // throw instead of producing an action.
    EXPECT_THROW(visitor.VisitQualifiedName(&document.File().Root(), php::syntax::QualifiedName::Parse(u"\\f", false),
                                            Span(6, 1), static_cast<php::syntax::AliasKind>(3)),
                 ArgumentOutOfRangeException);
}

} // namespace
} // namespace quorvale::languageserver::codeactions
