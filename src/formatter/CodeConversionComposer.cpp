/*
 * Passes tokens on with two changes: true, false and null get the configured letter case, and a
 * comma is added after the last item of an array, call or parameter list when text with a line
 * break follows. The end of an item is read from the scope: the element on top at the previous
 * token must be the last entry of the list that is on top now. previousScope_ carries that element
 * between calls, so it must be updated only after the test.
 */
#include "formatter/CodeConversionComposer.h"

#include "formatter/helpers/NewLinesUtils.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Unicode.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using settings::Casing;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Span;
using syntax::Tokens;
using visitor::DummyDeclHeader;
using visitor::ScopeEntry;

namespace {

bool IsWord(std::u16string_view text, std::u16string_view word) {
    return text::EqualsIgnoreAsciiCase(text, word);
}

const Expression* LastArgument(std::span<const ActualParam> arguments) {
    return arguments.empty() ? nullptr : arguments.back().Expression();
}

} // namespace

// A casing other than Keep and Uppercase gives lower case. The replacements are string literals,
// while Keep and any other word return the view passed in.
std::u16string_view CodeConversionComposer::ApplyCasing(std::u16string_view text, Casing casing) {
    if (casing == Casing::Keep)
        return text;
    bool upper = casing == Casing::Uppercase;
    if (IsWord(text, u"true"))
        return upper ? u"TRUE" : u"true";
    if (IsWord(text, u"false"))
        return upper ? u"FALSE" : u"false";
    if (IsWord(text, u"null"))
        return upper ? u"NULL" : u"null";
    return text;
}

bool CodeConversionComposer::WasLastItem(const ScopeEntry& d) {
    const LangElement* previous = previousScope_.Element;
    if (!previous)
        return false;
    auto on = [&](const settings::FormatSettingDefinition<bool>& setting) {
        return FormatSettingExtensions2::GetSettingValue(*settings_, setting);
    };
    // A trailing comma in the source leaves an empty last entry, whose value cannot equal the
    // element just left, so no second comma is added.
    if (auto* array = NodeCast<ArrayEx>(d.Element); array && !array->Items().empty() &&
                                                    array->Items().back().Value() == previous &&
                                                    on(KnownSettings::AddCommaAfterLastArrayElement))
        return true;
    if (previous->AsExpression()) {
        const Expression* last = nullptr;
        if (auto* call = NodeCast<FunctionCall>(d.Element))
            last = LastArgument(call->CallSignature().Parameters());
        else if (auto* creation = NodeCast<NewEx>(d.Element))
            last = LastArgument(creation->CallSignature().Parameters());
        if (last && last == previous && on(KnownSettings::AddCommaAfterLastCallParameter))
            return true;
    }
    if (const DummyDeclHeader* header = d.As<DummyDeclHeader>()) {
        const FormalParam* parameter = NodeCast<FormalParam>(previous);
        // The scope may have ended on a part of the parameter, such as its default value; its
        // direct container is then tried, one level up and no further.
        if (!parameter)
            parameter = NodeCast<FormalParam>(previous->ContainingElement());
        NodeArray<FormalParam> parameters;
        if (auto* function = NodeCast<FunctionDecl>(header->Decl()))
            parameters = function->Signature().Parameters;
        else if (auto* method = NodeCast<MethodDecl>(header->Decl()))
            parameters = method->Signature().Parameters;
        if (parameter && !parameters.empty() && parameters.back() == parameter &&
            on(KnownSettings::AddCommaAfterLastDeclParameter))
            return true;
    }
    return false;
}

void CodeConversionComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    ScopeEntry d = Context()->Scope().FirstOrDefault();
    // Before PHP 7.3 a heredoc's closing marker must end its line, so no
    // comma may follow it.
    bool heredocEndsItem =
        LastToken() == Tokens::T_END_HEREDOC && !text::HasFlag(features_, syntax::LanguageFeatures::PhpLevel73);
    // "[1, 2]" on one line is left alone; with a line break between the 2 and the "]", the comma
    // goes out right after the 2, ahead of the white space. It has no place in the source, hence
    // the invalid span.
    if (helpers::NewLinesUtils::ContainsNewLine(text) && !heredocEndsItem && WasLastItem(d))
        WrapperComposer::ConsumeToken(Tokens::T_COMMA, u",", Span::Invalid());
    // Tested on the node and not on the text alone, so the same letters under another kind of node
    // keep their case.
    if (NodeCast<GlobalConstUse>(d.Element)) {
        if (IsWord(text, u"true") || IsWord(text, u"false"))
            text = ApplyCasing(
                text, FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::BooleanConstantCasing));
        else if (IsWord(text, u"null"))
            text = ApplyCasing(
                text, FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::NullConstantCasing));
    }
    previousScope_ = d;
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
