/*
 * Turns a PHPUnit configuration into a flat list of tests by walking suite folders, parsing each
 * PHP file and reading its syntax tree. EnumerateTests loads the suites, gathers distinct paths
 * and passes each PHP file to CreatePhpUnitTestCases, which looks for test classes first and for
 * Pest calls only if that gave nothing and a subclass allows it. Results hold raw pointers into
 * the suite list and the parsed trees, both owned by the discoverer, so they must not outlive it.
 * Subclasses can replace how files are parsed and how class names are resolved, which widens what
 * the inheritance checks can see.
 */
#include "services/testdiscovery/TestCaseDiscoverer.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/SemanticSourceUnit.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <algorithm>
#include <unordered_set>

namespace quorvale::php::testadapter::phpunit {

namespace {

namespace ast = syntax::ast;
using syntax::PhpMemberAttributes;
using syntax::QualifiedName;

// Folds ASCII letters only, in line with the IgnoreAsciiCase helpers used below; a letter such as
// u'É' stays as it is.
char16_t Lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string Lowered(std::u16string_view text) {
    std::u16string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

using text::ContainsIgnoreAsciiCase;
using text::EndsWithIgnoreAsciiCase;
using text::EqualsIgnoreAsciiCase;
using text::StartsWithIgnoreAsciiCase;

std::u16string Text(const syntax::Name& name) { return name.Value().ToU16String(); }

// Accepts null, because dynamic_cast of a null pointer gives null. Callers can therefore pass an
// absent base class straight in and get no name back.
std::optional<QualifiedName> NameOf(const ast::LangElement* reference) {
    const auto* type = dynamic_cast<const ast::TypeRef*>(reference);
    return type ? type->QualifiedName() : std::nullopt;
}

bool IsPublicConcrete(PhpMemberAttributes modifiers) noexcept {
    const auto bits = static_cast<int16_t>(modifiers);
    return (bits & 3) == 0 && (bits & static_cast<int16_t>(PhpMemberAttributes::Abstract)) == 0;
}

bool HasModifier(PhpMemberAttributes modifiers, PhpMemberAttributes flag) noexcept {
    return (static_cast<int16_t>(modifiers) & static_cast<int16_t>(flag)) != 0;
}

const QualifiedName& TestAttribute() {
    static const QualifiedName name = QualifiedName::Parse(u"PHPUnit\\Framework\\Attributes\\Test", true);
    return name;
}

/// An attribute class of PHPUnit's attribute namespace: its simple name.
std::optional<std::u16string> PhpUnitAttributeName(const ast::AttributeElement& attribute) {
    const std::optional<QualifiedName> name = NameOf(attribute.ClassType());
    if (!name)
        return std::nullopt;
    static const std::u16string_view parts[] = {u"PHPUnit", u"Framework", u"Attributes"};
    const std::span<const syntax::Name> namespaces = name->Namespaces();
    if (namespaces.size() != std::size(parts))
        return std::nullopt;
    for (std::size_t i = 0; i < namespaces.size(); ++i)
        if (!(namespaces[i] == parts[i]))
            return std::nullopt;
    return Text(name->Name());
}

template <class F>
void ForEachAttribute(const ast::LangElement& element, F&& visit) {
    for (const ast::AttributeGroup* group : ast::AstExtensions::GetAttributes(element))
        for (const ast::AttributeElement* attribute : group->Attributes())
            visit(*attribute);
}

template <class F>
void ForEachTag(const ast::LangElement& element, F&& visit) {
    const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(&element);
    // The entries form a linked list. An element without a doc comment starts the loop at null and
    // visits nothing, and entries that are not tags are passed over.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::CommonTag*>(entry))
            visit(*tag);
}

// Visibility and abstractness are checked first, so neither a name nor a marker can make a private
// or abstract method a test. After that one sign is enough: a name starting with "test" in any
// case ("test" alone and "Testify" both count), a test tag, a tag spelled exactly "scenario", or
// the Test attribute.
bool IsTestMethod(const ast::MethodDecl& method) {
    if (!IsPublicConcrete(method.Modifiers()))
        return false;
    const std::u16string name = Text(method.Name());
    if (name.size() > 3 && StartsWithIgnoreAsciiCase(name, u"test"))
        return true;
    bool tagged = false;
    ForEachTag(method, [&](const doccomments::CommonTag& tag) {
        tagged = tagged || dynamic_cast<const doccomments::TestTag*>(&tag) ||
                 (dynamic_cast<const doccomments::UnknownTag*>(&tag) && tag.Name().ToU16String() == u"scenario");
    });
    ForEachAttribute(method, [&](const ast::AttributeElement& attribute) {
        const std::optional<QualifiedName> resolved = NameOf(attribute.ClassType());
        tagged = tagged || (resolved && *resolved == TestAttribute());
    });
    return tagged;
}

// Keeps the order of first appearance. The comparison is exact, so "Slow" and "slow" stay two
// groups.
void AddOnce(std::vector<std::u16string>& groups, std::u16string group) {
    if (std::find(groups.begin(), groups.end(), group) == groups.end())
        groups.push_back(std::move(group));
}

/// The named type declarations of the file's top level and of its
/// namespaces, in source order.
std::vector<const ast::TypeDecl*> TopLevelTypes(const ast::GlobalCode& root) {
    std::vector<const ast::TypeDecl*> types;
    // The lambda receives itself as `self` because it cannot name itself while being defined. It
    // descends only into namespace bodies, so a class declared inside an `if` or a function is not
    // listed.
    auto take = [&](std::span<ast::Statement* const> statements, auto& self) -> void {
        for (const ast::Statement* statement : statements) {
            if (const auto* type = dynamic_cast<const ast::NamedTypeDecl*>(statement))
                types.push_back(type);
            else if (const auto* space = dynamic_cast<const ast::NamespaceDecl*>(statement); space && space->Body())
                self(space->Body()->Statements(), self);
        }
    };
    take(root.Statements(), take);
    return types;
}

// Climbs to the outermost element. The result is null when that is not a file's global code, and
// PathOf and LineOf then fall back to an empty path and to 0.
const ast::GlobalCode* RootOf(const ast::LangElement& element) {
    const ast::LangElement* at = &element;
    while (at->ContainingElement())
        at = at->ContainingElement();
    return dynamic_cast<const ast::GlobalCode*>(at);
}

std::u16string PathOf(const ast::LangElement& element) {
    const ast::GlobalCode* root = RootOf(element);
    const syntax::SourceUnit* unit = root ? root->SourceUnit() : nullptr;
    return unit ? std::u16string(unit->FilePath()) : std::u16string();
}

/// The direct calls of a scope, not looking into functions, closures and
/// classes, whose own calls are theirs.
class ScopeCalls final : public syntax::TreeVisitor {
public:
    std::vector<ast::DirectFcnCall*> Calls;

    // Records the call and then goes on into its children. In `it('adds', ...)->group('math')` the
    // outer call is `group`, and the `it` call is found only by descending from it.
    void VisitDirectFcnCall(ast::DirectFcnCall& x) override {
        Calls.push_back(&x);
        TreeVisitor::VisitDirectFcnCall(x);
    }
    // The empty bodies stop the walk. A `describe` closure is entered only when SelectPestTests
    // recurses into it, which is how its tests get their prefix and are not also listed without
    // one.
    void VisitLambdaFunctionExpr(ast::LambdaFunctionExpr&) override {}
    void VisitFunctionDecl(ast::FunctionDecl&) override {}
    void VisitTypeDecl(ast::TypeDecl&) override {}
    void VisitNamedTypeDecl(ast::NamedTypeDecl&) override {}
};

// Finds the argument by position or by parameter name. The result is null both for an absent
// argument and for one that is not a plain string literal, so a name built by concatenation or
// taken from a constant is not picked up.
const ast::StringLiteral* StringArgument(std::span<const ast::ActualParam> arguments, int32_t position,
                                         std::u16string_view name) {
    return dynamic_cast<const ast::StringLiteral*>(syntax::SyntaxFacts::GetParamExpr(arguments, position, name));
}

} // namespace

// `files` is kept by reference and must outlive the discoverer. The check reads `path_` because
// the parameter has already been moved from.
TestCaseDiscoverer::TestCaseDiscoverer(std::u16string phpunitXmlPath, const ITestFiles& files)
    : path_(std::move(phpunitXmlPath)), files_(files) {
    if (path_.empty())
        throw ArgumentException("phpunitXmlPath", "A PHPUnit configuration path is needed.");
}

TestCaseDiscoverer::~TestCaseDiscoverer() = default;

bool TestCaseDiscoverer::IsDist() const noexcept { return path_.ends_with(u".dist"); }

// Parsed once and shared by all discoverers. The names are stored fully qualified, so a name must
// be brought to that form before it is compared with them.
const std::vector<QualifiedName>& TestCaseDiscoverer::TestBaseTypes() {
    static const std::vector<QualifiedName> names = {
        QualifiedName::Parse(u"PHPUnit\\Framework\\TestCase", true),
        QualifiedName::Parse(u"PHPUnit_Framework_Test", true),
        QualifiedName::Parse(u"PHPUnit\\Framework\\Test", true),
    };
    return names;
}

// Replaces `suites_`, and the TestSuites pointers in earlier results point into the old list, so
// those results must not be used after a second call. A ".dist" configuration whose named
// bootstrap file does not exist yields no tests, though Suites() is filled by then.
std::vector<PhpUnitTestCase> TestCaseDiscoverer::EnumerateTests() {
    std::optional<std::u16string> bootstrap;
    suites_ = PhpUnitParser::GetTestSuites(path_, bootstrap, files_);
    std::vector<PhpUnitTestCase> tests;
    if (IsDist() && bootstrap && !files_.FileExists(*bootstrap))
        return tests;

    // Paths compare exactly: two files differing in case are two files here.
    std::vector<std::u16string> paths;
    std::unordered_set<std::u16string> collected;
    // Several suites or overlapping folders can name the same file. Only the first mention counts,
    // so the file is parsed once and keeps its earliest place.
    auto collect = [&](std::u16string path) {
        if (collected.insert(path).second)
            paths.push_back(std::move(path));
    };
    for (const PhpUnitTestSuite& suite : suites_) {
        for (const std::u16string& file : suite.Files)
            collect(file);
        for (const TestSuiteDirectory& directory : suite.Directories) {
            // Each folder once by what it is, so a link back to an ancestor
            // (or to a folder already walked) ends there.
            std::vector<ITestFiles::FolderIdentity> seen;
            std::vector<std::u16string> stack{directory.Path};
            while (!stack.empty()) {
                const std::u16string folder = std::move(stack.back());
                stack.pop_back();
                const auto identity = files_.Identify(folder);
                if (!identity || std::find(seen.begin(), seen.end(), *identity) != seen.end())
                    continue;
                seen.push_back(*identity);
                std::vector<ITestFiles::Entry> entries = files_.List(folder);
                // Sorting makes the order of tests independent of the order in which the file
                // system lists entries.
                std::sort(entries.begin(), entries.end(),
                          [](const auto& a, const auto& b) { return a.Name < b.Name; });
                std::vector<std::u16string> folders;
                for (const ITestFiles::Entry& entry : entries) {
                    std::u16string path = folder + u"/" + entry.Name;
                    if (entry.IsFolder)
                        folders.push_back(std::move(path));
                    else if (entry.IsFile && EndsWithIgnoreAsciiCase(entry.Name, u".php") &&
                             (directory.Prefix.empty() || StartsWithIgnoreAsciiCase(entry.Name, directory.Prefix)) &&
                             EndsWithIgnoreAsciiCase(path, directory.Suffix))
                        collect(std::move(path));
                }
                // The stack pops from its end, so subfolders go on in reverse: for "a" and "b",
                // "b" is pushed first and "a" is walked next, with everything below it, before
                // "b".
                stack.insert(stack.end(), folders.rbegin(), folders.rend());
            }
        }
    }
    for (const std::u16string& path : paths)
        if (path.size() > 3 && EndsWithIgnoreAsciiCase(path, u".php")) {
            std::vector<PhpUnitTestCase> found = CreatePhpUnitTestCases(path);
            tests.insert(tests.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    return tests;
}

std::vector<PhpUnitTestCase> TestCaseDiscoverer::CreatePhpUnitTestCases(const std::u16string& path) {
    if (path.empty())
        throw ArgumentException("sourcepath", "A test file path is needed.");
    std::vector<PhpUnitTestCase> tests;
    std::optional<ParsedFile> file = ParseSourceFile(path);
    if (!file || !file->Root)
        return tests;
    // The test cases point at nodes of this tree, so its owner is kept as long as the discoverer.
    // Each successful parse adds another tree, even for a path parsed before.
    kept_.push_back(file->Owner);
    std::vector<const PhpUnitTestSuite*> suites;
    // With a single suite every file is taken as belonging to it, without a path check. Otherwise
    // the path is matched against each suite. Before EnumerateTests has run, the list is empty.
    if (suites_.size() == 1)
        suites.push_back(&suites_.front());
    else
        suites = PhpUnitParser::FindTestSuites(path, suites_);
    for (const ast::TypeDecl* type : TopLevelTypes(*file->Root))
        GetTestCases(*type, path, suites, tests);
    // The condition is that no test was found, not that no class exists: a file whose test class
    // has no test methods is still searched for Pest calls.
    if (tests.empty() && FindsPestTests())
        SelectPestTests(*file->Root, path, suites, u"", tests);
    return tests;
}

std::optional<TestCaseDiscoverer::ParsedFile> TestCaseDiscoverer::ParseSourceFile(const std::u16string& path) {
    if (!files_.FileExists(path))
        return std::nullopt;
    std::string bytes = files_.ReadBytes(path);
    // Removes a UTF-8 byte order mark before decoding. Left in, it would become a character ahead
    // of the opening tag and shift every source position by one.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    controlflow::analysis::errors::ErrorSink errors;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(text::Utf8ToUtf16(bytes), path, &errors, unit, factory,
                                  syntax::LanguageFeatures::PhpLevel84);
    // Syntax errors are gathered in the sink but do not end discovery. Only a unit left without a
    // tree does, so a file with errors can still yield tests.
    unit->Parse(*factory, errors);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    // The factory is needed for both parsing and finalizing, so it is released only after both are
    // done.
    factory.reset();
    if (!unit->Ast())
        return std::nullopt;
    std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
    std::shared_ptr<const nodes::GlobalCodeNode> tree = nodes::GlobalCodeNode::GetNode(shared);
    if (!tree)
        return std::nullopt;
    ParsedFile parsed;
    // Root must be taken before `tree` is moved into Owner, since the moved-from pointer is null.
    parsed.Root = &tree->Root();
    parsed.Owner = std::move(tree);
    return parsed;
}

// With this default, IsTestClass sees only the names written on the class itself and GetTestCases
// only its own methods. An override that finds declarations extends both to the ancestors.
const ast::TypeDecl* TestCaseDiscoverer::ResolveClass(const QualifiedName&) { return nullptr; }

// The class must be concrete and its name must end in "test" in any case. A direct base whose
// simple name contains "test" is then enough without resolving it: `FooTest extends
// DatabaseTestCase` passes. Other classes need one of TestBaseTypes among their ancestors or
// interfaces.
bool TestCaseDiscoverer::IsTestClass(const ast::TypeDecl& type) {
    if (HasModifier(type.MemberAttributes(), PhpMemberAttributes::Abstract))
        return false;
    const QualifiedName own = type.QualifiedName();
    const std::u16string simple = Text(own.Name());
    if (simple.size() <= 3 || !EndsWithIgnoreAsciiCase(simple, u"test"))
        return false;
    const std::vector<QualifiedName>& bases = TestBaseTypes();
    auto isBase = [&](const QualifiedName& name) {
        return std::find(bases.begin(), bases.end(), name.WithFullyQualified(true)) != bases.end();
    };
    if (const std::optional<QualifiedName> base = NameOf(type.BaseClass()))
        if (ContainsIgnoreAsciiCase(Text(base->Name()), u"test") || isBase(*base))
            return true;

    // The whole ancestry: each name once, through the declarations at hand.
    std::vector<QualifiedName> names{own};
    // `names` is both the work list and the record of what was seen. It grows inside the loop, so
    // it is walked by index, as push_back may invalidate iterators. Adding each name once also
    // ends the loop on circular inheritance. A name that cannot be resolved stays in the list and
    // can still match a base type.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ast::TypeDecl* declaration = i == 0 ? &type : ResolveClass(names[i]);
        if (!declaration)
            continue;
        auto add = [&](const ast::LangElement* reference) {
            std::optional<QualifiedName> name = NameOf(reference);
            if (name && std::find(names.begin(), names.end(), *name) == names.end())
                names.push_back(std::move(*name));
        };
        add(declaration->BaseClass());
        for (const ast::TypeRef* interface : declaration->Interfaces())
            add(interface);
    }
    return std::any_of(names.begin(), names.end(), isBase);
}

void TestCaseDiscoverer::GetTestCases(const ast::TypeDecl& type, const std::u16string& path,
                                      const std::vector<const PhpUnitTestSuite*>& suites,
                                      std::vector<PhpUnitTestCase>& into) {
    if (!IsTestClass(type))
        return;
    // The class's own methods, then its ancestors': a method a class
    // overrides is its test once, at the most derived declaration.
    std::unordered_set<std::u16string> names;
    std::vector<const ast::TypeDecl*> visited;
    // Stops at a base that cannot be resolved or at a declaration already visited, so a class that
    // inherits from itself through others does not loop forever.
    for (const ast::TypeDecl* at = &type; at && std::find(visited.begin(), visited.end(), at) == visited.end();) {
        visited.push_back(at);
        for (const ast::TypeMemberDecl* member : at->Members()) {
            const auto* method = dynamic_cast<const ast::MethodDecl*>(member);
            // The name is recorded before the method is judged, and this order matters: an
            // override that is not a test itself still hides the ancestor's test of that name.
            // Names are lowered because PHP method names ignore case, so `testFoo` overrides
            // `TESTFOO`.
            if (!method || !names.insert(Lowered(Text(method->Name()))).second || !IsTestMethod(*method))
                continue;
            PhpUnitTestCase test;
            test.MethodName = Text(method->Name());
            test.Method = method;
            // An inherited test is reported under the class being examined, while its file and
            // line are those of the ancestor that declares the method.
            test.Container = &type;
            test.TestSuites = suites;
            PHPUnitGroups::GetGroups(*method, test.Groups);
            test.FileName = at == &type ? path : PathOf(*method);
            test.Line = LineOf(*method);
            into.push_back(std::move(test));
        }
        const std::optional<QualifiedName> base = NameOf(at->BaseClass());
        at = base ? ResolveClass(*base) : nullptr;
    }
}

int32_t TestCaseDiscoverer::LineOf(const ast::LangElement& element) {
    const ast::GlobalCode* root = RootOf(element);
    const auto* unit = root ? dynamic_cast<const nodes::SemanticSourceUnit*>(root->SourceUnit()) : nullptr;
    int32_t line = 0;
    return unit && unit->LineBreaks().TryGetLineAtPosition(element.Span().Start(), line) ? line + 1 : 0;
}

// Builds a class name from the path relative to the configuration's folder. With the configuration
// at /app/phpunit.xml, /app/tests/Unit/Math.php becomes `tests\Unit\Math`. A file outside that
// folder has no class name.
std::optional<QualifiedName> TestCaseDiscoverer::PestClassName(const std::u16string& path) const {
    const std::u16string folder = PhpUnitParser::Combine(PhpUnitParser::FolderOf(path_), u".");
    // The character after the folder must be a separator; otherwise /app2/a.php would count as
    // lying below /app.
    if (path.size() <= folder.size() + 1 || !StartsWithIgnoreAsciiCase(path, folder) ||
        (path[folder.size()] != u'/' && path[folder.size()] != u'\\'))
        return std::nullopt;
    std::u16string relative = path.substr(folder.size() + 1);
    // Only a dot in the last path part starts an extension. In "v1.2/Math" the last dot is
    // followed by a separator, so nothing is cut.
    if (const std::size_t dot = relative.find_last_of(u'.');
        dot != std::u16string::npos && relative.find_first_of(u"/\\", dot) == std::u16string::npos)
        relative.erase(dot);
    std::replace(relative.begin(), relative.end(), u'/', u'\\');
    return QualifiedName::Parse(relative, true);
}

void TestCaseDiscoverer::SelectPestTests(const ast::LangElement& scope, const std::u16string& path,
                                         const std::vector<const PhpUnitTestSuite*>& suites,
                                         std::u16string_view prefix, std::vector<PhpUnitTestCase>& into) {
    ScopeCalls calls;
    calls.VisitElement(const_cast<ast::LangElement*>(&scope));
    for (ast::DirectFcnCall* call : calls.Calls) {
        // `$x->it('a')` is a method call and has nothing to do with Pest's global functions, so
        // calls on a member are passed over.
        if (call->IsMemberOf() || dynamic_cast<ast::DirectFcnCall::CloneFcnCall*>(call))
            continue;
        // Uses the name as written in the source, before namespace translation, so a plain `it`
        // inside a namespace is recognized and a qualified name is not. A lone placeholder
        // argument, as in `it(...)`, describes no test and is skipped too.
        const QualifiedName written = call->FullName().UntranslatedName();
        const std::span<const ast::ActualParam> arguments = call->CallSignature().Parameters();
        if (!written.IsSimpleName() || !call->CallSignature().Span().IsValid() ||
            (arguments.size() == 1 && arguments[0].IsPlaceholder()))
            continue;
        const std::u16string name = Text(written.Name());
        if (EqualsIgnoreAsciiCase(name, u"it") || EqualsIgnoreAsciiCase(name, u"test")) {
            const ast::StringLiteral* description = StringArgument(arguments, 0, u"description");
            if (!description)
                continue;
            const ast::Expression* body = syntax::SyntaxFacts::GetParamExpr(arguments, 1, u"closure");
            const auto* closure = dynamic_cast<const ast::LambdaFunctionExpr*>(body);
            // A second argument that is present but not a closure rules the call out; a missing
            // one leaves both pointers null and goes on to the next check.
            if (!closure && body)
                continue;
            // A test without a closure is pending only when more is called on
            // it; alone as a statement it is no test.
            if (!closure && !dynamic_cast<const ast::DirectFcnCall*>(call->ContainingElement()))
                continue;
            PhpUnitTestCase test;
            // Inside `describe('Math', ...)`, `it('adds')` is named "`Math` → it adds" and
            // `test('adds')` is named "`Math` → adds".
            test.MethodName = std::u16string(prefix) + (EqualsIgnoreAsciiCase(name, u"it") ? u"it " : u"") +
                              description->ToString();
            test.FileName = path;
            test.Method = closure;
            test.TestSuites = suites;
            test.ClassName = PestClassName(path);
            PHPUnitGroups::GetGroups(*call, test.Groups);
            test.Line = LineOf(*call);
            into.push_back(std::move(test));
        } else if (EqualsIgnoreAsciiCase(name, u"describe") && arguments.size() >= 2) {
            const ast::StringLiteral* description = StringArgument(arguments, 0, u"description");
            const auto* closure = dynamic_cast<const ast::LambdaFunctionExpr*>(
                syntax::SyntaxFacts::GetParamExpr(arguments, 1, u"tests"));
            if (!description || !closure || !closure->Body())
                continue;
            // The inner prefix replaces the outer: nested blocks do not add up.
            const std::u16string inner = u"`" + description->ToString() + u"` \u2192 ";
            // Passes the closure's body, not the closure, because ScopeCalls does not enter
            // closures. Tests of the block are added at the point where the `describe` call is
            // reached.
            SelectPestTests(*closure->Body(), path, suites, inner, into);
        }
    }
}

// Appends to what `groups` already holds: first attributes, then doc tags, then the same for the
// containing type.
void PHPUnitGroups::GetGroups(const ast::LangElement& element, std::vector<std::u16string>& groups) {
    ForEachAttribute(element, [&](const ast::AttributeElement& attribute) {
        const std::optional<std::u16string> name = PhpUnitAttributeName(attribute);
        if (!name)
            return;
        if (EqualsIgnoreAsciiCase(*name, u"Group")) {
            if (const ast::StringLiteral* group =
                    StringArgument(attribute.CallSignature().Parameters(), 0, u"name"))
                AddOnce(groups, group->ToString());
        } else if (EqualsIgnoreAsciiCase(*name, u"Small") || EqualsIgnoreAsciiCase(*name, u"Medium") ||
                   EqualsIgnoreAsciiCase(*name, u"Large")) {
            // The size is stored in lower case, so a `Small` attribute and a `@small` tag give a
            // single group. Names from `Group` keep their case.
            AddOnce(groups, Lowered(*name));
        }
    });
    ForEachTag(element, [&](const doccomments::CommonTag& tag) {
        if (dynamic_cast<const doccomments::GroupTag*>(&tag)) {
            std::u16string text = tag.Text().ToU16String();
            const std::size_t start = text.find_first_not_of(u" \t");
            const std::size_t end = text.find_last_not_of(u" \t\r\n");
            // Keeps the text between the outer blanks: for " slow " start is 1 and end is 4, so
            // four characters, "slow", are taken. Text of only spaces and tabs adds nothing.
            if (start != std::u16string::npos)
                AddOnce(groups, text.substr(start, end - start + 1));
        } else if (dynamic_cast<const doccomments::UnknownTag*>(&tag)) {
            const std::u16string name = Lowered(tag.Name().ToU16String());
            if (name == u"small" || name == u"medium" || name == u"large")
                AddOnce(groups, name);
        }
    });
    // Recursion goes up one level only: a method or call takes in its containing type, and a type
    // goes no further.
    if (!dynamic_cast<const ast::TypeDecl*>(&element))
        if (const ast::TypeDecl* type = element.ContainingType())
            GetGroups(*type, groups);
}

} // namespace quorvale::php::testadapter::phpunit
