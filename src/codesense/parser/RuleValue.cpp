/*
 * Supplies the empty-name record, the search in a global statement's variables, and the text form
 * of a match value. The text form is a summary for messages, so nodes and argument lists are not
 * written out.
 */
#include "codesense/parser/RuleValue.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <algorithm>

namespace quorvale::php::codesense::parser {

QualifiedNameInfo::QualifiedNameInfo(int32_t position)
    : name_(syntax::Name(std::u16string_view()), std::vector<syntax::Name>{}, false), fullSpan_(), lastSpan_() {
    // Checked before any span is built from the position; until then both spans hold their default
    // value.
    if (position < 0)
        throw ArgumentOutOfRangeException("position");
    fullSpan_ = syntax::Span(position, 0);
    lastSpan_ = fullSpan_;
}

// Linear and case-sensitive; the dollar sign is part of the comparison, so "x" does not find "$x".
bool GlobalUseInfo::Contains(std::u16string_view name) const noexcept {
    return std::find(Variables.begin(), Variables.end(), name) != Variables.end();
}

std::string ToDisplayString(const RuleValue& value) {
    // Needs an overload for each alternative of RuleValue. A new pointer alternative without one
    // would convert to bool and print True or False.
    struct Printer {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(std::u16string_view text) const { return text::Utf16ToUtf8(text); }
        std::string operator()(const QualifiedNameInfo* info) const {
            return info ? text::Utf16ToUtf8(info->ToString()) : "null";
        }
        std::string operator()(const FnParamInfo* info) const {
            return info ? "$" + text::Utf16ToUtf8(info->ParamName) : "null";
        }
        std::string operator()(const GlobalUseInfo* info) const {
            // A null record prints the same as an empty list, not "null".
            std::string out = "global";
            if (info)
                for (std::u16string_view name : info->Variables)
                    out += " " + text::Utf16ToUtf8(name);
            return out;
        }
        std::string operator()(const ArgumentList& list) const {
            return "(" + std::to_string(list.Items.size()) + " arguments)";
        }
        std::string operator()(syntax::ast::LangElement* node) const { return node ? "node" : "null"; }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(const implementation::RecognizedNode* node) const { return node ? "NodeInfo" : "null"; }
        std::string operator()(syntax::Span span) const {
            // Half-open form: start 3 and length 4 print as [3..7).
            return "[" + std::to_string(span.Start()) + ".." + std::to_string(span.End()) + ")";
        }
    };
    return std::visit(Printer{}, value);
}

} // namespace quorvale::php::codesense::parser
