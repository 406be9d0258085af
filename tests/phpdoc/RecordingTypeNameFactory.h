// A factory for tests: every operation returns a compact text of what it was
// given (spans as [start,length]) and logs its name, so a parse can be compared
// with an expected tree and an expected order of calls.
#pragma once

#include "phpdoc/ITypeNameFactory.h"
#include "text/Utf.h"

#include <string>
#include <vector>

namespace quorvale::php::doccomments::testing {

// Builds a type's text from the leaves up: child types arrive as finished strings, and each
// operation wraps them in its own node text. It also appends its name to Calls, so a child's entry
// stands before its parent's. Several operations print an empty child string as "~", which keeps
// an absent type visible in the expected tree.
class RecordingTypeNameFactory final : public ITypeNameFactory<std::string, int> {
public:
    using S = syntax::Span;
    // Mutable because the interface's operations are const and still have to log. The list only
    // grows and has no lock, so tests use one instance per parse when the order matters.
    mutable std::vector<std::string> Calls;
    /// What EvaluateCondition answers.
    std::optional<bool> Evaluation;

    static std::string Sp(S s) { return "[" + std::to_string(s.Start()) + "," + std::to_string(s.Length()) + "]"; }
    static std::string U8(std::u16string_view s) { return text::Utf16ToUtf8(s); }
    // A null list gives "null" and an empty one "()", so "callable" and "callable()" stay
    // distinct. One entry a at [7,1] of type int[10,3] gives "(a[7,1]:int[10,3])".
    static std::string Pairs(const TypeNameArray<NameElementPair<std::string>>& list) {
        if (list.IsNull())
            return "null";
        std::string out = "(";
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            if (i > 0)
                out += ", ";
            // An unnamed entry still prints its name span, as in "~[0,-1]:int[8,3]", so the span
            // given to a nameless parameter is checked too.
            out += p.ElementName ? U8(*p.ElementName) : "~";
            out += Sp(p.NameSpan) + ":" + p.Element;
            if (p.Flags != 0)
                out += "/" + std::to_string(p.Flags);
        }
        return out + ")";
    }

    std::string Type(int, S span, std::u16string_view name, TypeNameArray<std::string> args) const override {
        Calls.push_back("Type");
        std::string out = U8(name) + Sp(span);
        // Null arguments print nothing, while an empty list prints "<>": this is how the tree
        // tells Foo from Foo<>.
        if (!args.IsNull()) {
            out += "<";
            for (size_t i = 0; i < args.size(); ++i)
                out += (i > 0 ? ", " : "") + args[i];
            out += ">";
        }
        return out;
    }
    std::string Callable(int, S span, std::u16string_view name, TypeNameArray<NameElementPair<std::string>> params,
                         std::string ret) const override {
        Calls.push_back("Callable");
        return "Callable" + Sp(span) + U8(name) + Pairs(params) + ":" + (ret.empty() ? "~" : ret);
    }
    std::string Array(int, S span, std::string element) const override {
        Calls.push_back("Array");
        return "Array" + Sp(span) + "(" + (element.empty() ? "~" : element) + ")";
    }
    // The tree says "Shape" where the log says "StructuredArray", so expected trees and expected
    // call lists use different words for this operation.
    std::string StructuredArray(int, S span, TypeNameArray<NameElementPair<std::string>> entries) const override {
        Calls.push_back("StructuredArray");
        return "Shape" + Sp(span) + Pairs(entries);
    }
    std::string Object(int, S span, TypeNameArray<NameElementPair<std::string>> entries) const override {
        Calls.push_back("Object");
        return "Object" + Sp(span) + Pairs(entries);
    }
    // The condition is ignored: each conditional in a parse, nested ones included, gets the same
    // Evaluation.
    std::optional<bool> EvaluateCondition(int, const ConditionOperation<std::string>&) const override {
        Calls.push_back("EvaluateCondition");
        return Evaluation;
    }
    // The suffix "=true" or "=false" appears only when the evaluation holds a value; an unset one
    // adds nothing, which differs from false.
    std::string ConditionalReturn(int, S span, const ConditionOperation<std::string>& c, std::optional<bool> e,
                                  std::string ifTrue, std::string ifFalse) const override {
        Calls.push_back("ConditionalReturn");
        return "Cond" + Sp(span) + "(" + U8(c.Subject) + Sp(c.SubjectSpan) + " " + U8(c.Operator) + " " +
               (c.TargetType.empty() ? "~" : c.TargetType) + " '" + U8(c.Value) + "'" +
               (c.IsInstanceOf() ? " instanceof" : "") + " ? " + ifTrue + " : " + ifFalse + ")" +
               (e ? (*e ? "=true" : "=false") : "");
    }
    std::string Nullable(int, S span, std::string type) const override {
        Calls.push_back("Nullable");
        return "?" + Sp(span) + "(" + type + ")";
    }
    // No span is passed here, so grouping shows only through nesting: 1|2|3 becomes Union(Union(1,
    // 2), 3) around the spans of its literals.
    std::string Union(int, std::string l, std::string r) const override {
        Calls.push_back("Union");
        return "Union(" + l + ", " + r + ")";
    }
    std::string Intersection(int, std::string l, std::string r) const override {
        Calls.push_back("Intersection");
        return "Inter(" + l + ", " + r + ")";
    }
    std::string Enclosed(int, S span, std::string inner, bool parenthesized) const override {
        Calls.push_back("Enclosed");
        return (parenthesized ? "Paren" : "Enclosed") + Sp(span) + "(" + inner + ")";
    }
    std::string Negation(int, S span, std::string type) const override {
        Calls.push_back("Negation");
        return "!" + Sp(span) + "(" + type + ")";
    }
    std::string Literal(int, S span, std::u16string_view text) const override {
        Calls.push_back("Literal");
        return "Lit" + Sp(span) + U8(text);
    }
    // The name is printed between quotes and with its span, so a missing name shows up as ''[0,0].
    std::string TemplateType(int, S span, std::string obj, std::string cls, std::u16string_view name,
                             S nameSpan) const override {
        Calls.push_back("TemplateType");
        return "TemplateType" + Sp(span) + "(" + (obj.empty() ? "~" : obj) + ", " + (cls.empty() ? "~" : cls) + ", '" +
               U8(name) + "'" + Sp(nameSpan) + ")";
    }
};

} // namespace quorvale::php::doccomments::testing
