/*
 * Answers completion and definition requests in the markup of a Blade template, outside its PHP
 * pieces. A request first turns the caret into an offset in the template's source text and stops
 * if PHP covers it. A directive after "@" is tried next, and after that the HTML token at the
 * caret decides between component tags, attributes and "wire:" values. The candidates come from a
 * `Sources` value that gathers the providers of the project's frameworks and has to live through
 * the whole request. Directive, attribute and tag names offered more than once are dropped through
 * pooled sets, and the first one is kept.
 */
#include "services/BladeFeature.h"

#include "blade/HtmlTokenCategory.h"
#include "nodes/StringExtension.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "services/BladeProjectionUtils.h"
#include "services/NodeUtils.h"
#include "services/PathUtils2.h"
#include "services/ProtocolSpanUtils.h"
#include "text/ObjectPool.h"
#include "text/Unicode.h"
#include "types/LaravelNames.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace quorvale::languageserver::utils {

namespace {

using php::blade::HtmlToken;
using php::blade::HtmlTokenCategory;
using php::blade::keywords::BladeKeywordMeta;
using php::syntax::Span;
using protocol::CompletionItem;
using protocol::CompletionItemKind;
using protocol::InsertTextFormat;
using StringExtension = ::php::kestrune::language::nodes::StringExtension;
using NameSet = std::unordered_set<std::u16string>;

// Both prefixes are compared ignoring case and cut off before an id is looked up; completion puts
// them back in front of the label.
constexpr std::u16string_view ComponentPrefix = u"x-";
constexpr std::u16string_view LivewirePrefix = u"livewire:";

// The attributes Livewire adds to any tag.
constexpr std::array<std::u16string_view, 15> WireAttributes = {
    u"wire:click",   u"wire:submit",  u"wire:model",   u"wire:loading",    u"wire:navigate",
    u"wire:current", u"wire:dirty",   u"wire:confirm", u"wire:transition", u"wire:init",
    u"wire:poll",    u"wire:offline", u"wire:ignore",  u"wire:replace",    u"wire:stream",
};

// "wire:" attributes whose value names a method of the component.
constexpr std::array<std::u16string_view, 7> WireFunctionAttributes = {
    u"wire:click", u"wire:submit", u"wire:init", u"wire:keydown", u"wire:keyup", u"wire:mouseenter", u"wire:poll",
};

// Sets that drop repeated names, borrowed for one enumeration.
php::syntax::ObjectPool<NameSet>& SetPool() {
    // A function-local static is built on first use, and the language makes that initialisation
    // thread-safe.
    static php::syntax::ImmortalPool<NameSet> pool([] { return std::make_unique<NameSet>(); },
                                                   php::syntax::PoolSizeForProcessors(),
                                                   [](NameSet& set) {
                                                       // Clearing a set usually leaves its bucket array in
                                                       // place, so one huge enumeration would keep its
                                                       // memory in the pool. Above 4096 buckets the set is
                                                       // swapped with an empty temporary, which takes the
                                                       // large array with it.
                                                       if (set.bucket_count() > 4096)
                                                           NameSet().swap(set);
                                                       else
                                                           set.clear();
                                                   });
    return pool.Get();
}

// Borrows a set for its own lifetime and hands it back in the destructor, so early returns and
// exceptions return it too. Copying is deleted because one set must go back to the pool once.
class PooledSet {
public:
    PooledSet() : set_(SetPool().Allocate()) {}
    ~PooledSet() { SetPool().Free(std::move(set_)); }
    PooledSet(const PooledSet&) = delete;
    PooledSet& operator=(const PooledSet&) = delete;
    /// True the first time a name is seen.
    bool Add(std::u16string_view name) { return set_->emplace(name).second; }

private:
    std::unique_ptr<NameSet> set_;
};

// The result is a view, so `text` must outlive it. A start past the end makes `substr` throw,
// while a length that runs past the end is cut.
std::u16string_view Slice(std::u16string_view text, Span span) {
    return text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The typed name is the prefix, or has begun to be.
bool OpensPrefix(std::u16string_view typed, std::u16string_view prefix) {
    // For the prefix "x-", a typed "x-al" passes the first test and "x" the second. An empty name
    // passes for both prefixes, so tags of both collections are offered; "div" passes for neither.
    return StartsWithIgnoreCase(typed, prefix) || StartsWithIgnoreCase(prefix, typed);
}

// A given "wire:" attribute, with or without modifiers after a dot.
bool IsWireAttribute(std::u16string_view name, std::u16string_view attribute) {
    // For "wire:model", both "wire:model" and "wire:model.live" match, but "wire:models" does not,
    // since a dot must follow. The size test comes before the index and keeps the read inside the
    // name. Case matters here.
    return name.starts_with(attribute) && (name.size() == attribute.size() || name[attribute.size()] == u'.');
}

// The prefix includes the "::", so a component in the namespace "mail" is converted with "mail::"
// in front of its raw name.
std::u16string KebabId(const BladeComponentMeta& component) {
    return StringExtension::LaravelViewKebabCase(component.Prefix(), component.RawName);
}

// An id may be written in kebab case or in the component's original spelling, and case is ignored
// in both comparisons. The kebab form is computed from the prefix and `RawName` on each call, not
// read from `KebabCaseId`.
bool MatchesId(const BladeComponentMeta& component, std::u16string_view id) {
    return text::EqualsIgnoreCase(KebabId(component), id) || text::EqualsIgnoreCase(component.OriginalCaseId, id);
}

// The Blade (or Livewire) components of every provider; false when no
// provider has such a collection.
bool CollectComponents(const BladeFeature::Sources& sources, bool livewire, BladeComponentList& into) {
    bool any = false;
    // The provider call stands to the left of `||`, so it runs even after an earlier provider has
    // succeeded. With `any` first, short-circuiting would leave out the components of later
    // providers.
    for (const IBladeComponentsProvider* provider : sources.Components)
        if (provider)
            any = (livewire ? provider->LivewireViews(into) : provider->Components(into)) || any;
    return any;
}

// Skips null providers, since `SourcesOf` stores the pointers of the constructor's list untested.
// The collected directives may hold null too, which is why callers test each one. The pointers are
// not owned by the result.
std::vector<const BladeKeywordMeta*> CollectDirectives(const BladeFeature::Sources& sources) {
    std::vector<const BladeKeywordMeta*> directives;
    for (const IBladeDirectivesProvider* provider : sources.Directives)
        if (provider)
            provider->Directives(sources.Project, directives);
    return directives;
}

// A value set in the sources wins; the project's class table is consulted only when there is none.
bool LivewirePresent(const BladeFeature::Sources& sources) {
    return sources.Livewire ? *sources.Livewire : BladeFeature::HasLivewire(sources.Project);
}

// The tag's collection and the id after its prefix; false for other tags.
bool SplitTagName(std::u16string_view tagName, bool& livewire, std::u16string_view& id) {
    // "x-forms.input" gives the id "forms.input" with `livewire` false, and "livewire:counter"
    // gives "counter" with it true. The id is a view into `tagName`. When the result is false
    // neither output is written, so callers must initialise them.
    if (StartsWithIgnoreCase(tagName, ComponentPrefix)) {
        livewire = false;
        id = tagName.substr(ComponentPrefix.size());
        return true;
    }
    if (StartsWithIgnoreCase(tagName, LivewirePrefix)) {
        livewire = true;
        id = tagName.substr(LivewirePrefix.size());
        return true;
    }
    return false;
}

// The attribute entries of the components a tag names, each name once.
std::vector<BladeAttributeEntry> ResolveAttributes(const BladeFeature::Sources& sources, std::u16string_view tagName) {
    std::vector<BladeAttributeEntry> entries;
    bool livewire = false;
    std::u16string_view id;
    if (!SplitTagName(tagName, livewire, id))
        return entries;
    BladeComponentList components;
    CollectComponents(sources, livewire, components);
    PooledSet seen;
    // Several components may answer to one id. Their entries are merged in provider order, and the
    // first entry of a name hides later ones.
    for (const auto& component : components) {
        if (!component || !MatchesId(*component, id))
            continue;
        // `GetAttributes` returns the entries by value, so they can be moved out without touching
        // the component.
        for (BladeAttributeEntry& entry : component->GetAttributes())
            if (seen.Add(entry.Name.value_or(u"")))
                entries.push_back(std::move(entry));
    }
    return entries;
}

CompletionItem CreateAttributeCompletionItem(std::u16string label, const BladeAttributeEntry& entry) {
    CompletionItem item;
    // The label must be read here before the next line moves it away. For "type" the snippet is
    // type="$1"$0, which puts the caret between the quotes first and behind them at the end.
    item.TextEditText = label + u"=\"$1\"$0";
    item.Label = std::move(label);
    protocol::CompletionItemLabelDetails details;
    details.Description = entry.Detail;
    item.LabelDetails = std::move(details);
    item.Kind = CompletionItemKind::Snippet;
    item.InsertTextFormat = InsertTextFormat::Snippet;
    return item;
}

std::vector<CompletionItem> ResolveBladeKeywords(const BladeFeature::Sources& sources) {
    std::vector<CompletionItem> items;
    PooledSet seen;
    for (const BladeKeywordMeta* directive : CollectDirectives(sources)) {
        // The constructor's providers come before those of the frameworks in the sources, so a
        // directive of theirs hides a later one with the same name.
        if (!directive || !seen.Add(directive->Name))
            continue;
        CompletionItem item;
        // The label shows the "@", but the filter text and the inserted text leave it out: the
        // span that `IsAfterBladeKeyword` reports begins after the "@" already typed. Inserting it
        // again would turn "@if" into "@@if".
        item.Label = u"@" + directive->Name;
        item.FilterText = directive->Name;
        if (!directive->Snippet.empty()) {
            // The details read the snippet as written, after the name.
            CompletionItem written;
            written.Label = directive->Name;
            written.TextEditText = directive->Snippet;
            item.LabelDetails = NodeUtils::GetLabelDetails(written);
            // A snippet may be written with its own "@", which already stands in the template, so
            // "@if ($1)" is inserted as "if ($1)". The signs are removed from a view, and the
            // provider's snippet stays unchanged.
            std::u16string_view snippet = directive->Snippet;
            while (snippet.starts_with(u'@'))
                snippet.remove_prefix(1);
            item.TextEditText = std::u16string(snippet);
            item.Kind = CompletionItemKind::Snippet;
            item.InsertTextFormat = InsertTextFormat::Snippet;
        } else {
            item.TextEditText = directive->Name;
            item.Kind = CompletionItemKind::Function;
            item.InsertTextFormat = InsertTextFormat::PlainText;
        }
        if (std::optional<std::u16string_view> summary = directive->Summary())
            item.Documentation = protocol::MarkupContent{u"plaintext", std::u16string(*summary)};
        items.push_back(std::move(item));
    }
    return items;
}

// The caller owns `seen`, so one set covers both collections of a request. Labels are compared
// with their prefix, which keeps "x-alert" and "livewire:alert" as two items.
void ResolveComponentTags(const BladeFeature::Sources& sources, bool livewire, PooledSet& seen,
                          std::vector<CompletionItem>& items) {
    BladeComponentList components;
    CollectComponents(sources, livewire, components);
    const std::u16string_view prefix = livewire ? LivewirePrefix : ComponentPrefix;
    for (const auto& component : components) {
        if (!component)
            continue;
        std::u16string label = std::u16string(prefix) + KebabId(*component);
        if (!seen.Add(label))
            continue;
        CompletionItem item;
        item.Label = std::move(label);
        protocol::CompletionItemLabelDetails details;
        details.Detail = component->Description();
        item.LabelDetails = std::move(details);
        item.Kind = CompletionItemKind::Snippet;
        item.InsertTextFormat = InsertTextFormat::PlainText;
        items.push_back(std::move(item));
    }
}

std::vector<CompletionItem> ResolveAttributeItems(const BladeFeature::Sources& sources, std::u16string_view tagName,
                                                  std::u16string_view tokenText) {
    std::vector<CompletionItem> items;
    // A leading colon means a bound attribute is being written, so the plain form is left out. For
    // an entry "type", a typed ":t" offers ":type", while "t" or a blank offers both "type" and
    // ":type".
    const bool bound = tokenText.starts_with(u':');
    for (const BladeAttributeEntry& entry : ResolveAttributes(sources, tagName)) {
        if (!entry.Name || entry.Name->empty())
            continue;
        if (!bound)
            items.push_back(CreateAttributeCompletionItem(*entry.Name, entry));
        items.push_back(CreateAttributeCompletionItem(u":" + *entry.Name, entry));
    }
    // The "wire:" names are a fallback: they are offered when the tag gave no component
    // attributes, as on a plain div, and the project has Livewire.
    if (!items.empty() || !LivewirePresent(sources))
        return items;
    for (std::u16string_view name : WireAttributes) {
        CompletionItem item;
        item.Label = std::u16string(name);
        item.Kind = CompletionItemKind::Snippet;
        items.push_back(std::move(item));
    }
    return items;
}

// The component the file defines, and the collection it was found in.
std::shared_ptr<const BladeComponentMeta> TryFindComponentByFilePath(const BladeFeature::Sources& sources,
                                                                     std::u16string_view filePath,
                                                                     BladeComponentList& collection) {
    // Blade components are searched before Livewire ones. On success `collection` still holds the
    // list the match came from, which `SelectOtherComponentsWithTheSameId` goes on to scan.
    // Without a match it is emptied, so nothing of the second pass reaches the caller.
    for (bool livewire : {false, true}) {
        collection.clear();
        CollectComponents(sources, livewire, collection);
        for (const auto& component : collection)
            if (component && component->FilePath && text::EqualsIgnoreCase(*component->FilePath, filePath))
                return component;
    }
    collection.clear();
    return nullptr;
}

// The entries "wire:" values name and the kind of item they make; nothing
// for an attribute that takes no such value.
std::vector<BladeAttributeEntry> CollectWireAttributeValues(const BladeFeature::Sources& sources,
                                                            std::u16string_view filePath,
                                                            std::u16string_view attributeName,
                                                            CompletionItemKind& kind) {
    // Reset first, so the caller reads a defined kind even when the attribute yields nothing.
    kind = CompletionItemKind{0};
    if (!attributeName.starts_with(u"wire:"))
        return {};
    // "wire:model.live" gives a field and "wire:click.prevent" a function. A name such as
    // "wire:loading" is in neither group and returns an empty list.
    if (IsWireAttribute(attributeName, u"wire:model"))
        kind = CompletionItemKind::Field;
    else if (std::any_of(WireFunctionAttributes.begin(), WireFunctionAttributes.end(),
                         [&](std::u16string_view name) { return IsWireAttribute(attributeName, name); }))
        kind = CompletionItemKind::Function;
    else
        return {};
    std::vector<BladeAttributeEntry> entries;
    // The values come from the other components that share this file's id, not from the file's
    // own: a Livewire view names the members of the class behind it. That list holds no null
    // pointers, so none are tested for here.
    for (const auto& component : BladeFeature::SelectOtherComponentsWithTheSameId(sources, filePath))
        for (BladeAttributeEntry& entry : component->GetAttributes())
            entries.push_back(std::move(entry));
    return entries;
}

// The text imitates a PHP declaration: "save" becomes "function save()" as a function and "title"
// becomes "var $title" as a field.
std::u16string WireDetail(CompletionItemKind kind, std::u16string_view name) {
    if (kind == CompletionItemKind::Function)
        return u"function " + std::u16string(name) + u"()";
    if (kind == CompletionItemKind::Field)
        return u"var $" + std::u16string(name);
    return {};
}

std::u16string_view Trim(std::u16string_view text, char16_t c) {
    while (!text.empty() && text.front() == c)
        text.remove_prefix(1);
    while (!text.empty() && text.back() == c)
        text.remove_suffix(1);
    return text;
}

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The member a "wire:" value names: quotes and blanks gone, call arguments cut.
std::u16string_view WireValueName(std::u16string_view value) {
    // The order matters: double quotes go first, then single quotes, then blanks inside them. A
    // quoted "save(1)" becomes save(1) and then save. A parenthesis in first place is not cut,
    // since that would leave an empty name.
    value = TrimWhiteSpace(Trim(Trim(value, u'"'), u'\''));
    if (const std::size_t paren = value.find(u'('); paren != std::u16string_view::npos && paren > 0)
        value = value.substr(0, paren);
    return value;
}

// The pointer starts as null and the call's result is not used, so a source that was not filled in
// reads as none. `IsInBladeHtml` depends on that.
std::shared_ptr<const text::snapshot::ITextSnap> SourceOf(const projection::ITextProjection& projection) {
    std::shared_ptr<const text::snapshot::ITextSnap> source;
    projection::TextProjectionExtensions::HasSourceSnapshot(projection, source);
    return source;
}

bool ResolveComponentTag(const BladeFeature::Sources& sources, std::u16string_view tagName,
                         BladeFeature::Definition& definition) {
    bool livewire = false;
    std::u16string_view id;
    if (!SplitTagName(tagName, livewire, id))
        return false;
    BladeComponentList components;
    // False here means that no provider has the collection. Once one has it, the tag is answered
    // even if no id matches: the title then shows the id as written, and there are no locations.
    if (!CollectComponents(sources, livewire, components))
        return false;
    std::vector<BladeAttributeEntry> attributes;
    std::u16string title(id);
    for (const auto& component : components) {
        if (!component || !MatchesId(*component, id))
            continue;
        // Attributes and description come from the first match that has some, while the title ends
        // up as the raw name of the last match. Every match with a file adds a location, so one
        // tag can lead to several files.
        if (attributes.empty())
            attributes = component->GetAttributes();
        if (definition.Detail.empty())
            definition.Detail = component->Description();
        if (component->FilePath) {
            // A negative line means the place is unknown, and the location then points to the
            // start of the file. The range is empty, with both ends at the same position.
            const protocol::Position at = component->Line < 0
                                              ? protocol::Position(0, 0)
                                              : protocol::Position(component->Line, component->Character);
            definition.Locations.push_back(
                protocol::Location{PathUtils2::ToUri(*component->FilePath), protocol::Range(at, at)});
        }
        title = component->RawName;
    }
    definition.Title = protocol::MarkedString{std::nullopt, u"(component) `" + title + u"`", std::nullopt};
    // The parameters follow the description as a Markdown list. The blank line between them is
    // added only if there is a description to separate.
    if (!attributes.empty()) {
        if (!definition.Detail.empty())
            definition.Detail += u"\n\n";
        for (const BladeAttributeEntry& entry : attributes) {
            if (!entry.Name)
                continue;
            definition.Detail += u"\n- _param_ _`" + *entry.Name + u"`_";
            if (!entry.Detail.empty())
                definition.Detail += u": " + entry.Detail;
        }
    }
    return true;
}

} // namespace

BladeFeature::BladeFeature(std::vector<std::shared_ptr<const IBladeDirectivesProvider>> directives)
    : directives_(std::move(directives)) {}

// The pointers are gathered in two stages: first the directive providers given to the constructor,
// then the providers among the project's frameworks. One framework can implement both interfaces
// and is then listed in both places. The first group stays owned by this object, so the result
// must not be used after the object is gone.
BladeFeature::Sources BladeFeature::SourcesOf(const php::nodes::project::IProject* project) const {
    Sources sources;
    sources.Project = project;
    for (const auto& provider : directives_)
        sources.Directives.push_back(provider.get());
    const auto* frameworks = project ? project->Frameworks() : nullptr;
    std::shared_ptr<const php::nodes::frameworks::FrameworkList> list = frameworks ? frameworks->Frameworks() : nullptr;
    // Without a project or a framework list, the constructor's directives are still returned and
    // there are no component providers.
    if (!list)
        return sources;
    for (const auto& framework : *list) {
        if (const auto* components = dynamic_cast<const IBladeComponentsProvider*>(framework.get()))
            sources.Components.push_back(components);
        if (const auto* directives = dynamic_cast<const IBladeDirectivesProvider*>(framework.get()))
            sources.Directives.push_back(directives);
    }
    // The loop stored raw pointers into this list, and `Held` shares its ownership. Without it
    // they could dangle once the project lets go of the list. It is moved last because the loop
    // still reads it.
    sources.Held = std::move(list);
    return sources;
}

// Livewire counts as present when the project's tables know its base component class; without a
// project or tables the answer is false.
bool BladeFeature::HasLivewire(const php::nodes::project::IProject* project) {
    std::shared_ptr<const php::nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
    return tables && tables->GetClass(php::controlflow::LaravelNames::LivewireComponent()) != nullptr;
}

bool BladeFeature::IsInBladeHtml(const Document& document, protocol::Position position, int32_t& offset) {
    // A failing path leaves -1 here, and a real offset is written only once the caret is known to
    // be in markup. It counts in the template's source text, which is the text that later steps
    // slice.
    offset = -1;
    if (!PathUtils2::IsBladeFile(document.FilePath) || !document.Projection ||
        !document.Projection->ProjectionMapping())
        return false;
    // A stale position must not reach the text: it is simply not markup.
    if (position.Line < 0 || position.Character < 0)
        return false;
    std::shared_ptr<const text::snapshot::ITextSnap> source = SourceOf(*document.Projection);
    if (!source)
        return false;
    const int32_t at = ProtocolSpanUtils::GetPos(position, *source);
    if (IsInPhpPiece(*document.Projection, at))
        return false;
    offset = at;
    return true;
}

bool BladeFeature::IsInPhpPiece(const projection::ITextProjection& projection, int32_t offset) {
    // The character left of the caret is mapped, so a caret at the very end of a PHP piece still
    // belongs to PHP, and one right before a piece belongs to markup. Offset 0 has nothing to its
    // left and is markup. The mapped position itself is not needed.
    int32_t mapped = -1;
    return offset > 0 && projection::TextProjectionExtensions::TryMapFromSource(projection, offset - 1, false, mapped);
}

bool BladeFeature::IsAfterBladeKeyword(std::u16string_view text, Span range, int32_t offset, Span& name) {
    // The range is clamped to the text, which keeps both scans below within it. A caret outside
    // the clamped range is refused.
    const int32_t limit = std::max(range.Start(), 0);
    const int32_t end = std::min(range.End(), static_cast<int32_t>(text.size()));
    if (offset < limit || offset > end)
        return false;
    // Walks left over letters to the "@". In "a @fore" with the caret at 7, `start` stops at 3 and
    // the character at 2 is "@", so the name covers 3 to 7. With the caret right after the "@" the
    // name is empty, and that is accepted.
    int32_t start = offset;
    while (start > limit && text::IsLetter(text[static_cast<std::size_t>(start - 1)]))
        --start;
    if (start <= limit || text[static_cast<std::size_t>(start - 1)] != u'@')
        return false;
    // "@@" writes an at sign, not a directive.
    if (start - 1 > 0 && text[static_cast<std::size_t>(start - 2)] == u'@')
        return false;
    // The rest of the word is added up to the end of the range. Completion passes a range that
    // ends at the caret, while a definition passes the whole text: with the caret after "@for" in
    // "@foreach", the first gets "for" and the second "foreach".
    int32_t stop = offset;
    while (stop < end && text::IsLetter(text[static_cast<std::size_t>(stop)]))
        ++stop;
    name = Span::FromBounds(start, stop);
    return true;
}

bool BladeFeature::TryResolveInTagToken(const projection::ITextProjection& projection, int32_t offset,
                                        TagToken& found) {
    found = TagToken();
    BladeProjectionUtils::HtmlTokens tokens = BladeProjectionUtils::TokenizeHtmlInProjection(&projection);
    const std::u16string_view text = tokens.Text();
    std::u16string tagName;
    std::u16string attributeName;
    bool chosen = false;
    HtmlToken token;
    // The walk begins at the first token of the template, because the tag and attribute a token
    // belongs to are known only from the tokens before it. It includes a token that starts exactly
    // at the caret.
    while (tokens.Next(token) && token.Span.Start() <= offset) {
        switch (token.Category) {
        case HtmlTokenCategory::TagName:
            tagName = Slice(text, token.Span);
            attributeName.clear();
            break;
        case HtmlTokenCategory::TagOpen:
            // Both names are dropped when a new tag opens, so a tag whose name is not written yet
            // does not inherit that of the tag before it.
            tagName.clear();
            attributeName.clear();
            break;
        case HtmlTokenCategory::AttributeName:
            attributeName = Slice(text, token.Span);
            break;
        case HtmlTokenCategory::Text:
            // Text between tags and script or style bodies are no tag token.
            continue;
        default:
            break;
        }
        // Both ends count. With tokens at 1 to 8 and 8 to 9 and the caret at 8, both qualify, and
        // the test below decides between them.
        const bool atCaret = (token.Span.Start() <= offset && offset < token.Span.End()) || token.Span.End() == offset;
        if (!atCaret)
            continue;
        // The caret right after a name (or after blanks in a tag) stays
        // with it when the next token starts there.
        const HtmlTokenCategory before = found.Token.Category;
        // In that example a tag name at 1 to 8 stays chosen, so typing at its end goes on
        // completing the name. After another category, such as an attribute value, the later token
        // replaces the earlier one.
        if (chosen && token.Span.Start() == offset &&
            (before == HtmlTokenCategory::AttributeName || before == HtmlTokenCategory::TagName ||
             before == HtmlTokenCategory::WhiteSpace))
            continue;
        found.Token = token;
        chosen = true;
    }
    if (!chosen)
        return false;
    // The names are handed over only on success; without a token at the caret `found` stays as it
    // was reset at the top.
    found.TagName = std::move(tagName);
    found.AttributeName = std::move(attributeName);
    found.TokenText = Slice(text, found.Token.Span);
    return true;
}

namespace {

// The caret's offset in markup with the template's text.
bool ReadMarkup(const BladeFeature::Document& document, protocol::Position position, int32_t& offset,
                std::shared_ptr<const text::snapshot::ITextSnap>& source, std::u16string& text) {
    if (!BladeFeature::IsInBladeHtml(document, position, offset))
        return false;
    // No null test is needed, since `IsInBladeHtml` has already refused a projection without a
    // source.
    source = SourceOf(*document.Projection);
    text = TextSnapExtensions::GetText(*source);
    return true;
}

} // namespace

bool BladeFeature::TryResolveCompletion(ICompletionTarget& target, const Document& document, const Sources& sources,
                                        protocol::Position position) const {
    int32_t offset = -1;
    std::shared_ptr<const text::snapshot::ITextSnap> source;
    std::u16string text;
    if (!ReadMarkup(document, position, offset, source, text))
        return false;
    Span name;
    // Directives are tried before the markup is tokenized, because one may also stand inside a tag
    // or an attribute value. Once the "@" is found the target is called even with an empty list,
    // unlike the tag branches below.
    if (IsAfterBladeKeyword(text, Span::FromBounds(0, offset), offset, name)) {
        target.ResolveBladeCompletionItems(name, ResolveBladeKeywords(sources));
        return true;
    }
    TagToken tag;
    if (!TryResolveInTagToken(*document.Projection, offset, tag) || tag.TagName.empty())
        return false;
    const Span span = tag.Token.Span;
    std::vector<CompletionItem> items;
    Span replaced;
    switch (tag.Token.Category) {
    case HtmlTokenCategory::TagName: {
        // The typed part ends at the caret, and text to its right takes no part in the choice of
        // prefix or in the replaced span.
        replaced = Span::FromBounds(span.Start(), std::min(offset, span.End()));
        const std::u16string_view typed = Slice(text, replaced);
        // One set serves both calls below, which can both run when the typed name is still empty.
        PooledSet seen;
        if (OpensPrefix(typed, ComponentPrefix))
            ResolveComponentTags(sources, false, seen, items);
        if (OpensPrefix(typed, LivewirePrefix))
            ResolveComponentTags(sources, true, seen, items);
        break;
    }
    case HtmlTokenCategory::AttributeName:
        replaced = span;
        items = ResolveAttributeItems(sources, tag.TagName, tag.TokenText);
        break;
    case HtmlTokenCategory::WhiteSpace:
        // Nothing has been typed on a blank, so the span is empty and sits at the caret. The empty
        // token text makes both the plain and the bound form of each attribute appear.
        replaced = Span(offset, 0);
        items = ResolveAttributeItems(sources, tag.TagName, u"");
        break;
    case HtmlTokenCategory::AttributeValue: {
        replaced = span;
        CompletionItemKind kind{};
        const protocol::Range range = ProtocolSpanUtils::ToRange(span, *source);
        for (const BladeAttributeEntry& entry :
             CollectWireAttributeValues(sources, document.FilePath, tag.AttributeName, kind)) {
            if (!entry.Name)
                continue;
            // The edit covers the whole value token, so the new text brings its own quotes. The
            // filter text has them too, to compare with what stands in that range: the entry save
            // is filtered and inserted as "save", but labelled without quotes.
            const std::u16string quoted = u"\"" + *entry.Name + u"\"";
            CompletionItem item;
            item.Label = *entry.Name;
            item.FilterText = quoted;
            item.TextEdit = protocol::TextEdit(range, quoted);
            protocol::CompletionItemLabelDetails details;
            details.Detail = WireDetail(kind, *entry.Name);
            item.LabelDetails = std::move(details);
            item.Kind = kind;
            item.InsertTextFormat = InsertTextFormat::PlainText;
            items.push_back(std::move(item));
        }
        break;
    }
    default:
        return false;
    }
    // With nothing to offer the request counts as not handled, and the target is not called.
    if (items.empty())
        return false;
    target.ResolveBladeCompletionItems(replaced, std::move(items));
    return true;
}

bool BladeFeature::TryResolveDefinition(const Document& document, const Sources& sources, protocol::Position position,
                                        Definition& definition) const {
    // Reset first, so that nothing from an earlier request remains in a reused definition.
    definition = Definition();
    int32_t offset = -1;
    std::shared_ptr<const text::snapshot::ITextSnap> source;
    std::u16string text;
    if (!ReadMarkup(document, position, offset, source, text))
        return false;
    Span name;
    if (IsAfterBladeKeyword(text, Span::FromBounds(0, static_cast<int32_t>(text.size())), offset, name)) {
        const std::u16string_view typed = Slice(text, name);
        for (const BladeKeywordMeta* directive : CollectDirectives(sources)) {
            if (!directive || !text::EqualsIgnoreCase(directive->Name, typed))
                continue;
            definition.Range = ProtocolSpanUtils::ToRange(name, *source);
            definition.Title = protocol::MarkedString{std::nullopt, u"`@" + directive->Name + u"`", std::nullopt};
            definition.Detail = std::u16string(directive->Summary().value_or(u""));
            return true;
        }
        // A word after "@" that matches no directive ends the request here; it is not looked up as
        // part of a tag.
        return false;
    }
    TagToken tag;
    if (!TryResolveInTagToken(*document.Projection, offset, tag))
        return false;
    const protocol::Range range = ProtocolSpanUtils::ToRange(tag.Token.Span, *source);
    switch (tag.Token.Category) {
    case HtmlTokenCategory::TagName:
        if (!ResolveComponentTag(sources, tag.TagName, definition)) {
            definition = Definition();
            return false;
        }
        definition.Range = range;
        return true;
    case HtmlTokenCategory::AttributeName: {
        // The bound and the plain form name the same attribute, so leading colons are removed
        // before comparing: ":type" and "type" both find the entry "type".
        std::u16string_view written = TrimWhiteSpace(tag.TokenText);
        while (written.starts_with(u':'))
            written.remove_prefix(1);
        for (const BladeAttributeEntry& entry : ResolveAttributes(sources, tag.TagName)) {
            if (!entry.Name || !text::EqualsIgnoreCase(*entry.Name, written))
                continue;
            definition.Range = range;
            definition.Title = protocol::MarkedString{std::nullopt, u"(attribute) $" + *entry.Name, std::nullopt};
            definition.Detail = entry.Detail;
            return true;
        }
        return false;
    }
    case HtmlTokenCategory::AttributeValue: {
        CompletionItemKind kind{};
        // Reduced to the bare member name, so a value of "save(1)" finds the entry "save".
        const std::u16string_view value = WireValueName(tag.TokenText);
        bool matched = false;
        for (const BladeAttributeEntry& entry :
             CollectWireAttributeValues(sources, document.FilePath, tag.AttributeName, kind)) {
            const bool equal = entry.Name ? text::EqualsIgnoreCase(*entry.Name, value) : value.empty();
            if (!equal)
                continue;
            definition.Range = range;
            // The first match supplies the title and the detail, and later matches do not
            // overwrite them.
            if (!matched) {
                const std::u16string detail = WireDetail(kind, entry.Name.value_or(u""));
                definition.Title = protocol::MarkedString{u"phpx", detail, std::nullopt};
                definition.Detail = entry.Detail;
            }
            matched = true;
        }
        return matched;
    }
    default:
        return false;
    }
}

BladeComponentList BladeFeature::SelectOtherComponentsWithTheSameId(const Sources& sources,
                                                                    std::u16string_view filePath) {
    BladeComponentList collection;
    // The lookup also fills `collection`, which limits the scan below to the collection the file
    // was found in. A Blade component is therefore not paired with a Livewire one that happens to
    // have the same id.
    std::shared_ptr<const BladeComponentMeta> found = TryFindComponentByFilePath(sources, filePath, collection);
    BladeComponentList others;
    if (!found)
        return others;
    for (const auto& component : collection) {
        // A component without a file cannot be told apart from the found one by its path, so it is
        // left out together with the found file's own entry.
        if (!component || !component->FilePath || *component->FilePath == found->FilePath.value_or(u""))
            continue;
        // One equal id is enough, either the kebab-case one or the original one, and both are
        // compared exactly.
        if (component->KebabCaseId == found->KebabCaseId || component->OriginalCaseId == found->OriginalCaseId)
            others.push_back(component);
    }
    return others;
}

BladeComponentList BladeFeature::SelectOtherComponentsWithTheSameId(const php::nodes::project::IProject* project,
                                                                    std::u16string_view filePath) {
    // The temporary feature and its sources live until the call returns, so the raw provider
    // pointers hold during the search. The result keeps its components alive through its own
    // shared pointers.
    return SelectOtherComponentsWithTheSameId(BladeFeature().SourcesOf(project), filePath);
}

} // namespace quorvale::languageserver::utils
