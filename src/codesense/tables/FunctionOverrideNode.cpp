#include "codesense/tables/FunctionOverrideNode.h"

#include "codesense/tables/DeclarableType.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

#include <string>

namespace quorvale::php::codesense::tables {

FunctionOverrideNode::FunctionOverrideNode(std::shared_ptr<const nodes::IFunctionNode> function, CaretContext context,
                                           syntax::LanguageFeatures level)
    : ForwardedFunctionNode(std::move(function)), context_(std::move(context)), level_(level) {}

text::SharedString FunctionOverrideNode::Replacement() const {
    DeclarableTypeScope scope;
    scope.Target = context_.Context.Naming;
    scope.Level = level_;
    if (const nodes::tables::ITableTypeMember* member = Function()->AsTypeMember()) {
        if (const nodes::tables::ITableType* owner = member->MemberOf()) {
            scope.Self = owner->QualifiedName();
            if (owner->BaseClassName().HasValue())
                scope.Parent = owner->BaseClassName().QualifiedName();
        }
    }
    const bool documentedOnly = Function()->AsFromDocComment() != nullptr;

    // A parent returning by reference needs an override that does too.
    std::u16string text(Function()->ReturnsByRef() ? u"&" : u"");
    text.append(Function()->Name().View());
    text += u'(';
    bool first = true;
    for (int32_t index = 0, count = Function()->ParamsCount(); index < count; ++index) {
        const text::SharedString name = Function()->GetParameterName(index);
        if (name.IsEmpty())
            continue;
        if (!first)
            text += u", ";
        first = false;
        std::optional<std::u16string> type = DeclarableType::FromNative(
            Function()->GetParameterType(index, nodes::TypeHintSources::TypeHint), false, scope);
        if (!type && documentedOnly) {
            controlflow::typeref::TypeRefContext table;
            type = DeclarableType::FromMask(table, Function()->GetExpectedParamType(table, index, nullptr), scope);
        }
        if (type)
            text.append(*type).append(u" ");
        if (Function()->IsParamByRef(index))
            text += u'&';
        if (Function()->IsParamVariadic(index))
            text += u"...";
        text.append(u"$").append(name.View());
        // An optional parameter must stay optional; a default that reflection
        // could not show ("<default>") is written as null, like an empty one.
        if (const text::SharedString value = Function()->GetParameterInitValue(index); !value.IsNull())
            text.append(u" = ").append(value.IsEmpty() || value.View() == u"<default>" ? std::u16string_view(u"null")
                                                                                       : value.View());
    }
    text += u')';
    if (std::optional<std::u16string> result =
            DeclarableType::FromNative(Function()->GetReturnType(nodes::TypeHintSources::TypeHint), true, scope))
        text.append(u": ").append(*result);
    return text::SharedString::Make(text);
}

} // namespace quorvale::php::codesense::tables
