// The workspace project as the server drives it: file kinds and excludes,
// folders, the walk of a folder on disk through the read and parse queues,
// the rules of which text becomes a file's node, the analysis scope, load
// status and the editor's file events.
#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "flow/ProjectAnalysis.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "project/tables/FileDeclarations.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "syntax/FatalErrors.h"
#include "text/TextSnap.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::syntax::LanguageFeatures;

namespace {

// Looked for as a substring of the JSON bodies, like the other texts given to Matching.
constexpr const char* kPublish = "textDocument/publishDiagnostics";

std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

// Keeps the bodies that contain the text, in their order. Calls can be nested to ask for two texts
// at once, as PublishedFor does with the method and then the URI.
std::vector<std::string> Matching(const std::vector<std::string>& bodies, const std::string& text) {
    std::vector<std::string> matching;
    for (const std::string& body : bodies)
        if (body.find(text) != std::string::npos)
            matching.push_back(body);
    return matching;
}

/// The publications of one file among the bodies.
std::vector<std::string> PublishedFor(const std::vector<std::string>& bodies, const std::string& uri) {
    // The quotes around the URI are part of the search, so "a.php" does not also find "a.php.bak"
    // or a URI that merely ends the same way.
    return Matching(Matching(bodies, kPublish), R"("uri":")" + uri + R"(")");
}

// The closing brace belongs to the search: it finds an empty list only where "diagnostics" is the
// last member of its object.
bool IsEmptyPublication(const std::string& body) {
    return body.find(R"("diagnostics":[]})") != std::string::npos;
}

/// The unit of a stored node's tree (made again for a closed file), holding it.
std::shared_ptr<const PhpSourceUnit> UnitOf(const std::shared_ptr<const IWorkspacePipeline::IFileInfo>& node) {
    auto root = quorvale::php::nodes::project::containers::FileDeclarations::Tree(node);
    const auto* unit = root ? dynamic_cast<const PhpSourceUnit*>(root->Root().SourceUnit()) : nullptr;
    // The pointer returned shares ownership of the tree while pointing at the unit inside it, so
    // the unit stays valid after root goes out of scope. It is null when there is no tree or its
    // unit is of another class.
    return unit ? std::shared_ptr<const PhpSourceUnit>(root, unit) : nullptr;
}

/// The functions a stored node declares: which text it was made from.
std::vector<std::string> FunctionNames(const WorkspaceProject& project, const std::u16string& uri) {
    // The tests give each version of a file a function name of its own, such as "disk", "editor"
    // and "late", so the list shows which text was stored.
    std::vector<std::string> names;
    auto node = project.GetNode(uri);
    if (auto root = quorvale::php::nodes::project::containers::FileDeclarations::Tree(node))
        for (const auto& function : root->Functions())
            names.push_back(Utf8(function->Name().View()));
    return names;
}

std::vector<std::u16string> NodeKeys(const WorkspaceProject& project) {
    std::vector<std::u16string> keys;
    for (const auto& file : project.Files())
        keys.emplace_back(file->FilePath().View());
    // Sorting makes the comparison independent of the order in which the project lists its files.
    // An expected list of several keys has to be in sorted order as well.
    std::sort(keys.begin(), keys.end());
    return keys;
}

/// A text as the read queue hands it on: a document no editor owns.
std::shared_ptr<PhpTextDocument> DiskDocument(WorkspaceProject& project, const std::u16string& uri,
                                              const std::u16string& text) {
    // The stamp is taken at the call, so the text is not older than one stored before it. When the
    // project refuses such a document, its age is not the reason.
    auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, text, 0);
    return std::make_shared<PhpTextDocument>(&project, ClientUri(uri), std::move(snapshot),
                                             LanguageFeatures::PhpLevel84, VersionStamp::Now(-1));
}

std::shared_ptr<const ErrorList> OneAnalysisError() {
    using quorvale::php::controlflow::analysis::errors::CommonError;
    using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;
    // What the error says does not matter to the tests, which ask only whether the list has
    // errors.
    return std::make_shared<const ErrorList>(
        ErrorList{CommonError(LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error), {6, 1}, {u"x"})});
}

// The types are those of the language server protocol: 1 created, 2 changed, 3 deleted. The URIs
// are put in without escaping, so they must hold no quotes or backslashes.
std::string WatchedFiles(const std::vector<std::pair<std::string, int>>& changes) {
    std::string list;
    for (const auto& [uri, type] : changes)
        list +=
            (list.empty() ? "" : ",") + std::string(R"({"uri":")") + uri + R"(","type":)" + std::to_string(type) + "}";
    return R"({"method":"workspace/didChangeWatchedFiles","params":{"changes":[)" + list + "]}}";
}

// In the protocol a log message of type 1 is an error; warnings and information have higher
// numbers.
bool HasErrorLog(const std::vector<std::string>& bodies) {
    return !Matching(Matching(bodies, "window/logMessage"), R"("type":1)").empty();
}

TEST(WorkspaceProjectTest, PhpFilesByExtension) {
    ServerFixture s;
    WorkspaceProject& project = s.server.RootProject();
    // The stage goes into the failure message, because the same path is checked before and after
    // the filters change.
    auto check = [&](const std::vector<std::pair<std::u16string, bool>>& rows, const char* stage) {
        for (const auto& [path, php] : rows)
            EXPECT_EQ(project.IsPhpFile(path), php) << stage << ' ' << Utf8(path);
    };
    // The last extension decides, in upper or lower case, for plain paths as well as URIs:
    // "a.php.bak" is no PHP file, and neither is a file named just "php".
    check({{u"/w/a.php", true},
           {u"/w/A.PHP", true},
           {u"file:///w/a.Php", true},
           {u"/w/a.phtml", true},
           {u"/w/a.PHTML", true},
           {u"/w/a.json", false},
           {u"/w/a.inc", false},
           {u"/w/a.txt", false},
           {u"/w/php", false},
           {u"/w/a.php.bak", false}},
          "initially");
    // "json" never is one, whatever the associations say; patterns without
    // "*." add nothing.
    project.AddFileFilter(u"*.json");
    project.AddFileFilter(u"inc");
    project.AddFileFilter(u".inc");
    check({{u"/w/a.json", false}, {u"/w/a.inc", false}}, "before *.inc");
    project.AddFileFilter(u"*.inc");
    check({{u"/w/a.inc", true}, {u"/w/B.INC", true}, {u"/w/a.json", false}, {u"/w/a.php", true}}, "after *.inc");
    // The two patterns without "*." left no entry behind. "json" is in this list although
    // IsPhpFile says no to it, so the list alone does not answer whether a file is PHP.
    EXPECT_EQ(project.FileExtensions(), (std::vector<std::u16string>{u"php", u"phtml", u"json", u"inc"}));
}

TEST(WorkspaceProjectTest, IgnoredFileNames) {
    WorkspaceTempTree tree;
    tree.File("src/a.php", "<?php\nfunction a() {}\n");
    tree.File("generated/g.php", "<?php\nfunction g() {}\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    ASSERT_EQ(project.NodeCount(), 2u);

    // Compiled view templates: 32 digits or lower-case letters and 4 more characters.
    const std::u16string views = tree.Path16("storage/framework/views/");
    // This is 32 characters, so with ".php" or ".tpl" the name has 36 and matches. In the rows
    // below, one character less gives 35 and one more gives 37, and a single upper-case letter
    // also spoils the match.
    const std::u16string hex = u"0123456789abcdef0123456789abcdef";
    for (const auto& [path, ignored] : std::vector<std::pair<std::u16string, bool>>{
             {views + hex + u".php", true},
             {u"file://" + views + hex + u".php", true},
             {u"/elsewhere/storage/framework/views/" + hex + u".php", true},
             {views + hex + u".tpl", true},
             {views + u"0123456789abcdef0123456789aBcdef.php", false},
             {views + hex.substr(1) + u".php", false},
             {views + hex + u"0.php", false},
             {tree.Path16("storage/views/") + hex + u".php", false},
             {tree.Path16("src/a.php"), false},
             // The names no folder indexes.
             {tree.Path16("node_modules/m.php"), true},
             {tree.Path16(".git/x.php"), true},
         })
        EXPECT_EQ(project.IsIgnoredFileName(path), ignored) << Utf8(path);

    // "files.exclude": folder-relative; the files no longer found leave.
    EXPECT_FALSE(project.IsIgnoredFileName(tree.Path16("generated/g.php")));
    // Waiting on the result lets the exclude finish its work first; the checks below rely on the
    // excluded file having left already, without the queues being drained.
    project.SetExclude({u"**/generated"}).get();
    EXPECT_TRUE(project.IsIgnoredFileName(tree.Path16("generated/g.php")));
    EXPECT_TRUE(project.IsIgnoredFileName(tree.Uri16("generated/g.php")));
    EXPECT_FALSE(project.IsIgnoredFileName(tree.Path16("src/a.php")));
    EXPECT_FALSE(project.IsIgnoredFileName(u"/elsewhere/generated/g.php")) << "outside every folder";
    EXPECT_EQ(NodeKeys(project), std::vector<std::u16string>{tree.Uri16("src/a.php")});
    // Without the exclude the file is read again.
    project.SetExclude({}).get();
    EXPECT_FALSE(project.IsIgnoredFileName(tree.Path16("generated/g.php")));
    // One read, not two: src/a.php kept its node while the exclude held, so only the file that
    // comes back has to be read.
    EXPECT_EQ(project.ReadQueue().Count(), 1u);
    s.DrainQueues();
    EXPECT_EQ(project.NodeCount(), 2u);
}

TEST(WorkspaceProjectTest, FoldersCompareByTheirExactPathOnLinux) {
    if (ClientUri::kPathsIgnoreCase)
        GTEST_SKIP() << "paths of this platform ignore case";
    ServerFixture s;
    s.Initialize();
    WorkspaceProject& project = s.server.RootProject();
    // AddFolder tells whether the folder is new. A slash at the end makes no difference, so the
    // third call finds the folder of the first.
    EXPECT_TRUE(project.AddFolder(ClientUri(u"file:///w")));
    EXPECT_FALSE(project.AddFolder(ClientUri(u"file:///w")));
    EXPECT_FALSE(project.AddFolder(ClientUri(u"file:///w/")));
    // Another folder on a case-sensitive file system.
    EXPECT_TRUE(project.AddFolder(ClientUri(u"file:///W")));
    EXPECT_TRUE(project.AddFolder(ClientUri(u"file:///w/sub")));
    // A folder matches whole parts of a path: "/w" is a textual prefix of "/wx/a.php" but does not
    // hold that file. "/w/Sub" differs in case from the folder "/w/sub", so its file falls to "/w"
    // and keeps "Sub/" in the relative path.
    for (const auto& [path, found, relative] : std::vector<std::tuple<std::u16string, bool, std::u16string>>{
             {u"file:///w/a.php", true, u"a.php"},
             {u"/w/a.php", true, u"a.php"},
             {u"file:///w/sub/b.php", true, u"b.php"}, // the last added folder that holds it
             {u"file:///w/Sub/b.php", true, u"Sub/b.php"},
             {u"file:///W/a.php", true, u"a.php"},
             {u"file:///wx/a.php", false, u""},
             {u"file:///elsewhere/a.php", false, u""},
         }) {
        // The text put in beforehand shows that a failed lookup empties the output instead of
        // leaving the old value.
        std::u16string rest = u"stale";
        EXPECT_EQ(project.HasFolderForDocument(path, &rest), found) << Utf8(path);
        EXPECT_EQ(rest, relative) << Utf8(path);
    }
    // Neither path is a folder of the project, the second one because of its case alone, so both
    // calls change nothing and /w, /W and /w/sub remain.
    project.RemoveFolder(ClientUri(u"file:///SUB"));
    project.RemoveFolder(ClientUri(u"file:///w/SUB"));
    EXPECT_EQ(project.Folders().size(), 3u);
    project.RemoveFolder(ClientUri(u"file:///W"));
    std::vector<std::u16string> left;
    for (const auto& folder : project.Folders())
        left.push_back(folder.ToString());
    EXPECT_EQ(left, (std::vector<std::u16string>{u"file:///w", u"file:///w/sub"}));
    EXPECT_FALSE(project.HasFolderForDocument(u"file:///W/a.php"));
    EXPECT_TRUE(project.HasFolderForDocument(u"file:///w/a.php"));
}

// Indexing through the queues: PHP files by extension, folders reached
// through links walked once, an empty file left out. A text that does not
// parse makes no node; its diagnostics are published all the same.
TEST(WorkspaceProjectTest, AFolderIsIndexedOnceThroughItsLinks) {
    WorkspaceTempTree tree;
    tree.File("a.php", "<?php\nfunction a() {}\n");
    tree.File("b.php", "<?php\n$x = 1;\n$y = ;\n");
    tree.File("c.phtml", "<html><?php echo 1; ?></html>\n");
    tree.File("d.txt", "<?php\n$not = ;\n");
    tree.File("e.php", "");
    tree.File("sub/f.php", "<?php\nclass F {}\n");
    tree.File("vendor/x.php", "<?php\nfunction x() {}\n");
    tree.File("node_modules/m.php", "<?php\n$m = ;\n");
    tree.File(".git/g.php", "<?php\n$g = ;\n");
    // Both links lead back to the root. A walk that followed them without remembering where it had
    // been would find the same files over and over.
    tree.Link("self", ".");
    tree.Link("sub/up", "..");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    WorkspaceProject& project = s.server.RootProject();
    // The walk is over; the reads wait and count for the load.
    EXPECT_EQ(project.ReadQueue().Count(), 6u);
    // Six of the nine files count: a.php, b.php, c.phtml, e.php, sub/f.php and vendor/x.php. The
    // extension rules out d.txt, and node_modules and .git are not entered. The empty e.php is
    // among the six, as its content is not known before the read.
    EXPECT_EQ(project.PendingLoadCount(), 6);
    EXPECT_TRUE(project.IsLoadPending());
    s.DrainQueues();
    EXPECT_EQ(project.PendingLoadCount(), 0);
    EXPECT_FALSE(project.IsLoadPending());
    // Four nodes from six reads: b.php does not parse and e.php is empty.
    std::vector<std::u16string> expected{tree.Uri16("a.php"), tree.Uri16("c.phtml"), tree.Uri16("sub/f.php"),
                                         tree.Uri16("vendor/x.php")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NodeKeys(project), expected);

    // The periodic step sends the diagnostics that the parses gathered, so it has to run before
    // the messages are taken.
    s.server.PeriodicStep();
    std::vector<std::string> bodies = s.Take();
    std::vector<std::string> published = Matching(bodies, kPublish);
    // Files without problems are not published at all here, so the single message must be the one
    // for b.php.
    ASSERT_EQ(published.size(), 1u);
    const std::string& b = published[0];
    EXPECT_NE(b.find(R"("uri":")" + tree.Uri("b.php") + R"(")"), std::string::npos) << b;
    // Where `php -l` reports it: line 3 (the editor counts from 0), at the ";".
    EXPECT_NE(b.find(R"("range":{"start":{"line":2,"character":5})"), std::string::npos) << b;
    EXPECT_TRUE(Matching(bodies, "e.php").empty());
    EXPECT_FALSE(HasErrorLog(bodies));
}

// Emptied on disk, a file declares nothing: its old node must not stay.
TEST(WorkspaceProjectTest, AFileEmptiedOnDiskLosesItsNode) {
    WorkspaceTempTree tree;
    tree.File("a.php", "<?php\nfunction a() {}\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    ASSERT_TRUE(project.GetNode(tree.Uri16("a.php")));
    tree.File("a.php", "");
    // An empty text takes the node away, unlike an edit with a syntax error, after which the last
    // text that parsed stays the node.
    project.UpdateFile(ClientUri(tree.Uri16("a.php")), false);
    s.DrainQueues();
    EXPECT_FALSE(project.GetNode(tree.Uri16("a.php")));
}

// Files that leave with their folder take their diagnostics along, also
// those whose text never parsed (and so never made a node).
TEST(WorkspaceProjectTest, RemovedAndUpdatedFoldersForgetTheirFiles) {
    WorkspaceTempTree tree;
    tree.File("one/a.php", "<?php\nfunction a() {}\n");
    tree.File("one/bad.php", "<?php\n$a = ;\n");
    tree.File("two/b.php", "<?php\n$b = ;\n");
    tree.File("two/c.php", "<?php\nfunction c() {}\n");
    const ClientUri one(tree.Uri16("one")), two(tree.Uri16("two"));
    const std::vector<std::u16string> a{tree.Uri16("one/a.php")}, c{tree.Uri16("two/c.php")};
    ServerFixture s;
    s.Initialize();
    WorkspaceProject& project = s.server.RootProject();
    // Take also removes what it returns, so each call shows only what was sent since the one
    // before. Leaving out a call would mix its messages into the next check.
    auto publishStep = [&] {
        s.server.PeriodicStep();
        return Matching(s.Take(), kPublish);
    };
    // The one publication of the step: the file's diagnostics, emptied.
    auto expectCleared = [&](const std::string& relative) {
        // ASSERT_EQ leaves this lambda and not the whole test; it is there to protect the access
        // to published[0] below.
        std::vector<std::string> published = publishStep();
        ASSERT_EQ(published.size(), 1u) << relative;
        EXPECT_EQ(PublishedFor(published, tree.Uri(relative)).size(), 1u) << published[0];
        EXPECT_TRUE(IsEmptyPublication(published[0])) << published[0];
    };
    ASSERT_TRUE(project.AddFolder(one));
    ASSERT_TRUE(project.AddFolder(two));
    s.DrainQueues();
    EXPECT_EQ(NodeKeys(project), (std::vector<std::u16string>{a[0], c[0]}));
    // One message each for one/bad.php and two/b.php. Taking them here leaves only the clearing
    // messages for the checks that follow.
    EXPECT_EQ(publishStep().size(), 2u);

    // The nodes leave during the call, with no queue drained in between.
    project.RemoveFolder(two);
    EXPECT_EQ(NodeKeys(project), a);
    expectCleared("two/b.php");

    // An empty list forgets the files and keeps the folders.
    project.UpdateFolders(std::vector<ClientUri>{});
    EXPECT_EQ(project.NodeCount(), 0u);
    EXPECT_EQ(project.Folders(), std::vector<ClientUri>{one});
    expectCleared("one/bad.php");
    // The clearing message goes out once; a further step has nothing left to say about the file.
    EXPECT_TRUE(publishStep().empty());

    // The folder is still known, so AddFolder would return false. IncludeFolder walks it again,
    // which brings back both the node and the diagnostics of bad.php.
    project.IncludeFolder(one, false);
    s.DrainQueues();
    EXPECT_EQ(NodeKeys(project), a);
    EXPECT_EQ(publishStep().size(), 1u);
    // Clear forgets the folders too.
    project.Clear();
    EXPECT_TRUE(project.Folders().empty());
    EXPECT_EQ(project.NodeCount(), 0u);
    expectCleared("one/bad.php");
    EXPECT_FALSE(project.HasFolderForDocument(tree.Uri16("one/a.php")));

    // A list adds what is new and removes what it no longer names.
    project.UpdateFolders(std::vector<ClientUri>{one, two});
    s.DrainQueues();
    EXPECT_EQ(project.NodeCount(), 2u);
    project.UpdateFolders(std::vector<ClientUri>{two});
    // Folder one is missing from the new list and goes with its files, while two stays and keeps
    // its node without being drained again.
    EXPECT_EQ(project.Folders(), std::vector<ClientUri>{two});
    EXPECT_EQ(NodeKeys(project), c);
}

TEST(WorkspaceProjectTest, AnEditorTextWinsOverTheDiskAndArchivesAreNoNodes) {
    WorkspaceTempTree tree;
    tree.File("o.php", "<?php\nfunction disk() {}\n");
    const std::u16string uri = tree.Uri16("o.php");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"disk"});

    // Opening replaces the node at once; the checks below do not drain the queues first.
    s.Open(tree.Uri("o.php"), "<?php\nfunction editor() {}\n");
    EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"editor"});
    // A null result means that the text was refused. This is the direct way to store a text; the
    // next step tries the same through the parse queue.
    EXPECT_EQ(project.UpdateNode(DiskDocument(project, uri, u"<?php\nfunction again() {}\n"), u"test"), nullptr);
    // A read that finishes while the file is open changes nothing either.
    project.ParseFileQueue().Enqueue(
        ParseQueue::Data{u"<?php\nfunction late() {}\n", true, tree.Uri16("o.php"), VersionStamp::Now(-1)});
    // Draining matters here: until the queued text has been parsed, the check below would pass
    // without testing the refusal.
    s.DrainQueues();
    EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"editor"});
    auto node = project.GetNode(uri);
    ASSERT_TRUE(node);
    EXPECT_TRUE(project.IsOpenedInEditor(*node));

    // The text itself would parse, so the extension is what keeps it out, in either case.
    for (const std::u16string& archive : {tree.Uri16("lib.phar"), tree.Uri16("lib.PHAR")}) {
        EXPECT_EQ(project.UpdateNode(DiskDocument(project, archive, u"<?php\nfunction p() {}\n"), u"test"), nullptr);
        EXPECT_FALSE(project.GetNode(archive)) << Utf8(archive);
    }
}

TEST(WorkspaceProjectTest, AReadOlderThanTheStoredNodeNeitherReplacesItNorItsDiagnostics) {
    // The older text parses, or it does not (and would bring its syntax error).
    for (const std::u16string& olderText :
         {std::u16string(u"<?php\nfunction first() {}\n"), std::u16string(u"<?php\nfunction first() {}\n$x = ;\n")}) {
        WorkspaceTempTree tree;
        const std::u16string uri = tree.Uri16("late.php");
        ServerFixture s;
        s.Initialize(tree.InitializeParams());
        WorkspaceProject& project = s.server.RootProject();
        const VersionStamp older = VersionStamp::Now(-1);
        // The stamps are set one millisecond apart by hand, so the result does not hang on how
        // finely the clock counts. The number beside the time is -1 in both, which leaves the time
        // to decide.
        const VersionStamp newer{older.Time + std::chrono::milliseconds(1), -1};
        // The newer read finishes first.
        project.ParseFileQueue().Enqueue(ParseQueue::Data{u"<?php\nfunction second() {}\n", true, uri, newer});
        project.ParseFileQueue().Enqueue(ParseQueue::Data{olderText, true, uri, older});
        s.DrainQueues();
        EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"second"}) << Utf8(olderText);
        // The file may have no publication or an empty one. What must not appear is the syntax
        // error of the older text, which the second round of the loop contains.
        s.server.PeriodicStep();
        for (const std::string& body : PublishedFor(s.Take(), tree.Uri("late.php")))
            EXPECT_TRUE(IsEmptyPublication(body)) << body;
    }
}

// A text read before its file or folder left the project is parsed after
// it: the removal is the newer state and stays. A file made again, or a
// folder added again, is read afresh.
TEST(WorkspaceProjectTest, AReadParsedAfterItsFileWasDeletedLeavesNoNode) {
    WorkspaceTempTree tree;
    tree.File("x.php", "<?php\nfunction x() {}\n");
    const ClientUri uri(tree.Uri16("x.php"));
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    WorkspaceProject& project = s.server.RootProject();
    // One turn of the read queue moves the text on to the parse queue but does not parse it. That
    // is the moment the test needs: the old text is in memory while its file goes.
    project.ReadQueue().NextAsync();
    ASSERT_EQ(project.ParseFileQueue().Count(), 1u);
    tree.Remove("x.php");
    s.Send(WatchedFiles({{tree.Uri("x.php"), 3}}));
    // The old text is parsed only now, after the deletion was handled, and must not bring the node
    // back.
    s.DrainQueues();
    EXPECT_FALSE(project.GetNode(uri.ToString()));
    tree.File("x.php", "<?php\nfunction again() {}\n");
    project.UpdateFile(uri, false);
    s.DrainQueues();
    EXPECT_EQ(FunctionNames(project, uri.ToString()), std::vector<std::string>{"again"});
}

TEST(WorkspaceProjectTest, AReadParsedAfterItsFolderWasRemovedLeavesNoNode) {
    // The folder goes after its files were read, or while their reads wait.
    for (bool readFirst : {true, false}) {
        WorkspaceTempTree tree;
        tree.File("one/a.php", "<?php\nfunction a() {}\n");
        tree.File("two/b.php", "<?php\nfunction b() {}\n");
        const ClientUri two(tree.Uri16("two"));
        ServerFixture s;
        s.Initialize();
        WorkspaceProject& project = s.server.RootProject();
        ASSERT_TRUE(project.AddFolder(ClientUri(tree.Uri16("one"))));
        ASSERT_TRUE(project.AddFolder(two));
        // With readFirst both texts wait to be parsed when the folder goes. Without it they are
        // still unread, and as two/b.php remains on disk its read could succeed, so the project
        // has to know that the folder has left.
        if (readFirst) {
            project.ReadQueue().NextAsync();
            ASSERT_EQ(project.ParseFileQueue().Count(), 2u);
        }
        project.RemoveFolder(two);
        s.DrainQueues();
        EXPECT_EQ(NodeKeys(project), std::vector<std::u16string>{tree.Uri16("one/a.php")}) << readFirst;
        // The folder counts as new again, and the earlier removal must not hold back the fresh
        // read of its file.
        ASSERT_TRUE(project.AddFolder(two));
        s.DrainQueues();
        EXPECT_EQ(project.NodeCount(), 2u) << readFirst;
    }
}

TEST(WorkspaceProjectTest, TheAnalysisScopeDecidesWhatIsQueuedAndShown) {
    WorkspaceTempTree tree;
    tree.File("closed.php", "<?php\nfunction c() {}\n");
    tree.File("open.php", "<?php\nfunction o() {}\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    s.Open(tree.Uri("open.php"), "<?php\nfunction o() {}\n");
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    auto closed = project.GetNode(tree.Uri16("closed.php"));
    auto open = project.GetNode(tree.Uri16("open.php"));
    ASSERT_TRUE(closed && open);
    ASSERT_TRUE(UnitOf(closed) && UnitOf(open));
    EXPECT_EQ(project.ProblemsAnalysisScope(), 1);
    // Scope 0 hides even the open file, 1 shows the open file but not the closed one, and 2 shows
    // the closed one too. Without a node there is nothing to show, even in scope 2.
    for (const auto& [scope, node, shown] :
         std::vector<std::tuple<int32_t, const IWorkspacePipeline::IFileInfo*, bool>>{
             {0, open.get(), false},
             {1, open.get(), true},
             {1, closed.get(), false},
             {2, closed.get(), true},
             {2, nullptr, false},
         })
        EXPECT_EQ(project.ShowAnalysisErrors(scope, node), shown) << scope;

    AnalysisQueue& queue = project.AnalyseQueue();
    // The analysis of a text as opened follows the publish of its syntax
    // errors: it gathers its burst, as a client's first edit may answer that
    // publish at once.
    EXPECT_FALSE(queue.StartsAtOnce()) << "the opened file";
    // In scope 1 a closed file is turned away when it is queued, so the count stays at 0; the open
    // file below makes it 1.
    project.EnqueueNode(closed);
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_FALSE(queue.StartsAtOnce());
    project.EnqueueNode(open);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_FALSE(queue.StartsAtOnce()) << "the opened file, not edited";
    s.DrainQueues();
    // The user waits for the analysis of an edited text after the typing
    // pause: no burst is waited for.
    s.ReplaceText(tree.Uri("open.php"), 2, "<?php\nfunction o() { }\n");
    // Parses the edit right here instead of waiting for the typing pause, and thereby queues the
    // analysis that the count below finds.
    s.server.GetOpenedDocument(tree.Uri16("open.php"))->ParseDirty(u"test");
    // The edit has been stored as a new node, so the pointer fetched earlier would stand for the
    // text before the edit.
    open = project.GetNode(tree.Uri16("open.php"));
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_TRUE(queue.StartsAtOnce());
    EXPECT_FALSE(queue.StartsAtOnce()) << "asked once per turn";
    // Asking StartsAtOnce used up its answer, so the edited file is queued again to show that the
    // answer returns with it.
    project.EnqueueNode(open);
    EXPECT_TRUE(queue.StartsAtOnce()) << "the edited file";
    s.DrainQueues();

    project.SetProblemsAnalysisScope(0);
    // One file, a list with the flag given and a list without it: in scope 0 none of the three
    // ways may queue anything.
    project.EnqueueNode(open);
    project.EnqueueNodes({open, closed}, false);
    project.EnqueueNodes({open, closed});
    EXPECT_EQ(queue.Count(), 0u);

    // Every file shows: all are analysed again, once the re-analysis the
    // change started fires.
    auto* analysis = quorvale::php::controlflow::analysis::ProjectAnalysis::Of(project);
    ASSERT_TRUE(analysis);
    project.SetProblemsAnalysisScope(2);
    // The change of scope only marks the files; they reach the queue when EnqueueDirty runs. A
    // check of the queue right after the change therefore finds 0, and 2 after the call.
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_TRUE(analysis->EnqueueDirty());
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_FALSE(queue.StartsAtOnce()) << "a bulk re-analysis gathers its burst";
    project.EnqueueNode(closed);
    EXPECT_FALSE(queue.StartsAtOnce()) << "a closed file is no one's wait";
    s.DrainQueues();
    // The errors are put in by hand, since the two texts have none of their own. This has to
    // happen in scope 2, where the closed file may show errors as well.
    project.UpdateAnalysisErrors(closed, OneAnalysisError());
    project.UpdateAnalysisErrors(open, OneAnalysisError());
    auto hasAnalysisErrors = [&](const char* name) {
        return project.Errors().Get(tree.Uri16(name)).Snapshots[FileErrors::AnalysisErrors].HasErrors();
    };
    ASSERT_TRUE(hasAnalysisErrors("closed.php"));
    ASSERT_TRUE(hasAnalysisErrors("open.php"));
    // Back to the open files: the closed file's problems go at once.
    project.SetProblemsAnalysisScope(1);
    EXPECT_FALSE(hasAnalysisErrors("closed.php"));
    EXPECT_TRUE(hasAnalysisErrors("open.php"));
    EXPECT_TRUE(analysis->EnqueueDirty());
    EXPECT_EQ(queue.Count(), 1u) << "the open file is analysed again";
}

TEST(WorkspaceProjectTest, WarningFlagsFollowTheLoadAndTheFolders) {
    WorkspaceTempTree tree;
    tree.File("a.php", "<?php\nfunction a() {}\n");
    const std::string open = tree.Uri("open.php");
    // The pointer returned is a bare one into the open document, so it is used at once and not
    // kept across an edit or a close.
    auto unitOf = [&](ServerFixture& s) {
        return s.server.GetOpenedDocument(quorvale::text::Utf8ToUtf16(open))->CurrentUnit().get();
    };
    {
        ServerFixture s;
        s.Initialize(tree.InitializeParams());
        s.Open(open, "<?php\n");
        WorkspaceProject& project = s.server.RootProject();
        // The queues have not been drained, so the load is still under way and the first pair of
        // values belongs to that state.
        ASSERT_TRUE(project.IsLoadPending());
        // The values differ by single bits. An open document adds 0x40: 0x0A becomes 0x4A here,
        // and 0x2B becomes 0x6B below. The end of the load adds 0x21, as 0x0A + 0x21 = 0x2B.
        EXPECT_EQ(project.WarningFlags(nullptr), 0x0A);
        EXPECT_EQ(project.WarningFlags(unitOf(s)), 0x4A);
        s.DrainQueues();
        EXPECT_EQ(project.WarningFlags(nullptr), 0x2B);
        EXPECT_EQ(project.WarningFlags(unitOf(s)), 0x6B);
        auto disk = project.GetNode(tree.Uri16("a.php"));
        ASSERT_TRUE(disk);
        EXPECT_EQ(project.WarningFlags(UnitOf(disk).get()), 0x2B);
        ASSERT_TRUE(project.AddFolder(ClientUri(u"vscode-remote://ssh-remote+host/w")));
        EXPECT_TRUE(project.HasRemoteFolder());
        // The remote folder takes the bit 0x01 away again: 0x2B becomes 0x2A. A server without
        // folders gives the same value below.
        EXPECT_EQ(project.WarningFlags(nullptr), 0x2A);
    }
    ServerFixture s;
    s.Initialize();
    s.Open(open, "<?php\n");
    EXPECT_EQ(s.server.RootProject().WarningFlags(nullptr), 0x2A);
    EXPECT_EQ(s.server.RootProject().WarningFlags(unitOf(s)), 0x6A);
}

TEST(WorkspaceProjectTest, AnXmlPrologTurnsAutomaticShortOpenTagsOff) {
    const std::u16string prolog = u"<?xml version=\"1.0\"?>\n<?php echo 1;\n";
    const std::u16string late = std::u16string(100, u' ') + prolog;
    // The prolog begins after 59 characters here and after 100 in the text above. The first is
    // near enough to the start to be noticed and the second is not; where exactly the limit lies
    // between them is not tested.
    const std::u16string near = std::u16string(59, u' ') + prolog;
    // Each row holds the setting as JSON, the mode it must give and texts with the expected
    // answer. Only mode 0 looks at the text: mode 1 allows short tags even with a prolog, and mode
    // 2 forbids them even without one. An empty setting sends nothing and checks the default.
    for (const auto& [setting, mode, rows] :
         std::vector<std::tuple<std::string, int32_t, std::vector<std::pair<std::u16string, bool>>>>{
             {"", 0, {{prolog, false}, {near, false}, {late, true}, {u"<?php\n", true}}},
             {R"("Auto")", 0, {{prolog, false}}},
             {"true", 1, {{prolog, true}, {u"<?php\n", true}}},
             {R"("TRUE")", 1, {{prolog, true}}},
             {"false", 2, {{prolog, false}, {u"<?php\n", false}}},
         }) {
        ServerFixture s;
        s.Initialize();
        auto set = [&](const std::string& value) {
            s.Send(
                R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.shortOpenTag":)" +
                value + "}}}");
        };
        if (!setting.empty()) {
            // From another mode, so that the setting is seen to change it.
            set(mode == 0 ? "true" : R"("auto")");
            set(setting);
        }
        EXPECT_EQ(s.server.Environment()->ShortOpenTags(), mode) << setting;
        for (const auto& [text, shortTags] : rows) {
            LanguageFeatures features = s.server.RootProject().GuessLanguageFeatures(text);
            // The result is compared with the flag itself and not with zero, so the check would
            // stay right for a flag of more than one bit.
            EXPECT_EQ((features & LanguageFeatures::AllowShortOpenTag) == LanguageFeatures::AllowShortOpenTag,
                      shortTags)
                << setting << " " << Utf8(text.substr(0, 8));
        }
    }
}

TEST(WorkspaceProjectTest, TheLoadStatusGoesOutOnlyToAClientThatAsked) {
    for (bool asked : {true, false}) {
        ServerFixture s;
        s.Initialize(asked ? R"({"capabilities":{},"initializationOptions":{"clientFeatures":["quorvale/loadStatus"]}})"
                           : R"({"capabilities":{}})");
        // Throws away what the initialisation sent, so that the list taken later holds only the
        // answer to the call below.
        s.Take();
        WorkspaceProject& project = s.server.RootProject();
        int raised = 0;
        project.LoadStatusUpdate().Add([&](WorkspaceProject&, const WorkspaceProject::LoadStatusParams&) { ++raised; });
        project.FireLoadStatusUpdate();
        // The event is raised for both clients; what the client asked for decides only whether a
        // message is sent.
        EXPECT_EQ(raised, 1);
        std::vector<std::string> sent = s.Take("quorvale/loadStatus");
        if (asked) {
            EXPECT_EQ(
                sent,
                std::vector<std::string>{
                    R"({"jsonrpc":"2.0","method":"quorvale/loadStatus","params":{"totalFiles":0,"pendingParse":0,"pendingAnalysis":0,"isLoadPending":false}})"});
        } else {
            // A message streamed into an expectation is evaluated only when it fails, so sent[0]
            // is read only if the list has an element.
            EXPECT_TRUE(sent.empty()) << sent[0];
        }
    }
}

// The periodic step: a status at most once a second while something changes
// or the analysis backlog is large, the update completed one second after the
// load, and a full analysis due again after every marked change.
TEST(WorkspaceProjectTest, DoEventsPacesTheLoadStatus) {
    WorkspaceTempTree tree;
    tree.File("a.php", "<?php\nfunction a() {}\n");
    tree.File("b.php", "<?php\nfunction b() {}\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams(R"({"clientFeatures":["quorvale/loadStatus"]})"));
    WorkspaceProject& project = s.server.RootProject();
    std::vector<WorkspaceProject::LoadStatusParams> statuses;
    project.LoadStatusUpdate().Add(
        [&](WorkspaceProject&, const WorkspaceProject::LoadStatusParams& status) { statuses.push_back(status); });
    int completed = 0;
    project.UpdateCompleted().Add([&](auto&) { ++completed; });
    // A little more than the one second that the pacing waits, so that the next call of DoEvents
    // is surely due.
    auto sleepPastDue = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); };

    project.DoEvents(); // the load began: a status is due in a second
    EXPECT_EQ(project.LoadState(), 2);
    EXPECT_TRUE(statuses.empty());
    s.DrainQueues();
    // The load ends before the sleep. By the time of the next call both the status and the
    // completed update are due, which is why that one call brings both.
    sleepPastDue();
    project.DoEvents();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].TotalFiles, 2);
    EXPECT_EQ(statuses[0].PendingParse, 0);
    EXPECT_FALSE(statuses[0].IsLoadPending);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(project.LoadState(), 1) << "the completed update ran the full analysis";
    std::vector<std::string> sent = s.Take("quorvale/loadStatus");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("params":{"totalFiles":2,"pendingParse":0,"pendingAnalysis":0,"isLoadPending":false})"),
              std::string::npos)
        << sent[0];

    // 101 analyses waiting.
    auto node = project.GetNode(tree.Uri16("a.php"));
    ASSERT_TRUE(node);
    // The same node 101 times: the queue counts each entry, as the status below reports 101
    // waiting analyses while the project still has 2 files.
    project.AnalyseQueue().EnqueueRange(std::vector<std::shared_ptr<const IWorkspacePipeline::IFileInfo>>(101, node));
    project.DoEvents();
    EXPECT_EQ(project.LoadState(), 2);
    EXPECT_EQ(statuses.size(), 1u) << "due in a second, not at once";
    // A second call straight after the first must neither send early nor lose the time already
    // set.
    project.DoEvents();
    EXPECT_EQ(statuses.size(), 1u);
    sleepPastDue();
    project.DoEvents();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1].PendingAnalysis, 101);
    EXPECT_EQ(statuses[1].TotalFiles, 2);
    // The backlog is gone; the status that said so is sent once, then nothing.
    s.DrainQueues();
    // The first call notices the change and sets the time, and the call after the sleep sends the
    // status. The same three steps are repeated below with nothing changed and must then send
    // nothing.
    project.DoEvents();
    sleepPastDue();
    project.DoEvents();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[2].PendingAnalysis, 0);
    project.DoEvents();
    sleepPastDue();
    project.DoEvents();
    EXPECT_EQ(statuses.size(), 3u);
    // The backlog came and went without a second completed update; that belongs to the load.
    EXPECT_EQ(completed, 1);
    // Three statuses were raised, but the first message was taken from the output earlier, so two
    // are left.
    EXPECT_EQ(s.Take("quorvale/loadStatus").size(), 2u);
}

TEST(WorkspaceProjectTest, WatchedFileEvents) {
    WorkspaceTempTree tree;
    tree.File("keep.php", "<?php\nfunction keep() {}\n");
    tree.File("gone.php", "<?php\n$gone = ;\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    s.server.PeriodicStep();
    // Confirms that gone.php has published its syntax error, because the deletion can clear only
    // what was shown. It also empties the output for the later checks.
    ASSERT_EQ(PublishedFor(s.Take(), tree.Uri("gone.php")).size(), 1u);
    s.Open(tree.Uri("keep.php"), "<?php\nfunction keep() {}\n");
    WorkspaceProject& project = s.server.RootProject();

    tree.File("new.php", "<?php\n$new = ;\n");
    tree.File("LICENSE", "MIT");
    tree.File("license", "MIT");
    tree.Remove("gone.php");
    // One message carries all five events, so the test sees how a mixed burst is divided: one
    // deletion, one ignored name and three changes that wait.
    s.Send(WatchedFiles({{tree.Uri("new.php"), 1},
                         {tree.Uri("LICENSE"), 2},
                         {tree.Uri("license"), 2},
                         {tree.Uri("keep.php"), 2},
                         {tree.Uri("gone.php"), 3}}));
    // A deletion is applied at once; the rest waits for the burst to end.
    EXPECT_FALSE(project.GetNode(tree.Uri16("gone.php")));
    FileChangesWorker& changes = s.server.FileChanges();
    EXPECT_EQ(changes.Count(), 3u) << "new.php, license and keep.php; LICENSE is ignored";
    // This step comes before the burst has ended, so the single message it yields can only stem
    // from the deletion.
    s.server.PeriodicStep();
    std::vector<std::string> published = Matching(s.Take(), kPublish);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(PublishedFor(published, tree.Uri("gone.php")).size(), 1u);
    EXPECT_TRUE(IsEmptyPublication(published[0])) << published[0];
    // The worker is asked too early on purpose: it has to leave the three entries where they are.
    changes.NextAsync();
    EXPECT_EQ(changes.Count(), 3u) << "applied before the burst ended";

    // Sleeping until the worker's own due time, with 20 milliseconds to spare, keeps the test from
    // relying on a fixed length of the burst.
    std::this_thread::sleep_until(changes.DueTime() + std::chrono::milliseconds(20));
    changes.NextAsync();
    EXPECT_EQ(changes.Count(), 0u);
    // Only new.php is read: the open file keeps the editor's text and the
    // file without extension is no folder to walk.
    EXPECT_EQ(project.ReadQueue().Count(), 1u);
    EXPECT_EQ(project.FolderCounter().Count(), 0);
    s.DrainQueues();
    s.server.PeriodicStep();
    std::vector<std::string> bodies = s.Take();
    published = PublishedFor(bodies, tree.Uri("new.php"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find(R"("range":{"start":{"line":1,)"), std::string::npos) << published[0];
    EXPECT_FALSE(HasErrorLog(bodies));
}

TEST(WorkspaceProjectTest, TextsTheEditorReadAreParsedWithoutTheDisk) {
    WorkspaceTempTree tree;
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    // Neither file exists on disk, so the functions and errors found below can come only from this
    // message. In the raw string each \n stays as two characters, which JSON then reads as a line
    // break.
    s.Send(R"({"method":"quorvale/didReadFile","params":{"files":[{"uri":")" + tree.Uri("virtual.php") +
           R"(","content":"<?php\nfunction v() {}\n"},{"uri":")" + tree.Uri("broken.php") +
           R"(","content":"<?php\n$v = ;\n"}]}})");
    WorkspaceProject& project = s.server.RootProject();
    // Texts handed over by the editor count towards the load just like files waiting to be read.
    EXPECT_EQ(project.PendingLoadCount(), 2);
    s.DrainQueues();
    EXPECT_EQ(project.PendingLoadCount(), 0);
    EXPECT_EQ(FunctionNames(project, tree.Uri16("virtual.php")), std::vector<std::string>{"v"});
    s.server.PeriodicStep();
    std::vector<std::string> bodies = s.Take();
    EXPECT_TRUE(PublishedFor(bodies, tree.Uri("virtual.php")).empty());
    std::vector<std::string> published = PublishedFor(bodies, tree.Uri("broken.php"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find(R"("range":{"start":{"line":1,)"), std::string::npos) << published[0];
    EXPECT_FALSE(HasErrorLog(bodies));
}

TEST(WorkspaceProjectTest, ADocumentClosedUnsavedFollowsTheDiskAgain) {
    WorkspaceTempTree tree;
    tree.File("doc.php", "<?php\nfunction onDisk() {}\n");
    const std::u16string uri = tree.Uri16("doc.php");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    s.Open(tree.Uri("doc.php"), "<?php\nfunction inEditor() {}\n");
    s.ReplaceText(tree.Uri("doc.php"), 2, "<?php\nfunction edited() {}\n$e = ;\n");
    // Gives the typing pause time to pass, so that the periodic step parses the edit; here the
    // test does not call ParseDirty itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.server.PeriodicStep();
    // The edit does not parse: the node keeps the last text that did.
    EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"inEditor"});
    std::vector<std::string> published = PublishedFor(s.Take(), tree.Uri("doc.php"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_FALSE(IsEmptyPublication(published[0])) << published[0];

    s.Close(tree.Uri("doc.php"));
    // Closing queues a read of the file, because the editor's text was never saved and no longer
    // counts.
    EXPECT_EQ(project.ReadQueue().Count(), 1u);
    s.DrainQueues();
    EXPECT_EQ(FunctionNames(project, uri), std::vector<std::string>{"onDisk"});
    auto node = project.GetNode(uri);
    ASSERT_TRUE(node);
    EXPECT_FALSE(project.IsOpenedInEditor(*node));
    s.server.PeriodicStep();
    published = PublishedFor(s.Take(), tree.Uri("doc.php"));
    // The file on disk has no problem, yet an empty list must be sent: otherwise the editor would
    // go on showing the syntax error of the discarded text.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(IsEmptyPublication(published[0])) << published[0];
}

TEST(WorkspaceProjectTest, TheContentOfAnArchiveNotFound) {
    WorkspaceTempTree tree;
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    s.Take();
    // The answers are found by searching for the number as text. The ids 10, 11 and 12 have the
    // same length, so none of them is the beginning of another.
    int id = 10;
    // The three forms are a file inside the archive, the archive alone and the archive as an
    // ordinary file URI. Each request has to be answered with the error, as a client would
    // otherwise wait for a reply.
    for (const std::string& uri : {"phar://" + tree.Path("missing.phar") + "/src/a.php",
                                   "phar://" + tree.Path("missing.phar"), tree.Uri("missing.phar")}) {
        s.Send(R"({"id":)" + std::to_string(id) + R"(,"method":"quorvale/pharContent","params":{"uri":")" + uri +
               R"("}})");
        std::vector<std::string> answer = s.Take(R"("id":)" + std::to_string(id));
        ASSERT_EQ(answer.size(), 1u) << uri;
        EXPECT_NE(answer[0].find(R"("error":)"), std::string::npos) << answer[0];
        EXPECT_NE(answer[0].find(R"("message":"phar file not found nor not parsed yet")"), std::string::npos)
            << answer[0];
        ++id;
    }
}

} // namespace

// A project owns its files, tables and problem lists, and they hold units:
// a unit that owned its project back would keep both alive after the
// server lets go of it.
TEST(WorkspaceProjectTest, AProjectIsFreedWithItsServerWhateverItsProblemListsHold) {
    WorkspaceTempTree tree;
    tree.File("closed.php", "<?php\nfunction c() {}\n");
    tree.File("open.php", "<?php\nfunction o() {}\n");
    for (const auto& [closedErrors, openErrors] : std::vector<std::pair<bool, bool>>{
             {false, false},
             {true, false}, // the closed file's list holds a tree made again, kept in the tree cache
             {false, true}, // the open file's list holds the editor's unit
             {true, true},
         }) {
        // Weak pointers watch the two objects without keeping them alive, so they can be asked
        // after the server has gone.
        std::weak_ptr<WorkspaceProject> project;
        std::weak_ptr<const PhpSourceUnit> closedUnit;
        {
            ServerFixture s;
            s.Initialize(tree.InitializeParams());
            s.Open(tree.Uri("open.php"), "<?php\nfunction o() {}\n");
            s.DrainQueues();
            WorkspaceProject& root = s.server.RootProject();
            // The strong pointer made here lasts only for this statement. Keeping it in a variable
            // outside the block would hold the project and defeat the test.
            project = std::static_pointer_cast<WorkspaceProject>(root.shared_from_this());
            // In this scope the closed file may have analysis errors too, which the cases with
            // closedErrors need.
            root.SetProblemsAnalysisScope(2);
            s.DrainQueues();
            auto closed = root.GetNode(tree.Uri16("closed.php"));
            auto open = root.GetNode(tree.Uri16("open.php"));
            ASSERT_TRUE(closed && open);
            if (closedErrors)
                root.UpdateAnalysisErrors(closed, OneAnalysisError());
            if (openErrors)
                root.UpdateAnalysisErrors(open, OneAnalysisError());
            // The strong pointer from UnitOf is gone after this line, so from here on the unit
            // lives only as long as the node, the project's lists or its caches hold it.
            closedUnit = UnitOf(closed);
            // Makes sure the errors were stored or left out as the case asks; without that, the
            // checks after the block could pass without the lists holding a unit.
            ASSERT_EQ(root.Errors().Get(tree.Uri16("closed.php")).Snapshots[FileErrors::AnalysisErrors].HasErrors(),
                      closedErrors);
            ASSERT_EQ(root.Errors().Get(tree.Uri16("open.php")).Snapshots[FileErrors::AnalysisErrors].HasErrors(),
                      openErrors);
        }
        // By now the nodes fetched in the block have been released and then the server, which was
        // declared first and so is destroyed last. A pointer that has not expired means that
        // something still owns the project or the unit.
        EXPECT_TRUE(project.expired()) << closedErrors << openErrors;
        EXPECT_TRUE(closedUnit.expired()) << closedErrors << openErrors;
    }
}
