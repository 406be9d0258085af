// Where a node is, what its summary says once "@inheritdoc" is filled in,
// whether it is a polyfill, and which classes a call site stands for.
#include "nodes/NodeHelpers.h"

#include "nodes/AstHelpers.h"
#include "nodes/BaseAstNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/ProjectExtension.h"
#include "nodes/StringExtension.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/SourceUnitMapping.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ITypeRef.h"
#include "types/MergedTableNode.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::nodes {

namespace {

using ::php::kestrune::language::nodes::StringExtension;

char16_t AsciiLower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Returns the index of the first match, or npos, folding ASCII letters alone. The length check and
// the loop bound keep at + i inside text.
std::size_t FindIgnoreCase(std::u16string_view text, std::u16string_view word) {
    if (word.size() > text.size())
        return std::u16string_view::npos;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && AsciiLower(text[at + i]) == AsciiLower(word[i]))
            ++i;
        if (i == word.size())
            return at;
    }
    return std::u16string_view::npos;
}

// A field is itself the member, while a function or constant may stand outside a type and is
// asked. Any other node, a type included, gives null.
const tables::ITableTypeMember* AsMember(const INode& node) {
    if (const IFunctionNode* function = node.AsFunction())
        return function->AsTypeMember();
    if (const IFieldNode* field = node.AsField())
        return field;
    if (const IConstantNode* constant = node.AsConstant())
        return constant->AsTypeMember();
    return nullptr;
}

bool TryGetOwnSummary(const INode* node, text::SharedString& summary) {
    const IHasSummary* has = node ? node->AsHasSummary() : nullptr;
    if (!has) {
        summary = {};
        return false;
    }
    return has->TryGetSummary(summary);
}

/// The summary the base declaration gives the same member (or the type
/// itself); false when it documents nothing of it.
bool TryTakeBaseSummary(const INode& node, const tables::ITableTypeMember* member, const tables::ITableType& base,
                        text::SharedString& taken) {
    const INode* documented = nullptr;
    if (const ITypeNode* type = node.AsType()) {
        // A type that is no interface does not take over the text of an interface it implements;
        // between interfaces it is allowed. Members are not limited so, and a method can be
        // documented by an interface's method.
        if (base.IsInterface() && !type->IsInterface())
            return false;
        documented = base.AsTypeNode();
    } else if (member && node.AsFunction()) {
        if (auto method = base.GetMethod(member->MemberName()))
            documented = method->AsFunctionNode();
    } else if (member && node.AsField()) {
        if (auto field = base.GetField(syntax::VariableName(member->MemberName().View())))
            documented = field->AsVariableNode();
    } else if (member && node.AsConstant()) {
        if (auto constant = base.GetConstant(member->MemberName().View()))
            documented = constant->AsConstantNode();
    }
    return documented && TryGetOwnSummary(documented, taken);
}

template <class T>
const controlflow::analysis::tables::IMergedTableNode<T>* AsMerged(const INode* node) {
    return dynamic_cast<const controlflow::analysis::tables::IMergedTableNode<T>*>(node);
}

/// For a merged declaration (a class, function or constant declared several
/// times): whether `answer` holds for one of its declarations, in order.
template <class Answer>
bool AnyMergedPart(const INode* node, Answer&& answer) {
    // The first part that satisfies answer ends the search. A cast that gave null counts as false,
    // so the three kinds are tried in turn and an unmerged node gives false.
    auto any = [&](const auto* merged, auto asNode) {
        if (merged)
            for (const auto& part : merged->Parts())
                if (part && answer(asNode(*part)))
                    return true;
        return false;
    };
    return any(AsMerged<tables::ITableType>(node),
               [](const tables::ITableType& part) -> const INode* { return part.AsTypeNode(); }) ||
           any(AsMerged<tables::ITableFunction>(node),
               [](const tables::ITableFunction& part) -> const INode* { return part.AsFunctionNode(); }) ||
           any(AsMerged<tables::ITableConstant>(node),
               [](const tables::ITableConstant& part) -> const INode* { return part.AsConstantNode(); });
}

/// Declared under `if (!…_exists(name))`, and one of the project's
/// references already knows `declares`.
template <class Declaration, class IsPolyfillCondition, class Declares>
bool IsPolyfillOf(const BaseAstNode& node, const Declaration& declaration, IsPolyfillCondition&& condition,
                  Declares&& declares) {
    // An unconditional declaration is dismissed before the condition is resolved, and the
    // references are asked last. All the tests must hold: conditional, a condition of the right
    // form, a project, and a reference that declares the name.
    if (!declaration.IsConditional())
        return false;
    syntax::ast::Expression* test = nullptr;
    if (!AstHelpers::TryResolveDeclarationCondition(&declaration, test) || !condition(test))
        return false;
    const syntax::ast::GlobalCode* root = node.GlobalCode();
    const project::IProject* project = AstHelpers::GetProject(root ? root->ContainingSourceUnit() : nullptr);
    if (!project)
        return false;
    for (const auto& reference : project->References())
        if (reference && declares(*reference))
            return true;
    return false;
}

} // namespace

bool NodeHelpers::TryGetPosition(const BaseAstNode* node, int32_t& line, int32_t& column) {
    line = 0;
    column = 0;
    if (!node)
        return false;
    const syntax::ast::GlobalCode* root = node->GlobalCode();
    return SourceUnitMapping::TryGetPosition(node->Span(), root ? root->ContainingSourceUnit() : nullptr, line, column);
}

bool NodeHelpers::TryGetFilePath(const INode* node, text::SharedString& path) {
    path = {};
    if (!node)
        return false;
    // A node that offers this interface is settled here: without an element or source unit it
    // fails, and its merged parts are not tried.
    if (const INodeWithElement* withElement = node->AsNodeWithElement()) {
        const syntax::ast::LangElement* element = withElement->Element();
        const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr;
        if (!unit)
            return false;
        path = text::SharedString::Make(unit->FilePath());
        return true;
    }
    // Recurses into the parts and stops at the first with a file. Each call clears path first, so
    // a part that fails leaves nothing behind.
    return AnyMergedPart(node, [&](const INode* part) { return TryGetFilePath(part, path); });
}

bool NodeHelpers::TryGetNodeSpan(const INode* node, std::shared_ptr<const INodeSpan>& span) {
    span = nullptr;
    if (!node)
        return false;
    if (const INodeWithSpan* withSpan = node->AsNodeWithSpan()) {
        span = withSpan->NodeSpan();
        return span != nullptr;
    }
    return AnyMergedPart(node, [&](const INode* part) { return TryGetNodeSpan(part, span); });
}

bool NodeHelpers::TryResolveSummary(const INode* node, const project::IProject* project, text::SharedString& summary) {
    if (!node)
        throw ArgumentNullException("node");
    return TryResolveSummary(node, project ? project->Tables() : nullptr, summary);
}

bool NodeHelpers::TryResolveSummary(const INode* node, const std::shared_ptr<const tables::ITables>& tables,
                                    text::SharedString& summary) {
    if (!node)
        throw ArgumentNullException("node");
    // Kept as the result for each exit that finds no base text; summary then holds the node's own
    // text, or the empty string once the blank test below has replaced it.
    const bool own = TryGetOwnSummary(node, summary);
    const tables::ITableTypeMember* member = AsMember(*node);
    // The value 1 in these bits is what ConstructNodeHeader prints as private. Such a member is
    // not inherited, so no base type is searched for it.
    if (member && (static_cast<int32_t>(member->MemberAttributes()) & 3) == 1)
        return own;

    // The place the base summary goes: all of a blank summary, else the
    // first "@inheritdoc" with the braces around it.
    std::u16string_view text = summary.View();
    std::size_t placeStart = 0, placeEnd = 0;
    // With text empty and the place still 0 to 0, the base summary becomes the whole result. The
    // view is dropped before summary is replaced because it points into summary's storage.
    if (StringExtension::IsBlank(text)) {
        text = {};
        summary = text::SharedString::EmptyString();
    } else {
        constexpr std::u16string_view tag = u"@inheritdoc";
        const std::size_t at = FindIgnoreCase(text, tag);
        if (at == std::u16string_view::npos)
            return own;
        placeStart = at;
        placeEnd = at + tag.size();
        std::size_t before = placeStart;
        while (before > 0 && text::IsWhiteSpace(text[before - 1]))
            --before;
        std::size_t after = placeEnd;
        while (after < text.size() && text::IsWhiteSpace(text[after]))
            ++after;
        // Both braces must be there, with only white space between them and the tag; otherwise the
        // place stays the tag alone. In "See {@inheritdoc}." the tag spans 5 to 16 and the place
        // widens to 4 to 17, so the base text "Adds two numbers" gives "See Adds two numbers.".
        if (before > 0 && text[before - 1] == u'{' && after < text.size() && text[after] == u'}') {
            placeStart = before - 1;
            placeEnd = after + 1;
        }
    }
    if (!tables)
        return own;
    // The walk needs a type to start from: the owner of a member, or the type node itself. A
    // function outside a type has neither and keeps its own summary.
    const syntax::QualifiedName* declaring = nullptr;
    if (member) {
        if (member->MemberOf())
            declaring = &member->MemberOf()->QualifiedName();
    } else if (const ITypeNode* type = node->AsType()) {
        declaring = &type->QualifiedName();
    }
    if (!declaring || declaring->Name().Value().IsEmpty())
        return own;

    // Held for the whole walk, since start and the enumerator refer to the graph.
    const std::shared_ptr<controlflow::ClassRefGraph> graph = controlflow::ClassRefGraph::Get(tables);
    controlflow::ClassRefNode& start = (*graph)[*declaring];
    controlflow::ClassRefGraph::BaseTypesEnumerator walk(*graph, start);
    while (walk.MoveNext()) {
        const auto& base = walk.Current()->Declaration();
        if (!base)
            continue;
        text::SharedString taken;
        if (!TryTakeBaseSummary(*node, member, *base, taken))
            continue;
        const std::u16string_view s = taken.View();
        // A base that is empty or only repeats the tag has nothing to give, so the walk goes on to
        // a further one.
        if (s.empty() || s == u"@inheritdoc" || s == u"{@inheritdoc}")
            continue;
        // Built in a separate string because text views summary, which is assigned only
        // afterwards. The pieces are the text before the place, the base summary and the text
        // after it.
        std::u16string resolved(text.substr(0, placeStart));
        resolved += s;
        resolved += text.substr(placeEnd);
        summary = text::SharedString::Make(resolved);
        return true;
    }
    return own;
}

bool NodeHelpers::IsPolyfill(const FunctionNode& function) {
    // References are asked for the declared name alone, without namespace.
    const syntax::QualifiedName name{syntax::Name(function.QualifiedName().Name())};
    // The condition is matched against the full name, while the references are asked for the short
    // one: for App\foo the condition is checked with App\foo and the lookup uses foo.
    return IsPolyfillOf(
        function, function.Declaration(),
        [&](const syntax::ast::Expression* test) {
            return AstHelpers::IsFunctionPolyfillCondition(test, function.QualifiedName());
        },
        [&](const project::IReference& reference) { return reference.GetFunction(name) != nullptr; });
}

bool NodeHelpers::IsPolyfill(const TypeNode& type) {
    // Unlike for functions, the condition and the lookup both use the full qualified name.
    return IsPolyfillOf(
        type, type.Declaration(),
        [&](const syntax::ast::Expression* test) {
            return AstHelpers::IsClassPolyfillCondition(test, type.QualifiedName());
        },
        [&](const project::IReference& reference) { return reference.GetClass(type.QualifiedName()) != nullptr; });
}

bool NodeHelpers::IsIgnored(const FunctionNode& function) {
    // The flag is tested first, so a function that carries it skips the search of the references.
    return (function.Kind() & NodeKind::IsIgnored) != NodeKind::Unknown || IsPolyfill(function);
}

bool NodeHelpers::IsIgnored(const TypeNode& type) {
    return (type.Kind() & NodeKind::IsIgnored) != NodeKind::Unknown || IsPolyfill(type);
}

std::vector<syntax::QualifiedName> NodeHelpers::GetCallingTypeNames(const typeref::ICallSiteContext* callSite) {
    if (!callSite)
        return {};
    // A name given by the call site itself wins and is the only result; the type mask is read only
    // when there is none.
    if (const typeref::ICallSiteContext2* richer = callSite->AsCallSiteContext2())
        if (std::optional<syntax::QualifiedName> name = richer->GetCallingTypeName())
            return {std::move(*name)};
    controlflow::typeref::TypeRefContext table;
    const typeref::TypeRefMask mask = callSite->GetCallingTypeRef(table, {});
    std::vector<syntax::QualifiedName> names;
    if (!mask.HasTypeBits() || mask.IsMixed())
        return names;
    // The object bits less the primitive ones select the class types. The mask must be read
    // through the same local table that GetCallingTypeRef received.
    for (const auto& type : table.GetTypes(mask, table.ObjectsMask() & ~table.PrimitivesMask()))
        names.push_back(type.QualifiedName());
    return names;
}

} // namespace quorvale::php::nodes
