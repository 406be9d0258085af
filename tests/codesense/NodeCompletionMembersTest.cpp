// The member candidates after "->" and "::" under the visibility and static
// rules, array keys inside "[", the override stubs of a method being
// declared, the names of a trait-adaptation block and the magic methods the
// project offers as methods.
#include "../flow/FlowTestSupport.h"

#include "codesense/completion/NodeCompletion.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/tables/ArrayKeyNode.h"
#include "codesense/tables/FunctionOverrideNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/TypeNodeWithFlags.h"
#include "types/nodes/IEloquentQueryMethod.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::codesense::completion {
namespace {

using controlflow::analysis::testing::FlowProject;
using text::Utf16ToUtf8;
using Names = std::vector<std::string>;

constexpr int32_t CompletionFlags = 10;

/// "Owner::name()" for methods, "Owner::$name" for properties, "Owner::NAME"
/// for class constants, "::class" for the class-name constant, "key 'k'"
/// for array keys and "override name" for override stubs.
std::string Describe(const nodes::INode& node) {
    const std::string name = Utf16ToUtf8(node.Name().View());
    // A member with no owning type prints "?::"; the properties of an object shape are expected
    // this way, as "?::$id".
    auto owner = [](const nodes::tables::ITableTypeMember* member) {
        return member && member->MemberOf() ? Utf16ToUtf8(member->MemberOf()->QualifiedName().ToString()) + "::"
                                            : std::string("?::");
    };
    // The special nodes are tested before the As... accessors, so an override stub prints as
    // "override hook" even if the node also answers as a method.
    if (dynamic_cast<const tables::FunctionOverrideNode*>(&node))
        return "override " + name;
    if (dynamic_cast<const tables::PseudoClassConstNode*>(&node))
        return "::class";
    if (dynamic_cast<const tables::ArrayKeyNode*>(&node))
        return "key " + name;
    if (const nodes::IMethodNode* method = node.AsMethod())
        return owner(method) + name + "()";
    if (const nodes::IFieldNode* field = node.AsField())
        return owner(field) + "$" + name;
    if (const nodes::IConstantNode* constant = node.AsConstant())
        return owner(constant->AsTypeMember()) + name;
    if (const nodes::ITypeNode* type = node.AsType())
        return Utf16ToUtf8(type->QualifiedName().ToString());
    return "node " + name;
}

// The order and the duplicates of the sequence are kept, so comparing with a Names list also
// checks the order in which candidates are offered.
Names Describe(const NodeSequence& nodes) {
    Names out;
    nodes.ForEach([&](const NodeCompletion::Node& node) { out.push_back(Describe(*node)); });
    return out;
}

/// A project of parsed files and a completion caret in one of them.
class Workspace {
public:
    explicit Workspace(bool withLibrary = false)
        : project_(withLibrary ? FlowProject::CreateWithLibrary() : FlowProject::Create()) {}

    void Add(std::u16string path, std::u16string code) { project_->Add(std::move(path), std::move(code)); }

    /// The snippet as typed, "$0" at the caret; the file's tree is parsed
    /// with `fill` written at the caret, so that it parses.
    std::shared_ptr<const parser::ICodeSenseNodeInfo> Caret(std::u16string_view snippet,
                                                            std::u16string_view fill = u"x;") {
        // Two texts are built from the snippet. The tokens come from `code`, which holds what has
        // been typed so far; the syntax tree comes from `tree`, where `fill` completes the syntax.
        // `$c->$0 }` gives the tokens of `$c-> }` and the tree of `$c->x; }`.
        std::u16string code(snippet);
        // The first "$0" is the caret. In `parent::$$0` the match starts at the second dollar
        // sign, so the first one stays in the code and the caret stands right after it.
        const auto at = code.find(u"$0");
        const int32_t offset = at == std::u16string::npos ? static_cast<int32_t>(code.size()) : static_cast<int32_t>(at);
        if (at != std::u16string::npos)
            code.erase(at, 2);
        std::u16string tree = code;
        // The fill goes in exactly at the caret, so everything before it has the same position in
        // both texts. One offset therefore serves both the tree and the token buffer in the
        // FindNodeAt call below.
        tree.insert(static_cast<std::size_t>(offset), fill);
        // The file and the buffer are kept in members because FindNodeAt receives a raw pointer
        // and a reference; as locals they could be gone while the caller still uses the info. The
        // next call replaces both, so finish with one info before setting another caret.
        file_ = project_->Add(u"/proj/main.php", tree);
        buffer_ = std::make_unique<parser::TokensBuffer>(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0),
                                                         syntax::LanguageFeatures::PhpLevel84);
        return parser::ParserFactory::FindNodeAt(file_.get(), offset, *buffer_, offset, CompletionFlags);
    }

    std::shared_ptr<const nodes::tables::ITables> Tables() const { return project_->Tables(); }

    /// What `producer` offers at the caret of `snippet` (tree parsed with `fill`).
    template <class Producer>
    Names Offered(std::u16string_view snippet, std::u16string_view fill, Producer&& producer) {
        // Caret runs first because it adds the snippet's file to the project. The tables are asked
        // for afterwards, so that classes declared in the snippet itself, such as `Sub`, can be
        // found.
        auto info = Caret(snippet, fill);
        // The marker entry keeps a caret where no element was found apart from an empty offer. A
        // row that expects `{}` would otherwise pass for the wrong reason.
        if (!info)
            return {"<no element>"};
        return Describe(producer(Tables(), info));
    }
    Names Members(std::u16string_view snippet) { return Offered(snippet, u"x;", NodeCompletion::GetTypeMembers); }
    // The index has to be an expression, so a string literal fills the brackets: `$a[$0]` is
    // parsed as `$a['x']`.
    Names Keys(std::u16string_view snippet) { return Offered(snippet, u"'x'", NodeCompletion::GetArrayIndexes); }
    Names DocMethods(std::u16string_view snippet) { return Offered(snippet, u"", NodeCompletion::GetMethods); }
    // `function $0` still lacks a name, a parameter list and a body; the fill makes it the
    // complete method `function x() {}`.
    Names Overrides(std::u16string_view snippet) {
        return Offered(snippet, u"x() {}", NodeCompletion::GetPossibleOverrides);
    }
    Names Adaptations(std::u16string_view snippet) {
        // The fill is a whole adaptation rule and also fits after a trait name: `Counts::$0` is
        // parsed as `Counts::a as protected;`.
        return Offered(snippet, u"a as protected;", [](const auto& tables, const auto& info) {
            const parser::CodeSenseContext& context = info->Context();
            // The trait use is found by the caret's position among the members of the type. If the
            // member there is something else, the cast gives null and the offer is empty, which
            // the rows report as a mismatch.
            const auto* use = dynamic_cast<const syntax::ast::TraitsUse*>(
                syntax::query::QueryExtensions::TypeMemberAtPosition(context.TypeDecl, context.Position));
            return use ? NodeCompletion::TraitAdaptationNames(*use, tables, info) : NodeSequence();
        });
    }

private:
    std::shared_ptr<FlowProject> project_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::unique_ptr<parser::TokensBuffer> buffer_;
};

struct Row {
    const char16_t* Snippet;
    Names Expected;
};

// `Child` and the `Sub` classes of the snippets extend `Base`, while `Base2` does not and so
// counts as outside code. `CasedChild` redeclares `Run` as `run`, which must replace the inherited
// method and not stand beside it.
const char16_t* const Members = uR"(<?php
class Base {
    public $pub; protected $prot; private $priv;
    public static $spub; protected static $sprot; private static $spriv;
    const PUB = 1; protected const PROT = 2; private const PRIV = 3;
    public function m() {} protected function pm() {} private function xm() {}
    public static function sm() {} private static function xsm() {}
}
/**
 * @method static Child make()
 * @method void magic()
 */
class Child extends Base { public $own; function inside() {} }
class Cased { public $user; public $User; const A = 1; const a = 2; function Run() {} }
class CasedChild extends Cased { function run() {} }
)";

TEST(NodeCompletionMembersTest, InstanceAndStaticAccessFromOutsideAndInside) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", Members);
    // The lists are compared in order. After `->` the properties come before the methods, and in
    // both groups a class's own members precede the inherited ones, sorted by name within one
    // class. The static part after `::` runs through static properties, static methods and
    // constants and closes with `::class`; instance methods, where they are offered at all, stand
    // ahead of it.
    const std::initializer_list<Row> rows = {
        // Another variable: no static method but a `@method static` one.
        {u"<?php function f(Child $c) { $c->$0 }",
         {"Child::$own", "Base::$pub", "Child::inside()", "Child::magic()", "Child::make()", "Base::m()"}},
        // `$this` offers the static methods and the protected members too.
        {u"<?php class Sub extends Base { function g() { $this->$0 } }",
         {"Base::$prot", "Base::$pub", "Sub::g()", "Base::m()", "Base::pm()", "Base::sm()"}},
        // From outside only the public statics and constants.
        {u"<?php function f() { Base::$0 }", {"Base::$spub", "Base::sm()", "Base::PUB", "::class"}},
        {u"<?php class Base2 { function g() { Base::$0 } }", {"Base::$spub", "Base::sm()", "Base::PUB", "::class"}},
        // A class's own code sees its private members.
        {u"<?php class Own { private static $spriv; private const PRIV = 3; private static function xsm() {}"
         u" function g() { self::$0 } }",
         {"Own::g()", "Own::$spriv", "Own::xsm()", "Own::PRIV", "::class"}},
        // Through parent: the instance methods without the instance
        // properties, then the static part; the parent's private members never.
        {u"<?php class Sub extends Base { function g() { parent::$0 } }",
         {"Base::m()", "Base::pm()", "Base::$sprot", "Base::$spub", "Base::sm()", "Base::PROT", "Base::PUB",
          "::class"}},
        // After "::$" the visible static properties alone.
        {u"<?php class Sub extends Base { function g() { parent::$$0 } }", {"Base::$sprot", "Base::$spub"}},
        {u"<?php function f() { Base::$$0 }", {"Base::$spub"}},
        // Property and constant names differ by case, method names do not.
        {u"<?php function f(CasedChild $c) { $c->$0 }", {"Cased::$User", "Cased::$user", "CasedChild::run()"}},
        {u"<?php function f() { Cased::$0 }", {"Cased::A", "Cased::a", "::class"}},
        // Nothing known about the receiver: nothing.
        {u"<?php function f($x) { $x->$0 }", {}},
        {u"<?php function f(int $x) { $x->$0 }", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(workspace.Members(row.Snippet), row.Expected) << Utf16ToUtf8(row.Snippet);
}

TEST(NodeCompletionMembersTest, TraitsShapesMixinsAndWidenedNames) {
    Workspace workspace;
    // `User` reaches the Eloquent `Model` through its parent, which brings in both builders. `Foo`
    // exists globally but not in `Other`, and `Only` exists in `Lib` alone, so the two widening
    // steps can be told apart: `Foo` stops at the global class, while `Only` goes on to the search
    // by simple name.
    workspace.Add(u"/proj/lib.php", uR"(<?php
namespace Illuminate\Database\Eloquent { class Model { public function save() {} }
    class Builder { public function where() {} public static function hasMacro() {} } }
namespace Illuminate\Database\Query { class Builder { public function whereRaw() {} public static function qs() {} } }
namespace App\Models { class User extends \Illuminate\Database\Eloquent\Model {} }
namespace { class Foo { public function fromGlobal() {} } class Base { public function fromBase() {} } }
namespace Lib { class Only { public function fromLib() {} } }
)");
    const std::initializer_list<Row> rows = {
        // A trait's parent is guessed from the classes that use it.
        {u"<?php trait T { function f() { parent::$0 } } class U extends Base { use T; }",
         {"Base::fromBase()", "::class"}},
        // A model's builders count as instance methods, statics included.
        {u"<?php function f(\\App\\Models\\User $u) { $u->$0 }",
         {"Illuminate\\Database\\Eloquent\\Model::save()", "Illuminate\\Database\\Eloquent\\Builder::hasMacro()",
          "Illuminate\\Database\\Eloquent\\Builder::where()", "Illuminate\\Database\\Query\\Builder::qs()",
          "Illuminate\\Database\\Query\\Builder::whereRaw()"}},
        // A class that is no model: its statics stay out.
        {u"<?php function f(\\Illuminate\\Database\\Query\\Builder $b) { $b->$0 }",
         {"Illuminate\\Database\\Query\\Builder::whereRaw()"}},
        // An unknown name in a namespace: the global class of that name,
        // else any class of that simple name.
        {u"<?php namespace Other; function f(Foo $x) { $x->$0 }", {"Foo::fromGlobal()"}},
        {u"<?php namespace Other; function f(Only $x) { $x->$0 }", {"Lib\\Only::fromLib()"}},
        // The properties of an object shape.
        {u"<?php /** @param object{id: int, name: string} $o */ function f($o) { $o->$0 }", {"?::$id", "?::$name"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(workspace.Members(row.Snippet), row.Expected) << Utf16ToUtf8(row.Snippet);
}

/// A method node the framework marks as a query method of a model.
class QueryMethod final : public nodes::tables::IEloquentQueryMethod, public nodes::INode {
public:
    // The class adds the marker interface and takes its name and method from the wrapped node.
    // That node must not be null once Name is called. AsMethod returns a plain pointer, which the
    // wrapper keeps valid by sharing ownership of the method.
    explicit QueryMethod(std::shared_ptr<const nodes::IMethodNode> method) : method_(std::move(method)) {}
    text::SharedString Name() const override { return method_->Name(); }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const nodes::IMethodNode* AsMethod() const override { return method_.get(); }

private:
    std::shared_ptr<const nodes::IMethodNode> method_;
};

TEST(NodeCompletionMembersTest, WhichMembersCompleteAsInstanceOrStatic) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", Members);
    auto child = workspace.Tables()->GetClass(syntax::QualifiedName::Parse(u"Child", false));
    auto base = workspace.Tables()->GetClass(syntax::QualifiedName::Parse(u"Base", false));
    // The lambda below dereferences both type nodes, so they are asserted here. It compares names
    // exactly, case included, and gives null for a method that does not exist.
    ASSERT_TRUE(child && child->AsTypeNode() && base && base->AsTypeNode());
    auto method = [](const auto& type, std::u16string_view name) -> std::shared_ptr<const nodes::IMethodNode> {
        for (const auto& m : type->AsTypeNode()->Methods())
            if (m->Name().View() == name)
                return m;
        return nullptr;
    };
    struct Case {
        std::shared_ptr<const nodes::INode> Node;
        bool Instance, Static;
    };
    // The marker outweighs the method's own kind: static `sm` and instance `m` each complete in
    // one way only when plain, and in both ways once wrapped.
    const std::vector<Case> cases = {
        {method(base, u"m"), true, false},
        {method(base, u"sm"), false, true},
        {method(child, u"make"), true, true},   // `@method static`
        {method(child, u"magic"), true, false}, // a plain `@method`
        {std::make_shared<QueryMethod>(method(base, u"sm")), true, true},
        {std::make_shared<QueryMethod>(method(base, u"m")), true, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The wrapped cases use the same `m` and `sm` as the first two, so a failed lookup ends
        // the test there, before a wrapper around null is asked for anything.
        ASSERT_TRUE(cases[i].Node) << i;
        EXPECT_EQ(NodeCompletion::CompleteAsInstanceMember(*cases[i].Node), cases[i].Instance) << i;
        EXPECT_EQ(NodeCompletion::CompleteAsStaticMember(*cases[i].Node), cases[i].Static) << i;
    }
}

TEST(NodeCompletionMembersTest, ProtectedMembersAreVisibleFromSubclassesOnly) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", uR"(<?php
class Owner { protected function p() {} private function x() {} }
class Derived extends Owner {} class Stranger {}
)");
    auto graph = controlflow::ClassRefGraph::Get(workspace.Tables());
    auto owner = workspace.Tables()->GetClass(syntax::QualifiedName::Parse(u"Owner", false));
    ASSERT_TRUE(owner);
    auto memberNamed = [&](std::u16string_view name) -> std::shared_ptr<const nodes::IMethodNode> {
        for (const auto& m : owner->AsTypeNode()->Methods())
            if (m->Name().View() == name)
                return m;
        return nullptr;
    };
    const auto p = memberNamed(u"p"), x = memberNamed(u"x");
    ASSERT_TRUE(p && x);
    // This is the address of the graph's own entry, so the pointer depends on `graph` staying
    // alive while the checks run.
    auto scope = [&](const char16_t* name) { return &(*graph)[syntax::QualifiedName::Parse(name, false)]; };
    // One cache is shared by all the calls, so an answer stored for one scope must not be served
    // to another: `p` is visible from `Derived` and, in the very next call, hidden from
    // `Stranger`.
    NodeCompletion::VisibilityCache cache;
    EXPECT_TRUE(NodeCompletion::IsVisible(scope(u"Derived"), *graph, *p, owner->QualifiedName(), cache));
    EXPECT_FALSE(NodeCompletion::IsVisible(scope(u"Stranger"), *graph, *p, owner->QualifiedName(), cache));
    EXPECT_FALSE(NodeCompletion::IsVisible(nullptr, *graph, *p, owner->QualifiedName(), cache));
    EXPECT_TRUE(NodeCompletion::IsVisible(scope(u"Owner"), *graph, *x, owner->QualifiedName(), cache));
    // Being a subclass is enough for the protected `p` but not for the private `x`, which `Owner`
    // itself does see.
    EXPECT_FALSE(NodeCompletion::IsVisible(scope(u"Derived"), *graph, *x, owner->QualifiedName(), cache));
}

TEST(NodeCompletionMembersTest, ArrayKeys) {
    Workspace workspace;
    // Global variables of another file are expected among the `$GLOBALS` keys, written without the
    // dollar sign: `$config` becomes 'config'.
    workspace.Add(u"/proj/lib.php", u"<?php $config = 1; $registry = [];");
    const Names server = workspace.Keys(u"<?php function f() { echo $_SERVER[$0]; }");
    ASSERT_FALSE(server.empty());
    EXPECT_EQ(server.front(), "key 'PHP_SELF'");
    EXPECT_NE(std::find(server.begin(), server.end(), "key 'REQUEST_URI'"), server.end());

    const Names globals = workspace.Keys(u"<?php function f() { echo $GLOBALS[$0]; }");
    EXPECT_NE(std::find(globals.begin(), globals.end(), "key '_SERVER'"), globals.end());
    EXPECT_NE(std::find(globals.begin(), globals.end(), "key 'config'"), globals.end());
    EXPECT_NE(std::find(globals.begin(), globals.end(), "key 'registry'"), globals.end());

    // Keys of the array's known shape, a later type of a key replacing an earlier one.
    EXPECT_EQ(workspace.Keys(u"<?php function f() { $a = ['id' => 1, 'name' => 'x']; echo $a[$0]; }"),
              (Names{"key 'id'", "key 'name'"}));
    // An `int` has no keys to offer. Offered would return its marker entry if no element were
    // found, so the empty list also shows that the caret was recognised.
    EXPECT_EQ(workspace.Keys(u"<?php function f(int $i) { echo $i[$0]; }"), Names{});
}

TEST(NodeCompletionMembersTest, OverridesOfferWhatTheClassMayStillDeclare) {
    Workspace workspace;
    // `Base` is abstract and leaves `area` undeclared, so the stub for it can reach `C` only
    // through the interface.
    workspace.Add(u"/proj/lib.php", uR"(<?php
interface Shape { function area(); }
abstract class Base implements Shape {
    public function open() {} protected function hook() {} private function secret() {}
    public static function make() {} final public function locked() {} public function __toString(): string { return ''; }
}
)");
    const Names names = workspace.Overrides(u"<?php class C extends Base { function open() {} function $0 }");
    auto count = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
    EXPECT_EQ(count("override hook"), 1);
    EXPECT_EQ(count("override area"), 1);
    // Each name is ruled out for its own reason: `C` already declares `open`, `secret` is private
    // to `Base`, `make` is static and `locked` is final.
    for (const char* never : {"override open", "override secret", "override make", "override locked"})
        EXPECT_EQ(count(never), 0) << never;
    // The magic methods: each once, the one the base declares among them.
    for (const char* magic : {"override __construct", "override __destruct", "override __call",
                              "override __callStatic", "override __get", "override __set", "override __isset",
                              "override __unset", "override __sleep", "override __wakeup", "override __serialize",
                              "override __unserialize", "override __toString", "override __invoke",
                              "override __set_state", "override __clone", "override __debugInfo"})
        EXPECT_LE(count(magic), 1) << magic;
    // `__toString` could come both from `Base` and from the magic methods, and exactly one stub
    // must be left. The loop above sets only an upper limit, so this line is what requires the
    // stub to be present.
    EXPECT_EQ(count("override __toString"), 1);
    EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size());
}

TEST(NodeCompletionMembersTest, TraitAdaptationsAndDocReferencesNameMethods) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", uR"(<?php
trait Greets { function hello() {} function bye() {} }
trait Counts { function count() {} }
class Base { function fromBase() {} }
class Doc extends Base { function own() {} }
)");
    // With a single trait its methods are offered directly, along with the trait's name. With two,
    // only the trait names are offered until one is written; after `Counts::` the methods of
    // `Counts` alone follow.
    const std::initializer_list<Row> adaptations = {
        {u"<?php class C { use Greets { $0 } }", {"Greets::bye()", "Greets::hello()", "Greets"}},
        {u"<?php class C { use Greets, Counts { $0 } }", {"Greets", "Counts"}},
        {u"<?php class C { use Greets, Counts { Counts::$0 } }", {"Counts::count()"}},
    };
    for (const Row& row : adaptations)
        EXPECT_EQ(workspace.Adaptations(row.Snippet), row.Expected) << Utf16ToUtf8(row.Snippet);
    EXPECT_EQ(workspace.DocMethods(u"<?php /** @see Doc::$0 */ function f() {}"),
              (Names{"Doc::own()", "Base::fromBase()"}));
}

TEST(NodeCompletionMembersTest, ReceiversNarrowedWhereTheCaretStands) {
    Workspace workspace;
    // `$n` is optional so that the same getter can be called both as `get()` and as `get(1)`; the
    // rows expect only the first to be narrowed.
    workspace.Add(u"/proj/lib.php", uR"(<?php
interface Wide { function wide(); }
interface Narrow { function narrow(); }
class Ev { /** @var Wide */ public $user; /** @return Wide */ function get($n = 0) {} }
)");
    // Narrowing adds the tested type to the declared one instead of replacing it, and the members
    // of the declared type come first.
    const Names both = {"Wide::wide()", "Narrow::narrow()"}, wide = {"Wide::wide()"};
    struct Case {
        const char16_t* Snippet;
        // The fill varies with the place of the caret: `x` inside an expression, where a semicolon
        // would cut the condition short, and `x;` where the access ends a statement.
        const char16_t* Fill;
        Names Expected;
    };
    // The right side of `||` runs only where the left one failed, so `Narrow` is not known there,
    // and leaving the `if` block drops it again. In the last row the parameter `Wide $w` hides the
    // outer `Narrow $w`.
    const std::initializer_list<Case> cases = {
        // The right operand of "&&" runs only where the left one held.
        {u"<?php function f(Ev $e) { if ($e->user instanceof Narrow && $e->user->$0) {} }", u"x", both},
        {u"<?php function f(Ev $e) { return $e->user instanceof Narrow && ! $e->user->$0(); }", u"x", both},
        {u"<?php function f(Ev $e) { return $e->user instanceof Narrow ? $e->user->$0() : 0; }", u"x", both},
        {u"<?php function f(Ev $e) { return $e->user instanceof Narrow || $e->user->$0(); }", u"x", wide},
        // A getter's result is narrowed as a property is; a call with
        // arguments may answer for another value each time.
        {u"<?php function f(Ev $e) { if ($e->get() instanceof Narrow) { $e->get()->$0 } }", u"x;", both},
        {u"<?php function f(Ev $e) { if ($e->get() instanceof Narrow) { $x = $e->get(); $x->$0 } }", u"x;", both},
        {u"<?php function f(Ev $e) { if ($e->get(1) instanceof Narrow) { $e->get(1)->$0 } }", u"x;", wide},
        {u"<?php function f(Ev $e) { if ($e->get() instanceof Narrow) {} $e->get()->$0 }", u"x;", wide},
        // An arrow function reads the enclosing scope's variables.
        {u"<?php function f(Narrow $w) { $g = fn () => $w->$0; }", u"x", {"Narrow::narrow()"}},
        {u"<?php function f(Narrow $w) { $g = fn (Wide $w) => $w->$0; }", u"x", wide},
    };
    for (const Case& row : cases)
        EXPECT_EQ(workspace.Offered(row.Snippet, row.Fill, NodeCompletion::GetTypeMembers), row.Expected)
            << Utf16ToUtf8(row.Snippet);
}

TEST(NodeCompletionMembersTest, TheProjectsMagicMethodsAreMethods) {
    auto project = FlowProject::Create();
    const auto methods = project->MagicMethods();
    std::set<std::u16string> names;
    for (const auto& method : methods) {
        ASSERT_TRUE(method && method->AsMethod());
        EXPECT_EQ(method->Kind(), nodes::NodeKind::Method);
        names.insert(std::u16string(method->Name().View()));
    }
    // Repeated names fold together in the set, so 15 counts distinct names; the comparison with
    // methods.size() then shows that none was repeated.
    EXPECT_EQ(names.size(), 15u);
    EXPECT_EQ(names.size(), methods.size());
    EXPECT_TRUE(names.contains(u"__construct") && names.contains(u"__toString"));
}

} // namespace
} // namespace quorvale::php::codesense::completion
