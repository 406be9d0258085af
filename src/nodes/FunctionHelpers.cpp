#include "nodes/FunctionHelpers.h"

#include "nodes/NodeHelpers.h"
#include "nodes/StringExtension.h"
#include "syntax/PhpMemberAttributes.h"
#include "types/PHPDoc.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TypeHintValue.h"

#include <array>
#include <cstddef>
#include <memory>

namespace quorvale::php::nodes {

namespace {

using controlflow::typeref::TypeRefContext;
using controlflow::typeref::helpers::TypeHelpers;
using ::php::kestrune::language::nodes::StringExtension;
using typeref::TypeRefMask;
using Props = TypeRefContext::ToStringProperties;

/// Inferred masks of headers and parameters share these options.
Props InferredProps(bool showStructure, const syntax::NamingContext* naming, int32_t nameStyle) {
    Props props;
    props.AnonymousAsObject = true;
    props.PlainArrays = !showStructure;
    props.ShowStructure = showStructure;
    props.NullStyle = 2;
    props.NamingContext = naming;
    props.NameStyle = static_cast<uint8_t>(nameStyle);
    return props;
}

bool HasDeclaredType(const TypeHintValue& hint) {
    return hint.TypeHint() != nullptr || !hint.TypeText().IsEmpty();
}

std::u16string DeclaredTypeText(const TypeHintValue& hint, const typeref::ICallSiteContext* callSite,
                                bool showStructure, const syntax::NamingContext* naming, int32_t nameStyle) {
    return TypeHelpers::ToString(hint, nullptr, callSite, !showStructure, showStructure, naming, nameStyle)
        .value_or(std::u16string());
}

const ITypeNode* DeclaringTypeNode(const tables::ITableTypeMember& member) {
    const tables::ITableType* type = member.MemberOf();
    return type ? type->AsTypeNode() : nullptr;
}

} // namespace

std::u16string FunctionHelpers::HeaderString(const IFunctionNode& function, const HeaderOptions& options) {
    std::u16string text;
    text.reserve(96);
    const tables::ITableTypeMember* member = function.AsTypeMember();
    if (options.ModifierMask != 0 && member) {
        const int32_t all = static_cast<int32_t>(member->MemberAttributes());
        const int32_t masked = all & options.ModifierMask;
        if ((masked & 3) == 1)
            text += u"private ";
        else if ((masked & 3) == 2)
            text += u"protected ";
        else if (options.ShowPublic && (all & 3) == 0)
            text += u"public ";
        if (masked & 0x40)
            text += u"final ";
        if (masked & 0x20) {
            const ITypeNode* declaring = DeclaringTypeNode(*member);
            if (!declaring || !declaring->IsInterface())
                text += u"abstract ";
        }
        if (masked & 8)
            text += u"static ";
    }
    if (options.IncludeKeyword)
        text += u"function ";
    if (function.ReturnsByRef())
        text += u'&';
    if (options.TypePrefix && member && member->MemberOf()) {
        text += member->MemberOf()->QualifiedName().Name().View();
        if (options.IncludeTemplateArguments)
            if (const ITypeNode* declaring = DeclaringTypeNode(*member))
                TemplateArgString(text, declaring->TypeArguments(), options.Naming, options.CallSite);
        text += u"::";
    }
    if (options.IncludeName)
        text += function.Name().View();
    if (options.IncludeTemplateArguments)
        TemplateArgString(text, function.TypeArguments(), options.Naming, options.CallSite);

    text += u'(';
    const int32_t count = function.ParamsCount();
    const std::size_t listStart = text.size();
    // Where each parameter's text starts, to break the list in place; a
    // list longer than the inline room keeps its offsets on the heap.
    std::array<std::size_t, 24> inlineStarts{};
    std::vector<std::size_t> moreStarts;
    std::size_t written = 0;
    int32_t optionalSeen = 0;
    for (int32_t index = 0; index < count; ++index) {
        const text::SharedString name = function.GetParameterName(index);
        if (name.IsEmpty())
            continue;
        const text::SharedString initValue = function.GetParameterInitValue(index);
        if (!initValue.IsNull())
            ++optionalSeen;
        if (written > 0)
            text += u", ";
        if (written < inlineStarts.size())
            inlineStarts[written] = text.size();
        else
            moreStarts.push_back(text.size());
        ++written;
        if (options.BracketOptional && optionalSeen > 0)
            text += index > 0 ? u" [" : u"[";
        AppendParameter(function, text, index, options.ParameterTypes, options.IncludeDefaultValues,
                        options.ShowStructure, options.Naming, options.NameStyle, options.CallSite, nullptr, &name,
                        &initValue);
    }
    const std::size_t parametersLength = text.size() - listStart - (written > 0 ? 2 * (written - 1) : 0);
    const bool wrap = options.MaxWidth<SingleLine&& static_cast<int64_t>(listStart + parametersLength) +
                                       2 * static_cast<int64_t>(count)> static_cast<int64_t>(options.MaxWidth);
    if (wrap) {
        // From the last parameter back, so that earlier offsets stay valid.
        for (std::size_t i = written; i-- > 0;) {
            const std::size_t start = i < inlineStarts.size() ? inlineStarts[i] : moreStarts[i - inlineStarts.size()];
            if (i > 0)
                text.replace(start - 2, 2, u",\n    ");
            else
                text.insert(start, u"\n    ");
        }
        text += u"\r\n";
    }
    if (options.BracketOptional)
        text.append(static_cast<std::size_t>(optionalSeen), u']');
    text += u')';

    if (options.ReturnTypes != TypeHintSources::None && !(member && member->MemberName().IsConstructName())) {
        std::u16string returnType;
        const TypeHintValue declared = function.GetReturnType(options.ReturnTypes & ~TypeHintSources::Inferred);
        if (HasDeclaredType(declared)) {
            returnType =
                DeclaredTypeText(declared, options.CallSite, options.ShowStructure, options.Naming, options.NameStyle);
        } else if ((options.ReturnTypes & TypeHintSources::Inferred) != TypeHintSources::None) {
            if (function.ReturnsStatic()) {
                returnType = u"static";
            } else if ((static_cast<int32_t>(function.NoReturnFlags()) & 0x1c) != 0) {
                returnType = u"never";
            } else {
                TypeRefContext table;
                const TypeRefMask mask = function.GetReturnType(table, options.CallSite, typeref::AnalysisContext{});
                returnType =
                    table.ToString(mask, InferredProps(options.ShowStructure, options.Naming, options.NameStyle), 3);
            }
        }
        if (!returnType.empty()) {
            text += u": ";
            text += returnType;
        }
    }
    return text;
}

int32_t FunctionHelpers::ParameterString(const IFunctionNode& function, std::u16string& builder, int32_t index,
                                         TypeHintSources typeFlags, bool includeDefaultValue, bool showStructure,
                                         const syntax::NamingContext* naming, int32_t nameStyle,
                                         const typeref::ICallSiteContext* callSite, const TypeHintValue* typeSpec) {
    return AppendParameter(function, builder, index, typeFlags, includeDefaultValue, showStructure, naming, nameStyle,
                           callSite, typeSpec, nullptr, nullptr);
}

int32_t FunctionHelpers::AppendParameter(const IFunctionNode& function, std::u16string& builder, int32_t index,
                                         TypeHintSources typeFlags, bool includeDefaultValue, bool showStructure,
                                         const syntax::NamingContext* naming, int32_t nameStyle,
                                         const typeref::ICallSiteContext* callSite, const TypeHintValue* typeSpec,
                                         const text::SharedString* name, const text::SharedString* initValue) {
    const std::size_t start = builder.size();
    if (typeFlags != TypeHintSources::None) {
        std::u16string typeText;
        const TypeHintValue declared = typeSpec ? *typeSpec : function.GetParameterType(index, typeFlags);
        if (HasDeclaredType(declared)) {
            typeText = DeclaredTypeText(declared, callSite, showStructure, naming, nameStyle);
        } else if ((typeFlags & TypeHintSources::TypeHint) != TypeHintSources::None &&
                   (typeFlags & TypeHintSources::PhpDoc) != TypeHintSources::None) {
            TypeRefContext table;
            const TypeRefMask mask = function.GetExpectedParamType(table, index, callSite);
            if (mask.HasTypeBits() && !mask.IsMixed())
                typeText = table.ToString(mask, InferredProps(showStructure, naming, nameStyle), 3);
        }
        if (!typeText.empty()) {
            builder += typeText;
            builder += u' ';
        }
    }
    if (function.IsParamByRef(index))
        builder += u'&';
    if (function.IsParamVariadic(index) && function.ParamsCount() == index + 1)
        builder += u"...";
    builder += u'$';
    builder += name ? name->View() : function.GetParameterName(index).View();
    if (includeDefaultValue) {
        const text::SharedString value = initValue ? *initValue : function.GetParameterInitValue(index);
        if (!value.IsEmpty()) {
            builder += u" = ";
            builder += value.View();
        }
    }
    return static_cast<int32_t>(builder.size() - start);
}

void FunctionHelpers::TemplateArgString(std::u16string& builder, typeref::TypeAliasRefs templates,
                                        const syntax::NamingContext* naming,
                                        const typeref::ICallSiteContext* callSite) {
    if (templates.empty())
        return;
    const std::size_t start = builder.size();
    bool anyBound = false;
    std::unique_ptr<TypeRefContext> table;
    for (const auto& entry : templates) {
        if (!entry || !entry->IsTemplate())
            continue;
        builder += builder.size() == start ? u"<" : u", ";
        TypeRefMask mask;
        if (callSite) {
            if (!table)
                table = std::make_unique<TypeRefContext>();
            if (callSite->TryBindTemplateType(entry->Name(), *table, mask) && mask.HasTypeBits() && !mask.IsMixed()) {
                Props props;
                props.AnonymousAsObject = true;
                props.PlainArrays = true;
                props.ShowStructure = true;
                props.ShowEmptyString = true;
                props.NamingContext = naming;
                builder += table->ToString(mask, props, 3);
                anyBound = true;
                continue;
            }
        }
        builder += entry->Name().View();
    }
    if (!anyBound)
        builder.resize(start);
    else
        builder += u'>';
}

void FunctionHelpers::GenerateDocComment(const IFunctionNode& function, std::vector<std::u16string>& lines,
                                         std::u16string_view indent, const syntax::NamingContext* naming) {
    std::u16string open(indent);
    open += u"/**";
    lines.push_back(std::move(open));
    std::u16string prefix(indent);
    prefix += u" *";

    const text::SharedString summary = function.Summary();
    if (!StringExtension::IsBlank(summary.View()))
        NodeHelpers::GenerateDocCommentSummary(lines, prefix, u"", summary.View());
    NodeHelpers::GenerateDocComment(lines, function.TypeArguments());

    const int32_t count = function.ParamsCount();
    if (count != 0) {
        lines.push_back(prefix);
        Props props;
        props.AnonymousAsObject = true;
        props.ShowStructure = true;
        props.ShowEmptyString = true;
        props.NamingContext = naming;
        for (int32_t index = 0; index < count; ++index) {
            const text::SharedString name = function.GetParameterName(index);
            if (name.IsEmpty())
                continue;
            TypeRefContext table;
            const TypeRefMask mask = function.GetExpectedParamType(table, index, nullptr);
            std::u16string head = u" @param ";
            if (!mask.HasTypeBits())
                head += typeref::TypeRefMask::VoidTypeName;
            else if (mask.IsMixed())
                head += controlflow::PHPDoc::MixedTypeName;
            else
                head += table.ToString(mask, props, 3);
            head += u" $";
            head += name.View();
            NodeHelpers::GenerateDocCommentSummary(lines, prefix, head, function.GetParameterSummary(index).View());
        }
    }

    const TypeHintValue returnType = function.GetReturnType(TypeHintSources::TypeHint | TypeHintSources::PhpDoc);
    const text::SharedString returnSummary = function.ReturnSummary();
    if (HasDeclaredType(returnType) || !StringExtension::IsBlank(returnSummary.View())) {
        std::u16string head = u" @return ";
        head += TypeHelpers::ToString(returnType, nullptr, nullptr, false, true, naming, 0).value_or(std::u16string());
        NodeHelpers::GenerateDocCommentSummary(lines, prefix, head, returnSummary.View());
    }
    prefix += u'/';
    lines.push_back(std::move(prefix));
}

bool FunctionHelpers::IsOverrideable(const IFunctionNode* function) {
    if (!function)
        return false;
    if (const tables::ITableTypeMember* member = function->AsTypeMember()) {
        const int32_t attributes = static_cast<int32_t>(member->MemberAttributes());
        if ((attributes & 1) != 0 || (attributes & 0x40) != 0)
            return false;
    }
    const std::u16string_view name = function->Name().View();
    constexpr std::u16string_view destructor = u"__destruct";
    if (name.size() != destructor.size())
        return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != destructor[i])
            return true;
    }
    return false;
}

} // namespace quorvale::php::nodes
