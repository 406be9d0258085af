/*
 * Turns completion candidates into protocol items in two stages: the label, kind, sort and filter
 * texts are set first, then the text that accepting the item inserts. That text comes from the
 * candidate's own replacement, its snippet, or parentheses after a callable, in this order of
 * precedence. When snippets are deferred, an item leaves the first stage with the snippet format
 * alone, and HandleCompletionText supplies its text later. Deprecation is judged last on each path
 * because it may reset the whole item. The use-statement and PHPDoc variants run the common
 * conversion and then adjust its result.
 */
#include "services/CompletionUtils.h"

#include "nodes/FunctionHelpers.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "services/NodeUtils.h"
#include "services/PHPDocSnippet.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/Name.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "syntax/snippets/SnippetBuilder.h"
#include "text/Unicode.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/NodeKind.h"

#include <array>

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::codesense::completion::NodeItem;
using php::codesense::parser::NodeUsage;
using php::nodes::INode;
using php::nodes::NodeKind;
using protocol::CompletionItem;
using protocol::CompletionItemKind;
using protocol::InsertTextFormat;

// Kinds are read as integers because callers use them in two ways: the switch in
// ShouldAddParentheses compares the whole value, while the alias and namespace tests mask single
// bits out of it.
int32_t KindValue(const INode& node) { return static_cast<int32_t>(node.Kind()); }

int32_t UsageValue(const ICompletionItemContext& context) { return static_cast<int32_t>(context.Info().Usage()); }

// The pointer is borrowed from the node, so the node has to outlive it. Null means the node
// carries no qualified name, and callers treat that as an ordinary case.
const php::syntax::QualifiedName* QualifiedNameOf(const INode& node) {
    const auto* named = node.AsNodeWithQualifiedName();
    return named ? &named->QualifiedName() : nullptr;
}

// Language constructs that read like functions but take no parentheses.
bool IsWithoutParentheses(std::u16string_view name) {
    static constexpr std::array<std::u16string_view, 8> names{u"array",   u"die",          u"echo",    u"exit",
                                                              u"include", u"include_once", u"require", u"require_once"};
    for (std::u16string_view n : names)
        if (quorvale::text::EqualsIgnoreCase(n, name))
            return true;
    return false;
}

/// The text an item inserts, how, and whether it is a parentheses suffix.
struct CompletionText {
    // When unset, HandleCompletionText inserts the item's label instead, so a candidate can change
    // just the range it replaces.
    std::optional<std::u16string> Text;
    // When unset, the range the context gives for the whole list is used.
    std::optional<protocol::Range> Range;
    InsertTextFormat Format = InsertTextFormat::PlainText;
    bool IsParentheses = false;
};

bool HasCompletionText(const NodeItem& item, const ICompletionItemContext& context, CompletionText& out) {
    const INode& node = *item.Node;
    // A candidate with its own replacement is settled here even if it yields neither text nor
    // range. The false result then leaves the item as it was, without trying a snippet or
    // parentheses.
    if (const auto* replacing = node.AsNodeWithCompletionText()) {
        const php::syntax::Span span = replacing->ReplacementSpan();
        // The replacement span lies in the projected PHP text, while protocol ranges refer to the
        // source document, so it has to be mapped through the projection. Without a projection the
        // range stays unset rather than pointing into the wrong text.
        if (span.IsValid() && context.Projection())
            out.Range = ProtocolSpanUtils::ToProtocol(
                projection::TextProjectionExtensions::MapToSourceDocumentRange(*context.Projection(), span, true));
        const quorvale::text::SharedString text = replacing->Replacement();
        if (!text.View().empty())
            out.Text = text.ToU16String();
        out.Format = InsertTextFormat::PlainText;
        return out.Text || out.Range;
    }
    if (const auto* snippet = node.AsNodeWithSnippet(); snippet && !snippet->Snippet().View().empty()) {
        out.Text = snippet->Snippet().ToU16String();
        out.Format = InsertTextFormat::Snippet;
        return true;
    }
    if (CompletionUtils::ShouldAddParentheses(node, context)) {
        out.Text = CompletionUtils::ParenthesesSnippet(node, context.CompletionFlags(), context.Tables());
        out.Format = InsertTextFormat::Snippet;
        out.IsParentheses = true;
        return true;
    }
    return false;
}

// Whether the item inserts a snippet, decided as `HasCompletionText` decides
// it but without building the text: a list defers every snippet to resolve,
// and a class after "new" would look up its constructor for nothing.
bool InsertsSnippet(const NodeItem& item, const ICompletionItemContext& context) {
    const INode& node = *item.Node;
    // A replacement is inserted as plain text, so it isn't deferred. This test has to come before
    // the snippet test, matching the precedence in HasCompletionText, or a candidate with both
    // would be announced as a snippet and lose its plain edit.
    if (node.AsNodeWithCompletionText())
        return false;
    if (const auto* snippet = node.AsNodeWithSnippet(); snippet && !snippet->Snippet().View().empty())
        return true;
    return CompletionUtils::ShouldAddParentheses(node, context);
}

bool StartsWith(std::u16string_view text, char16_t c) { return !text.empty() && text.front() == c; }

// A function shows its parameters and return type after the label; another
// declaration the namespace it comes from.
void SetLabelDetails(CompletionItem& item, const NodeItem& candidate, const php::syntax::QualifiedName& name,
                     const ICompletionItemContext& context) {
    const int32_t flags = context.CompletionFlags();
    const INode& node = *candidate.Node;
    // With the signature flag set, a function takes this branch for good: an empty signature
    // leaves it without details and doesn't fall back to the namespace. With the flag clear, a
    // function can still show its namespace like other declarations.
    if ((flags & CompletionUtils::SignatureDetail) != 0 && node.AsFunction()) {
        std::u16string signature = context.SignatureDetail(candidate.Node);
        if (signature.empty())
            return;
        if (!item.LabelDetails)
            item.LabelDetails.emplace();
        item.LabelDetails->Detail = std::move(signature);
    } else if ((flags & CompletionUtils::NamespaceDescription) != 0 && !name.Namespaces().empty()) {
        const std::span<const php::syntax::Name> parts = name.Namespaces();
        item.LabelDetails = item.LabelDetails.value_or(protocol::CompletionItemLabelDetails())
                                .With(std::vector<php::syntax::Name>(parts.begin(), parts.end()));
    }
}

} // namespace

// Computes the signature anew on each call and keeps nothing. The node is dereferenced unchecked,
// so it must not be null.
std::u16string ICompletionItemContext::SignatureDetail(const std::shared_ptr<const INode>& node) const {
    return CompletionUtils::FunctionSignature(*node);
}

std::u16string CompletionUtils::FunctionSignature(const INode& node) {
    const php::nodes::IFunctionNode* function = node.AsFunction();
    if (!function)
        return {};
    php::nodes::FunctionHelpers::HeaderOptions options;
    // The keyword and the name are left out because this text follows a label that already shows
    // the name.
    options.IncludeKeyword = false;
    options.IncludeName = false;
    options.NameStyle = 1;
    return php::nodes::FunctionHelpers::HeaderString(*function, options);
}

// The order of the tests decides the icon when a node answers to several interfaces. Methods are
// told apart within functions and fields within variables, so neither needs a test of its own
// further down.
CompletionItemKind CompletionUtils::GetNodeKind(const INode& node) {
    if (const auto* function = node.AsFunction())
        return function->AsMethod() || node.AsMethod() ? CompletionItemKind::Method : CompletionItemKind::Function;
    if (const auto* type = node.AsType()) {
        // Tested before interface and class, so an alias shows as a unit whatever kind of type it
        // stands for.
        if ((KindValue(node) & static_cast<int32_t>(NodeKind::IsAlias)) != 0 || node.AsAliasedType())
            return CompletionItemKind::Unit;
        if (type->IsInterface())
            return CompletionItemKind::Interface;
        if (type->IsClass())
            return CompletionItemKind::Class;
        // Reached by types that report being neither an interface nor a class.
        return CompletionItemKind::Struct;
    }
    if (node.AsVariable())
        return node.AsField() ? CompletionItemKind::Field : CompletionItemKind::Variable;
    if (node.AsConstant())
        return CompletionItemKind::Constant;
    if (node.AsKeyword())
        return CompletionItemKind::Keyword;
    if ((KindValue(node) & static_cast<int32_t>(NodeKind::Namespace)) != 0)
        return CompletionItemKind::Module;
    return CompletionItemKind::Text;
}

bool CompletionUtils::ShouldAddParentheses(const INode& node, const ICompletionItemContext& context) {
    if ((context.CompletionFlags() & AddParentheses) == 0)
        return false;
    const int32_t usage = UsageValue(context);
    // The switch matches whole kind values. A type whose kind also carries the alias bit therefore
    // lands in the default case and gets no parentheses, even after "new".
    switch (KindValue(node)) {
    case static_cast<int32_t>(NodeKind::Function): {
        // In these places a function is named, not called, so parentheses would be wrong there.
        if (usage == static_cast<int32_t>(NodeUsage::Alias) || usage == static_cast<int32_t>(NodeUsage::Use) ||
            usage == static_cast<int32_t>(NodeUsage::PhpDoc))
            return false;
        const php::syntax::QualifiedName* name = QualifiedNameOf(node);
        // The construct list applies to simple names alone: "echo" gets no parentheses, while a
        // function of that name inside a namespace still does.
        return !(name && name->IsSimpleName() && IsWithoutParentheses(name->Name().View()));
    }
    case static_cast<int32_t>(NodeKind::Type):
        // A type is callable just after "new". The usage is masked here, not compared, so other
        // usage bits may be set alongside.
        return (usage & static_cast<int32_t>(NodeUsage::New)) != 0;
    case static_cast<int32_t>(NodeKind::Method):
        return usage != static_cast<int32_t>(NodeUsage::TraitAdaptation);
    default:
        return false;
    }
}

// Finds the function whose parameters count, then picks one of three forms. For parameters a and
// b, flags 3 give placeholders $a and $b with a last tab stop after the closing parenthesis; flags
// 1 give "($0)". With no parameters the result is "()$0" whatever the flags, which puts the caret
// behind the call since there is nothing to fill in.
std::u16string CompletionUtils::ParenthesesSnippet(const INode& node, int32_t flags,
                                                   const std::shared_ptr<const php::nodes::tables::ITables>& tables) {
    const php::nodes::IFunctionNode* function = node.AsFunction();
    // The constructor found is kept alive while its parameters are read.
    std::shared_ptr<const void> constructor;
    if (!function)
        if (const php::nodes::ITypeNode* type = node.AsType()) {
            // A class is constructed with its own constructor or the nearest
            // inherited one.
            if (tables) {
                std::shared_ptr<php::controlflow::ClassRefGraph> graph = php::controlflow::ClassRefGraph::Get(tables);
                if (graph) {
                    const auto found = (*graph)[type->QualifiedName()].ResolveConstructor(*graph);
                    // The cast yields null when no constructor was resolved or the member isn't a
                    // function. The search through the class's own methods below then takes over,
                    // as it does when there are no tables or no graph.
                    if (const auto* resolved = dynamic_cast<const php::nodes::IFunctionNode*>(found.Member.get())) {
                        constructor = found.Member;
                        function = resolved;
                    }
                }
            }
            if (!function)
                for (const auto& method : type->Methods())
                    if (method && php::syntax::Name(method->Name().View()) == std::u16string_view(u"__construct")) {
                        constructor = method;
                        function = method.get();
                        break;
                    }
        }
    const int32_t count = function ? function->ParamsCount() : 0;
    // A class for which no constructor was found also ends here, with a count of 0.
    if (count <= 0)
        return u"()$0";
    // Both bits are required: asking for placeholders without the parentheses bit still gives the
    // plain "($0)" form.
    if ((flags & (AddParentheses | ParameterPlaceholders)) != (AddParentheses | ParameterPlaceholders))
        return u"($0)";
    text::snippets::SnippetBuilder builder;
    builder.Add(u"(");
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            builder.Add(u", ");
        builder.AddPlaceholder(u"$" + function->GetParameterName(i).ToU16String());
    }
    builder.Add(u")");
    builder.AddTabStop();
    return builder.Build();
}

// When the candidate has no text of its own, the item is left untouched, format included.
// Otherwise the item receives either a suffix or an edit, and the format is set last for both.
void CompletionUtils::HandleCompletionText(CompletionItem& item, const NodeItem& node,
                                           const ICompletionItemContext& context) {
    CompletionText text;
    if (!HasCompletionText(node, context, text))
        return;
    if (text.IsParentheses) {
        // Parentheses go in as a suffix, leaving the item's label and any edit text in place.
        // Writing them as the edit would replace the name with bare parentheses.
        item._TextEditSuffix = std::move(text.Text);
    } else {
        // The candidate's own range wins over the list's. With a range, the text travels inside
        // the edit and the separate edit text is cleared, so the item doesn't carry two competing
        // texts; without one, the edit text alone holds it.
        std::optional<protocol::Range> range = text.Range ? text.Range : context.ReplaceRange();
        std::u16string newText = text.Text ? std::move(*text.Text) : item.Label.value_or(u"");
        if (range) {
            item.TextEdit = protocol::TextEdit(*range, std::move(newText));
            item.TextEditText.reset();
        } else {
            item.TextEditText = std::move(newText);
        }
    }
    item.InsertTextFormat = text.Format;
}

CompletionItem CompletionUtils::GetNodeCompletion(const NodeItem& node, const ICompletionItemContext& context,
                                                  bool deferSnippet) {
    CompletionItem item;
    item.Label = node.Text.ToU16String();
    item.Kind = GetNodeKind(*node.Node);
    item.InsertTextFormat = InsertTextFormat::PlainText;
    const std::u16string_view label = node.Text.View();
    const php::syntax::QualifiedName* qualified = QualifiedNameOf(*node.Node);
    // Variables sort by the name after the dollar sign, so "$user" sorts as "user". The filter
    // text drops the sign too, unless the typed element includes it, since the two must agree for
    // the item to match.
    if (StartsWith(label, u'$')) {
        const std::u16string name(label.substr(1));
        item.SortText = name;
        if (!context.HasVariablePrefix())
            item.FilterText = name;
    } else if (qualified) {
        // The prefixes compare as strings: "1" for ordinary names, "2" for flagged simple names,
        // "3" for flagged qualified ones and "9" for unflagged labels starting with an underscore.
        // A flagged alias gets no prefix.
        if ((node.Flags & 1) != 0) {
            if ((KindValue(*node.Node) & static_cast<int32_t>(NodeKind::IsAlias)) == 0) {
                const bool global = qualified->IsSimpleName();
                item._sortTextPrefix = global ? u"2" : u"3";
                item._FilterTextSuffix = global ? u"?" : u"!//";
            }
        } else {
            item._sortTextPrefix = StartsWith(label, u'_') ? u"9" : u"1";
        }
        SetLabelDetails(item, node, *qualified, context);
    }
    // A named argument such as limit is inserted as "limit" plus the suffix ":". Returning here
    // keeps it out of the snippet and replacement handling below.
    if (KindValue(*node.Node) == static_cast<int32_t>(NodeKind::NamedArgument)) {
        item.TextEditText = node.Node->Name().ToU16String();
        item._TextEditSuffix = u":";
        HandleDeprecated(item, node, context);
        return item;
    }
    const auto& typed = context.Info().ElementName();
    // When the typed key is just an empty pair of quotes, the candidate's name, which brings its
    // own single quotes, is inserted as it stands. Typing "" and accepting 'id' gives 'id'.
    if (UsageValue(context) == static_cast<int32_t>(NodeUsage::ArrayKey) && StartsWith(node.Node->Name().View(), u'\'') &&
        typed && (*typed == u"''" || *typed == u"\"\"")) {
        item.TextEditText = node.Node->Name().ToU16String();
        HandleDeprecated(item, node, context);
        return item;
    }
    if (deferSnippet && InsertsSnippet(node, context)) {
        item.InsertTextFormat = InsertTextFormat::Snippet;
        HandleDeprecated(item, node, context);
        return item;
    }
    HandleCompletionText(item, node, context);
    // Must stay the last step, here and on the early returns: it may replace the item with an
    // empty one, and fields set afterwards would survive on an item meant to be left out.
    HandleDeprecated(item, node, context);
    return item;
}

void CompletionUtils::HandleDeprecated(CompletionItem& item, const NodeItem& node,
                                       const ICompletionItemContext& context) {
    const php::nodes::environments::IPhpEnvironment* platform = context.Platform();
    if (!platform || !node.Node)
        return;
    std::u16string version;
    std::u16string message;
    if (!NodeUtils::IsDeprecated(*node.Node, *platform, version, message))
        return;
    // Offering is checked before tagging. Flags 0 or 128 clear the item, 64 keeps it unmarked, and
    // 192 keeps it with the deprecated tag.
    const int32_t flags = context.CompletionFlags();
    if ((flags & OfferDeprecated) == 0)
        item = CompletionItem();
    else if ((flags & DeprecatedTag) != 0)
        item.Tags = std::vector<protocol::CompletionItemTag>{protocol::CompletionItemTag::Deprecated};
}

CompletionItem CompletionUtils::GetNodeCompletion_Use(const NodeItem& node, const ICompletionItemContext& context,
                                                      bool deferSnippet) {
    CompletionItem item = GetNodeCompletion(node, context, deferSnippet);
    // Kind 0 marks an item cleared as deprecated. It has to stay empty, so no filter or sort text
    // is added.
    if (item.Kind == CompletionItemKind{0})
        return item;
    if (const php::syntax::QualifiedName* qualified = QualifiedNameOf(*node.Node)) {
        // Typing any part of the path can match, while the order follows the last segment:
        // App\Models\User is filtered by its full name and sorted as "User". This replaces the
        // filter suffix the common conversion may have set.
        item.FilterText = qualified->ToString();
        item._FilterTextSuffix = u"\\";
        item.SortText = qualified->Name().Value().ToU16String();
    }
    return item;
}

CompletionItem CompletionUtils::GetNodeCompletion_PHPDoc(const NodeItem& node, const ICompletionItemContext& context,
                                                         bool deferSnippet) {
    CompletionItem item = GetNodeCompletion(node, context, deferSnippet);
    // The range check also guards the dereferences of the replace range further down.
    if (!StartsWith(node.Text.View(), u'@') || !context.ReplaceRange())
        return item;
    // A tag with a snippet (author, copyright, source, the catalogue's)
    // inserts it over the typed tag.
    std::u16string snippet;
    // The lookup takes the tag name without its "@".
    if (PHPDocTagsHelper::TryGetTagSnippet(node.Text.View().substr(1), snippet) && !snippet.empty()) {
        // Over the list's own range the edit text alone says it.
        if (item.TextEdit && item.TextEdit->Range != *context.ReplaceRange()) {
            item.TextEdit->NewText = snippet;
        } else {
            item.TextEdit.reset();
            item.TextEditText = snippet;
        }
        item.InsertTextFormat = protocol::InsertTextFormat::Snippet;
        return item;
    }
    // A tag's label written over the replace range is what the list's
    // defaults insert already: the item carries no edit of its own.
    if (item.TextEdit && item.TextEdit->Range == *context.ReplaceRange() && item.TextEdit->NewText == item.Label)
        item.TextEdit.reset();
    return item;
}

} // namespace quorvale::languageserver::utils
