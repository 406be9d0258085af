// The completion item of one declaration: the parentheses a callable or a
// constructed class gets, and what a deprecated declaration becomes.
#include "CompletionFixture.h"

#include "jsonrpc/ipc/IQuillmindServer.h"
#include "types/nodes/ForwardedFunctionNode.h"

#include <stdexcept>

namespace quorvale::php::languageserver {
namespace {

using namespace testing;

// Appended behind a braced `namespace App` block that holds the caret. PHP does not allow braced
// and unbraced namespaces in one file, so this block is braced too, and its declarations are
// foreign to the caret's namespace.
constexpr const char* Declarations = R"(
namespace Lib {
function one($a) {}
function none() {}
function two($a, $b) {}
/** @deprecated use one */
function old() {}
class Box { public function __construct(int $size) {} }
class Child extends Box {}
class Plain {}
}
)";

/// A function of the file offered under another global name.
class Renamed final : public nodes::ForwardedFunctionNode {
public:
    // Both forms of the name come from the same text, so the label and the qualified name agree,
    // while whatever is not overridden below, such as the parameters, is left to the wrapped
    // function.
    Renamed(std::shared_ptr<const nodes::IFunctionNode> function, std::u16string_view name)
        : ForwardedFunctionNode(std::move(function)), text_(text::SharedString::Make(name)),
          name_(syntax::QualifiedName::Parse(name, false)) {}
    text::SharedString Name() const override { return text_; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Function; }
    // Returns the wrapper itself and not the wrapped function; otherwise a caller going through
    // this view would see the old name again.
    const nodes::IFunctionNode* AsFunction() const override { return this; }
    const nodes::INodeWithQualifiedName* AsNodeWithQualifiedName() const override { return this; }

private:
    text::SharedString text_;
    syntax::QualifiedName name_;
};

// Adds one helper that runs the whole path for a single candidate: set the flags, open the file,
// complete, resolve, and read the suffix from the resolved item.
class CompletionItemsTest : public CompletionFixture {
protected:
    /// The text the item inserts after its label, with the completion flags.
    std::string Inserted(const std::string& line, std::u16string_view declaration, int32_t flags,
                         std::u16string_view label) {
        // Set before the request, since the flags decide what the list and its items contain.
        s_.server.Options().CompletionFlags = flags;
        Open("<?php\nnamespace App {\n" + line + "\n}" + Declarations);
        const CompletionList list = Complete({Declared(declaration)});
        const CompletionItem* item = Labelled(list, label);
        // A missing item gets a text of its own. With an empty string, the rows that expect no
        // suffix would pass even if nothing had been offered.
        if (!item)
            return "(none)";
        std::optional<CompletionItem> resolved = Resolve(*item);
        // An absent suffix and an empty one both read as an empty string here, while a failed
        // resolve stays distinguishable.
        return text::Utf16ToUtf8(resolved ? resolved->_TextEditSuffix.value_or(u"") : u"(unresolved)");
    }
};

// Flag value 1 adds bare parentheses with the caret between them, and 3 also turns the parameters
// into tab stops. For `two` that is `(${1:\$a}, ${2:\$b})$0`: the dollar of each PHP variable is
// escaped so that the snippet does not read it as a stop. With no parameters there is nothing to
// stop at, so the caret goes behind the parentheses.
TEST_F(CompletionItemsTest, CallablesAndConstructedClassesGetTheirParentheses) {
    const struct {
        const char* line;
        const char16_t* declaration;
        int32_t flags;
        const char16_t* label;
        const char* suffix;
    } rows[] = {
        {"on$0;", u"Lib\\one", 1, u"one", "($0)"},
        {"on$0;", u"Lib\\one", 3, u"one", "(${1:\\$a})$0"},
        {"tw$0;", u"Lib\\two", 3, u"two", "(${1:\\$a}, ${2:\\$b})$0"},
        {"non$0;", u"Lib\\none", 3, u"none", "()$0"},
        // Without bit 1 nothing is added at all.
        {"on$0;", u"Lib\\one", 0, u"one", ""},
        // After `new` a class takes its constructor's parameters, its own or inherited.
        {"new Bo$0;", u"Lib\\Box", 3, u"Box", "(${1:\\$size})$0"},
        {"new Bo$0;", u"Lib\\Box", 1, u"Box", "($0)"},
        {"new Chi$0;", u"Lib\\Child", 3, u"Child", "(${1:\\$size})$0"},
        {"new Pla$0;", u"Lib\\Plain", 3, u"Plain", "()$0"},
        // Elsewhere a class name is only a name.
        {"Bo$0::class;", u"Lib\\Box", 3, u"Box", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Inserted(row.line, row.declaration, row.flags, row.label), row.suffix)
            << row.line << " flags " << row.flags;
}

// The candidates all wrap `Lib\one` and differ only in name, so the name alone decides. `Echo`
// shows that letter case does not matter, and `arrays` that the whole name has to match, not just
// its beginning.
TEST_F(CompletionItemsTest, LanguageConstructsNamedLikeFunctionsGetNoParentheses) {
    s_.server.Options().CompletionFlags = 3;
    Open(std::string("<?php\nnamespace App {\nex$0;\n}") + Declarations);
    // The cast pointer shares ownership with the source unit, so the syntax tree stays alive as
    // long as the wrappers that hold it.
    auto one = std::dynamic_pointer_cast<const nodes::IFunctionNode>(Declared(u"Lib\\one"));
    ASSERT_TRUE(one);
    std::vector<NodePtr> candidates;
    for (std::u16string_view name : {u"array", u"exit", u"Echo", u"require_once", u"arrays"})
        candidates.push_back(std::make_shared<Renamed>(one, name));
    const CompletionList list = Complete(candidates);
    for (std::u16string_view name : {u"array", u"exit", u"Echo", u"require_once", u"arrays"}) {
        const CompletionItem* item = Labelled(list, name);
        ASSERT_TRUE(item) << text::Utf16ToUtf8(name);
        const std::optional<CompletionItem> resolved = Resolve(*item);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->_TextEditSuffix.has_value(), name == u"arrays") << text::Utf16ToUtf8(name);
    }
}

// Value 64 lets deprecated declarations into the list, and 128 marks those that got in. The flags
// are independent, which the last row checks by setting 128 without 64.
TEST_F(CompletionItemsTest, ADeprecatedDeclarationIsLeftOutOrTaggedByTheFlags) {
    const struct {
        int32_t flags;
        bool offered;
        bool tagged;
    } rows[] = {
        {0x1, false, false},
        {0x1 | 64, true, false},
        {0x1 | 64 | 128, true, true},
        // The tag alone does not bring the item back.
        {0x1 | 128, false, false},
    };
    for (const auto& row : rows) {
        s_.server.Options().CompletionFlags = row.flags;
        Open(std::string("<?php\nnamespace App {\nol$0;\n}") + Declarations);
        // `none` acts as the control: it shows that a missing `old` comes from the flags and not
        // from an empty list. It does not begin with the typed `ol`, so the test also relies on
        // the list not being narrowed to that prefix.
        const CompletionList list = Complete({Declared(u"Lib\\old"), Declared(u"Lib\\none")});
        // A declaration that is not deprecated is always there, untagged.
        ASSERT_TRUE(Labelled(list, u"none")) << row.flags;
        EXPECT_FALSE(Labelled(list, u"none")->Tags) << row.flags;
        const CompletionItem* old = Labelled(list, u"old");
        ASSERT_EQ(old != nullptr, row.offered) << row.flags;
        // Reached with a null item only when the row expects none, because the assertion above has
        // already compared the two.
        if (!old)
            continue;
        EXPECT_EQ(old->Tags.has_value(), row.tagged) << row.flags;
        if (old->Tags) {
            EXPECT_EQ(*old->Tags,
                      std::vector<lsp::protocol::CompletionItemTag>{lsp::protocol::CompletionItemTag::Deprecated});
        }
    }
}

// Value 32 asks for the signature and 16 for the namespace. With both set, `two` shows `($a, $b)`
// and no namespace, so the signature takes precedence. `Box` shows no signature even though it has
// a constructor, and therefore falls back to `[Lib]`. A detail of `-` is the fixture's mark for
// none.
TEST_F(CompletionItemsTest, LabelDetailsShowTheSignatureOrTheNamespaceByTheFlags) {
    const struct {
        int32_t flags;
        const char16_t* label;
        const char* detail;
        bool namespaced;
    } rows[] = {
        {16 | 32, u"two", "($a, $b)", false}, {16, u"two", "-", true},  {0, u"two", "-", false},
        {16 | 32, u"Box", "-", true},         {32, u"Box", "-", false},
    };
    for (const auto& row : rows) {
        s_.server.Options().CompletionFlags = row.flags;
        Open(std::string("<?php\nnamespace App {\nx$0;\n}") + Declarations);
        const CompletionList list = Complete({Declared(u"Lib\\two"), Declared(u"Lib\\Box")});
        const CompletionItem* item = Labelled(list, row.label);
        ASSERT_TRUE(item);
        EXPECT_EQ(Detail(*item), row.detail) << row.flags;
        // The details may be missing altogether, so they are tested before the description is
        // read.
        const bool namespaced = item->LabelDetails && item->LabelDetails->Description == u"[Lib]";
        EXPECT_EQ(namespaced, row.namespaced) << row.flags;
    }
}

// The same function in the same file is reopened with changed parameters. The third text equals
// the first, so a signature left over from the second would be noticed as well as one left over
// from the first.
TEST_F(CompletionItemsTest, ASignatureKeptBetweenListsFollowsAnEditedDeclaration) {
    s_.server.Options().CompletionFlags = 32;
    for (const char* parameters : {"$a, $b", "int $x", "$a, $b"}) {
        Open(std::string("<?php\nnamespace App {\ntw$0;\n}\nnamespace Lib {\nfunction two(") + parameters +
             ") {}\n}\n");
        // Asked twice: the second list takes the kept signature.
        for (int round = 0; round < 2; ++round) {
            // The declaration is looked up anew in each round, so it comes from the tree of the
            // text just opened.
            const CompletionList list = Complete({Declared(u"Lib\\two")});
            ASSERT_TRUE(Labelled(list, u"two"));
            EXPECT_EQ(Detail(*Labelled(list, u"two")), std::string("(") + parameters + ")") << round;
        }
    }
}

// Both nodes have the same address, type and name, and differ only in the function they wrap and
// in the pointer that owns them. A signature remembered by address alone would answer `($a)` for
// the second one.
TEST_F(CompletionItemsTest, AKeptSignatureIsNotTakenForANewDeclarationAtTheSameAddress) {
    Open(std::string("<?php\nnamespace App {\nx$0;\n}") + Declarations);
    auto one = std::dynamic_pointer_cast<const nodes::IFunctionNode>(Declared(u"Lib\\one"));
    auto two = std::dynamic_pointer_cast<const nodes::IFunctionNode>(Declared(u"Lib\\two"));
    ASSERT_TRUE(one && two);
    // Both declarations live in one place in turn, as freed memory is reused.
    alignas(Renamed) unsigned char storage[sizeof(Renamed)];
    // Builds the node inside `storage`. The deleter runs just the destructor, because the memory
    // belongs to the stack and must not be freed. The buffer is declared before the pointers, so
    // it outlives them.
    auto place = [&](const std::shared_ptr<const nodes::IFunctionNode>& function) {
        const Renamed* node = new (storage) Renamed(function, u"f");
        return NodePtr(std::shared_ptr<const Renamed>(node, [](const Renamed* placed) { placed->~Renamed(); }));
    };
    NodePtr first = place(one);
    EXPECT_EQ(text::Utf16ToUtf8(Context().SignatureDetail(first)), "($a)");
    // The second call asks for the same living node, so a signature kept by the first call has to
    // give the same text.
    EXPECT_EQ(text::Utf16ToUtf8(Context().SignatureDetail(first)), "($a)");
    // Destroys the first node before the next one is built in the same bytes; without this, two
    // objects would occupy the storage at once.
    first.reset();
    NodePtr second = place(two);
    EXPECT_EQ(text::Utf16ToUtf8(Context().SignatureDetail(second)), "($a, $b)");
}

// In the first row the label `param` matches the text behind the `@`, and the rest of the snippet
// becomes the detail: placeholders shrink to their default text, the escaped dollar loses its
// backslash and the line break turns into a space, giving ` type $name `. The match ignores letter
// case. A label that does not match, or a snippet without a tag, gives no detail.
TEST(CompletionTemplateDetailsTest, ATagSnippetShowsWhatFollowsItsLabelOnOneLine) {
    const struct {
        const char16_t* label;
        const char16_t* snippet;
        std::optional<std::u16string> detail;
    } rows[] = {
        {u"param", u"@param ${1:type} \\$${2:name}\n", u" type $name "},
        // The label is what follows the "@".
        {u"@param", u"@param ${1:type}", std::nullopt},
        {u"param", u"@PARAM ${1:type}", u" type"},
        {u"@return", u"@param ${1:type}", std::nullopt},
        {u"@", u"@x", std::nullopt},
        {u"foreach", u"foreach ($1 as $2) {}", std::nullopt},
    };
    for (const auto& row : rows) {
        CompletionItem item;
        item.Label = row.label;
        item.TextEditText = row.snippet;
        const auto details = NodeUtils::GetLabelDetails(item);
        // Missing details and details without a text count as the same result.
        EXPECT_EQ(details ? details->Detail : std::nullopt, row.detail) << text::Utf16ToUtf8(row.snippet);
    }
}

} // namespace
} // namespace quorvale::php::languageserver

namespace quorvale::php::languageserver {
namespace {

/// Answers every prediction with one text, or fails.
class ScriptedEngine final : public lsp::ipc::IQuillmindServer {
public:
    explicit ScriptedEngine(std::optional<std::u16string> answer, bool fails = false)
        : answer_(std::move(answer)), fails_(fails) {}
    std::optional<std::u16string> Predict(const std::u16string& uri, int32_t position) override {
        // Recorded before the failure is thrown, so a call that fails is still counted.
        asked.emplace_back(uri, position);
        if (fails_)
            throw std::runtime_error("the pipe broke");
        return answer_;
    }
    // Part of the interface that has to be implemented; the test below does not look at it.
    std::optional<std::u16string> ComposeSummary(const std::u16string&, const std::u16string&) override {
        return std::nullopt;
    }
    std::vector<std::pair<std::u16string, int32_t>> asked;

private:
    std::optional<std::u16string> answer_;
    bool fails_;
};

// The proposal `arr` is compared with the labels in list order. `ar` is too short to begin with
// it, `array_map` does, and `array` does too but comes later, so index 1 is expected. A result of
// -1 means that no item was marked.
TEST(CompletionPreSelectTest, TheEnginesProposalMarksOneItemAndAFailureMarksNone) {
    // Makes a fresh list for each call, because a successful call writes its mark into the items
    // it is given.
    auto list = [] {
        std::vector<CompletionItem> items(3);
        items[0].Label = u"ar";
        items[1].Label = u"array_map";
        items[2].Label = u"array";
        return items;
    };
    std::vector<std::string> logged;
    auto log = [&](const std::exception& failure) { logged.emplace_back(failure.what()); };

    std::vector<CompletionItem> items = list();
    ScriptedEngine engine(u"arr");
    EXPECT_EQ(CompletionHandlers::PreSelect(engine, items, u"file:///a.php", 7, log), 1);
    EXPECT_TRUE(items[1].PreSelect);
    ASSERT_EQ(engine.asked.size(), 1u);
    // The address and the position must reach the engine unchanged.
    EXPECT_EQ(engine.asked[0], std::make_pair(std::u16string(u"file:///a.php"), 7));

    // No answer, and a call that fails: the list goes out unmarked.
    ScriptedEngine silent(std::nullopt);
    // This engine has an answer that would match, but it throws before returning it, so an
    // unmarked list can only come from the failure.
    ScriptedEngine broken(u"arr", true);
    for (ScriptedEngine* other : {&silent, &broken}) {
        std::vector<CompletionItem> untouched = list();
        EXPECT_EQ(CompletionHandlers::PreSelect(*other, untouched, u"file:///a.php", 0, log), -1);
        for (const CompletionItem& item : untouched)
            EXPECT_FALSE(item.PreSelect);
    }
    // Exactly one entry shows two things: the exception was caught and handed to the callback, and
    // an engine that merely has no answer is not logged as a failure.
    EXPECT_EQ(logged, std::vector<std::string>{"the pipe broke"});
}

} // namespace
} // namespace quorvale::php::languageserver
