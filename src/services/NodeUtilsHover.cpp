/*
 * Builds the hover of a declaration, a code header and a Markdown body, and decorates completion
 * items. GetNodeHover starts the body with GetSummary, picks a header, then appends the
 * documentation tags as paragraphs in a fixed order. See-also texts go through
 * TryGetSeeAlsoAsMarkdown, which makes links with TryMakeAbsoluteUri for URLs and
 * GetNodeAsMarkdown for declarations. GetLabelDetails and PreSelect stand apart from this path and
 * work on completion items alone. No state is shared: results travel through return values and
 * output parameters.
 */
#include "nodes/FunctionHelpers.h"
#include "nodes/NodeHelpers.h"
#include "nodes/StringExtension.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "services/NodeUtils.h"
#include "services/PHPDocUtils.h"
#include "services/Resources.h"
#include "services/StringUtils.h"
#include "syntax/QualifiedName.h"
#include "syntax/snippets/SnippetDefinition.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/NameUtils.h"
#include "types/nodes/NodeKind.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <array>

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::nodes::INode;
using php::nodes::NodeKind;
using StringExtension = ::php::kestrune::language::nodes::StringExtension;

// True when at least one of the given bits is set; a mask of several bits need not match as a
// whole.
bool HasKind(const INode& node, NodeKind bits) { return (node.Kind() & bits) != NodeKind::Unknown; }

std::u16string Trim(std::u16string_view text) { return std::u16string(quorvale::text::TrimWhiteSpace(text)); }

bool IsBlank(std::u16string_view text) { return StringExtension::IsBlank(text); }

const php::nodes::tables::ITableTypeMember* AsMember(const INode& node) {
    return dynamic_cast<const php::nodes::tables::ITableTypeMember*>(&node);
}

/// "Type::member" of a type member, else none.
std::optional<std::u16string> MemberPath(const INode& node) {
    const auto* member = AsMember(node);
    // A member without an owner is treated like a non-member, so GetNodeHover falls back to the
    // qualified name.
    if (!member || !member->MemberOf())
        return std::nullopt;
    std::u16string name(node.Name().View());
    // A property named "count" gives "App\Foo::$count"; a name that already has its dollar sign
    // does not get a second one.
    if (node.AsVariable() && !name.starts_with(u'$'))
        name.insert(0, u"$");
    return member->MemberOf()->QualifiedName().ToString() + u"::" + name;
}

// Magic constants read as code, not as text to format.
std::u16string QuoteMagicConstants(std::u16string text) {
    // Without the backticks, Markdown would take the double underscores for emphasis. The
    // comparison is case-sensitive.
    static constexpr std::array<std::u16string_view, 8> names{u"__FILE__",     u"__LINE__",   u"__DIR__",
                                                              u"__CLASS__",    u"__FUNCTION__", u"__METHOD__",
                                                              u"__TRAIT__",    u"__NAMESPACE__"};
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // A match is copied and skipped as a whole, so its closing underscores are not examined again:
    // "in __DIR__." becomes "in `__DIR__`.". Near the end of the text substr returns fewer
    // characters, which cannot equal a longer name.
    while (i < text.size()) {
        bool matched = false;
        if (text[i] == u'_')
            for (std::u16string_view name : names)
                if (std::u16string_view(text).substr(i, name.size()) == name) {
                    out.append(u"`").append(name).append(u"`");
                    i += name.size();
                    matched = true;
                    break;
                }
        if (!matched)
            out.push_back(text[i++]);
    }
    return out;
}

// Enum names of the kind bits, lowest bit first, as the detail names them.
std::u16string KindName(NodeKind kind) {
    // The array size must follow the number of entries: with too few, the rest would be zero kinds
    // with empty names.
    static constexpr std::array<std::pair<NodeKind, std::u16string_view>, 26> names{{
        {NodeKind::Unknown, u"Unknown"},
        {NodeKind::GlobalVariable, u"GlobalVariable"},
        {NodeKind::LocalVariable, u"LocalVariable"},
        {NodeKind::ThisVariable, u"ThisVariable"},
        {NodeKind::Variable, u"Variable"},
        {NodeKind::Function, u"Function"},
        {NodeKind::Type, u"Type"},
        {NodeKind::Constant, u"Constant"},
        {NodeKind::Namespace, u"Namespace"},
        {NodeKind::Label, u"Label"},
        {NodeKind::Keyword, u"Keyword"},
        {NodeKind::TypeMask, u"TypeMask"},
        {NodeKind::IsTypeMember, u"IsTypeMember"},
        {NodeKind::IsMagicConstant, u"IsMagicConstant"},
        {NodeKind::IsInternal, u"IsInternal"},
        {NodeKind::NamedArgument, u"NamedArgument"},
        {NodeKind::Value, u"Value"},
        {NodeKind::IsIgnored, u"IsIgnored"},
        {NodeKind::IsPrivate, u"IsPrivate"},
        {NodeKind::IsAlias, u"IsAlias"},
        {NodeKind::IsSimpleName, u"IsSimpleName"},
        {NodeKind::IsTemplateTypeName, u"IsTemplateTypeName"},
        {NodeKind::Path, u"Path"},
        {NodeKind::MagicConstant, u"MagicConstant"},
        {NodeKind::Method, u"Method"},
        {NodeKind::Field, u"Field"},
    }};
    // The whole value is looked up before it is split, so a combination with its own entry keeps
    // that name instead of a list of its bits.
    for (const auto& [value, name] : names)
        if (value == kind)
            return std::u16string(name);
    // A combination without a name of its own: its single bits.
    std::u16string text;
    // Path is the highest bit tried, so a higher one adds nothing to the text. The test against 0
    // ends the loop should the shift push the bit out of the integer.
    for (int32_t bit = 1; bit != 0 && bit <= static_cast<int32_t>(NodeKind::Path); bit <<= 1) {
        if ((static_cast<int32_t>(kind) & bit) == 0)
            continue;
        // The first entry with the bit's value wins, so the table order decides between names of
        // equal value.
        for (const auto& [value, name] : names)
            if (static_cast<int32_t>(value) == bit) {
                if (!text.empty())
                    text += u", ";
                text += name;
                break;
            }
    }
    return text;
}

// The base URI's directory, with "." and ".." of the relative part applied.
std::u16string ResolveRelative(std::u16string_view base, std::u16string_view relative) {
    const std::size_t authority = base.find(u"://");
    const std::size_t pathStart = authority == std::u16string_view::npos ? 0 : base.find(u'/', authority + 3);
    // A base that ends with its authority has no directory to drop, so the relative part is simply
    // put behind a slash.
    if (pathStart == std::u16string_view::npos)
        return std::u16string(base) + u"/" + std::u16string(relative);
    std::u16string prefix(base.substr(0, pathStart));
    std::u16string_view path = base.substr(pathStart);
    // A relative part with a leading slash replaces the whole base path. Otherwise the base loses
    // its file name, "/a/b.php" becoming "/a/"; a path without a slash becomes empty, since npos +
    // 1 is 0.
    if (!relative.empty() && relative.front() == u'/')
        path = {};
    else
        path = path.substr(0, path.rfind(u'/') + 1);
    std::vector<std::u16string> segments;
    // Splits a path at its slashes and applies each piece to the segments gathered so far, so the
    // base must be pushed before the relative part. From "/docs/api/", the relative "../img/a.png"
    // removes "api" and gives "/docs/img/a.png".
    auto push = [&](std::u16string_view text, bool last) {
        std::size_t start = 0;
        // The comparison includes the end of the text so that the empty piece after a trailing
        // slash is seen too.
        while (start <= text.size()) {
            std::size_t end = text.find(u'/', start);
            if (end == std::u16string_view::npos)
                end = text.size();
            const std::u16string_view segment = text.substr(start, end - start);
            const bool isLast = last && end == text.size();
            if (segment == u"..") {
                // A ".." with nothing left to remove is ignored, so the path cannot climb above
                // the prefix.
                if (!segments.empty())
                    segments.pop_back();
                // An empty last segment makes the result end in a slash: ".." from "/docs/api/"
                // gives "/docs/", which still names a directory.
                if (isLast)
                    segments.emplace_back();
            } else if (segment == u".") {
                if (isLast)
                    segments.emplace_back();
            } else if (!segment.empty() || isLast) {
                // Empty pieces from leading or doubled slashes are dropped; one at the very end
                // stays and keeps the trailing slash.
                segments.emplace_back(segment);
            }
            start = end + 1;
        }
    };
    push(path, false);
    push(relative, true);
    std::u16string result = prefix;
    for (const std::u16string& segment : segments)
        result.append(u"/").append(segment);
    return result;
}

} // namespace

bool NodeUtils::GetNodeHover(const HoverContext* context, const INode* node,
                             const php::nodes::typeref::ICallSiteContext* callSite, protocol::MarkedString& header,
                             std::u16string& body, const HoverOptions& options) {
    // The outputs are cleared before the first check, so a refused call does not leave an earlier
    // hover in them.
    header = {};
    body.clear();
    if (!context || !node)
        return false;
    header.Language = u"phpx";
    // The last argument keeps the returns line out of the summary, because the "@return" paragraph
    // further down carries that text.
    body = GetSummary(node, context->Project, options.ShowInternal, false);
    if (body.empty() && HasKind(*node, NodeKind::Keyword))
        return false;

    const php::nodes::IFunctionNode* function = node->AsFunction();
    std::u16string value;
    // The name style and the width limit apply to functions alone. Other nodes use the constructed
    // header, and "(kind) name" stands in when that is missing or empty.
    if (function) {
        php::nodes::FunctionHelpers::HeaderOptions headerOptions;
        headerOptions.Naming = context->Naming;
        headerOptions.CallSite = callSite;
        headerOptions.NameStyle = options.HeaderOption;
        headerOptions.MaxWidth = options.HeaderWidthOption;
        value = php::nodes::FunctionHelpers::HeaderString(*function, headerOptions);
    } else if (std::optional<std::u16string> constructed =
                   php::nodes::NodeHelpers::ConstructNodeHeader(*node, false, context->Naming, callSite);
               constructed && !constructed->empty()) {
        value = std::move(*constructed);
    } else {
        value = GetDefaultNodeDetail(*node);
    }

    if (function && options.ShowParameters) {
        // Parameters without a name or with a blank summary are skipped, so the body lists the
        // documented ones. Two line breaks start each entry, since Markdown would run a single one
        // into the previous paragraph.
        for (int32_t i = 0; i < function->ParamsCount(); ++i) {
            const quorvale::text::SharedString name = function->GetParameterName(i);
            const quorvale::text::SharedString summary = function->GetParameterSummary(i);
            if (name.View().empty() || IsBlank(summary.View()))
                continue;
            body.append(u"\n\n_@param_ `$").append(name.View()).append(u"`: ").append(summary.View());
        }
        if (const quorvale::text::SharedString returns = function->ReturnSummary(); !IsBlank(returns.View()))
            body.append(u"\n\n_@return_ ").append(returns.View());
    }

    // The container line goes in front of the finished header, inside the same code text, where
    // PHP reads "#" as a comment: "# App\User::$name" above the property's header.
    if (options.ShowContainer) {
        std::optional<std::u16string> container = MemberPath(*node);
        if (!container)
            if (const auto* named = node->AsNodeWithQualifiedName())
                container = named->QualifiedName().ToString();
        if (container && !container->empty())
            value = u"# " + *container + u"\n" + value;
    }
    header.Value = std::move(value);

    // The kind bit decides whether the line appears; the doc block merely supplies its text.
    // Without a doc block or an internal tag the bare mark is shown.
    if (options.ShowInternal && HasKind(*node, NodeKind::IsInternal)) {
        std::u16string text;
        if (const auto* documented = node->AsNodeWithDocBlock())
            if (const auto* internal =
                    PHPDocUtils::FirstOfType<php::doccomments::InternalTag>(documented->DocBlock()))
                text = Trim(internal->Text().View());
        body.append(text.empty() ? u"\n\n_@internal_" : u"\n\n_@internal_ " + text);
    }

    if (options.ShowDeprecated && context->Platform) {
        // IsDeprecated fills both strings, but the paragraph uses the message alone.
        std::u16string version;
        std::u16string message;
        if (IsDeprecated(*node, *context->Platform, version, message))
            body.append(u"\n\n_@deprecated_ ").append(message);
    }

    if (const auto* seeAlso = node->AsNodeWithSeeAlso())
        for (const quorvale::text::SharedString& see : seeAlso->SeeAlso()) {
            if (see.View().empty())
                continue;
            std::u16string markdown;
            // A reference that cannot be parsed is shown as it was written rather than dropped.
            if (!TryGetSeeAlsoAsMarkdown(*context, *node, see.View(), markdown))
                markdown = see.ToU16String();
            body.append(u"\n\n_@see_ ").append(markdown);
        }

    if (const auto* throws = node->AsNodeWithThrows())
        for (const auto& [type, description] : throws->Exceptions())
            body.append(u"\n\n_@throws_ `").append(type.View()).append(u"` ").append(description.View());
    return true;
}

std::u16string NodeUtils::HoverMarkdown(const protocol::MarkedString& header, std::u16string_view body) {
    if (!header.Value || header.Value->empty() || body.empty())
        return {};
    // The closing fence needs a line of its own to end the code block, and the blank line after it
    // separates the body.
    std::u16string text = u"```phpx\n" + *header.Value + u"\n```\n\n";
    text.append(body);
    return text;
}

std::u16string NodeUtils::GetSummary(const INode* node, const php::nodes::project::IProject* project,
                                     bool showHelpLink, bool showReturns) {
    if (!node)
        return {};
    // An alias shows what it stands for; a member reached through one says
    // where it comes from.
    std::shared_ptr<const INode> held;
    std::u16string prefix;
    // The limit of three steps ends the walk even when aliases lead back to each other.
    for (int32_t level = 0; level < 3; ++level) {
        const php::nodes::IAliasedNode* alias = node->AsAliased();
        std::shared_ptr<const INode> target = alias ? alias->TargetNode() : nullptr;
        if (!target)
            break;
        // The new target is fetched before the old one is released, as the alias it came from may
        // belong to the old one. From here on node is a plain pointer into held, which must live
        // as long as node is used.
        held = std::move(target);
        node = held.get();
        // A later member replaces the prefix, while a later target that is not a member leaves it:
        // the text names the last member passed on the way.
        if (std::optional<std::u16string> path = MemberPath(*node))
            prefix = u"(From " + *path + u")";
    }

    quorvale::text::SharedString resolved;
    php::nodes::NodeHelpers::TryResolveSummary(node, project, resolved);
    std::u16string summary = Trim(resolved.View());
    // A constructor without its own text borrows that of its class. The name is compared without
    // regard to case, as PHP does for methods, but the kind must be exactly Method, so any further
    // kind bit rules the borrowing out.
    if (summary.empty() && node->AsMethod() && node->Kind() == NodeKind::Method &&
        quorvale::text::EqualsIgnoreCase(node->Name().View(), u"__construct"))
        if (const auto* member = AsMember(*node))
            if (const auto* type = member->MemberOf())
                if (const auto* typeNode = type->AsTypeNode()) {
                    quorvale::text::SharedString own;
                    php::nodes::NodeHelpers::TryResolveSummary(typeNode, project, own);
                    summary = Trim(own.View());
                }
    // The prefix is added even to an empty summary; the trim at the end then removes the blank
    // line, leaving for example "(From App\Model::save)" alone.
    if (!prefix.empty())
        summary = prefix + u"\n\n" + summary;
    if (showReturns)
        if (const php::nodes::IFunctionNode* function = node->AsFunction())
            if (const quorvale::text::SharedString returns = function->ReturnSummary(); !IsBlank(returns.View()))
                summary.append(u"\n")
                    .append(Resources::GetString(u"Returns"))
                    .append(u": ")
                    .append(returns.View());
    // The order matters: the prefix and the returns line are already in the text and get converted
    // with it, while the help link and the facade line are added afterwards and stay as they are.
    summary = PHPDocUtils::DocCommentTextToMarkdown(QuoteMagicConstants(std::move(summary)));
    if (showHelpLink)
        if (const auto* help = node->AsNodeWithHelp())
            if (const quorvale::text::SharedString url = help->F1HelpUrl(); !IsBlank(url.View()))
                summary.append(u"\n\n").append(url.View());
    if (const php::nodes::ITypeNode* type = node->AsType())
        if (const auto* facade = type->AsTableTypeWithFacade()) {
            // The line appears when the facade can name its accessor; otherwise the summary is
            // left alone.
            php::syntax::QualifiedName accessor;
            if (facade->TryGetFacadeAccessor(accessor))
                summary = u"(Facade to '" + accessor.ToString() + u"')\n" + summary;
        }
    return Trim(summary);
}

std::u16string NodeUtils::GetDefaultNodeDetail(const INode& node) {
    // These bits qualify a kind rather than name it. With them removed, a Function that is also an
    // alias is looked up as plain Function instead of being spelled out as a list of bits.
    const NodeKind kind = node.Kind() & ~(NodeKind::IsTypeMember | NodeKind::IsAlias | NodeKind::IsSimpleName);
    const std::u16string name = StringExtension::AdjustIdentifier(
        u"", KindName(kind), StringExtension::NamingConvention::SpaceSeparatedLowerCase);
    return u"(" + name + u") " + std::u16string(node.Name().View());
}

bool NodeUtils::TryGetSeeAlsoAsMarkdown(const HoverContext& context, const INode& node, std::u16string_view seeText,
                                        std::u16string& markdown) {
    markdown.clear();
    std::u16string description;
    php::syntax::Span urlSpan;
    php::syntax::QualifiedNameRef className;
    php::syntax::NameRef memberName;
    php::syntax::QualifiedNameRef functionName;
    php::syntax::QualifiedNameRef name;
    // The parts filled in here choose the form of the result, tested below in the order URL,
    // class, function, plain name. On failure markdown stays empty and the caller decides what to
    // show.
    if (!php::doccomments::SeeTag::ParseSee(seeText, 0, description, urlSpan, className, memberName, functionName,
                                            name))
        return false;

    // Names are written where the declaration is, not where the caret is.
    const php::syntax::NamingContext* naming = nullptr;
    // Owns a context made for this call; naming may point into it, so it has to outlive the lambda
    // that uses naming.
    std::shared_ptr<const php::syntax::NamingContext> created;
    // The context of the declaring syntax element is preferred. Without an element one is built
    // from the qualified name, and with neither, names are looked up as written.
    if (const auto* element = node.AsNodeWithElement(); element && element->Element())
        naming = &php::controlflow::NameUtils::GetNamingContext(element->Element());
    else if (const auto* named = node.AsNodeWithQualifiedName()) {
        created = php::controlflow::NameUtils::CreateNamingContext(named);
        naming = created.get();
    }
    // Without a project there are no tables; class and function references then come out as
    // unlinked text.
    const std::shared_ptr<const php::nodes::tables::ITables> tables =
        context.Project ? context.Project->Tables() : nullptr;
    auto translate = [&](const php::syntax::QualifiedName& written, php::syntax::AliasKind kind) {
        // Starting from the written name means that it is what gets looked up when there is no
        // naming context.
        php::syntax::QualifiedName result = written;
        if (naming)
            php::syntax::QualifiedName::TryTranslateAlias(written, kind, naming->Aliases(), naming->CurrentNamespace(),
                                                          result);
        return result;
    };

    if (urlSpan.IsValid()) {
        const std::u16string url(seeText.substr(static_cast<std::size_t>(urlSpan.Start()),
                                                static_cast<std::size_t>(urlSpan.Length())));
        std::u16string absolute;
        // A link needs both an absolute target and the consent of IsSafeLinkTarget; otherwise the
        // URL stays as plain text. The label is the URL as written, not the resolved one.
        if (TryMakeAbsoluteUri(node, url, absolute) && PHPDocUtils::IsSafeLinkTarget(absolute))
            markdown = u"[" + url + u"](" + absolute + u")";
        else
            markdown = url;
    } else if (className.HasValue()) {
        // The label keeps the spelling of the doc comment, while the lookup uses the translated
        // name. A member is appended behind the link, as in "[User](...#12)::save", so the link
        // leads to the class.
        const std::u16string written = className.QualifiedName().ToString();
        std::shared_ptr<const php::nodes::tables::ITableType> type =
            tables ? tables->GetClass(translate(className.QualifiedName(), php::syntax::AliasKind::Type)) : nullptr;
        const INode* typeNode = type ? type->AsTypeNode() : nullptr;
        markdown = typeNode ? GetNodeAsMarkdown(*typeNode, written) : written;
        if (!memberName.Name().Value().View().empty())
            markdown.append(u"::").append(memberName.Name().Value().View());
    } else if (functionName.HasValue()) {
        const std::u16string written = functionName.QualifiedName().ToString();
        std::shared_ptr<const php::nodes::tables::ITableFunction> function =
            tables ? tables->GetFunction(translate(functionName.QualifiedName(), php::syntax::AliasKind::Function))
                   : nullptr;
        // A dynamic_cast of a null pointer yields null, so a function that was not found takes the
        // same path as one without a node: its written name, unlinked.
        const INode* functionNode = dynamic_cast<const INode*>(function.get());
        markdown = u"function " + (functionNode ? GetNodeAsMarkdown(*functionNode, written) : written) + u"()";
    } else if (name.HasValue()) {
        // A plain name is not looked up, since nothing tells which sort of declaration it means.
        markdown = name.QualifiedName().ToString();
    }
    if (!IsBlank(description)) {
        // The space is put between a reference and its description; a description standing alone
        // starts without one.
        if (!markdown.empty())
            markdown += u' ';
        markdown += Trim(description);
    }
    return true;
}

std::u16string NodeUtils::GetNodeAsMarkdown(const INode& node, std::u16string_view label) {
    const protocol::Location location = ToLocation(node, true);
    if (!location.Uri || location.Uri->empty())
        return std::u16string(label);
    return u"[" + std::u16string(label) + u"](" + *location.Uri + u"#" +
           quorvale::text::Utf8ToUtf16(std::to_string(location.Range.Start.Line + 1)) + u")";
}

bool NodeUtils::TryMakeAbsoluteUri(const INode& node, std::u16string_view url, std::u16string& absolute) {
    absolute.clear();
    if (IsBlank(url))
        return false;
    // A URL naming its scheme ("mailto:", "command:") is no path to resolve.
    if (url.find(u"://") != std::u16string_view::npos || !PHPDocUtils::UriScheme(url).empty()) {
        absolute = std::u16string(url);
        return true;
    }
    const std::optional<std::u16string> base = TryGetUri(node);
    if (!base || PHPDocUtils::UriScheme(*base).empty() || base->find(u"://") == std::u16string::npos)
        return false;
    absolute = ResolveRelative(*base, url);
    return true;
}

std::optional<protocol::CompletionItemLabelDetails> NodeUtils::GetLabelDetails(const protocol::CompletionItem& item) {
    // The item's edit takes precedence over its edit text. The conditional produces a temporary
    // copy, which the const reference keeps alive until the function returns.
    const std::optional<std::u16string>& snippet = item.TextEdit ? std::optional<std::u16string>(item.TextEdit->NewText)
                                                                 : item.TextEditText;
    if (!snippet || !item.Label)
        return std::nullopt;
    const std::u16string text = quorvale::text::snippets::SnippetDefinition(*snippet).GetPlainText(true);
    const std::u16string_view label = *item.Label;
    // Texts that do not start with "@", or have at most one character after it, get no details.
    if (text.size() <= 2 || text.front() != u'@')
        return std::nullopt;
    std::u16string_view rest = std::u16string_view(text).substr(1);
    const std::u16string_view name = label;
    // The label is compared without the "@" and without regard to case. For the label "foreach"
    // and the text "@foreach ($a as $b)", the detail is " ($a as $b)", with its leading space
    // kept.
    if (rest.size() < name.size() || !quorvale::text::EqualsIgnoreCase(rest.substr(0, name.size()), name))
        return std::nullopt;
    std::u16string detail(rest.substr(name.size()));
    // Line breaks become spaces one for one, so a directive's closing line follows on the same
    // line as its opening.
    for (char16_t& c : detail)
        if (c == u'\n')
            c = u' ';
    protocol::CompletionItemLabelDetails details;
    details.Detail = std::move(detail);
    return details;
}

int32_t NodeUtils::PreSelect(std::vector<protocol::CompletionItem>& items, std::u16string_view proposedText) {
    if (items.empty() || proposedText.empty())
        return -1;
    int32_t best = -1;
    int32_t bestLength = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int32_t length = StringUtils::MatchLeft(items[i].Label.value_or(u""), proposedText);
        // The strict comparison lets the first of equal matches win and keeps a match of 0 from
        // being chosen: lengths 2, 5, 5 select index 1. An item without a label counts as an empty
        // one.
        if (length > bestLength) {
            bestLength = length;
            best = static_cast<int32_t>(i);
        }
    }
    if (best < 0)
        return -1;
    protocol::CompletionItem& winner = items[static_cast<std::size_t>(best)];
    winner.PreSelect = true;
    // The details are created when missing, so that there is a place for the star; a detail
    // already present is kept behind it.
    if (!winner.LabelDetails)
        winner.LabelDetails.emplace();
    winner.LabelDetails->Detail = u"  \u2605  " + winner.LabelDetails->Detail.value_or(u"");
    return best;
}

} // namespace quorvale::languageserver::utils
