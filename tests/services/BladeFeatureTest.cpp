// Blade markup features over small templates ("$0" at the caret) and
// framework doubles: an "alert" component with two attributes, a "card"
// defined twice, and a Livewire "counter" whose class has a field and a method.
#include "services/BladeFeature.h"

#include "../flow/FlowTestSupport.h"

#include "blade/keywords/KnownBladeKeywords.h"
#include "services/BladeProjectionUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorvale::languageserver::protocol::CompletionItem;
using quorvale::languageserver::protocol::CompletionItemKind;
using quorvale::languageserver::protocol::InsertTextFormat;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::utils::BladeAttributeEntry;
using quorvale::languageserver::utils::BladeComponentList;
using quorvale::languageserver::utils::BladeComponentMeta;
using quorvale::languageserver::utils::BladeFeature;
using quorvale::languageserver::utils::BladeProjectionUtils;
using quorvale::languageserver::utils::IBladeComponentsProvider;
using quorvale::languageserver::utils::IBladeDirectivesProvider;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::php::blade::HtmlToken;
using quorvale::php::blade::HtmlTokenCategory;
using quorvale::php::blade::keywords::BladeKeywordMeta;
using quorvale::php::blade::keywords::KnownBladeKeywords;
using quorvale::php::syntax::Span;
using quorvale::text::snapshot::TextSnap;

// The view and the class are the two sides of the Livewire "counter". Cases that complete or
// explain wire values use this path, since the class's members are found through the view the
// template belongs to.
constexpr std::u16string_view ViewPath = u"/app/resources/views/livewire/counter.blade.php";
constexpr std::u16string_view ClassPath = u"/app/app/Livewire/Counter.php";
// A template that belongs to no component in the doubles.
constexpr std::u16string_view PagePath = u"/app/resources/views/page.blade.php";

// Uses one name for all three id fields, which works because the names here are lower-case single
// words, and so are already in kebab case.
std::shared_ptr<BladeComponentMeta> Component(std::u16string raw, std::u16string path, int32_t line,
                                              std::vector<BladeAttributeEntry> attributes = {},
                                              std::u16string description = {}) {
    auto component = std::make_shared<BladeComponentMeta>();
    component->RawName = raw;
    component->OriginalCaseId = raw;
    component->KebabCaseId = raw;
    component->FilePath = std::move(path);
    component->Line = line;
    component->SetAttributes(std::move(attributes));
    component->SetDescription(std::move(description));
    return component;
}

// Both methods append to the caller's list instead of replacing it, so the results of several
// providers can be gathered in one list.
class FakeComponents final : public IBladeComponentsProvider {
public:
    BladeComponentList Blade;
    BladeComponentList Livewire;
    // The answer of `LivewireViews`; the list is filled whatever its value.
    bool HasLivewireViews = true;

    bool Components(BladeComponentList& into) const override {
        into.insert(into.end(), Blade.begin(), Blade.end());
        return true;
    }
    bool LivewireViews(BladeComponentList& into) const override {
        into.insert(into.end(), Livewire.begin(), Livewire.end());
        return HasLivewireViews;
    }
};

// Offers the whole table of known directives and ignores the project. It hands out pointers into
// that table, not copies.
class FakeDirectives final : public IBladeDirectivesProvider {
public:
    void Directives(const quorvale::php::nodes::project::IProject*,
                    std::vector<const BladeKeywordMeta*>& into) const override {
        for (const BladeKeywordMeta& directive : KnownBladeKeywords::All())
            into.push_back(&directive);
    }
};

// Owns the providers. `Sources` hands out only their addresses, so this object must outlive each
// set of sources made from it.
struct Doubles {
    FakeComponents components;
    FakeDirectives directives;
    FakeDirectives again;

    Doubles() {
        // The order counts: the card's view stands before its class, and the tests expect the
        // locations in that order and the description of the first, "A card".
        components.Blade = {
            Component(u"alert", u"/app/resources/views/components/alert.blade.php", 0,
                      {{u"type", u"string"}, {u"message", u"the text shown"}}, u"An alert box"),
            Component(u"card", u"/app/resources/views/components/card.blade.php", -1, {}, u"A card"),
            Component(u"card", u"/app/app/View/Components/Card.php", 7),
        };
        // Only the class side has entries. They are a name and a text, with nothing to say whether
        // "count" or "increment" is a field or a method.
        components.Livewire = {
            Component(u"counter", std::u16string(ViewPath), 0),
            Component(u"counter", std::u16string(ClassPath), 4, {{u"count", u"int"}, {u"increment", u"Adds one."}}),
        };
    }

    BladeFeature::Sources Sources(bool livewire) const {
        BladeFeature::Sources sources;
        sources.Components = {&components};
        // The same directives twice: each name is offered once.
        sources.Directives = {&directives, &again};
        // Given outright, so no project is needed to find out whether Livewire is there.
        sources.Livewire = livewire;
        return sources;
    }
};

// Splits a snippet at its caret mark and builds the projection the feature works on. For "<x$0"
// the text is "<x" and the caret is 2.
struct Template {
    std::u16string Text;
    // Stays -1 when the snippet has no mark; `At` may not be used then.
    int32_t Caret = -1;
    std::shared_ptr<quorvale::languageserver::projection::TextProjection> Projection;
    std::u16string Path;

    explicit Template(std::u16string_view snippet, std::u16string_view path = PagePath) : Path(path) {
        // Only the first "$0" is the mark, and other dollar signs stay. "@foreach($$0a as $b)"
        // becomes "@foreach($a as $b)" with the caret between the dollar sign and the "a".
        const std::size_t at = snippet.find(u"$0");
        Text = std::u16string(snippet.substr(0, at));
        if (at != std::u16string_view::npos) {
            Caret = static_cast<int32_t>(at);
            Text += snippet.substr(at + 2);
        }
        Projection = BladeProjectionUtils::CreateBladeProjection(std::make_shared<TextSnap>(nullptr, Text, 1));
    }
    // Holds a plain pointer to the projection, so the template has to live as long as the document
    // is used.
    BladeFeature::Document Document() const { return {Path, Projection.get()}; }
    Position At() const { return ProtocolSpanUtils::ToPosition(Caret, *Projection->Source()); }
    // Needs a span within the text: a negative start would turn into a huge index, and `substr`
    // would throw. An empty span gives an empty string.
    std::u16string Of(Span span) const {
        return Text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
    }
};

// Keeps what the feature delivers. Each call replaces the one before, so a recorder shows the last
// answer only.
struct Recorder final : BladeFeature::ICompletionTarget {
    Span Replaced = Span::Invalid();
    std::vector<CompletionItem> Items;
    void ResolveBladeCompletionItems(Span span, std::vector<CompletionItem> items) override {
        Replaced = span;
        Items = std::move(items);
    }
    std::vector<std::u16string> Labels() const {
        // An item without a label is kept as an empty string, so it shows up in a comparison
        // instead of vanishing.
        std::vector<std::u16string> labels;
        for (const auto& item : Items)
            labels.push_back(item.Label.value_or(u""));
        return labels;
    }
    // Gives the first item with this label, or null. The pointer leads into `Items` and is good
    // only until the next answer replaces them.
    const CompletionItem* Find(std::u16string_view label) const {
        for (const auto& item : Items)
            if (item.Label == label)
                return &item;
        return nullptr;
    }
};

// In the order the feature offers them, since the tests compare the lists item by item.
std::vector<std::u16string> WireNames() {
    return {u"wire:click",   u"wire:submit",  u"wire:model",   u"wire:loading",    u"wire:navigate",
            u"wire:current", u"wire:dirty",   u"wire:confirm", u"wire:transition", u"wire:init",
            u"wire:poll",    u"wire:offline", u"wire:ignore",  u"wire:replace",    u"wire:stream"};
}

TEST(BladeFeatureTest, CompletionInMarkup) {
    const Doubles doubles;
    const BladeFeature feature;
    struct Case {
        const char* name;
        std::u16string snippet;
        // Decides on the wire names: "<div $0>" gets them with the flag and nothing without it.
        // The Livewire tags do not depend on it, as "<l$0" shows.
        bool livewire;
        // The path matters twice: it must end as a template's does, and it says whose class a wire
        // value refers to.
        std::u16string path;
        std::vector<std::u16string> labels; // empty: no answer
        // The text the chosen item will replace, not counting the opening "<". For "<x-al$0" it is
        // "x-al"; for an empty wire value it is both quotes.
        std::u16string replaced;
    } cases[] = {
        {"a bare at sign offers nothing but a bare <", u"<p>\n<$0\n</p>", true, std::u16string(PagePath), {}, u""},
        {"x opens the component tags, each label once",
         u"<x$0",
         false,
         std::u16string(PagePath),
         {u"x-alert", u"x-card"},
         u"x"},
        {"l opens the Livewire tags", u"<div></div><l$0", false, std::u16string(PagePath), {u"livewire:counter"}, u"l"},
        {"x-al replaces what is typed of the name",
         u"<x-al$0",
         false,
         std::u16string(PagePath),
         {u"x-alert", u"x-card"},
         u"x-al"},
        {"a tag that is neither", u"<di$0", true, std::u16string(PagePath), {}, u""},
        {"a component's attributes, plain and bound",
         u"<x-alert $0",
         false,
         std::u16string(PagePath),
         {u"type", u":type", u"message", u":message"},
         u""},
        {"before the tag's end too",
         u"<x-alert $0/>",
         false,
         std::u16string(PagePath),
         {u"type", u":type", u"message", u":message"},
         u""},
        {"after a typed colon only the bound forms",
         u"<x-alert :$0",
         false,
         std::u16string(PagePath),
         {u":type", u":message"},
         u":"},
        {"a plain tag with Livewire gets the wire names", u"<div $0>", true, std::u16string(PagePath), WireNames(),
         u""},
        {"without Livewire nothing", u"<div $0>", false, std::u16string(PagePath), {}, u""},
        {"wire:model.live takes the class's entries as fields",
         u"<input wire:model.live=\"$0\">",
         true,
         std::u16string(ViewPath),
         {u"count", u"increment"},
         u"\"\""},
        {"a value of an attribute that names no member",
         u"<input wire:loading=\"$0\">",
         true,
         std::u16string(ViewPath),
         {},
         u""},
        {"inside echoed PHP the markup says nothing", u"<p>{{ $us$0er }}</p>", true, std::u16string(PagePath), {}, u""},
        {"a template of another name is no template", u"<x$0", true, u"/app/page.php", {}, u""},
    };
    for (const Case& c : cases) {
        const Template page(c.snippet, c.path);
        Recorder recorder;
        const bool answered =
            feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(c.livewire), page.At());
        // An empty list of labels stands for a refusal, so an answer with no items would fail
        // here.
        EXPECT_EQ(answered, !c.labels.empty()) << c.name;
        if (!answered)
            continue;
        // The labels are not narrowed by what is typed: "x-al" still gets "x-card", and the editor
        // filters by the replaced text. The card and the counter are each defined twice but are
        // offered once.
        EXPECT_EQ(recorder.Labels(), c.labels) << c.name;
        EXPECT_EQ(page.Of(recorder.Replaced), c.replaced) << c.name;
    }
}

TEST(BladeFeatureTest, DirectivesAfterAnAtSign) {
    const Doubles doubles;
    const BladeFeature feature;
    const Template page(u"<ul>\n  @for$0\n</ul>\n");
    Recorder recorder;
    ASSERT_TRUE(feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(false), page.At()));
    // The at sign is left out of the replaced text. That is why the filter and edit texts below
    // begin without it, while the label has it.
    EXPECT_EQ(page.Of(recorder.Replaced), u"for");
    // The two providers bring each directive twice and "for" is already typed, yet the count is
    // exactly that of the table: duplicates go, and nothing is filtered.
    EXPECT_EQ(recorder.Items.size(), KnownBladeKeywords::All().size());
    const CompletionItem* foreach = recorder.Find(u"@foreach");
    ASSERT_NE(foreach, nullptr);
    EXPECT_EQ(foreach->FilterText, u"foreach");
    // The first two stops are the collection and the item, and "$0" is where the caret ends, in
    // the body. A leading at sign here would double the one already in the text.
    EXPECT_EQ(foreach->TextEditText, u"foreach ($1 as $2)\n$0\n@endforeach");
    EXPECT_EQ(foreach->Kind, CompletionItemKind::Snippet);
    EXPECT_EQ(foreach->InsertTextFormat, InsertTextFormat::Snippet);
    ASSERT_TRUE(foreach->Documentation);
    EXPECT_EQ(foreach->Documentation->Kind, u"plaintext");
    EXPECT_EQ(foreach->Documentation->Value, u"Loop that evaluates every item in a collection.");
    const CompletionItem* end = recorder.Find(u"@endforeach");
    ASSERT_NE(end, nullptr);
    // A closing directive takes no argument and has no body, so it is inserted as plain text
    // without stops.
    EXPECT_EQ(end->TextEditText, u"endforeach");
    EXPECT_EQ(end->Kind, CompletionItemKind::Function);
    EXPECT_EQ(end->InsertTextFormat, InsertTextFormat::PlainText);

    // "@@" writes an at sign: no directive follows it.
    const Template escaped(u"<ul>\n  @@for$0\n</ul>\n");
    Recorder none;
    EXPECT_FALSE(feature.TryResolveCompletion(none, escaped.Document(), doubles.Sources(false), escaped.At()));
}

TEST(BladeFeatureTest, ItemTexts) {
    const Doubles doubles;
    const BladeFeature feature;
    {
        const Template page(u"<x-alert $0");
        Recorder recorder;
        ASSERT_TRUE(feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(false), page.At()));
        const CompletionItem* bound = recorder.Find(u":type");
        ASSERT_NE(bound, nullptr);
        // The first stop is between the quotes and the last one behind them, so the caret leaves
        // the attribute once the value is filled in.
        EXPECT_EQ(bound->TextEditText, u":type=\"$1\"$0");
        // An attribute's text goes to the description of the label details, whereas a component's
        // text, checked below, goes to their detail.
        EXPECT_EQ(bound->LabelDetails->Description, u"string");
        EXPECT_EQ(bound->InsertTextFormat, InsertTextFormat::Snippet);
    }
    {
        const Template page(u"<x$0");
        Recorder recorder;
        ASSERT_TRUE(feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(false), page.At()));
        // The first item is "x-alert", as the alert is the first component in the list.
        EXPECT_EQ(recorder.Items.front().LabelDetails->Detail, u"An alert box");
        EXPECT_EQ(recorder.Items.front().InsertTextFormat, InsertTextFormat::PlainText);
    }
    // The same entry "count" is shown as a field or as a function. The attribute decides, because
    // the entry itself does not say: `wire:model.live` wants a field and `wire:click` a method.
    struct Value {
        std::u16string snippet;
        CompletionItemKind kind;
        std::u16string detail;
    } values[] = {
        {u"<input wire:model.live=\"$0\">", CompletionItemKind::Field, u"var $count"},
        {u"<button wire:click=\"$0\">", CompletionItemKind::Function, u"function count()"},
    };
    for (const Value& v : values) {
        // The view's path is needed to get from this template to the counter's class and its
        // entries.
        const Template page(v.snippet, ViewPath);
        Recorder recorder;
        ASSERT_TRUE(feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(true), page.At()));
        const CompletionItem& count = recorder.Items.front();
        EXPECT_EQ(count.Label, u"count");
        EXPECT_EQ(count.Kind, v.kind);
        EXPECT_EQ(count.LabelDetails->Detail, v.detail);
        // The filter text carries the quotes because the replaced text does; a bare name would not
        // match what stands in the document.
        EXPECT_EQ(count.FilterText, u"\"count\"");
        ASSERT_TRUE(count.TextEdit);
        // Replacing both quotes with this turns `wire:model.live=""` into
        // `wire:model.live="count"`.
        EXPECT_EQ(count.TextEdit->NewText, u"\"count\"");
        EXPECT_EQ(page.Of(ProtocolSpanUtils::ToSpan(count.TextEdit->Range, *page.Projection->Source())), u"\"\"");
    }
}

TEST(BladeFeatureTest, HoverAndDefinition) {
    const Doubles doubles;
    const BladeFeature feature;
    struct Case {
        const char* name;
        std::u16string snippet;
        std::u16string path;
        std::optional<std::u16string> title; // none: no answer
        // Set for the wire value only, whose title is a line of code; the other titles have no
        // language.
        std::optional<std::u16string> language;
        // A component's detail is its description, then blank lines, then one list line for each
        // attribute.
        std::u16string detail;
        // May be wider than the name in the title. For `increment(1)` the call is cut down to
        // "increment" for the lookup, but the range covers the whole value with its quotes;
        // ":message" likewise keeps its colon, though the title drops it.
        std::u16string range;
        // Counts the places of a component's definitions. The unknown "none" is answered with a
        // title but no place, and directives and attributes have no place either.
        std::size_t locations;
    } cases[] = {
        {"anywhere in a directive name", u"<ul>@fore$0ach ($a as $b)", std::u16string(PagePath), u"`@foreach`",
         std::nullopt, u"Loop that evaluates every item in a collection.", u"foreach", 0},
        {"right after the at sign", u"<ul>@$0foreach ($a as $b)", std::u16string(PagePath), u"`@foreach`", std::nullopt,
         u"Loop that evaluates every item in a collection.", u"foreach", 0},
        {"right before its argument", u"<ul>@foreach$0($a as $b)", std::u16string(PagePath), u"`@foreach`",
         std::nullopt, u"Loop that evaluates every item in a collection.", u"foreach", 0},
        {"inside its argument PHP answers", u"<ul>@foreach($$0a as $b)", std::u16string(PagePath), std::nullopt,
         std::nullopt, u"", u"", 0},
        {"an unknown directive", u"<ul>@nothi$0ng", std::u16string(PagePath), std::nullopt, std::nullopt, u"", u"", 0},
        {"a component defined twice lists both places", u"<x-ca$0rd>", std::u16string(PagePath), u"(component) `card`",
         std::nullopt, u"A card", u"x-card", 2},
        {"a component's attributes in its detail", u"<x-al$0ert>", std::u16string(PagePath), u"(component) `alert`",
         std::nullopt, u"An alert box\n\n\n- _param_ _`type`_: string\n- _param_ _`message`_: the text shown",
         u"x-alert", 1},
        {"an unknown component answers with its id", u"<x-no$0ne>", std::u16string(PagePath), u"(component) `none`",
         std::nullopt, u"", u"x-none", 0},
        {"an attribute", u"<x-alert ty$0pe=\"info\">", std::u16string(PagePath), u"(attribute) $type", std::nullopt,
         u"string", u"type", 0},
        {"a bound attribute without its value yet", u"<x-alert :mess$0age>", std::u16string(PagePath),
         u"(attribute) $message", std::nullopt, u"the text shown", u":message", 0},
        {"an attribute the component does not take", u"<x-alert cla$0ss=\"a\">", std::u16string(PagePath), std::nullopt,
         std::nullopt, u"", u"", 0},
        {"a wire value names a method", u"<button wire:click=\"incre$0ment(1)\">", std::u16string(ViewPath),
         u"function increment()", u"phpx", u"Adds one.", u"\"increment(1)\"", 0},
        {"a plain tag", u"<di$0v>", std::u16string(PagePath), std::nullopt, std::nullopt, u"", u"", 0},
    };
    for (const Case& c : cases) {
        const Template page(c.snippet, c.path);
        // Made anew for each case, so nothing from an earlier answer can pass for this one.
        BladeFeature::Definition definition;
        const bool answered =
            feature.TryResolveDefinition(page.Document(), doubles.Sources(true), page.At(), definition);
        EXPECT_EQ(answered, c.title.has_value()) << c.name;
        if (!answered)
            continue;
        // The title and the range are optional, so both are asserted before they are read. A
        // failed assertion ends the whole test, not just this case.
        ASSERT_TRUE(definition.Title) << c.name;
        EXPECT_EQ(definition.Title->Value, c.title) << c.name;
        EXPECT_EQ(definition.Title->Language, c.language) << c.name;
        EXPECT_EQ(definition.Detail, c.detail) << c.name;
        ASSERT_TRUE(definition.Range) << c.name;
        // Turns the line and column back into offsets in the template's text, so that the range
        // can be compared as text.
        EXPECT_EQ(page.Of(ProtocolSpanUtils::ToSpan(*definition.Range, *page.Projection->Source())), c.range) << c.name;
        EXPECT_EQ(definition.Locations.size(), c.locations) << c.name;
    }
    // Both places of the card: the view at its start, the class at its line.
    const Template page(u"<x-ca$0rd>");
    BladeFeature::Definition definition;
    ASSERT_TRUE(feature.TryResolveDefinition(page.Document(), doubles.Sources(true), page.At(), definition));
    ASSERT_EQ(definition.Locations.size(), 2u);
    EXPECT_EQ(definition.Locations[0].Uri, u"file:///app/resources/views/components/card.blade.php");
    EXPECT_EQ(definition.Locations[0].Range.Start, Position(0, 0));
    EXPECT_EQ(definition.Locations[1].Range.Start, Position(7, 0));
}

// A position the editor made for an older text must not fail the request.
TEST(BladeFeatureTest, NegativePositionsAnswerNothing) {
    const Doubles doubles;
    const BladeFeature feature;
    // Clamped to their line's start, (2, -1) would stand in the tag's blanks
    // and (4, -1) in the value naming "increment".
    const Template page(u"@for\n <x-alert\n >\n<button wire:click=\"\nincrement\">\n", ViewPath);
    // Clamped to the first line, (-1, 4) would stand right behind "@for", where directives are
    // offered. Each of the three would thus get an answer if it were clamped and not refused.
    for (const Position position : {Position(-1, 4), Position(2, -1), Position(4, -1)}) {
        Recorder recorder;
        EXPECT_FALSE(feature.TryResolveCompletion(recorder, page.Document(), doubles.Sources(true), position));
        BladeFeature::Definition definition;
        EXPECT_FALSE(feature.TryResolveDefinition(page.Document(), doubles.Sources(true), position, definition));
        // A refusal must leave the caller's definition without a title.
        EXPECT_FALSE(definition.Title);
    }
    // A projection whose template text was freed answers nothing either.
    const auto freed = page.Projection->WithoutSnapshots();
    // The document has only a plain pointer, so `freed` has to stay alive through both calls
    // below.
    const BladeFeature::Document document{page.Path, freed.get()};
    Recorder recorder;
    // Column 4 is right behind "@for" and column 2, used below, is inside it. Both are good
    // positions in the full template, so the refusal can only come from the text being gone.
    EXPECT_FALSE(feature.TryResolveCompletion(recorder, document, doubles.Sources(true), Position(0, 4)));
    BladeFeature::Definition definition;
    EXPECT_FALSE(feature.TryResolveDefinition(document, doubles.Sources(true), Position(0, 2), definition));
}

TEST(BladeFeatureTest, OtherComponentsOfTheSameId) {
    const Doubles doubles;
    const BladeFeature::Sources sources = doubles.Sources(true);
    // Collects the paths of the components that share an id with the one in this file. A component
    // without a path would show up as an empty string.
    auto paths = [&](std::u16string_view file) {
        std::vector<std::u16string> found;
        for (const auto& component : BladeFeature::SelectOtherComponentsWithTheSameId(sources, file))
            found.push_back(component->FilePath.value_or(u""));
        return found;
    };
    // The view leads to the class and the class back to the view. The file asked about is not in
    // its own result.
    EXPECT_EQ(paths(ViewPath), std::vector<std::u16string>{std::u16string(ClassPath)});
    EXPECT_EQ(paths(ClassPath), std::vector<std::u16string>{std::u16string(ViewPath)});
    // The file is found ignoring case.
    EXPECT_EQ(paths(u"/APP/app/livewire/counter.php"), std::vector<std::u16string>{std::u16string(ViewPath)});
    // A Blade component's other side is among the Blade components.
    EXPECT_EQ(paths(u"/app/app/View/Components/Card.php"),
              std::vector<std::u16string>{u"/app/resources/views/components/card.blade.php"});
    // A file that belongs to no component has no other side, which gives an empty list and no
    // failure.
    EXPECT_TRUE(paths(PagePath).empty());
}

TEST(BladeFeatureTest, DirectiveNameBeforeTheCaret) {
    struct Case {
        std::u16string text;
        // Counts from zero and may equal the text's length. In "a @if" the at sign is at 2, so 3
        // is right behind it and 5 is the end.
        int32_t offset;
        bool found;
        std::u16string name;
    } cases[] = {
        {u"a @if", 5, true, u"if"}, {u"a @if", 3, true, u"if"}, {u"a @@if", 6, false, u""},
        {u"a@b if", 6, false, u""}, {u"@if x", 2, true, u"if"}, {u"if", 2, false, u""},
    };
    for (const Case& c : cases) {
        Span name;
        // The name is taken whole, on both sides of the caret: in "@if x" the offset 2 lies
        // between "i" and "f" and still gives "if". The span bounds where the search may look,
        // here the entire text.
        const bool found = BladeFeature::IsAfterBladeKeyword(
            c.text, Span::FromBounds(0, static_cast<int32_t>(c.text.size())), c.offset, name);
        EXPECT_EQ(found, c.found) << quorvale::text::Utf16ToUtf8(c.text) << " at " << c.offset;
        // The name is compared only when it was found and should have been; otherwise the check
        // above has already told the result.
        if (found && c.found) {
            EXPECT_EQ(c.text.substr(static_cast<std::size_t>(name.Start()), static_cast<std::size_t>(name.Length())),
                      c.name);
        }
    }
}

// One scanner serves every gap between PHP pieces: a tag that a piece
// interrupts is still open after it.
TEST(BladeFeatureTest, MarkupTokensAroundPhpPieces) {
    const Template page(u"<div class=\"{{ $a }}\" id=\"x\">{{ $b }}</div>");
    // Hands out the tokens one at a time; `Next` fills the token it is given and returns false at
    // the end.
    BladeProjectionUtils::HtmlTokens tokens = BladeProjectionUtils::TokenizeHtmlInProjection(page.Projection.get());
    std::vector<std::pair<HtmlTokenCategory, std::u16string>> seen;
    HtmlToken token;
    while (tokens.Next(token)) {
        // The dollar signs of this template stand only inside the two echoes, so one in a token
        // would mean that the scanner ran into PHP.
        const std::u16string text = page.Of(token.Span);
        // No token reaches into a PHP piece.
        EXPECT_EQ(text.find(u'$'), std::u16string::npos) << quorvale::text::Utf16ToUtf8(text);
        seen.emplace_back(token.Category, text);
    }
    // The "id" comes after the first echo. A scanner started afresh there would take it for plain
    // text, not for an attribute of the open tag.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair{HtmlTokenCategory::AttributeName, std::u16string(u"id")}),
              seen.end());
    // One from the opening tag and one from the closing tag, which follows the second echo.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::pair{HtmlTokenCategory::TagName, std::u16string(u"div")}), 2);
    // A null projection is an error of the caller and throws, while one whose text was freed,
    // below, merely yields no tokens.
    EXPECT_THROW(BladeProjectionUtils::TokenizeHtmlInProjection(nullptr), quorvale::ArgumentNullException);
    // Without the template's text there is no markup to read.
    const auto freed = page.Projection->WithoutSnapshots();
    BladeProjectionUtils::HtmlTokens none = BladeProjectionUtils::TokenizeHtmlInProjection(freed.get());
    EXPECT_FALSE(none.Next(token));
}

// Livewire is there when the project's tables know its component class; a
// project's providers start with the feature's own directives.
TEST(BladeFeatureTest, LivewireAndTheSourcesOfAProject) {
    using quorvale::php::controlflow::analysis::testing::FlowProject;
    auto plain = FlowProject::Create();
    // Has the same short name in another namespace, so it checks that the full name
    // `Livewire\Component` is what counts.
    plain->Add(u"/w/a.php", u"<?php\nnamespace App;\nclass Component {}\n");
    auto livewire = FlowProject::Create();
    livewire->Add(u"/w/c.php", u"<?php\nnamespace Livewire;\nabstract class Component {}\n");
    // No project means no Livewire, and no exception.
    EXPECT_FALSE(BladeFeature::HasLivewire(nullptr));
    EXPECT_FALSE(BladeFeature::HasLivewire(plain.get()));
    EXPECT_TRUE(BladeFeature::HasLivewire(livewire.get()));

    // Built with a single directive provider, which is the one expected in the sources below.
    const BladeFeature feature({std::make_shared<FakeDirectives>()});
    const BladeFeature::Sources sources = feature.SourcesOf(livewire.get());
    EXPECT_EQ(sources.Directives.size(), 1u);
    // The test project brings no component providers of its own.
    EXPECT_TRUE(sources.Components.empty());
    // Unset, Livewire is read from the tables: a plain tag gets the wire names.
    EXPECT_FALSE(sources.Livewire);
    const Template page(u"<div $0>");
    Recorder recorder;
    // The tables are asked during this call and not when the sources are made, so the project must
    // still be alive here.
    ASSERT_TRUE(feature.TryResolveCompletion(recorder, page.Document(), sources, page.At()));
    EXPECT_EQ(recorder.Labels(), WireNames());
    Recorder none;
    // The same template and caret with the project that has no Livewire: only the tables differ,
    // and the wire names are gone.
    EXPECT_FALSE(feature.TryResolveCompletion(none, page.Document(), feature.SourcesOf(plain.get()), page.At()));
}

} // namespace
