/*
 * Collects the code actions for one request and hands them out sorted and with equal ones folded
 * together. The constructor turns the requested range into two spans of the source document, whole
 * lines and the exact selection, which the span getters map into a projection's content. The Add
 * overload for error fixes builds an edit and passes it to the general one, which settles
 * preference, kind and diagnostic before it stores the action under a lock. GetCodeActions works
 * on a copy, so the stored actions stay as they were added.
 */
#include "services/codeactions/CodeActionsBag.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/StringExtension.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/CodeActionComparer.h"
#include "protocol/CodeActionExtensions.h"
#include "protocol/CodeActionKind.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "services/ErrorUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "support/OperationCanceledException.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/errors/ConventionUtils.h"
#include "types/nodes/NodeInterfaces.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvale::languageserver::codeactions {

namespace {

namespace php = quorvale::php;
using php::controlflow::ConventionUtils;
using php::syntax::Span;
using protocol::CodeAction;

constexpr std::u16string_view FixAll = u"source.fixAll";
constexpr std::u16string_view HideDiagnostic = u"vantorix.hideDiagnostic";

// Folds ASCII letters only, which is enough for the action kinds and id prefixes compared here.
char16_t Folded(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) noexcept {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Folded(text[i]) != Folded(prefix[i]))
            return false;
    return true;
}

bool IsBlank(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return quorvale::text::IsWhiteSpace(c); });
}

// Strictly before: equal positions give false, which is what lets ranges touch without overlapping
// in EditsOverlap.
bool Before(protocol::Position a, protocol::Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

/// Whether an edit of one action overlaps an edit of the other in a document.
bool EditsOverlap(const CodeAction& first, const CodeAction& second) {
    // An action without text changes has nothing that could overlap.
    if (!first.edit || !second.edit || !first.edit->Changes || !second.edit->Changes)
        return false;
    for (const auto& [uri, edits] : *first.edit->Changes) {
        const auto* others = second.edit->Find(uri);
        if (!edits || !others || !*others)
            continue;
        // Both tests are strict, so on one line the ranges 0 to 5 and 5 to 8 do not overlap, nor
        // do two insertions at one place. An insertion at 4 does overlap a replacement of 2 to 6.
        for (const protocol::TextEdit& a : *edits)
            for (const protocol::TextEdit& b : **others)
                if (Before(a.Range.Start, b.Range.End) && Before(b.Range.Start, a.Range.End))
                    return true;
    }
    return false;
}

} // namespace

void CodeActionSources::DefaultRegistry(php::refactoring::codeactions::CodeActionList& list,
                                        const php::nodes::project::IProject* project,
                                        const php::nodes::GlobalCodeNode& file, Span span) {
    // The registry's providers only read the tree.
    php::refactoring::codeactions::CodeActionsResolver::GetCodeActions(
        &list, project, const_cast<php::syntax::ast::GlobalCode*>(&file.Root()), span);
}

php::refactoring::codeactions::ErrorFixResolver::FixList
CodeActionSources::DefaultFixes(const php::nodes::project::IProject* project, const CommonError& error) {
    return php::refactoring::codeactions::ErrorFixResolver::GetCodeFixes(project, error);
}

// Takes a span of the projection's content to a range of the source document. Nothing comes back
// for an invalid span or one whose mapped range is the default, which is read as having no place
// in the document; callers must then drop their edit.
std::optional<protocol::Range> CodeActionsBag::MapToDocument(Span span, const projection::ITextProjection& mapping) {
    if (!span.IsValid())
        return std::nullopt;
    const protocol::Range range =
        utils::ProtocolSpanUtils::ToProtocol(projection::TextMapping(mapping).MapToSourceRange(span, true));
    // The start of the document is a real place for an insertion.
    if (range.IsDefault() && !(span.Start() == 0 && span.Length() == 0))
        return std::nullopt;
    return range;
}

// Throws when the file or the mapping is absent, so the other methods can dereference the mapping
// without a test of their own.
CodeActionsBag::CodeActionsBag(CodeActionsRequest request) : request_(std::move(request)) {
    if (!request_.File || !request_.Mapping)
        throw std::logic_error("Document " + quorvale::text::Utf16ToUtf8(request_.Uri) + " was not processed yet.");
    std::shared_ptr<const php::syntax::ILineBreaks> source = request_.Mapping->SourceSnapshot();
    // Positions can't be turned into offsets without the source's line breaks, so neither span is
    // set in that case.
    if (!source)
        return;
    const protocol::Range& range = request_.Range;
    const protocol::Range lines(protocol::Position(range.Start.Line, 0),
                                protocol::Position(range.End.Line, std::numeric_limits<int32_t>::max()));
    if (range.End.Line >= range.Start.Line)
        lineSpan_ = utils::ProtocolSpanUtils::ToSpan(lines, *source);
    const int32_t start = utils::ProtocolSpanUtils::GetPos(range.Start, *source);
    const int32_t end = utils::ProtocolSpanUtils::GetPos(range.End, *source);
    // A range whose end lies before its start sets no selection.
    if (end >= start)
        selectionSpan_ = Span::FromBounds(start, end);
}

// False when the request names no kinds at all. The requested entry may be longer than the kind
// but not shorter: an entry "source.fixAll.php" asks for "source.fixAll".
bool CodeActionsBag::IsRequestingKind(std::u16string_view kind) const {
    if (!request_.Only)
        return false;
    return std::any_of(request_.Only->begin(), request_.Only->end(),
                       [&](const std::u16string& entry) { return StartsWithIgnoringCase(entry, kind); });
}

// Sets all three outputs on every call, also when it returns false. Later matches win: with both
// "source.organizeImports" and "source.sortImports" requested the kind is the second, and
// "source.sortAndRemoveImports" overrides either and is the only one to ask for removal.
bool CodeActionsBag::IsRequestingOrganizeImports(bool& sort, bool& removeUnused, std::u16string& kind) const {
    sort = false;
    removeUnused = false;
    kind = u"refactor.inline";
    for (std::u16string_view variant : {u"source.organizeImports", u"source.sortImports"})
        if (IsRequestingKind(variant)) {
            kind = variant;
            sort = true;
        }
    if (IsRequestingKind(u"source.sortAndRemoveImports")) {
        kind = u"source.sortAndRemoveImports";
        sort = true;
        removeUnused = true;
    }
    return sort || removeUnused;
}

// A request that came without a callback supports no command.
bool CodeActionsBag::SupportsCommand(std::u16string_view command) const {
    return request_.SupportsCommand && request_.SupportsCommand(command);
}

// Gives the requested lines as a span of the given content, or of the request's own mapping when
// the pointer is null. Without a line span the result is invalid, so callers must check it.
Span CodeActionsBag::GetLineSpanForContentSnapshot(const projection::ITextProjection* content) const {
    if (!lineSpan_.IsValid())
        return Span::Invalid();
    return projection::TextProjectionExtensions::MapFromSourceDocument(content ? *content : Mapping(), lineSpan_);
}

Span CodeActionsBag::GetSelectionSpanForContentSnapshot(const projection::ITextProjection* content) const {
    if (!selectionSpan_.IsValid())
        return Span::Invalid();
    return projection::TextProjectionExtensions::MapFromSourceDocument(content ? *content : Mapping(), selectionSpan_);
}

// Does nothing until a stop is requested, then leaves by an exception; long work has to call it at
// points where unwinding is acceptable.
void CodeActionsBag::ThrowIfCancelled() const {
    if (request_.Cancel.stop_requested())
        throw jsonrpc::OperationCanceledException();
}

// Gathers the project's declarations of one kind on first use and keeps them. The lock covers the
// whole filling, so concurrent callers wait for one pass. The reference is used after the lock is
// released, which works because a filled slot is not changed here again.
const std::vector<std::shared_ptr<const php::nodes::INode>>&
CodeActionsBag::Declarations(php::syntax::AliasKind kind) const {
    // The enum's value is the slot number; at() throws for one outside the table.
    const auto index = static_cast<std::size_t>(kind);
    std::lock_guard held(declarationsLock_);
    std::optional<std::vector<std::shared_ptr<const php::nodes::INode>>>& list = declarations_.at(index);
    if (list)
        return *list;
    // The slot is filled before the lookup, so a project that is absent or whose tables offer no
    // collection yields an empty list, and that result is kept as well.
    list.emplace();
    const auto tables = request_.Project ? request_.Project->Tables() : nullptr;
    const auto* nodes = dynamic_cast<const php::nodes::INodesCollection*>(tables.get());
    if (!nodes)
        return *list;
    auto take = [&](const auto& all) {
        list->reserve(all.size());
        for (const auto& node : all)
            if (node)
                list->push_back(node);
    };
    switch (kind) {
    case php::syntax::AliasKind::Type:
        take(nodes->Types());
        break;
    case php::syntax::AliasKind::Function:
        take(nodes->Functions());
        break;
    case php::syntax::AliasKind::Constant:
        take(nodes->Constants());
        break;
    }
    return *list;
}

// Wraps edits of the request's own document. An edit without a new text gets an empty one, so that
// a deletion is written as a replacement by nothing.
std::shared_ptr<protocol::WorkspaceEdit> CodeActionsBag::DocumentEdit(std::vector<protocol::TextEdit> edits) const {
    for (protocol::TextEdit& edit : edits)
        if (!edit.NewText)
            edit.NewText = std::u16string();
    return std::make_shared<protocol::WorkspaceEdit>(
        request_.Uri, std::make_shared<const std::vector<protocol::TextEdit>>(std::move(edits)));
}

bool CodeActionsBag::Add(CodeAction action, const CommonError* diagnostic, const projection::ITextProjection* mapping) {
    namespace fs = php::formatter::settings;
    editorconfig::IConventionContext* conventions = Conventions();
    // No value comes back without a conventions context, for an empty key, or for a key that isn't
    // configured.
    auto conventionValue = [&](std::u16string_view key) -> std::optional<std::u16string> {
        std::optional<std::u16string> value;
        if (conventions && !key.empty() && conventions->TryGetConvention(key, value))
            return value;
        return std::nullopt;
    };
    const std::optional<std::u16string>& convention = action.Info.ConventionName;
    std::optional<std::u16string> value = convention ? conventionValue(*convention) : std::nullopt;
    // A value under the action's own convention name decides alone. A recommending value makes the
    // action preferred; otherwise severity 4 drops it, even if it came in preferred. The fallbacks
    // below are used only when there is no such value.
    if (value) {
        if (!action.IsPreferred && fs::FormatSettingExtensions2::IsCodeActionRecommended(*value))
            action.IsPreferred = true;
        else if (!value->empty() && ConventionUtils::ParseSeverity(*value, -1) == 4)
            return false;
    } else {
        // First fallback: the format settings are asked about the action's id or, if it has none,
        // about the convention name of the diagnostic's code.
        if (!action.IsPreferred) {
            std::u16string id = action.Info.Id.value_or(u"");
            if (id.empty() && diagnostic)
                id = ConventionUtils::ConventionName(diagnostic->Info()->Code());
            fs::IFormatCodeActions* recommending =
                request_.FormatSettings ? request_.FormatSettings->CodeActions() : nullptr;
            if (!id.empty() && recommending && recommending->IsRecommendedCodeAction(id))
                action.IsPreferred = true;
        }
        // Second fallback: a convention set for the diagnostic itself. It can only raise the
        // preference; its severity drops nothing here.
        if (!action.IsPreferred && diagnostic)
            if (auto own = conventionValue(ConventionUtils::ConventionName(diagnostic->Info()->Code())))
                if (fs::FormatSettingExtensions2::IsCodeActionRecommended(*own))
                    action.IsPreferred = true;
    }
    // Only an unset kind is filled in. An empty string counts as set and is kept.
    if (!action.kind)
        action.kind =
            diagnostic ? std::u16string(u"quickfix") : std::u16string(protocol::CodeActionKind::From(action.Info.Type));
    WithDiagnostic(action, diagnostic, mapping ? mapping : request_.Mapping);
    // The lock guards the list alone; the settings and the diagnostic are worked out before it is
    // taken.
    std::lock_guard held(lock_);
    actions_.push_back(std::move(action));
    return true;
}

bool CodeActionsBag::Add(const CommonError& diagnostic, php::refactoring::codeactions::IErrorFixCodeAction& fix,
                         const projection::ITextProjection* mapping) {
    // The fix is worked out at the diagnostic's start, on the request's tokens. Its span refers to
    // the projection's content and must be mapped to the document before it can serve as an edit;
    // if that fails, no action is added.
    const php::refactoring::codeactions::TextReplacement replacement =
        fix.Apply(request_.Tokens.get(), diagnostic.Span().Start());
    const std::optional<protocol::Range> range = MapToDocument(replacement.Span, mapping ? *mapping : Mapping());
    if (!range)
        return false;
    const std::u16string text = replacement.Text.value_or(u"");
    std::u16string title;
    // The fix's own title is used unless it merely repeats the new text. Otherwise the new text is
    // the title, and for a blank text, which would show as nothing, the resource string for
    // removal.
    if (!fix.Title().empty() && fix.Title() != text)
        title = fix.Title();
    else if (IsBlank(text))
        title = std::u16string(utils::Resources::GetString(u"RemoveCodeAction"));
    else
        title = text;
    bool preferred = false;
    if (diagnostic.Text()) {
        constexpr int32_t NameCanBeSimplified = 6601;
        php::formatter::settings::IFormatCodeActions* recommending =
            request_.FormatSettings ? request_.FormatSettings->CodeActions() : nullptr;
        // Code 6601 is preferred whatever the settings say; other codes need a recommendation.
        preferred = diagnostic.Info()->Code() == NameCanBeSimplified ||
                    (recommending && recommending->IsRecommendedCodeAction(diagnostic.Info()->ErrorCode()));
    }
    CodeAction action(std::move(title), DocumentEdit({protocol::TextEdit(*range, text)}));
    // The kind is set before the general Add is called, which would otherwise make it "quickfix"
    // because a diagnostic is passed.
    action.kind = preferred && IsRequestingKind(FixAll)
                      ? std::u16string(FixAll)
                      : std::u16string(protocol::CodeActionKind::From(fix.Info().Type));
    action.IsPreferred = preferred;
    action.Info = fix.Info();
    return Add(std::move(action), &diagnostic, mapping);
}

// Offers a command, not an edit, that carries the code as its argument. Nothing is returned when
// the command isn't supported or the general Add refuses the action.
std::optional<CodeAction> CodeActionsBag::AddDoNotShowDiagnostic(std::u16string_view name, std::u16string_view code) {
    if (!SupportsCommand(HideDiagnostic))
        return std::nullopt;
    using ::php::kestrune::language::nodes::StringExtension;
    std::u16string title = u"Do not show: ";
    title += StringExtension::AdjustIdentifier(u"", name, StringExtension::NamingConvention::SpaceSeparatedLowerCase);
    title += u" (";
    title += code;
    title += u")";
    CodeAction action(protocol::Command(title, std::u16string(HideDiagnostic),
                                        std::vector<std::optional<std::u16string>>{std::u16string(code)}));
    // Empty but set, so the general Add does not derive a kind from the action's type.
    action.kind = std::u16string();
    action.SortKey = 100;
    if (!Add(action, nullptr, nullptr))
        return std::nullopt;
    // Add received a copy, so a preference it settled there is not seen in the action returned
    // here.
    return action;
}

std::vector<CodeAction> CodeActionsBag::GetCodeActions() {
    std::vector<CodeAction> list;
    {
        // Held only while copying; sorting and merging run on the copy, without blocking those who
        // add.
        std::lock_guard held(lock_);
        if (actions_.empty())
            return list;
        ThrowIfCancelled();
        list = actions_;
    }
    const protocol::CodeActionComparer& comparer = protocol::CodeActionComparer::Instance();
    // A stable sort keeps actions that compare alike in the order they were added. The pass below
    // looks at neighbours only and so depends on this sorting.
    std::stable_sort(list.begin(), list.end(), comparer);
    // Goes from the back, so that erasing moves only entries already handled. Of three equal
    // actions the third is paired with the second, then the second with the first, and one is
    // left.
    for (std::size_t i = list.size(); i-- > 1;)
        if (comparer.Equals(&list[i - 1], &list[i])) {
            // Two places offering one change (nested closures, say) would
            // rewrite overlapping text together and corrupt the file.
            if (!EditsOverlap(list[i - 1], list[i]))
                protocol::CodeActionExtensions::TryMerge(&list[i - 1], &list[i]);
            // The later duplicate goes whether or not it was merged; where the edits overlap, the
            // earlier action stays with its own edits.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    if (IsRequestingKind(FixAll)) {
        // Competing fixes of one diagnostic: only the import fixes, or only
        // the qualification fixes, stay preferred.
        std::vector<std::pair<protocol::Diagnostic, std::vector<std::size_t>>> groups;
        // Groups hold indices into the list, so nothing may be inserted or erased from here on. An
        // action with several diagnostics joins a group for each.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].IsPreferred || !list[i].diagnostics)
                continue;
            for (const protocol::Diagnostic& diagnostic : *list[i].diagnostics) {
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [&](const auto& entry) { return entry.first == diagnostic; });
                if (group == groups.end())
                    groups.push_back({diagnostic, {i}});
                else
                    group->second.push_back(i);
            }
        }
        for (const auto& [diagnostic, members] : groups) {
            // A lone fix has no competitor and keeps its preference.
            if (members.size() < 2)
                continue;
            for (std::size_t i : members) {
                const std::u16string_view id = list[i].Info.Id ? std::u16string_view(*list[i].Info.Id) : u"";
                const bool fqn = StartsWithIgnoringCase(id, u"fqn");
                // With AutoImportFqn true, "fqn" actions stay preferred and "import" actions lose
                // it; with false it is the other way round. Other ids keep theirs. The outcome
                // depends only on the id, so an action in two groups gets the same answer from
                // both.
                if (fqn || StartsWithIgnoringCase(id, u"import"))
                    list[i].IsPreferred = request_.AutoImportFqn == fqn;
            }
        }
        // Must follow the grouping, so that actions which have just lost their preference are not
        // given this kind here.
        for (CodeAction& action : list)
            if (action.IsPreferred)
                action.kind = std::u16string(FixAll);
    }
    return list;
}

// Changes the action in place and returns the same reference. Without a diagnostic it is left as
// it is. With one, the mapping is needed to place it in the document: it then replaces any
// diagnostics the action had, while without a mapping only an unset kind is filled in.
CodeAction& WithDiagnostic(CodeAction& action, const CommonError* diagnostic,
                           const projection::ITextProjection* mapping) {
    if (!diagnostic)
        return action;
    if (mapping)
        action.diagnostics =
            std::vector<protocol::Diagnostic>{utils::ErrorUtils::ToDiagnostic(*diagnostic, *mapping, nullptr)};
    if (!action.kind)
        action.kind = std::u16string(u"quickfix");
    return action;
}

} // namespace quorvale::languageserver::codeactions
