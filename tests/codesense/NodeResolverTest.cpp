// What the name at the caret resolves to: locals, functions, classes,
// constants, members with their call sites and the not-visible fallback,
// callables and constructors, paths and folder listings, and the expected
// arguments of the call around the caret.
#include "CaretWorkspace.h"

#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/tables/ExpectedArgumentNode.h"
#include "codesense/tables/FileNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/FrameworkInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvale::php::codesense::completion {
namespace {

using controlflow::analysis::testing::FlowProject;
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

constexpr int32_t Hover = 2; // the caret may stand just after the name
constexpr int32_t CompletionFlags = 10;

/// "Class::name()" for methods, "Class::$name" for properties, "Class::NAME"
/// for class constants, "name()" for functions, the qualified name of types,
/// "$name" for variables, otherwise the kind's word and the name.
std::string Describe(const nodes::INode& node) {
    // The checks below run from the specific to the general and the first one that answers decides
    // the form, so their order is part of the expected texts.
    const std::string name = Utf16ToUtf8(node.Name().View());
    // A member without a declaring type is printed with "?::". The properties of an object shape
    // such as object{id: int, name: string} take this path.
    auto owner = [](const nodes::tables::ITableTypeMember& member) {
        return member.MemberOf() ? Utf16ToUtf8(member.MemberOf()->QualifiedName().ToString()) + "::" : "?::";
    };
    if (const nodes::IMethodNode* method = node.AsMethod())
        return owner(*method) + name + "()";
    if (const nodes::IFieldNode* field = node.AsField())
        return owner(*field) + "$" + name;
    // One node interface covers both sorts of constant. A class constant is recognized by also
    // being a type member, and without that check it would be printed as a global "const".
    if (const nodes::IConstantNode* constant = node.AsConstant()) {
        if (const nodes::tables::ITableTypeMember* member = constant->AsTypeMember())
            return owner(*member) + name;
        return "const " + Utf16ToUtf8(constant->QualifiedName().ToString());
    }
    // Asked after AsMethod, so that a method that also answers here is still printed with its
    // owner.
    if (node.AsFunction())
        return Utf16ToUtf8(node.AsFunction()->QualifiedName().ToString()) + "()";
    if (const nodes::ITypeNode* type = node.AsType())
        return Utf16ToUtf8(type->QualifiedName().ToString());
    if (node.AsVariable())
        return "$" + name;
    // The template mark is a bit that can be set along with others, so it is tested with a mask.
    // The switch below compares whole values and would miss a combination.
    if ((static_cast<int32_t>(node.Kind()) & static_cast<int32_t>(nodes::NodeKind::IsTemplateTypeName)) != 0)
        return "template " + name;
    switch (node.Kind()) {
    case nodes::NodeKind::Keyword:
        return "keyword " + name;
    case nodes::NodeKind::Label:
        return "label " + name;
    case nodes::NodeKind::Path:
        return "file " + name;
    // Kinds without a word of their own end up here, which is why expectations contain texts such
    // as "node declare" and "node 'asc'".
    default:
        return "node " + name;
    }
}

// Prints the nodes alone. The call site each one is bound to is lost, so tests that care about it
// use CallingType.
std::vector<std::string> Describe(const std::vector<BoundNode>& nodes) {
    std::vector<std::string> out;
    for (const BoundNode& node : nodes)
        out.push_back(Describe(*node.Node()));
    return out;
}

std::vector<std::string> Describe(const std::vector<std::shared_ptr<const nodes::INode>>& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes)
        out.push_back(Describe(*node));
    return out;
}

/// The calling type a bound node's call site names, "" for none.
std::string CallingType(const BoundNode& node) {
    // Two cases give the empty string: a context that is no ICallSiteContext2, and one that has no
    // calling type name.
    const nodes::typeref::ICallSiteContext2* context = node.Context()->AsCallSiteContext2();
    std::optional<syntax::QualifiedName> name = context ? context->GetCallingTypeName() : std::nullopt;
    return name ? Utf16ToUtf8(name->ToString()) : "";
}

/// The caret workspace, with the resolutions the tests ask of it.
class Workspace : public parser::testing::CaretWorkspace {
public:
    using CaretWorkspace::CaretWorkspace;

    // Hides the base method to supply the defaults these tests share: the hover position and
    // /proj/main.php. Relative paths and __DIR__ in the snippets are therefore resolved from
    // /proj.
    std::shared_ptr<const parser::ICodeSenseNodeInfo> Caret(std::u16string_view snippet, int32_t flags = Hover,
                                                            std::u16string path = u"/proj/main.php",
                                                            std::optional<std::u16string_view> tree = std::nullopt) {
        return CaretWorkspace::Caret(snippet, flags, std::move(path), tree);
    }

    std::vector<std::string> Resolve(std::u16string_view snippet, const ResolverServices& services = {}) {
        auto info = Caret(snippet);
        // A caret the grammar does not recognize gives a marker text, so a row that expects an
        // empty list cannot pass because no element was found.
        if (!info)
            return {"<no element>"};
        return Describe(NodeResolver::ResolveNodes(Tables(), info, true, services));
    }
    std::vector<std::string> Callable(std::u16string_view snippet) {
        auto info = Caret(snippet, 2);
        if (!info)
            return {"<no element>"};
        // Same path as Resolve, but through ResolveCallable, which answers with what a call at the
        // caret would run: `new Foo` gives a constructor and not the class.
        return Describe(NodeResolver::ResolveCallable(Tables(), info));
    }

};

using Names = std::vector<std::string>;

/// A recognition record with another name and kind: what the caret grammar
/// does not give by itself (it reads `static` as a keyword without a name).
class Renamed final : public parser::ICodeSenseNodeInfo {
public:
    // Keeps the inner record alive and forwards everything but name and kind, so scope, context
    // and spans still describe the real caret.
    Renamed(std::shared_ptr<const parser::ICodeSenseNodeInfo> inner, std::u16string name, nodes::NodeKind kind)
        : inner_(std::move(inner)), name_(std::move(name)), kind_(kind) {}
    const void* File() const override { return inner_->File(); }
    const syntax::ast::LangElement* Scope() const override { return inner_->Scope(); }
    const std::optional<std::u16string>& ElementName() const override { return name_; }
    syntax::Span ElementSpan() const override { return inner_->ElementSpan(); }
    // Inside this class NodeKind names this method, so the enumeration has to be written
    // nodes::NodeKind.
    nodes::NodeKind NodeKind() const override { return kind_; }
    std::vector<syntax::QualifiedName> TypeNames() const override { return inner_->TypeNames(); }
    const parser::CodeSenseContext& Context() const override { return inner_->Context(); }
    parser::NodeUsage Usage() const override { return inner_->Usage(); }
    const syntax::ast::LangElement* IsMemberOf() const override { return inner_->IsMemberOf(); }
    const syntax::ast::LangElement* ArrayExpression() const override { return inner_->ArrayExpression(); }
    syntax::Span NameSpan() const override { return inner_->NameSpan(); }
    const std::vector<std::u16string>& Expected() const override { return inner_->Expected(); }
    const std::vector<std::u16string>& Except() const override { return inner_->Except(); }
    std::shared_ptr<const parser::ICodeSenseNodeInfo>
    With(const std::shared_ptr<const parser::INodeInfo>&) const override {
        // Re-targeting hands back the inner record, which drops the replaced name and kind.
        return inner_;
    }

private:
    std::shared_ptr<const parser::ICodeSenseNodeInfo> inner_;
    std::optional<std::u16string> name_;
    nodes::NodeKind kind_;
};

struct Row {
    const char16_t* Snippet;
    Names Expected;
};

// The rows run in one workspace, so they share the library files added before. The snippet is
// printed on failure to identify the row.
void Check(Workspace& workspace, std::initializer_list<Row> rows) {
    for (const Row& row : rows)
        EXPECT_EQ(workspace.Resolve(row.Snippet), row.Expected) << Utf16ToUtf8(row.Snippet);
}

TEST(NodeResolverTest, NamesWithoutAReceiver) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php const FOO = 1; function helper() {} class Widget {} interface Shape {}");
    // From namespace App the unqualified function and constant fall back to the global ones, but
    // `new Widget` finds nothing, as PHP has no such fallback for classes. A label resolves from
    // the goto and from its declaration alike.
    Check(workspace, {
                         {u"<?php helper$0();", {"helper()"}},
                         {u"<?php namespace App; helper$0();", {"helper()"}},
                         {u"<?php namespace App; echo FOO$0;", {"const FOO"}},
                         {u"<?php namespace App; echo \\FOO$0;", {"const FOO"}},
                         {u"<?php $a = new Widget$0;", {"Widget"}},
                         {u"<?php namespace App; use Widget as W; $a = new W$0;", {"Widget"}},
                         {u"<?php namespace App; $a = new Widget$0;", {}},
                         {u"<?php nothing_declared$0();", {}},
                         {u"<?php function f() { $x = 1; return $x$0; }", {"$x"}},
                         {u"<?php class C { function f() { return $this$0; } }", {"$this"}},
                         {u"<?php function f() { goto done; done$0: return; }", {"label done"}},
                         {u"<?php function f() { goto don$0e; done: return; }", {"label done"}},
                     });
}

TEST(NodeResolverTest, DocTagsAreTagKeywordsOrAnnotationClasses) {
    Workspace workspace;
    // The two classes differ in the @Annotation tag: a doc tag resolves to Route because it has
    // one, and to nothing for Plain.
    workspace.Add(u"/proj/lib.php",
                  u"<?php namespace Doc; /** @Annotation */ class Route {} /** @internal */ class Plain {}");
    // A built-in tag name gives a keyword with its "@". A name declared by @template resolves from
    // a doc comment of a function and of a method.
    Check(workspace,
          {
              {u"<?php /** @para$0m int $x */ function f($x) {}", {"keyword @param"}},
              {u"<?php use Doc\\Route; /** @Rou$0te(\"/\") */ function f() {}", {"Doc\\Route"}},
              {u"<?php use Doc\\Plain; /** @Pla$0in */ function f() {}", {}},
              {u"<?php /**\n * @template TKey\n * @param TKe$0y $x\n */\nfunction f($x) {}", {"template TKey"}},
              {u"<?php class C { /**\n * @template TItem\n * @return TIte$0m\n */\n function g() {} }",
               {"template TItem"}},
          });
}

TEST(NodeResolverTest, AnEmptyNameGivesNothing) {
    Workspace workspace;
    // The caret marker is "$0", so the first dollar belongs to the string and no variable name
    // follows it.
    auto info = workspace.Caret(u"<?php echo \"$$0\";");
    ASSERT_TRUE(info);
    // An absent name and an empty one are both accepted as the precondition, since either has to
    // lead to an empty result.
    ASSERT_TRUE(!info->ElementName() || info->ElementName()->empty());
    EXPECT_TRUE(NodeResolver::ResolveNodes(workspace.Tables(), info, true).empty());
    EXPECT_THROW(NodeResolver::ResolveNodes(nullptr, info, true), ArgumentNullException);
    EXPECT_THROW(NodeResolver::ResolveNodes(workspace.Tables(), nullptr, true), ArgumentNullException);
}

TEST(NodeResolverTest, ReservedClassNames) {
    Workspace workspace;
    // "self" needs an enclosing class and "parent" also a base class. Where that is missing the
    // keyword does not resolve at all.
    Check(workspace,
          {
              {u"<?php class B {} class C extends B { function f() { self$0::g(); } }", {"keyword self"}},
              {u"<?php class B {} class C extends B { function f() { parent$0::g(); } }", {"keyword parent"}},
              {u"<?php class C { function f() { parent$0::g(); } }", {}},
              {u"<?php function f() { self$0::g(); }", {}},
          });
}

TEST(NodeResolverTest, StaticInAClassIsTheStaticNode) {
    Workspace workspace;
    for (const char16_t* snippet :
         {u"<?php class C { function f() { self$0::g(); } }", u"<?php function f() { self$0::g(); }"}) {
        auto info = workspace.Caret(snippet);
        ASSERT_TRUE(info);
        // The caret stands on `self` and only the name is swapped, so the context still tells
        // whether there is an enclosing class. That decides the expected result below.
        auto nodes = NodeResolver::ResolveNodes(
            workspace.Tables(), std::make_shared<Renamed>(info, u"static", nodes::NodeKind::Type), true);
        EXPECT_EQ(Describe(nodes), info->Context().TypeDecl ? Names{"keyword static"} : Names{})
            << Utf16ToUtf8(snippet);
    }
}

TEST(NodeResolverTest, ClassNamePseudoConstant) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php namespace App\\Models; class User { const KIND = 1; }");
    // The pseudo constant is recognized without regard to case, as in PHP.
    for (const char16_t* snippet :
         {u"<?php use App\\Models\\User; echo User::class$0;", u"<?php use App\\Models\\User; echo User::CLASS$0;"}) {
        auto info = workspace.Caret(snippet);
        ASSERT_TRUE(info) << Utf16ToUtf8(snippet);
        const auto nodes = NodeResolver::ResolveNodes(workspace.Tables(), info, true);
        ASSERT_EQ(nodes.size(), 1u) << Utf16ToUtf8(snippet);
        // Points into the node held by `nodes`, which has to stay in scope while the value is
        // read.
        const auto* pseudo = dynamic_cast<const tables::PseudoClassConstNode*>(nodes[0].Node().get());
        ASSERT_TRUE(pseudo) << Describe(*nodes[0].Node());
        // The value is a quoted string with the full name: User is first resolved through the
        // `use` clause to App\Models\User.
        EXPECT_EQ(Utf16ToUtf8(pseudo->KnownValue().View()), "'App\\Models\\User'");
    }
    Check(workspace, {{u"<?php use App\\Models\\User; echo User::KIND$0;", {"App\\Models\\User::KIND"}}});
}

TEST(NodeResolverTest, AFunctionDeclaredTwiceResolvesToTheCaretFilesOwn) {
    Workspace workspace;
    workspace.Add(u"/proj/a.php", u"<?php function twice() { return 1; }");
    workspace.Add(u"/proj/b.php", u"<?php function twice() { return 2; }");
    auto info = workspace.Caret(u"<?php function twice() { return 3; } twice$0();", Hover, u"/proj/c.php");
    ASSERT_TRUE(info);
    auto nodes = NodeResolver::ResolveNodes(workspace.Tables(), info, true);
    ASSERT_EQ(nodes.size(), 1u);
    // Three files declare the function, but a declaration in the caret's own file shuts out the
    // other two.
    EXPECT_EQ(Utf16ToUtf8(nodes[0].Node()->AsNodeWithSpan()->NodeSpan()->FileName().View()), "/proj/c.php");

    info = workspace.Caret(u"<?php twice$0();", Hover, u"/proj/d.php");
    ASSERT_TRUE(info);
    // /proj/c.php stays in the workspace from the caret before. With a.php and b.php that makes
    // three declarations, and none is in d.php, so all are kept.
    EXPECT_EQ(NodeResolver::ResolveNodes(workspace.Tables(), info, true).size(), 3u) << "none is the caret's";
}

TEST(NodeResolverTest, GlobalFallbackOfALibraryFunction) {
    // Loads the built-in library, which is where strlen comes from. The other names in these tests
    // are declared by the project files.
    Workspace workspace(true);
    Check(workspace, {{u"<?php namespace App; echo strlen$0('x');", {"strlen()"}}});
}

TEST(NodeResolverTest, MembersOfAReceiver) {
    Workspace workspace;
    // A and B have no members of their own, so an answer naming Base shows that the declaring type
    // is reported and not the receiver's.
    workspace.Add(u"/proj/lib.php", uR"(<?php
class Base { public function shared() {} public $prop; const LIMIT = 1; }
class A extends Base {}
class B extends Base {}
class P { private function secret() {} public static function make(): P { return new P; } }
class Q { public function secret() {} }
trait T { function a() {} function b() { $this->a(); } }
class U extends Base { use T; }
)");
    // A private member is a fallback: for P alone its secret() is returned, but for P|Q the public
    // one of Q is visible and the one of P is dropped. Names must match in full, so "nam" does not
    // find "name", and an int receiver has no members.
    Check(workspace,
          {
              {u"<?php function f(A $a) { $a->shared$0(); }", {"Base::shared()"}},
              {u"<?php function f(A $a) { $a->prop$0; }", {"Base::$prop"}},
              {u"<?php echo A::LIMIT$0;", {"Base::LIMIT"}},
              {u"<?php function f(A $a) { $a->missing$0(); }", {}},
              {u"<?php function f(int $a) { $a->shared$0(); }", {}},
              // Not visible from here, but nothing visible is named so.
              {u"<?php (new P)->secret$0();", {"P::secret()"}},
              {u"<?php function f(P|Q $x) { $x->secret$0(); }", {"Q::secret()"}},
              {u"<?php P::make()->secret$0();", {"P::secret()"}},
              {u"<?php /** @param class-string<P> $c */ function f($c) { $c::make$0(); }", {"P::make()"}},
              {u"<?php /** @param object{id: int, name: string} $o */ function f($o) { $o->name$0; }", {"?::$name"}},
              {u"<?php /** @param object{id: int} $o */ function f($o) { $o->nam$0e; }", {}},
          });
}

TEST(NodeResolverTest, AMemberOfAUnionIsListedOnceWithTheFirstCallSite) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php",
                  u"<?php class Base { function shared() {} } class A extends Base {} class B extends Base {}");
    // The same union in both orders, to show that the call site follows the declaration and not,
    // say, the alphabet.
    for (const char16_t* snippet :
         {u"<?php function f(A|B $x) { $x->shared$0(); }", u"<?php function f(B|A $x) { $x->shared$0(); }"}) {
        auto info = workspace.Caret(snippet);
        ASSERT_TRUE(info);
        auto nodes = NodeResolver::ResolveNodes(workspace.Tables(), info, true);
        // Both A and B lead to the one method of Base. Nodes are compared without their call
        // sites, so it is listed once, with the site that arrived first.
        ASSERT_EQ(Describe(nodes), Names{"Base::shared()"}) << Utf16ToUtf8(snippet);
        // The union's types come in the context's order, which is the order
        // of the declaration.
        EXPECT_EQ(CallingType(nodes[0]),
                  std::u16string_view(snippet).find(u"A|B") != std::u16string_view::npos ? "A" : "B");
    }
}

TEST(NodeResolverTest, TraitsResolveAgainstThemselvesAndTheirParents) {
    Workspace workspace;
    // A trait has no parent itself. What `parent` means in it comes either from its
    // @phpstan-require-extends tag or from the base of a class that uses it.
    workspace.Add(u"/proj/lib.php", uR"(<?php
class Base { function fromBase() {} }
class Other { function fromOther() {} }
/** @phpstan-require-extends Other */
trait Declared { function f() { parent::fromOther(); } }
trait Guessed { function f() { parent::fromBase(); } }
class User1 extends Base { use Guessed; }
)");
    // In the last row G has no tag, and User2, which uses G and extends Base, supplies the parent.
    Check(workspace,
          {
              {u"<?php trait T { function a() {} function b() { $this->a$0(); } }", {"T::a()"}},
              {u"<?php /** @phpstan-require-extends Other */ trait D { function f() { parent::fromOther$0(); } }",
               {"Other::fromOther()"}},
              {u"<?php trait G { function f() { parent::fromBase$0(); } } class User2 extends Base { use G; }",
               {"Base::fromBase()"}},
          });
}

TEST(NodeResolverTest, ThisInATraitIsTheTraitWithoutFlowAnalysis) {
    Workspace workspace;
    auto graph = controlflow::ClassRefGraph::Get(workspace.Tables());
    auto info = workspace.Caret(u"<?php trait T { function a() {} function b() { $this->a$0(); } }");
    ASSERT_TRUE(info);
    // The name of the enclosing trait is enough for $this, so the graph node is found without
    // working out the variable's type.
    const controlflow::ClassRefNode* node = NodeResolver::TryResolveClassNameFast(*graph, *info);
    ASSERT_TRUE(node);
    EXPECT_EQ(Utf16ToUtf8(node->QualifiedName().ToString()), "T");
    for (const char16_t* other : {u"<?php class C { function a() {} function b() { $this->a$0(); } }",
                                  u"<?php trait T2 { function b($x) { $x->a$0(); } }"}) {
        info = workspace.Caret(other);
        ASSERT_TRUE(info);
        // Null means that the shortcut does not apply, not that the type is unknown: $this in a
        // class and any other variable in a trait are left to the full resolution.
        EXPECT_FALSE(NodeResolver::TryResolveClassNameFast(*graph, *info)) << Utf16ToUtf8(other);
    }
}

TEST(NodeResolverTest, CallablesAndConstructors) {
    // With the built-in library, as a workspace has it: over a project
    // without references a class does not see its traits' methods.
    Workspace workspace(true);
    workspace.Add(u"/proj/lib.php", uR"(<?php
trait Ctor { function __construct(int $a) {} }
class Foo { use Ctor; }
class Bar extends Foo {}
interface Iface {}
class Inv { function __invoke($x) {} }
function plain($a, $b) {}
)");
    auto callable = [&](const char16_t* snippet) { return workspace.Callable(snippet); };
    // The trait's constructor as the class that uses it has it.
    EXPECT_EQ(callable(u"<?php new Foo$0(1);"), Names{"Foo::__construct()"});
    // Bar has no constructor, so the search goes up to Foo, which has it from the trait. The owner
    // printed is Foo, neither Bar nor Ctor.
    EXPECT_EQ(callable(u"<?php new Bar$0(1);"), Names{"Foo::__construct()"});
    // An interface without a constructor gives an empty list, not the type itself.
    EXPECT_EQ(callable(u"<?php new Iface$0();"), Names{});
    EXPECT_EQ(callable(u"<?php plain$0(1, 2);"), Names{"plain()"});
    // The variable's type comes from the assignment before it, and a call on an object resolves to
    // its __invoke method.
    EXPECT_EQ(callable(u"<?php $o = new Inv; $o$0(1);"), Names{"Inv::__invoke()"});
    // A closure has no useful name to print, so it is checked by being a function with the one
    // parameter written in the snippet.
    auto closure = workspace.Caret(u"<?php $f = function (int $a) { return $a; }; $f$0(1);", 2);
    ASSERT_TRUE(closure);
    auto nodes = NodeResolver::ResolveCallable(workspace.Tables(), closure);
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_TRUE(nodes[0].Node()->AsFunction());
    EXPECT_EQ(nodes[0].Node()->AsFunction()->ParamsCount(), 1);
}

TEST(NodeResolverTest, ConstructorsOfStaticListSubtypesFirst) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", uR"(<?php
class Root { function __construct() {} }
class Left extends Root { function __construct() {} }
class Right extends Root { function __construct() {} }
interface Iface {}
class NoBase { function __construct() {} }
)");
    auto graph = controlflow::ClassRefGraph::Get(workspace.Tables());
    // Calls the static method directly with each kind. As the results below show, 1 takes the
    // class's own constructor, 0 the one of its base, and 2 those of its subtypes followed by its
    // own.
    auto constructors = [&](std::u16string_view name, int32_t kind) {
        std::vector<BoundNode> list;
        auto& node = (*graph)[syntax::QualifiedName::Parse(name, true)];
        const bool grew = NodeResolver::ResolveConstructor(list, graph, node, kind);
        // The returned flag says whether the list grew. The list starts empty here, so the flag
        // must equal "not empty".
        EXPECT_EQ(grew, !list.empty());
        return Describe(list);
    };
    EXPECT_EQ(constructors(u"Root", 2), (Names{"Left::__construct()", "Right::__construct()", "Root::__construct()"}));
    EXPECT_EQ(constructors(u"Left", 1), Names{"Left::__construct()"});
    EXPECT_EQ(constructors(u"Left", 0), Names{"Root::__construct()"});
    // NoBase does declare a constructor. The empty answer shows that kind 0 looks at the base
    // alone and does not fall back to the class.
    EXPECT_EQ(constructors(u"NoBase", 0), Names{});
    EXPECT_EQ(constructors(u"Iface", 1), Names{});
    // Looking up an undeclared name in the graph still yields a node, which then contributes no
    // constructor.
    EXPECT_EQ(constructors(u"Unknown", 1), Names{});
}

/// Nodes of one kind, each aliasing the next.
class AliasNode final : public nodes::INode, public nodes::IAliasedNode {
public:
    explicit AliasNode(int32_t index) : index_(index) {}
    text::SharedString Name() const override { return text::SharedString::Make(Utf8ToUtf16(std::to_string(index_))); }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Function; }
    // The flag decides, not the target: a node with the flag set and no target claims to be an
    // alias of null, which one test below needs.
    const nodes::IAliasedNode* AsAliased() const override { return aliased ? this : nullptr; }
    std::shared_ptr<const nodes::INode> TargetNode() const override { return target.lock(); }
    // Weak, so that a chain closed into a cycle does not keep itself alive. The test must hold the
    // nodes elsewhere for as long as links are followed.
    std::weak_ptr<const nodes::INode> target;
    bool aliased = false;

private:
    int32_t index_;
};

TEST(BoundNodeTest, UnaliasFollowsAtMostEightLinks) {
    std::vector<std::shared_ptr<AliasNode>> chain;
    for (int32_t i = 0; i < 10; ++i)
        chain.push_back(std::make_shared<AliasNode>(i));
    // Links node i to node i + 1: ten nodes, nine links. The last one stays without the flag and
    // ends a walk that gets that far.
    for (int32_t i = 0; i + 1 < 10; ++i) {
        chain[i]->target = chain[i + 1];
        chain[i]->aliased = true;
    }
    // Eight links lead from 0 to 8, and the ninth is not followed.
    EXPECT_EQ(Utf16ToUtf8(BoundNode(chain[0]).Unalias().Node()->Name().View()), "8") << "a 9-link chain stops at 8";
    // From 3 to the end there are six links, which is within the limit, so the last node is
    // reached.
    EXPECT_EQ(Utf16ToUtf8(BoundNode(chain[3]).Unalias().Node()->Name().View()), "9");
    // A cycle stops after 8 steps too.
    chain[1]->target = chain[0];
    // Nodes 0 and 1 now point at each other. After eight steps, an even number, the walk is back
    // at 0.
    EXPECT_EQ(Utf16ToUtf8(BoundNode(chain[0]).Unalias().Node()->Name().View()), "0");
    // A node bound without a context gets the shared empty one, and unaliasing keeps it, so the
    // pointers are equal.
    EXPECT_EQ(BoundNode(chain[0]).Unalias().Context(), EmptyCallSiteContext::Instance());
    // A target of another kind ends the walk where it is.
    class Variable final : public nodes::INode {
    public:
        text::SharedString Name() const override { return text::SharedString::Make(u"v"); }
        text::SharedString Summary() const override { return {}; }
        nodes::NodeKind Kind() const override { return nodes::NodeKind::LocalVariable; }
    };
    // Held by a local because the link below is weak. With a temporary the target would already be
    // gone.
    auto variable = std::make_shared<Variable>();
    chain[5]->target = variable;
    // The target has kind LocalVariable and the alias kind Function, so the link is not taken and
    // the alias itself is the result.
    EXPECT_EQ(BoundNode(chain[5]).Unalias().Node(), chain[5]);
    // The node still claims to be an alias, so TargetNode returns null. The walk does not treat
    // that as the end of the chain but throws.
    chain[6]->target.reset();
    try {
        (void)BoundNode(chain[6]).Unalias();
        ADD_FAILURE() << "a null target was accepted";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "node");
    }
}

TEST(BoundNodeTest, SetsCompareNodesOnlyAndKeepTheFirstArrival) {
    auto node = std::make_shared<AliasNode>(1);
    auto other = std::make_shared<AliasNode>(2);
    // A separate object from the shared empty context that BoundNode(node) uses, so two bindings
    // of one node can differ in nothing but the context.
    auto context = std::make_shared<EmptyCallSiteContext>();
    BoundNodeSet set;
    EXPECT_TRUE(set.Add(BoundNode(node, context)));
    // The same node with another context counts as present. Add returns false and the stored
    // binding, with its context, is not replaced.
    EXPECT_FALSE(set.Add(BoundNode(node)));
    EXPECT_TRUE(set.Add(BoundNode(other)));
    ASSERT_EQ(set.Items().size(), 2u);
    EXPECT_EQ(set.Items()[0].Context(), context);
    // Plain equality includes the context, unlike the set and the comparer below. Replacing one by
    // the other would change which bindings count as duplicates.
    EXPECT_FALSE(BoundNode(node, context) == BoundNode(node));
    EXPECT_TRUE(BoundNodeComparerByOriginalNode()(BoundNode(node, context), BoundNode(node)));
}

// --- Paths ----------------------------------------------------------------

/// Files and folders by absolute path.
class FakeTree final : public IPathFileSystem {
public:
    std::vector<std::u16string> Files;
    std::map<std::u16string, std::vector<std::u16string>> Folders;
    mutable int32_t Listings = 0;

    bool FileExists(std::u16string_view path) const override {
        // Compares the exact text, so a path is found only after it was normalized to the form the
        // test wrote down.
        return std::find(Files.begin(), Files.end(), path) != Files.end();
    }
    // Appends names in the stored order and returns false for an unknown folder. `more` is set
    // when an entry is left over: three names with limit 2 give two names and true, while two
    // names with limit 2 leave it untouched.
    bool ListNames(std::u16string_view folder, std::size_t limit, std::vector<std::u16string>& names,
                   bool& more) const override {
        ++Listings;
        auto found = Folders.find(std::u16string(folder));
        if (found == Folders.end())
            return false;
        for (const auto& name : found->second) {
            // Tested before adding, so a folder with exactly `limit` entries is not reported as
            // cut.
            if (names.size() == limit) {
                more = true;
                break;
            }
            names.push_back(name);
        }
        return true;
    }
};

/// Gives each path kind the folders it was told, and one value list.
class ProviderDouble final : public nodes::frameworks::IExpectedArgumentsProvider {
public:
    std::map<std::u16string, std::vector<std::u16string>> Bases;
    std::vector<std::u16string> Values;
    // Mutable because the interface method is const. It records each question as "function#index",
    // which shows how often and for which parameter the resolver asked.
    mutable std::vector<std::string> Asked;

    void GetExpectedArguments(const controlflow::analysis::IRoutine*, const nodes::tables::ITableFunction& callable,
                              int32_t parameterIndex, int32_t, const syntax::ast::Expression*,
                              std::vector<const syntax::ast::Expression*>& values,
                              std::shared_ptr<const void>& owner) const override {
        Asked.push_back(Utf16ToUtf8(callable.QualifiedName().ToString()) + "#" + std::to_string(parameterIndex));
        // The literals are created in this arena and returned as raw pointers. Handing the arena
        // out through `owner` keeps them valid after the method returns.
        auto arena = std::make_shared<syntax::ast::NodeArena>();
        for (const auto& value : Values)
            values.push_back(syntax::ast::StringLiteral::Create(*arena, syntax::Span::Invalid(), value));
        owner = arena;
    }
    void CollectBasePaths(std::u16string_view, std::vector<std::u16string>& folders,
                          std::u16string_view kind) const override {
        // An unknown kind adds no folder. Known ones are appended, so folders already collected by
        // the caller are kept.
        auto found = Bases.find(std::u16string(kind));
        if (found != Bases.end())
            folders.insert(folders.end(), found->second.begin(), found->second.end());
    }
};

TEST(NodeResolverPathTest, ARequiredFileIsTheOneThatExistsElseEveryCandidate) {
    Workspace workspace;
    FakeTree tree;
    ProviderDouble provider;
    // "/proj" and "/proj/" lead to the same file, so the results below also check that equal
    // candidates are merged.
    provider.Bases[u"include"] = {u"/proj", u"/vendor/x", u"/proj/"};
    ResolverServices services;
    services.Files = &tree;
    services.ExpectedArguments = &provider;

    tree.Files = {u"/vendor/x/lib/a.php"};
    // A single existing candidate wins over the order of the folders: /vendor/x comes second but
    // is the one with the file.
    EXPECT_EQ(workspace.Resolve(u"<?php require 'lib/a$0.php';", services), Names{"file /vendor/x/lib/a.php"});
    tree.Files = {u"/vendor/x/lib/a.php", u"/proj/lib/a.php"};
    EXPECT_EQ(workspace.Resolve(u"<?php require 'lib/a$0.php';", services),
              (Names{"file /proj/lib/a.php", "file /vendor/x/lib/a.php"}))
        << "two exist: no single answer";
    tree.Files.clear();
    EXPECT_EQ(workspace.Resolve(u"<?php require 'lib/a$0.php';", services),
              (Names{"file /proj/lib/a.php", "file /vendor/x/lib/a.php"}))
        << "none exists: every candidate, each once";
    // A path that starts with __DIR__ is absolute: the base folders are not applied, and
    // "/proj/lib/../a.php" is reduced to /proj/a.php.
    EXPECT_EQ(workspace.Resolve(u"<?php require __DIR__ . '/lib/../a$0.php';", services), Names{"file /proj/a.php"});
    EXPECT_EQ(workspace.Resolve(u"<?php require 'lib/a$0.php';"), Names{}) << "no provider, no base folder";
}

TEST(NodeResolverPathTest, CompletionListsTheFolderOfThePathTyped) {
    Workspace workspace;
    FakeTree tree;
    tree.Folders[u"/proj/lib"] = {u"b.php", u".hidden", u"a.php", u"sub"};
    ProviderDouble provider;
    provider.Bases[u"include"] = {u"/proj"};
    ResolverServices services;
    services.Files = &tree;
    services.ExpectedArguments = &provider;
    auto info = workspace.Caret(u"<?php require 'lib/$0';", CompletionFlags);
    ASSERT_TRUE(info);
    // The ".." entry is put first by the resolver, as the folder's own list does not contain it.
    // Hidden files are listed like the others.
    EXPECT_EQ(Describe(NodeResolver::CompletePathNodes(info, services)),
              (Names{"file ..", "file b.php", "file .hidden", "file a.php", "file sub"}))
        << "in the file system's order";
    info = workspace.Caret(u"<?php require 'lib/a$0';", CompletionFlags);
    ASSERT_TRUE(info);
    // Four entries and "..": the typed "a" does not filter the listing, it is only cut off to find
    // the folder.
    EXPECT_EQ(NodeResolver::CompletePathNodes(info, services).size(), 5u) << "the folder of the name being typed";
}

TEST(NodeResolverPathTest, APathArgumentIsBelowTheFoldersOfItsFunction) {
    Workspace workspace;
    // A function and a method with the same name and parameter, so the different answers below
    // depend on the sort of call alone.
    workspace.Add(u"/proj/lib.php", u"<?php function view($name) {} class V { function view($name) {} }");
    FakeTree tree;
    tree.Files = {u"/proj/views/home.php"};
    tree.Folders[u"/proj/views/admin"] = {u"users.php", u"roles.php"};
    ProviderDouble provider;
    // For a path argument the kind asked of the provider is the name of the called function, as
    // "include" is for a require.
    provider.Bases[u"view"] = {u"/proj/views"};
    ResolverServices services;
    services.Files = &tree;
    services.ExpectedArguments = &provider;
    EXPECT_EQ(workspace.Resolve(u"<?php view('home$0.php');", services), Names{"file /proj/views/home.php"});
    EXPECT_EQ(workspace.Resolve(u"<?php (new V)->view('home$0.php');", services), Names{})
        << "a method's argument is no path";
    EXPECT_EQ(workspace.Resolve(u"<?php view('x', 'home$0.php');", services), Names{}) << "only the first argument";

    auto info = workspace.Caret(u"<?php view('admin/$0');", CompletionFlags);
    ASSERT_TRUE(info);
    std::vector<std::shared_ptr<const nodes::INode>> list;
    bool constant = false;
    // The filter accepts each value it is asked about. Its presence also keeps named arguments
    // out, so the list holds the folder's entries and no "$name".
    NodeResolver::CollectExpectedNodes(
        list, workspace.Tables(), info, constant, true, [](const syntax::ast::Expression&) { return true; }, services);
    EXPECT_EQ(Describe(list), (Names{"file ..", "file users.php", "file roles.php"}));
}

TEST(NodeResolverPathTest, AHugeFolderIsListedByNameAndCutAtFiveThousand) {
    namespace fs = std::filesystem;
    struct Folder {
        // The process id keeps parallel runs apart. The constructor removes what an earlier
        // process with the same id may have left.
        fs::path Path = fs::temp_directory_path() / ("qv-resolver-" + std::to_string(::getpid()));
        Folder() { fs::remove_all(Path); }
        // A failed ASSERT leaves the test by returning, so the cleanup belongs in a destructor.
        // The error_code overload keeps a failing removal from throwing out of it.
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(Path, ignored);
        }
    } folder;
    const fs::path& root = folder.Path;
    fs::create_directories(root / "big");
    // A thousand more than the limit, so the listing has to be cut wherever the file system places
    // the entries.
    for (int32_t i = 0; i < 6000; ++i)
        std::ofstream(root / "big" / ("f" + std::to_string(i) + ".php")).put('x');
    fs::create_directories(root / "small");
    std::ofstream(root / "small" / "a.php").put('x');
    // Opening a pipe without a writer blocks: a listing that opened entries
    // would never return.
    ASSERT_EQ(::mkfifo((root / "small" / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "big" / "pipe").c_str(), 0600), 0);

    Workspace workspace;
    std::vector<std::string> log;
    // Files is left unset, so the listing reads the real folders created above and not a FakeTree.
    ResolverServices services;
    services.Log = [&log](const std::string& line) { log.push_back(line); };
    const std::u16string main = Utf8ToUtf16((root / "main.php").string());

    auto info = workspace.Caret(u"<?php require __DIR__ . '/big/$0';", CompletionFlags, main);
    ASSERT_TRUE(info);
    auto nodes = NodeResolver::CompletePathNodes(info, services);
    // The limit applies to the folder's own entries, and ".." is added on top: 5001 nodes in all.
    ASSERT_EQ(nodes.size(), 1u + NodeResolver::MaxListedEntries);
    EXPECT_EQ(Utf16ToUtf8(nodes[0]->Name().View()), "..");
    // The cut is reported in one line that names the limit, not once for each entry left out.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("5000"), std::string::npos) << log[0];

    info = workspace.Caret(u"<?php require __DIR__ . '/small/$0';", CompletionFlags, main);
    ASSERT_TRUE(info);
    Names names = Describe(NodeResolver::CompletePathNodes(info, services));
    // A real folder has no defined order, so the entries are sorted. The first one is skipped,
    // because ".." is expected to lead the list.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (Names{"file ..", "file a.php", "file pipe"}));
    EXPECT_EQ(log.size(), 1u) << "a small folder logs nothing";
}

// --- Expected arguments ----------------------------------------------------

TEST(NodeResolverExpectedTest, NamedArgumentsInParameterOrder) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php function foo(int $first, string $second, ...$rest) {}");
    // The snippet ends inside an open call. The last argument gives the closed form for the syntax
    // tree, so that a call is there to take parameters from.
    auto info = workspace.Caret(u"<?php foo($0", CompletionFlags, u"/proj/main.php", u"<?php foo($0);");
    ASSERT_TRUE(info);
    std::vector<std::shared_ptr<const nodes::INode>> list;
    // Starts as true so that the check below proves that the call wrote false, and not that it
    // left the variable alone.
    bool constant = true;
    NodeResolver::CollectExpectedNodes(list, workspace.Tables(), info, constant, true, nullptr);
    // The variadic parameter is included as well. The dollar comes from Describe, which prints it
    // for variables too, so the kind is checked separately.
    EXPECT_EQ(Describe(list), (Names{"$first", "$second", "$rest"}));
    EXPECT_FALSE(constant);
    for (const auto& node : list)
        EXPECT_EQ(node->Kind(), nodes::NodeKind::NamedArgument);

    // Emptied first, so that the check below sees what the second call adds and nothing from the
    // first.
    list.clear();
    NodeResolver::CollectExpectedNodes(list, workspace.Tables(), info, constant, true,
                                       [](const syntax::ast::Expression&) { return true; });
    EXPECT_TRUE(list.empty()) << "a filter asks for values only";
}

TEST(NodeResolverExpectedTest, DeclareAfterTheOpeningTagButNotInADocComment) {
    Workspace workspace;
    auto collect = [&](const char16_t* snippet) {
        auto info = workspace.Caret(snippet, CompletionFlags);
        std::vector<std::shared_ptr<const nodes::INode>> list;
        bool constant = false;
        // An unrecognized caret also ends in an empty list here, so the empty expectations do not
        // tell the two cases apart.
        if (info)
            NodeResolver::CollectExpectedNodes(list, workspace.Tables(), info, constant, true, nullptr);
        return Describe(list);
    };
    // PHP accepts a strict_types declaration only as the first statement, so the offer depends on
    // nothing but the opening tag standing before the caret.
    EXPECT_EQ(collect(u"<?php $0"), (Names{"node declare", "node declare(strict_types=1);"}));
    EXPECT_EQ(collect(u"<?php /** @$0 */"), Names{});
    EXPECT_EQ(collect(u"<?php echo 1; $0"), Names{});
}

TEST(NodeResolverExpectedTest, AStringLiteralResolvesToItsExpectedArgument) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php function order(string $direction) {} function other($x) {}");
    ProviderDouble provider;
    // Given without quotes. The nodes made from them are named as written in code, which is why
    // 'asc' is expected with its quotes.
    provider.Values = {u"asc", u"desc"};
    ResolverServices services;
    services.ExpectedArguments = &provider;
    // From the two values only the one equal to the literal under the caret is returned, not the
    // whole list.
    EXPECT_EQ(workspace.Resolve(u"<?php order('asc$0');", services), Names{"node 'asc'"});
    EXPECT_EQ(workspace.Resolve(u"<?php order('up$0');", services), Names{});
    // One question for each of the two resolutions, both for parameter 0. The second was asked
    // too, although 'up' matched nothing.
    EXPECT_EQ(provider.Asked, (std::vector<std::string>{"order#0", "order#0"}));

    auto info = workspace.Caret(u"<?php order($0", CompletionFlags, u"/proj/main.php", u"<?php order($0);");
    ASSERT_TRUE(info);
    std::vector<std::shared_ptr<const nodes::INode>> list;
    bool constant = true;
    NodeResolver::CollectExpectedNodes(list, workspace.Tables(), info, constant, true, nullptr, services);
    // Without a filter both sorts are collected: the parameter's name first, then the provider's
    // values in the order it gave them.
    EXPECT_EQ(Describe(list), (Names{"$direction", "node 'asc'", "node 'desc'"}));
    EXPECT_FALSE(constant);
}

} // namespace
} // namespace quorvale::php::codesense::completion
