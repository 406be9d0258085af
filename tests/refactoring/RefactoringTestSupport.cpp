/*
 * Turns PHP snippets into parsed project files and turns node information back into short text
 * that tests can compare. ParseWithCaret removes the caret mark, remembers its offset, creates a
 * project and adds the snippet, which is parsed and registered there. Describe joins the output of
 * KindText and ScopeText with the element's name, types and source text. Offsets count UTF-16
 * units in the code without the mark, so Describe and ScopeText need that same code.
 */
#include "RefactoringTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <mutex>
#include <stdexcept>

namespace quorvale::php::refactoring::testing {

using namespace syntax::ast;
using ::quorvale::languageserver::protocol::NodeKind;

// A test may dispose the project itself; the check prevents a second Dispose.
TestProject::~TestProject() {
    if (!IsDisposed())
        Dispose();
}

std::shared_ptr<TestProject> TestProject::Create() {
    // The flow analysis and semantic hooks are set up for the whole process, so call_once runs
    // this a single time even if several threads create projects.
    static std::once_flag installed;
    std::call_once(installed, [] {
        controlflow::analysis::FlowAnalysis::Install();
        library::InstallSemanticModelHooks();
    });
    // The project has to be owned by a shared_ptr, because Add calls shared_from_this, which
    // throws otherwise.
    return std::make_shared<TestProject>(Token{});
}

std::shared_ptr<const nodes::GlobalCodeNode> TestProject::Add(std::u16string path, std::u16string code,
                                                              syntax::LanguageFeatures features) {
    // Errors gathered here do not fail the call by themselves; only a missing syntax tree does,
    // further down.
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, std::move(path), &sink, unit, factory, features);
    unit->Parse(*factory, sink);
    nodes::AstHelpers::FinalizeSourceUnitProperties(
        *unit, std::static_pointer_cast<const nodes::project::IProject>(shared_from_this()), factory.get());
    if (!unit->Ast())
        throw std::runtime_error("the snippet does not parse");
    // Ownership moves from unit to shared here, so unit is null afterwards.
    std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
    auto node = nodes::GlobalCodeNode::GetNode(shared);
    // Registers the parsed file with the project; code is still needed here, which is why only the
    // path was moved.
    UpdateNode(node, std::u16string_view(code), nodes::project::ContainerUpdateFlags::None);
    return node;
}

CaretFile ParseWithCaret(std::u16string_view snippet, std::u16string path) {
    CaretFile file;
    file.Code = std::u16string(snippet);
    // Finds the first mark only; a further one would stay in the code.
    const std::size_t at = file.Code.find(CaretMark);
    if (at == std::u16string::npos)
        throw std::invalid_argument("the snippet has no caret");
    // After the erase, the same offset points at the character that followed the mark: for a mark
    // between a and b it is 1, the position of b in "ab".
    file.Code.erase(at, 1);
    file.Caret = static_cast<int32_t>(at);
    file.Project = TestProject::Create();
    file.File = file.Project->Add(std::move(path), file.Code);
    return file;
}

std::string KindText(NodeKind kind) {
    const auto bits = static_cast<int32_t>(kind);
    // Modifier bits are split off so that the switch sees the bare kind. For 520 | 32768 = 33288
    // the rest is 520, giving "Method+Private".
    const int32_t modifiers = bits & (32768 | 65536 | 131072 | 262144);
    std::string text;
    switch (bits & ~modifiers) {
    case 0:
        text = "Unknown";
        break;
    case 1:
        text = "GlobalVariable";
        break;
    case 2:
        text = "LocalVariable";
        break;
    case 4:
        text = "ThisVariable";
        break;
    case 8:
        text = "Function";
        break;
    case 16:
        text = "Type";
        break;
    case 32:
        text = "Constant";
        break;
    case 128:
        text = "Label";
        break;
    case 256:
        text = "Keyword";
        break;
    // Member kinds are a base kind plus 512: 514 is 512 + 2, 520 is 512 + 8 and 544 is 512 + 32.
    // The combined 552 holds both 8 and 32.
    case 514:
        text = "Field";
        break;
    case 520:
        text = "Method";
        break;
    case 544:
        text = "ClassConstant";
        break;
    case 552:
        text = "Method|ClassConstant";
        break;
    // An unlisted combination appears as its number, so a mismatch still shows the value.
    default:
        text = std::to_string(bits & ~modifiers);
    }
    if (modifiers & 32768)
        text += "+Private";
    if (modifiers & 65536)
        text += "+Alias";
    if (modifiers & 131072)
        text += "+SimpleName";
    if (modifiers & 262144)
        text += "+Template";
    return text;
}

namespace {

int32_t LineOf(std::u16string_view code, int32_t offset) {
    int32_t line = 1;
    for (int32_t i = 0; i < offset && i < static_cast<int32_t>(code.size()); ++i)
        if (code[static_cast<std::size_t>(i)] == u'\n')
            ++line;
    return line;
}

std::string At(const char* keyword, const LangElement& element, std::u16string_view code) {
    return std::string(keyword) + "@" + std::to_string(LineOf(code, element.Span().Start()));
}

} // namespace

// The first matching cast decides the text. Scopes without a name, such as closures and loops, are
// told apart by their starting line, as in closure@3. A null scope gives an empty text, which
// Describe leaves out.
std::string ScopeText(const LangElement* scope, std::u16string_view code) {
    if (!scope)
        return "";
    if (auto* function = NodeCast<FunctionDecl>(scope))
        return "function " + text::Utf16ToUtf8(function->Name().Name().View());
    if (auto* method = NodeCast<MethodDecl>(scope))
        return "method " + text::Utf16ToUtf8(method->Name().View());
    if (NodeCast<ArrowFunctionExpr>(scope))
        return At("fn", *scope, code);
    if (NodeCast<LambdaFunctionExpr>(scope))
        return At("closure", *scope, code);
    if (NodeCast<PropertyHookDecl>(scope))
        return "hook";
    if (auto* type = NodeCast<TypeDecl>(scope))
        return "class " + text::Utf16ToUtf8(type->QualifiedName().ToString());
    if (auto* ns = NodeCast<NamespaceDecl>(scope))
        return "namespace " + text::Utf16ToUtf8(ns->QualifiedName().QualifiedName().NamespacePhpName());
    if (NodeCast<GlobalCode>(scope))
        return "file";
    if (NodeCast<SwitchStmt>(scope))
        return At("switch", *scope, code);
    if (NodeCast<ForeachStmt>(scope))
        return At("foreach", *scope, code);
    if (NodeCast<ForStmt>(scope))
        return At("for", *scope, code);
    if (NodeCast<WhileStmt>(scope))
        return At("while", *scope, code);
    if (NodeCast<IfStmt>(scope))
        return At("if", *scope, code);
    if (NodeCast<TryStmt>(scope))
        return At("try", *scope, code);
    return "other";
}

std::string Describe(const implementation::NodeInfo* info, std::u16string_view code) {
    if (!info)
        return "(none)";
    // A missing name prints as empty quotes, the same as an empty name.
    std::string text = KindText(info->NodeKind()) + " '" + text::Utf16ToUtf8(info->ElementName().value_or(u"")) + "'";
    std::string types;
    for (const syntax::QualifiedName& name : info->TypeNameList())
        types += (types.empty() ? "" : ",") + text::Utf16ToUtf8(name.ToString());
    text += " [" + types + "]";
    const std::string scope = ScopeText(info->Scope(), code);
    if (!scope.empty())
        text += " in " + scope;
    // An invalid span is tested first, since its offsets must not reach substr. A span ending
    // beyond the code, say 5 to 8 in a text of 7 units, prints as (outside).
    const syntax::Span span = info->ElementSpan();
    if (!span.IsValid())
        text += " at (invalid)";
    else if (span.End() <= static_cast<int32_t>(code.size()))
        text += " at '" +
                text::Utf16ToUtf8(
                    code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()))) +
                "'";
    else
        text += " at (outside)";
    return text;
}

} // namespace quorvale::php::refactoring::testing
