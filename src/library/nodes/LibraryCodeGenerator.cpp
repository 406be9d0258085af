#include "library/nodes/LibraryCodeGenerator.h"

#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryFieldNode.h"
#include "library/nodes/LibraryFunctionNodeBase.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/resources/Texts.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/NameHelpers.h"
#include "nodes/NodeHelpers.h"
#include "nodes/StringExtension.h"
#include "nodes/TraitHelpers.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/CultureCompare.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

#include <algorithm>
#include <span>

namespace quorvale::php::library {

namespace {

using Lines = LibraryCodeGenerator::Lines;
using ::php::kestrune::language::nodes::StringExtension;
using text::SharedString;

bool IsTarget(const BaseLibraryNode& node, const nodes::INode* target) noexcept {
    return target && target == static_cast<const nodes::INode*>(&node);
}

void MarkDeclarationLine(const BaseLibraryNode& node, const Lines& lines, const nodes::INode* target, int32_t& line) {
    if (IsTarget(node, target))
        line = static_cast<int32_t>(lines.size());
}

const nodes::ITypeNode* OwningType(const BaseLibraryNode& node) noexcept {
    return node.Parent() ? node.Parent()->AsType() : nullptr;
}

/// `text` with every "*/" written "*\", so that it cannot end the comment it
/// stands in.
void AppendCommentText(std::u16string& out, std::u16string_view text) {
    std::size_t start = 0;
    for (std::size_t at = text.find(u"*/"); at != std::u16string_view::npos; at = text.find(u"*/", start)) {
        out.append(text.substr(start, at - start));
        out.append(u"*\\");
        start = at + 2;
    }
    out.append(text.substr(start));
}

/// A book's type text for a doc comment written inside `naming`. Books name
/// classes in full without the leading "\", so the text is read outside any
/// namespace and only written shortened in the type's one (reading it in the
/// namespace would move every class into it).
std::u16string BookTypeText(std::u16string_view text, const syntax::NamingContext* naming,
                            const nodes::typeref::ITypeContext* typeContext) {
    using controlflow::typeref::TypeRefContext;
    if (controlflow::NameUtils::IsEmpty(naming) || controlflow::PHPDoc::IsKnownType(text))
        return nodes::NameHelpers::ShortenNames(text, naming, true, true, true, typeContext, 0);
    if (text.find(u'&') != std::u16string_view::npos) {
        // Each side of an intersection on its own, as masks hold no intersections.
        std::u16string result;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find(u'&', start), text.size());
            if (end > start) {
                if (!result.empty())
                    result += u'&';
                result += BookTypeText(text.substr(start, end - start), naming, typeContext);
            }
            start = end + 1;
        }
        return result;
    }
    TypeRefContext table;
    const nodes::typeref::TypeRefMask mask = controlflow::typeref::TypeRefMaskParser::GetTypeMask(
        table, text, nullptr, typeContext ? typeContext : &controlflow::typeref::TypeContextExtensions::EmptyGlobal());
    if (!mask.HasTypeBits())
        return {};
    TypeRefContext::ToStringProperties props;
    props.ShowStructure = true;
    props.NullStyle = 2;
    props.NamingContext = naming;
    return table.ToString(mask, props, 3);
}

/// The doc comment of a constant or property: only when the node has a
/// summary (an empty one too) or a type text.
void WriteVariableDocComment(Lines& lines, const BaseLibraryNode& node, const SharedString& typeText,
                             const syntax::NamingContext* naming, const nodes::typeref::ITypeContext* typeContext) {
    SharedString summary;
    const bool hasSummary = node.TryGetSummary(summary);
    if (!hasSummary && typeText.IsNull())
        return;
    lines.emplace_back(u"/**");
    if (hasSummary) {
        StringExtension::SplitLinesEnumerator split(summary.View());
        while (split.MoveNext()) {
            std::u16string text(u" * ");
            AppendCommentText(text, text::TrimWhiteSpace(split.Current()));
            lines.push_back(std::move(text));
        }
    }
    if (!typeText.IsNull()) {
        std::u16string text(u" * @var ");
        AppendCommentText(text, BookTypeText(typeText.View(), naming, typeContext));
        lines.push_back(std::move(text));
    }
    lines.emplace_back(u" */");
}

/// The trait-use statements printed in the type's naming context, one
/// statement (and the doc comment of its "@use" tags) per line group.
void WriteTraitUses(Lines& lines, const LibraryTypeNode& type, const syntax::NamingContext* naming) {
    const std::span<const syntax::ast::TraitsUse* const> uses = type.TraitUses();
    if (uses.empty())
        return;
    // The printer only reads the statements.
    std::vector<syntax::ast::TraitsUse*> statements;
    statements.reserve(uses.size());
    for (const syntax::ast::TraitsUse* use : uses)
        statements.push_back(const_cast<syntax::ast::TraitsUse*>(use));
    const std::u16string code = syntax::printer::CodeGeneratorExtensions::GenerateCode(
        statements,
        [](const php::ast::docblock::IDocEntry& entry) {
            return dynamic_cast<const doccomments::UseTag*>(&entry) != nullptr;
        },
        naming);
    if (code.empty())
        return;
    lines.emplace_back();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = code.find(u'\n', start);
        std::u16string text(u"\t");
        text.append(code, start, end == std::u16string::npos ? std::u16string::npos : end - start);
        lines.push_back(std::move(text));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
}

/// "namespace A\B;" and an empty line for a name in a namespace.
void WriteNamespaceLine(Lines& lines, const syntax::QualifiedName& name) {
    if (name.Namespaces().empty())
        return;
    std::u16string text(u"namespace ");
    text += name.NamespacePhpName();
    text += u';';
    lines.push_back(std::move(text));
    lines.emplace_back();
}

/// A global declaration whose name has a namespace part: written after a
/// namespace line under its simple name, since "const A\B" or "function
/// A\b()" is no PHP.
bool IsNamespacedGlobal(const BaseLibraryNode& node, const syntax::QualifiedName& name) noexcept {
    return !OwningType(node) && !name.Namespaces().empty();
}

/// PHP's reflection writes "<default>" for a default it cannot show, and
/// books keep that text; it is no PHP, so the header leaves it out as it
/// leaves out a default that is not spelled out.
void RemoveUnknownDefaults(std::u16string& header) {
    constexpr std::u16string_view unknown = u" = <default>";
    for (std::size_t at = header.find(unknown); at != std::u16string::npos; at = header.find(unknown, at)) {
        const std::size_t end = at + unknown.size();
        if (end < header.size() && (header[end] == u',' || header[end] == u')'))
            header.erase(at, unknown.size());
        else
            at = end;
    }
}

template <class Node>
std::vector<const BaseLibraryNode*> LibraryDeclarations(const nodes::NodeList<Node>& members) {
    std::vector<const BaseLibraryNode*> declarations;
    declarations.reserve(members.size());
    for (const auto& member : members)
        if (const auto* declaration = dynamic_cast<const BaseLibraryNode*>(member.get()))
            declarations.push_back(declaration);
    return declarations;
}

} // namespace

std::shared_ptr<const syntax::NamingContext> LibraryCodeGenerator::NamingContextOf(const BaseLibraryNode& node) {
    if (const nodes::ITypeNode* type = node.AsType())
        return controlflow::NameUtils::CreateNamingContext(type);
    if (const nodes::ITypeNode* owner = OwningType(node))
        return controlflow::NameUtils::CreateNamingContext(owner);
    // A global declaration in a namespace is written inside it.
    return controlflow::NameUtils::CreateNamingContext(node.AsNodeWithQualifiedName());
}

void LibraryCodeGenerator::GenerateConstant(const LibraryConstantNode& constant, Lines& lines,
                                            const nodes::INode* target, int32_t& line) {
    const std::shared_ptr<const syntax::NamingContext> naming = NamingContextOf(constant);
    const bool namespaced = IsNamespacedGlobal(constant, constant.QualifiedName());
    if (namespaced)
        WriteNamespaceLine(lines, constant.QualifiedName());
    WriteVariableDocComment(lines, constant, constant.KnownType(), naming.get(), OwningType(constant));
    MarkDeclarationLine(constant, lines, target, line);
    std::u16string text(u"const ");
    text += namespaced ? constant.QualifiedName().Name().View() : constant.Name().View();
    text += u" = ";
    // An empty value would leave "= ;", which no PHP reads.
    const SharedString value = constant.KnownValue();
    if (value.IsEmpty())
        text += u"_ /* value is not documented */";
    else
        text += value.View();
    text += u';';
    lines.push_back(std::move(text));
}

void LibraryCodeGenerator::GenerateField(const LibraryFieldNode& field, Lines& lines, const nodes::INode* target,
                                         int32_t& line) {
    const std::shared_ptr<const syntax::NamingContext> naming = NamingContextOf(field);
    WriteVariableDocComment(lines, field, field.TypeText(), naming.get(), OwningType(field));
    MarkDeclarationLine(field, lines, target, line);
    const syntax::PhpMemberAttributes attributes = field.MemberAttributes();
    std::u16string text;
    if (text::HasFlag(attributes, syntax::PhpMemberAttributes::ReadOnly))
        text += u"readonly ";
    if (text::HasFlag(attributes, syntax::PhpMemberAttributes::Private))
        text += u"private";
    else if (text::HasFlag(attributes, syntax::PhpMemberAttributes::Protected))
        text += u"protected";
    else
        text += u"public";
    text += u" $";
    text += field.Name().View();
    if (const SharedString value = field.InitialValue(); !value.IsEmpty()) {
        text += u" = ";
        text += value.View();
    }
    text += u';';
    lines.push_back(std::move(text));
}

std::u16string LibraryCodeGenerator::RoutineHeader(const nodes::IFunctionNode& routine,
                                                   const syntax::NamingContext* naming) {
    using syntax::PhpMemberAttributes;
    nodes::FunctionHelpers::HeaderOptions options;
    options.ParameterTypes = nodes::TypeHintSources::TypeHint;
    options.ReturnTypes = nodes::TypeHintSources::TypeHint;
    options.ModifierMask =
        static_cast<uint16_t>(PhpMemberAttributes::Private | PhpMemberAttributes::Protected |
                              PhpMemberAttributes::Final | PhpMemberAttributes::Abstract | PhpMemberAttributes::Static);
    options.Naming = naming;
    // A function in a namespace is written inside it, under its simple name.
    const syntax::QualifiedName& name = routine.QualifiedName();
    const bool simpleName = !routine.AsTypeMember() && !name.Namespaces().empty();
    options.IncludeName = !simpleName;
    std::u16string header = nodes::FunctionHelpers::HeaderString(routine, options);
    if (const std::size_t open = header.find(u'('); simpleName && open != std::u16string::npos)
        header.insert(open, name.Name().View());
    RemoveUnknownDefaults(header);
    return header;
}

void LibraryCodeGenerator::GenerateRoutine(const LibraryFunctionNodeBase& routine, Lines& lines,
                                           const nodes::INode* target, int32_t& line) {
    const std::shared_ptr<const syntax::NamingContext> naming = NamingContextOf(routine);
    if (IsNamespacedGlobal(routine, routine.QualifiedName()))
        WriteNamespaceLine(lines, routine.QualifiedName());
    nodes::FunctionHelpers::GenerateDocComment(routine, lines, u"", naming.get());
    MarkDeclarationLine(routine, lines, target, line);
    std::u16string text = RoutineHeader(routine, naming.get());
    bool bodiless = false;
    if (const nodes::tables::ITableTypeMember* member = routine.AsTypeMember()) {
        const nodes::tables::ITableType* owner = member->MemberOf();
        bodiless = (owner && owner->IsInterface()) ||
                   text::HasFlag(member->MemberAttributes(), syntax::PhpMemberAttributes::Abstract);
    }
    if (bodiless) {
        text += u';';
    } else {
        text += u" { ";
        text += resources::Texts::Autogenerated_UnknownFuncBody().View();
        text += u" }";
    }
    lines.push_back(std::move(text));
}

void LibraryCodeGenerator::GenerateType(const LibraryTypeNode& type, Lines& lines, const nodes::INode* target,
                                        int32_t& line) {
    const std::shared_ptr<const syntax::NamingContext> naming = NamingContextOf(type);
    WriteNamespaceLine(lines, type.QualifiedName());

    lines.emplace_back(u"/**");
    nodes::NodeHelpers::GenerateDocCommentSummary(lines, u" *", u"", type.Summary().View());
    nodes::NodeHelpers::GenerateDocComment(lines, type.TypeArguments());
    for (const nodes::typeref::QualifiedNameSpec& implemented : type.Implements())
        if (!implemented.Written().IsEmpty()) {
            std::u16string text(u" * @implements ");
            AppendCommentText(text, implemented.Written().Text());
            lines.push_back(std::move(text));
        }
    lines.emplace_back(u" */");

    MarkDeclarationLine(type, lines, target, line);
    lines.push_back(nodes::TraitHelpers::HeaderString(type, false, true, false, naming.get(), nullptr));
    lines.emplace_back(u"{");
    WriteTraitUses(lines, type, naming.get());
    GenerateCodeOfMembers(lines, u"Constants", LibraryDeclarations(type.GetConstants(nodes::MemberQueryFlags::All)),
                          target, line);
    GenerateCodeOfMembers(lines, u"Properties", LibraryDeclarations(type.GetFields(nodes::MemberQueryFlags::All)),
                          target, line);
    GenerateCodeOfMembers(lines, u"Functions", LibraryDeclarations(type.GetMethods(nodes::MemberQueryFlags::All)),
                          target, line);
    lines.emplace_back(u"}");
}

void LibraryCodeGenerator::GenerateCodeOfMembers(Lines& lines, std::u16string_view region,
                                                 std::vector<const BaseLibraryNode*> members,
                                                 const nodes::INode* target, int32_t& line) {
    if (members.empty())
        return;
    // Names are kept alive by the nodes while the region is sorted.
    std::vector<std::pair<SharedString, const BaseLibraryNode*>> sorted;
    sorted.reserve(members.size());
    for (const BaseLibraryNode* member : members)
        sorted.emplace_back(member->Name(), member);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return text::CompareInvariantIgnoreCase(a.first.View(), b.first.View()) < 0;
    });

    const std::size_t regionStart = lines.size();
    if (lines.empty() || lines.back() != u"{")
        lines.emplace_back();
    std::u16string open(u"#region ");
    open += region;
    lines.push_back(std::move(open));
    for (const auto& [name, member] : sorted) {
        lines.emplace_back();
        member->GenerateCode(lines, target, line);
    }
    lines.emplace_back();
    lines.emplace_back(u"#endregion");
    for (std::size_t i = regionStart; i < lines.size(); ++i)
        if (!lines[i].empty())
            lines[i].insert(lines[i].begin(), u'\t');
}

} // namespace quorvale::php::library
