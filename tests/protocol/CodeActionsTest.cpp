// Code actions: their wire form, order, identity and folding, and the
// growth of workspace edits.
#include "protocol/CodeActionComparer.h"
#include "protocol/CodeActionExtensions.h"
#include "protocol/CodeActionKind.h"
#include "protocol/RpcContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
using PhpRpcContext = quorvale::php::languageserver::protocol::RpcContext;

namespace {

using Writing = JsonSerializer<PhpRpcContext::WriteInstance>;
using Reading = JsonSerializer<PhpRpcContext::ReadInstance>;
using Edits = std::vector<TextEdit>;

// Builds an edit of columns 0 to 1 on the given line. The range varies only by line, so two of
// these edits are equal exactly when line and text are equal.
TextEdit E(int line, const char16_t* text) {
    return TextEdit(Range(Position(line, 0), Position(line, 1)), text);
}
// Wraps edits in the shared, constant list that a workspace edit stores. Because lists are held by
// pointer, the tests can tell a list that was kept from one that was rebuilt with the same
// content.
WorkspaceEdit::TextEditList L(Edits edits) {
    return std::make_shared<const Edits>(std::move(edits));
}
// The wire form of the range that E(0, ...) gives.
const std::string kR0 = R"({"start":{"line":0,"character":0},"end":{"line":0,"character":1}})";

// A diagnostic that carries only a code, enough to tell entries apart after a merge.
Diagnostic D(const char16_t* code) {
    Diagnostic d;
    d.Code = code;
    return d;
}

TEST(CodeActionTest, WireForm) {
    CodeAction action(u"Fix it", std::make_shared<WorkspaceEdit>(u"file:///a", L({E(0, u"x")})));
    const std::string edit = R"({"changes":{"file:///a":[{"range":)" + kR0 + R"(,"newText":"x"}]}})";
    // A new action already has the quickfix kind, an empty diagnostics list and isPreferred false,
    // and these three are written even though nothing set them.
    EXPECT_EQ(Writing::Serialize(action),
              R"({"title":"Fix it","kind":"quickfix","diagnostics":[],"isPreferred":false,"edit":)" + edit + "}");
    // The sort key and the id are set here but do not appear in the expected text below: they
    // guide ordering and merging and never reach the client.
    action.SortKey = 5;
    action.Info.Id = u"id";
    action.Detail = u"d";
    action.disabled = CodeActionDisabled{u"no"};
    action.command = Command(u"t", u"c", std::nullopt);
    action.data = AnyValue::From(int32_t(7));
    action.IsPreferred = true;
    // A cleared list is written as null, unlike a missing detail, command or data, which is left
    // out.
    action.diagnostics.reset();
    EXPECT_EQ(Writing::Serialize(action),
              R"({"title":"Fix it","detail":"d","kind":"quickfix","diagnostics":null,"isPreferred":true,)"
              R"("disabled":{"reason":"no"},"edit":)" +
                  edit + R"(,"command":{"title":"t","command":"c"},"data":7})");
    // An action built from a command takes its title from that command and has no edit, so the
    // title appears twice on the wire.
    CodeAction byCommand(Command(u"Run", u"quorvale:x", std::nullopt));
    EXPECT_EQ(byCommand.title, u"Run");
    EXPECT_EQ(byCommand.ToString(), u"[quickfix] Run");
    EXPECT_EQ(Writing::Serialize(byCommand), R"({"title":"Run","kind":"quickfix","diagnostics":[],"isPreferred":false,)"
                                             R"("command":{"title":"Run","command":"quorvale:x"}})");
}

TEST(CodeActionTest, OtherEditShapes) {
    WorkspaceEdit edit;
    TextDocumentEdit doc;
    doc.TextDocument.emplace();
    doc.TextDocument->Uri = u"file:///b";
    doc.TextDocument->Version = 3;
    AnnotatedTextEdit annotated(Range(), u"n");
    // Only the first of the two edits gets an annotation id; the second must be written without
    // that member.
    annotated.AnnotationId = u"a1";
    doc.Edits = std::vector{annotated, AnnotatedTextEdit(Range(), u"m")};
    RenameFile rename;
    rename.oldUri = u"file:///o";
    rename.newUri = u"file:///n";
    // Options that are present but have nothing set are written as an empty object, not left out.
    rename.options.emplace();
    // The list mixes two kinds of change. Each element is written in its own form and the order is
    // kept, since a client applies document changes in sequence.
    edit.DocumentChanges = std::vector<WorkspaceEdit::DocumentChange>{doc, rename};
    edit.ChangeAnnotations = WorkspaceEdit::AnnotationsMap{{u"a1", ChangeAnnotation{u"L", false, std::nullopt}}};
    const std::string zero = R"({"start":{"line":0,"character":0},"end":{"line":0,"character":0}})";
    // The missing first member is left out of the written parameters.
    ApplyWorkspaceEditParams params{std::nullopt, std::make_shared<WorkspaceEdit>(edit)};
    EXPECT_EQ(Writing::Serialize(params),
              R"({"edit":{"documentChanges":[{"textDocument":{"version":3,"uri":"file:///b"},"edits":[)"
              R"({"annotationId":"a1","range":)" +
                  zero + R"(,"newText":"n"},{"range":)" + zero +
                  R"(,"newText":"m"}]},{"kind":"rename","oldUri":"file:///o","newUri":"file:///n","options":{}}],)"
                  R"("changeAnnotations":{"a1":{"label":"L","needsConfirmation":false}}}})");
    EXPECT_EQ(rename.kind(), u"rename");
}

// The order goes by sort key first, lowest in front. Within key 0, titles with fewer backslashes
// come first, so z\y with one precedes A\B\C with two although its letters sort later. Then the
// title decides, and for equal titles the action with more diagnostics wins.
TEST(CodeActionTest, Order) {
    auto make = [](int key, const char16_t* title, int diagnostics) {
        CodeAction a(title, nullptr);
        a.SortKey = key;
        for (int i = 0; i < diagnostics; ++i)
            a.diagnostics->push_back(D(u"x"));
        return a;
    };
    std::vector<CodeAction> actions{make(100, u"a", 0),  make(0, u"A\\B\\C", 0), make(0, u"z\\y", 0),
                                    make(0, u"b", 0),    make(0, u"B", 0),       make(-100, u"zzz", 0),
                                    make(0, u"same", 1), make(0, u"same", 2)};
    // std::sort is not stable, so the comparer itself must settle the order of entries such as b
    // and B, or the expected list could not be fixed.
    std::sort(actions.begin(), actions.end(), CodeActionComparer::Instance());
    std::vector<std::u16string> titles;
    // Adds the number of diagnostics as one digit, which tells the two actions titled "same"
    // apart. It works for counts up to nine.
    for (const auto& a : actions)
        titles.push_back(*a.title + u"/" + std::u16string(1, char16_t(u'0' + a.diagnostics->size())));
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"zzz/0", u"B/0", u"b/0", u"same/2", u"same/1", u"z\\y/0",
                                                   u"A\\B\\C/0", u"a/0"}));
    const auto& cmp = CodeActionComparer::Instance();
    CodeAction x = make(0, u"x", 0);
    // A null action sorts after a real one, and two nulls tie.
    EXPECT_GT(cmp.Compare(nullptr, &x), 0);
    EXPECT_LT(cmp.Compare(&x, nullptr), 0);
    EXPECT_EQ(cmp.Compare(nullptr, nullptr), 0);
    CodeAction untitled;
    EXPECT_LT(cmp.Compare(&untitled, &x), 0); // a missing title before any title
    // A cleared diagnostics list counts as empty instead of failing.
    CodeAction cleared = make(0, u"x", 0);
    // Cleared counts as 0 diagnostics against 1, and more diagnostics come first, so the result is
    // positive. Against x, which has an empty list, it is a tie.
    cleared.diagnostics.reset();
    CodeAction one = make(0, u"x", 1);
    EXPECT_GT(cmp.Compare(&cleared, &one), 0);
    EXPECT_EQ(cmp.Compare(&cleared, &x), 0);
}

// Equality looks at trimmed titles, with case kept. It is a looser relation than the sort order
// above, which also weighs key and diagnostics.
TEST(CodeActionTest, EqualityIgnoresWhiteSpaceAtTheEnds) {
    const auto& cmp = CodeActionComparer::Instance();
    // The title of a starts with a space and a tab and ends with a line break and a no-break
    // space, so trimming has to know more than ASCII blanks.
    CodeAction a(u" \tImport Foo\r\n\u00a0", nullptr), b(u"Import Foo", nullptr), c(u"import foo", nullptr);
    CodeAction none, empty(u"  ", nullptr);
    EXPECT_TRUE(cmp.Equals(&a, &b));
    // Equal actions must hash alike, so the hash has to be taken from the trimmed title as well.
    EXPECT_EQ(cmp.GetHashCode(&a), cmp.GetHashCode(&b));
    EXPECT_FALSE(cmp.Equals(&a, &c));
    // A missing title and one of blanks only both come down to an empty text.
    EXPECT_TRUE(cmp.Equals(&none, &empty));
    EXPECT_FALSE(cmp.Equals(&a, nullptr));
    EXPECT_TRUE(cmp.Equals(nullptr, nullptr));
    EXPECT_EQ(cmp.GetHashCode(nullptr), 0u);
}

// Merging joins the source into the target when their ids are equal, neither is disabled and their
// commands do not conflict. Diagnostics are appended, and an edit is taken over or added to.
TEST(CodeActionTest, TryMerge) {
    auto make = [](const char16_t* id) {
        CodeAction a(u"t", nullptr);
        a.Info.Id = id;
        return a;
    };
    CodeAction target = make(u"r"), source = make(u"r");
    target.diagnostics->push_back(D(u"1"));
    source.diagnostics->push_back(D(u"2"));
    source.edit = std::make_shared<WorkspaceEdit>(u"u", L({E(1, u"s")}));
    ASSERT_TRUE(CodeActionExtensions::TryMerge(&target, &source));
    ASSERT_EQ(target.diagnostics->size(), 2u);
    EXPECT_EQ(target.diagnostics->at(0).Code, u"1");
    EXPECT_EQ(target.diagnostics->at(1).Code, u"2");
    // This compares pointers: a target without an edit takes the source's object itself, so both
    // actions share it from here on.
    EXPECT_EQ(target.edit, source.edit); // that very edit
    EXPECT_FALSE(target.command);

    // Both with edits: the source's is added to the target's.
    CodeAction third = make(u"r");
    third.edit = std::make_shared<WorkspaceEdit>(u"u", L({E(2, u"t")}));
    // The target gets an edit of its own before the next merge. The one it holds still belongs to
    // source too, and merging adds to an edit in place.
    auto targetEdit = std::make_shared<WorkspaceEdit>(u"u", L({E(1, u"s")}));
    target.edit = targetEdit;
    ASSERT_TRUE(CodeActionExtensions::TryMerge(&target, &third));
    // The pointer is unchanged while its list has grown, which shows that the target's edit was
    // extended, not replaced.
    EXPECT_EQ(target.edit, targetEdit);
    EXPECT_EQ(**targetEdit->Find(u"u"), (Edits{E(1, u"s"), E(2, u"t")}));

    // A missing diagnostics list joins as an empty one.
    CodeAction cleared = make(u"r");
    cleared.diagnostics.reset();
    CodeAction withOne = make(u"r");
    withOne.diagnostics->push_back(D(u"x"));
    ASSERT_TRUE(CodeActionExtensions::TryMerge(&cleared, &withOne));
    ASSERT_TRUE(cleared.diagnostics);
    EXPECT_EQ(cleared.diagnostics->size(), 1u);
    CodeAction clearedSource = make(u"r");
    clearedSource.diagnostics.reset();
    EXPECT_TRUE(CodeActionExtensions::TryMerge(&withOne, &clearedSource));
    EXPECT_EQ(withOne.diagnostics->size(), 1u);

    // Refusals change nothing.
    CodeAction disabled = make(u"r");
    // An empty disabled record, without a reason, is enough to count as disabled.
    disabled.disabled = CodeActionDisabled{};
    CodeAction other = make(u"other"), plain = make(u"r");
    CodeAction cmdA = make(u"r"), cmdB = make(u"r");
    // These two have the same id but different commands. An action can carry only one command, so
    // there is no merged form and the merge is refused.
    cmdA.command = Command(u"a", u"quorvale:a", std::nullopt);
    cmdB.command = Command(u"b", u"quorvale:b", std::nullopt);
    struct Refusal {
        CodeAction* target;
        const CodeAction* source;
    };
    // The cases cover a disabled action on either side, differing ids, a null on either side and
    // conflicting commands.
    for (Refusal r : {Refusal{&disabled, &plain}, Refusal{&plain, &disabled}, Refusal{&plain, &other},
                      Refusal{nullptr, &plain}, Refusal{&plain, nullptr}, Refusal{&cmdA, &cmdB}}) {
        // The wire form serves as a snapshot of the target, so the check covers the members that
        // are written. A null target has nothing to compare.
        std::string before = r.target ? Writing::Serialize(*r.target) : "";
        EXPECT_FALSE(CodeActionExtensions::TryMerge(r.target, r.source));
        if (r.target) {
            EXPECT_EQ(Writing::Serialize(*r.target), before);
        }
    }
    CodeAction noId, noId2;
    EXPECT_TRUE(CodeActionExtensions::TryMerge(&noId, &noId2)); // two missing ids are equal
}

TEST(CodeActionTest, Kinds) {
    // The values 3 to 5 have kinds of their own; 0 to 2 and numbers outside the range, such as 99
    // and -1, give quickfix.
    const std::pair<int, const char16_t*> cases[] = {
        {0, u"quickfix"},         {1, u"quickfix"},        {2, u"quickfix"},  {3, u"refactor"},
        {4, u"refactor.extract"}, {5, u"refactor.inline"}, {99, u"quickfix"}, {-1, u"quickfix"}};
    for (auto [type, kind] : cases)
        EXPECT_EQ(CodeActionKind::From(CodeActionType(type)), kind) << type;
}

TEST(CodeActionParamsTest, ReadingAndEquality) {
    const char* json = R"({"textDocument":{"uri":"file:///a"},"range":{"start":{"line":1,"character":0},)"
                       R"("end":{"line":1,"character":4}},"context":{"diagnostics":[{"code":"c","range":{}}],)"
                       R"("only":["quickfix"],"triggerKind":2},"workDoneToken":"t"})";
    auto a = Reading::Deserialize<CodeActionParams>(json);
    ASSERT_TRUE(a && a->context);
    EXPECT_EQ(a->context->TriggerKind, CodeActionTriggerKind::Automatic);
    // Without a triggerKind in the text the member stays zero; reading does not put Invoked in its
    // place.
    auto noKind = Reading::Deserialize<CodeActionContext>(R"({"only":[]})");
    ASSERT_TRUE(noKind);
    EXPECT_EQ(noKind->TriggerKind, CodeActionTriggerKind{0});

    CodeActionParams b = *a;
    b.context->TriggerKind = CodeActionTriggerKind::Invoked;
    EXPECT_TRUE(a->Equals(b)); // the trigger kind does not count
    EXPECT_EQ(a->Hash(), b.Hash());
    // Diagnostics are compared by their code, not by their message: the new message changes
    // nothing, the new code two lines on does.
    b.context->diagnostics->at(0).Message = u"other";
    EXPECT_TRUE(a->Equals(b));
    b.context->diagnostics->at(0).Code = u"d";
    EXPECT_FALSE(a->Equals(b));
    // Each check from here starts with a fresh copy of a, so that a single difference is under
    // test at a time.
    b = *a;
    // A missing filter is not the same as the filter for quickfix.
    b.context->only.reset();
    EXPECT_FALSE(a->Equals(b));
    b = *a;
    // Uris are compared with their case, even where the file system would ignore it.
    b.textDocument.Uri = u"file:///A";
    EXPECT_FALSE(a->Equals(b));
    b = *a;
    b.range.End.Character = 5;
    EXPECT_FALSE(a->Equals(b));
    b = *a;
    b.context.reset();
    EXPECT_FALSE(a->Equals(b));
    // Checked from both sides, since either one may be the one without a context; two missing
    // contexts are equal.
    EXPECT_FALSE(b.Equals(*a));
    CodeActionParams c = b;
    EXPECT_TRUE(b.Equals(c));
}

TEST(WorkspaceEditTest, AddAndMerge) {
    WorkspaceEdit edit;
    // An empty or null list is refused before the map is created, so an edit with nothing to do
    // keeps no changes member.
    EXPECT_FALSE(edit.Add(u"u", L({})));
    EXPECT_FALSE(edit.Add(u"u", nullptr));
    EXPECT_FALSE(edit.Changes); // still no map

    auto first = L({E(1, u"a"), E(2, u"b")});
    EXPECT_TRUE(edit.Add(u"u", first));
    EXPECT_TRUE(edit.Add(u"u", L({E(2, u"b"), E(3, u"c")})));
    EXPECT_EQ(**edit.Find(u"u"), (Edits{E(1, u"a"), E(2, u"b"), E(3, u"c")}));
    // Holds the list pointer itself, so the check below can tell an untouched list from an equal
    // copy.
    auto kept = *edit.Find(u"u");
    EXPECT_TRUE(edit.Add(u"u", L({E(1, u"a")})));
    EXPECT_EQ(*edit.Find(u"u"), kept); // nothing new: the very same list
    EXPECT_FALSE(edit.Find(u"U"));     // keys are exact

    auto one = L({E(1, u"a")});
    // When one side is null or empty, the other list is returned as it is, without building a new
    // one.
    EXPECT_EQ(WorkspaceEdit::Merge(one, nullptr), one);
    EXPECT_EQ(WorkspaceEdit::Merge(nullptr, one), one);
    EXPECT_EQ(WorkspaceEdit::Merge(L({}), one), one);
    // Only the first list is searched: equal edits within the second stay.
    EXPECT_EQ(*WorkspaceEdit::Merge(one, L({E(5, u"z"), E(5, u"z"), E(1, u"a")})),
              (Edits{E(1, u"a"), E(5, u"z"), E(5, u"z")}));

    // The constructor stores even an empty list, while Add refuses it, so this edit has a uri with
    // no edits under it.
    WorkspaceEdit stored(u"v", L({}));
    EXPECT_EQ(Writing::Serialize(stored), R"({"changes":{"v":[]}})");
}

// Adding a whole edit uses a different rule for each part: changes are merged by uri, annotations
// are added only under new ids, and document changes are appended without looking for duplicates.
TEST(WorkspaceEditTest, AddWholeEdits) {
    WorkspaceEdit mine(u"b", L({E(1, u"x")}));
    mine.ChangeAnnotations = WorkspaceEdit::AnnotationsMap{{u"id", ChangeAnnotation{u"mine", false, std::nullopt}}};
    WorkspaceEdit other(u"a", L({E(2, u"y")}));
    other.Add(u"b", L({E(1, u"x"), E(3, u"z")}));
    other.ChangeAnnotations = WorkspaceEdit::AnnotationsMap{{u"id", ChangeAnnotation{u"theirs", true, std::nullopt}},
                                                            {u"new", ChangeAnnotation{u"n", true, std::nullopt}}};
    RenameFile rename;
    other.DocumentChanges = std::vector<WorkspaceEdit::DocumentChange>{rename};
    // Add returns the edit it was called on, so calls can be chained, and a null argument leaves
    // it as it was.
    EXPECT_EQ(&mine.Add(&other), &mine);
    EXPECT_EQ(&mine.Add(nullptr), &mine);
    ASSERT_TRUE(mine.Changes);
    ASSERT_EQ(mine.Changes->size(), 2u);
    // other lists a before b, but b was in mine already and keeps its place; a is appended after
    // it.
    EXPECT_EQ(mine.Changes->at(0).first, u"b"); // insertion order
    EXPECT_EQ(*mine.Changes->at(0).second, (Edits{E(1, u"x"), E(3, u"z")}));
    EXPECT_EQ(mine.Changes->at(1).first, u"a");
    ASSERT_TRUE(mine.ChangeAnnotations);
    ASSERT_EQ(mine.ChangeAnnotations->size(), 2u);
    // For an id on both sides the label already present stays; only the id "new" is taken over.
    EXPECT_EQ(mine.ChangeAnnotations->at(0).second.Label, u"mine");
    EXPECT_EQ(mine.ChangeAnnotations->at(1).first, u"new");
    ASSERT_TRUE(mine.DocumentChanges);
    EXPECT_EQ(mine.DocumentChanges->size(), 1u);
    // The same edit added again doubles the document changes from one to two, because a rename is
    // not checked against those already listed.
    mine.Add(&other);
    EXPECT_EQ(mine.DocumentChanges->size(), 2u);

    other.Add(&other); // with itself: its document changes twice, nothing else grows
    // Source and target are one object here. Growing a vector can move its elements, so Add must
    // not rely on iterators into the source while it appends.
    EXPECT_EQ(other.DocumentChanges->size(), 2u);
    EXPECT_EQ(other.Changes->size(), 2u);
    EXPECT_EQ(other.ChangeAnnotations->size(), 2u);

    // An edit with nothing in it takes over the parts of the other in the same order, so both are
    // written alike.
    WorkspaceEdit empty;
    empty.Add(&other);
    EXPECT_EQ(Writing::Serialize(empty), Writing::Serialize(other));
}

} // namespace
