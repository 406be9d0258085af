// What the caret designates for hover and definition: visible members,
// then hidden ones; the current file's declaration over another file's;
// constructors after `new`; named arguments; callable strings and arrays.
#include "services/NodeUtils.h"

#include "../flow/FlowTestSupport.h"
#include "codesense/parser/INodeInfo.h"
#include "codesense/tables/FileNode.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/TableInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using quorvale::languageserver::utils::NodeUtils;
using quorvale::php::codesense::completion::BoundNode;
using quorvale::php::controlflow::analysis::testing::FlowProject;
using quorvale::text::Utf16ToUtf8;
namespace nodes = quorvale::php::nodes;

// "Owner::name()" / "name()" / "Type" / "$name", then "@file:line" where the
// declaration's location is, 0-based.
std::string Describe(const BoundNode& bound) {
    // The bound node is dereferenced without a check, so Describe may be given only results that
    // carry a node.
    const nodes::INode& node = *bound.Node();
    std::string text;
    // Named arguments are handled first and return at once, which is why their expected text, such
    // as "named $beta of f()", has no "@file:line" part.
    if (const auto* named = dynamic_cast<const quorvale::php::codesense::tables::NamedArgNode*>(&node)) {
        return "named $" + Utf16ToUtf8(node.Name().View()) + " of " +
               Utf16ToUtf8(named->Function()->Name().View()) + "()";
    }
    // The cast gives null for a node that is not a type member, so functions and types get no
    // owner prefix.
    const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&node);
    if (member && member->MemberOf())
        text = Utf16ToUtf8(member->MemberOf()->QualifiedName().ToString()) + "::";
    // The order of these tests picks the text: types print their qualified name ("Lib\Target"),
    // functions and methods get "()", keywords get a prefix that tells "self" from a declaration
    // of that name, and the rest print their bare name.
    if (const nodes::ITypeNode* type = node.AsType())
        text += Utf16ToUtf8(type->QualifiedName().ToString());
    else if (node.AsFunction())
        text += Utf16ToUtf8(node.Name().View()) + "()";
    else if (node.Kind() == nodes::NodeKind::Keyword)
        text += "keyword " + Utf16ToUtf8(node.Name().View());
    else
        text += Utf16ToUtf8(node.Name().View());
    // A node without a URI is described by its name alone, so a missing "@" in a failure message
    // means that no location was found.
    const quorvale::languageserver::protocol::Location location = NodeUtils::ToLocation(node);
    if (location.Uri) {
        const std::string uri = Utf16ToUtf8(*location.Uri);
        // Keeps what follows the last slash, so "/proj/main.php" ends as "main.php". Without a
        // slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole URI.
        text += "@" + uri.substr(uri.rfind('/') + 1) + ":" + std::to_string(location.Range.Start.Line);
    }
    return text;
}

// One project of one or two files, one caret and the declarations it must resolve to.
struct Case {
    const char16_t* Name;
    /// Another file of the project, or none.
    const char16_t* Other;
    /// The current file, "$0" at the caret.
    const char16_t* Code;
    // Copied to IncludeConstructors. With it set, a caret on the class after `new` yields the
    // constructor as a second result.
    bool Constructors;
    // Compared element by element, so the order of the results is part of the expectation; an
    // empty list means that nothing may be found.
    std::vector<std::string> Expected;
};

// Each call builds its own project, so declarations of one case, such as the repeated classes A
// and Dup, cannot be found by another. The results are returned as plain strings and do not depend
// on the project after it is gone.
std::vector<std::string> Resolve(const Case& c) {
    std::shared_ptr<FlowProject> project = FlowProject::Create();
    if (c.Other)
        project->Add(u"/proj/other.php", c.Other);
    std::u16string code(c.Code);
    // Only the first marker is looked up and removed, so every Code needs exactly one.
    const auto at = code.find(u"$0");
    EXPECT_NE(at, std::u16string::npos) << Utf16ToUtf8(c.Name);
    // With the marker gone, `at` is the offset of the character that followed it. In "$a->p$0()"
    // that is the "(", so the caret touches the end of the name `p` and must still resolve to it.
    code.erase(at, 2);
    std::shared_ptr<const nodes::GlobalCodeNode> file = project->Add(u"/proj/main.php", code);
    // The buffer reads the same marker-free text as the tree, since tokens and nodes have to agree
    // on offsets.
    quorvale::php::codesense::parser::TokensBuffer buffer(
        std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
        quorvale::php::syntax::LanguageFeatures::PhpLevel84);
    NodeUtils::ResolveRequest request;
    // The request takes raw pointers to the file and the buffer, so both locals have to outlive
    // the ResolveNode call below.
    request.File = file.get();
    request.Tokens = &buffer;
    request.Tables = project->Tables();
    request.Offset = request.Position = static_cast<int32_t>(at);
    request.IncludeConstructors = c.Constructors;
    std::shared_ptr<const quorvale::php::codesense::parser::ICodeSenseNodeInfo> caret;
    NodeUtils::DocumentContext document;
    std::vector<std::string> found;
    for (const BoundNode& bound : NodeUtils::ResolveNode(request, caret, document))
        found.push_back(Describe(bound));
    return found;
}

TEST(NodeUtilsResolveTest, CaretsResolveToTheirDeclarations) {
    const Case cases[] = {
        {u"private method from outside: hidden, still found", nullptr,
         u"<?php\nclass A {\n  private function p() {}\n}\n$a = new A;\n$a->p$0();\n", false,
         {"A::p()@main.php:2"}},
        {u"a visible member wins over a hidden one", nullptr,
         u"<?php\nclass A {\n  private function p() {}\n}\nclass B extends A {\n  public function p() {}\n}\n"
         u"$b = new B;\n$b->p$0();\n",
         false,
         {"B::p()@main.php:5"}},
        {u"one class in two files: the current file's", u"<?php\nclass Dup {}\n",
         u"<?php\n\nclass Dup {}\n$d = new Dup$0;\n", false, {"Dup@main.php:2"}},
        {u"a class of another file", u"<?php\nclass Dup {}\n",
         u"<?php\nfunction f(Dup$0 $d) {}\n", false, {"Dup@other.php:1"}},
        {u"alias in a use statement", u"<?php\nnamespace Lib;\nclass Target {}\n",
         u"<?php\nuse Lib\\Target as T;\nT$0::class;\n", false, {"Lib\\Target@other.php:2"}},
        {u"self:: inside the class", nullptr,
         u"<?php\nclass A {\n  function f() { self::g$0(); }\n  static function g() {}\n}\n", false,
         {"A::g()@main.php:3"}},
        {u"parent:: names the base method", nullptr,
         u"<?php\nclass P {\n  function f() {}\n}\nclass C extends P {\n  function f() { parent::f$0(); }\n}\n",
         false,
         {"P::f()@main.php:2"}},
        {u"new: the class, then its constructor", nullptr,
         u"<?php\nclass A {\n  function __construct() {}\n}\nnew A$0();\n", true,
         {"A@main.php:1", "A::__construct()@main.php:2"}},
        {u"new of a class declared here and elsewhere: this file's class and constructor",
         u"<?php\nclass Dup {\n  function __construct() {}\n}\n",
         u"<?php\n\nclass Dup {\n  function __construct() {}\n}\nnew Dup$0();\n", true,
         {"Dup@main.php:2", "Dup::__construct()@main.php:3"}},
        {u"new without constructors asked: the class alone", nullptr,
         u"<?php\nclass A {\n  function __construct() {}\n}\nnew A$0();\n", false, {"A@main.php:1"}},
        {u"new self: the keyword, then the constructor", nullptr,
         u"<?php\nclass A {\n  function __construct() {}\n  static function make() { return new self$0(); }\n}\n",
         true,
         {"keyword self@language.oop5.basic.php:0", "A::__construct()@main.php:2"}},
        {u"new parent: the base class's constructor", nullptr,
         u"<?php\nclass P {\n  function __construct() {}\n}\nclass C extends P {\n"
         u"  function __construct() { new parent$0(); }\n}\n",
         true,
         {"keyword parent@language.oop5.basic.php:0", "P::__construct()@main.php:2"}},
        {u"named argument: the parameter", nullptr,
         u"<?php\nfunction f($alpha, $beta) {}\nf(beta$0: 1);\n", false, {"named $beta of f()"}},
        {u"named argument of a method", nullptr,
         u"<?php\nclass A {\n  function m(int $size) {}\n}\n(new A)->m(size$0: 2);\n", false,
         {"named $size of m()"}},
        {u"callable string", nullptr,
         u"<?php\nclass A {\n  static function g() {}\n}\n$c = 'A::g$0';\n", false, {"A::g()@main.php:2"}},
        {u"callable array, caret on the method", nullptr,
         u"<?php\nclass A {\n  static function g_() {}\n}\n$c = [A::class, 'g$0_'];\n", false,
         {"A::g_()@main.php:2"}},
        {u"class and function of one name: both", u"<?php\nfunction Both() {}\n",
         u"<?php\nclass Both {}\n/** @see Both$0 */\nfunction g() {}\n", false, {"Both()@other.php:1", "Both@main.php:1"}},
        {u"a callable string of a function declared twice: each declaration", u"<?php\nfunction twice() {}\n",
         u"<?php\n\nfunction twice() {}\ncall_user_func('twi$0ce');\n", false, {"twice()@other.php:1", "twice()@main.php:2"}},
        {u"a string that names nothing", nullptr, u"<?php\n$c = 'nothing$0';\n", false, {}},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing case, each under its
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c), c.Expected) << Utf16ToUtf8(c.Name);
}

TEST(NodeUtilsResolveTest, FilesKnowTheirClasses) {
    std::shared_ptr<FlowProject> project = FlowProject::Create();
    std::shared_ptr<const nodes::GlobalCodeNode> file =
        project->Add(u"/proj/a.php", u"<?php\nnamespace N;\nclass A {}\ninterface I {}\n");
    using quorvale::php::syntax::QualifiedName;
    // Names are compared in full: the file declares its types inside namespace N, so N\A is found
    // and the bare A below is not.
    EXPECT_TRUE(NodeUtils::ContainsClass(*file, QualifiedName::Parse(u"N\\A", true)));
    // An interface counts as a class here.
    EXPECT_TRUE(NodeUtils::ContainsClass(*file, QualifiedName::Parse(u"N\\I", true)));
    EXPECT_FALSE(NodeUtils::ContainsClass(*file, QualifiedName::Parse(u"A", true)));
    // The namespace alone is not enough; N\B is not declared in it.
    EXPECT_FALSE(NodeUtils::ContainsClass(*file, QualifiedName::Parse(u"N\\B", true)));
}

TEST(NodeUtilsResolveTest, NothingWithoutATreeOrACaret) {
    // The request is left as constructed, with no file, tokens or caret set. ResolveNode must then
    // return an empty list instead of failing, and leave `caret` null.
    NodeUtils::ResolveRequest request;
    std::shared_ptr<const quorvale::php::codesense::parser::ICodeSenseNodeInfo> caret;
    NodeUtils::DocumentContext document;
    EXPECT_TRUE(NodeUtils::ResolveNode(request, caret, document).empty());
    EXPECT_EQ(caret, nullptr);
}

} // namespace
