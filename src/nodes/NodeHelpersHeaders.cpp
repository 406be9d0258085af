// The header texts of nodes and the lines of generated doc comments.
#include "nodes/NodeHelpers.h"

#include "nodes/AstHelpers.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/NameHelpers.h"
#include "nodes/StringExtension.h"
#include "nodes/TraitHelpers.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ConstantValue.h"

namespace quorvale::php::nodes {

namespace {

using controlflow::typeref::TypeRefContext;
using ::php::kestrune::language::nodes::StringExtension;

/// The member's declaring type's simple name and "::".
void AppendMemberOf(std::u16string& text, const tables::ITableTypeMember* member) {
    // A null member or one without a declaring type adds nothing, so callers pass the pointer
    // unchecked.
    if (member && member->MemberOf()) {
        text += member->MemberOf()->QualifiedName().Name().View();
        text += u"::";
    }
}

} // namespace

std::optional<std::u16string> NodeHelpers::ConstructNodeHeader(const INode& node, bool includeTemplateArguments,
                                                               const syntax::NamingContext* naming,
                                                               const typeref::ICallSiteContext* callSite) {
    // Each later branch fills text and, for a variable or constant, perhaps value; the tail joins
    // them with " = ". Types and functions return their finished header at once and never reach
    // that tail. The order of the tests decides for a node that answers to more than one As call.
    std::u16string text;
    std::optional<std::u16string> value;
    if (const ITypeNode* type = node.AsType()) {
        std::u16string header =
            TraitHelpers::HeaderString(*type, true, true, includeTemplateArguments, naming, callSite);
        // An empty header counts as none, so the caller gets nullopt rather than an empty string.
        if (header.empty())
            return std::nullopt;
        return header;
    } else if (const IFunctionNode* function = node.AsFunction()) {
        FunctionHelpers::HeaderOptions options;
        options.IncludeTemplateArguments = includeTemplateArguments;
        options.MaxWidth = 60;
        options.Naming = naming;
        options.CallSite = callSite;
        return FunctionHelpers::HeaderString(*function, options);
    } else if (const IVariableNode* variable = node.AsVariable()) {
        const text::SharedString keyword = variable->VariableKeyword();
        // A variable reads as (keyword) type Owner::$name, and each piece before the dollar sign
        // may be absent.
        if (!keyword.IsEmpty()) {
            text += u'(';
            text += keyword.View();
            text += u") ";
        }
        // The mask has meaning only with the table that GetExpectedType was given, so this local
        // table must also be the one that prints it.
        TypeRefContext table;
        const typeref::TypeRefMask mask = variable->GetExpectedType(table, callSite, 0);
        if (mask.HasTypeBits() && !mask.IsMixed()) {
            TypeRefContext::ToStringProperties props;
            props.AnonymousAsObject = true;
            props.ShowStructure = true;
            props.NamingContext = naming;
            props.NameStyle = 1;
            text += table.ToString(mask, props, 3);
            text += u' ';
        }
        const tables::ITableField* field = variable->AsTableField();
        AppendMemberOf(text, field);
        text += u'$';
        text += node.Name().View();
        // Among variables, only named arguments show an initial value. A null text means there is
        // none, while an empty one still prints " = ".
        if ((node.Kind() & NodeKind::NamedArgument) != NodeKind::Unknown)
            if (const text::SharedString initial = variable->InitialValue(); !initial.IsNull())
                value = initial.ToU16String();
    } else if (const IConstantNode* constant = node.AsConstant()) {
        const tables::ITableTypeMember* member = constant->AsTypeMember();
        if (member) {
            const int32_t attributes = static_cast<int32_t>(member->MemberAttributes());
            // Zero in the low two bits prints no modifier. Bit 1 decides between the two words, so
            // 0x42 gives "protected final ".
            if ((attributes & 3) != 0) {
                text += (attributes & 1) ? u"private " : u"protected ";
                if (attributes & 0x40)
                    text += u"final ";
            }
        }
        text += node.AsEnumCase() ? u"case " : u"const ";
        if (const text::SharedString known = constant->KnownType(); !known.IsEmpty()) {
            text += NameHelpers::ShortenNames(known.View(), naming, true, true, true, nullptr, 0);
            text += u' ';
        }
        // Where the type shortens to int, the owner is Foo, the name BAR and the known value 5, a
        // public constant ends up as "const int Foo::BAR = 5".
        AppendMemberOf(text, member);
        text += node.Name().View();
        // A value that can be evaluated wins over the text in KnownValue; with neither, the header
        // ends at the name.
        tables::ConstantValue constantValue;
        if (constant->TryGetValue(constantValue))
            value = AstHelpers::ValueToString(constantValue);
        else if (const text::SharedString known = constant->KnownValue(); !known.IsNull())
            value = known.ToU16String();
    } else if (const IKeywordNode* keyword = node.AsKeyword()) {
        if (StringExtension::IsBlank(keyword->Summary().View()))
            return std::nullopt;
        text += u"keyword ";
        text += node.Name().View();
    } else if ((node.Kind() & NodeKind::TypeMask) == NodeKind::Namespace) {
        text += u"namespace ";
        text += node.Name().View();
    } else if ((node.Kind() & NodeKind::TypeMask) == NodeKind::Label) {
        text += u"label ";
        text += node.Name().View();
    } else {
        return std::nullopt;
    }
    if (value) {
        // The header must stay on one line, so the value stops at its first line break: "a\nb"
        // becomes "a ...".
        const std::size_t cut = value->find_first_of(u"\r\n");
        if (cut != std::u16string::npos) {
            value->resize(cut);
            *value += u" ...";
        }
        text += u" = ";
        text += *value;
    }
    return text;
}

void NodeHelpers::GenerateDocComment(std::vector<std::u16string>& lines, typeref::TypeAliasRefs entries) {
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        std::u16string line;
        const auto* alias = dynamic_cast<const typeref::TypeAliasRef::TypeRef*>(entry.get());
        // An entry that is no alias fails the cast and counts as a template parameter, so alias is
        // non-null in the branches below.
        if (!alias || alias->IsTemplate()) {
            line = u" * @template ";
            line += entry->Name().View();
        } else if (alias->IsImported()) {
            line = u" * @phpstan-import-type ";
            line += alias->ImportedAliasName().View();
            line += u" from ";
            line += alias->ImportedFrom().ToString();
            line += u" as ";
            line += entry->Name().View();
        } else {
            line = u" * @phpstan-type ";
            line += entry->Name().View();
            line += u' ';
            line += alias->TypeSpec().Text();
        }
        lines.push_back(std::move(line));
    }
}

void NodeHelpers::GenerateDocCommentSummary(std::vector<std::u16string>& lines, std::u16string_view prefix,
                                            std::u16string_view head, std::u16string_view summary) {
    // A head without a summary, or a summary without a head, still goes on.
    if (StringExtension::IsBlank(head) && StringExtension::IsBlank(summary))
        return;
    summary = StringExtension::Trim(summary);
    // Holds the head for the first line and then as many spaces, so later lines start in the same
    // column: with prefix " * " and head "@param", "One" and "Two" give " * @param One" and " *
    // Two".
    std::u16string indentedHead(head);
    StringExtension::SplitLinesEnumerator split(summary);
    bool first = true;
    while (split.MoveNext()) {
        std::u16string text(prefix);
        text += indentedHead;
        const std::u16string_view line = StringExtension::TrimEnd(split.Current());
        // A line that is empty after trimming gets no separating space, yet still yields its
        // prefix and head or indent.
        if (!line.empty()) {
            text += u' ';
            // A "*/" inside the text would end the comment early.
            std::size_t start = 0;
            // The slash of each pair is written as a backslash. With the pair at index 1 of a
            // four-unit line, units 0 and 3 are copied around the new pair, and start moves to 3.
            for (std::size_t at = line.find(u"*/"); at != std::u16string_view::npos; at = line.find(u"*/", start)) {
                text += line.substr(start, at - start);
                text += u"*\\";
                start = at + 2;
            }
            text += line.substr(start);
        }
        lines.push_back(std::move(text));
        if (first) {
            indentedHead.assign(head.size(), u' ');
            first = false;
        }
    }
}

} // namespace quorvale::php::nodes
