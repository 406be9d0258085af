/*
 * Resolves conventions from .editorconfig texts kept in a map, so a test can change a file simply
 * by assigning its text. A lookup goes through a short-lived context into a shared workspace,
 * which asks the map's reader for a stream and caches the outcome, including that a file is
 * absent. The tests cover which file and section supply a value, how the texts are read, what an
 * invalidation drops and announces, how globs match, and which constructor arguments are refused.
 */
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "project/editorconfig/GlobHelper.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace quorvale::editorconfig;
using quorvale::text::Utf16ToUtf8;

namespace {

// An in-memory tree of .editorconfig files under the root "/r".
struct Files {
    // Looked up by exact text, case included, unlike the workspace's own cache keys.
    std::map<std::u16string, std::string> texts;
    // Counts failed lookups as well, so an unchanged number shows that an answer came from the
    // cache.
    int opens = 0;
    FileReaderCreator Reader() {
        // Captures `this`, so the tests declare their Files before the workspace: it is then
        // destroyed last.
        return [this](const std::u16string& path) -> std::unique_ptr<std::istream> {
            ++opens;
            auto it = texts.find(path);
            if (it == texts.end())
                return nullptr;
            return std::make_unique<std::istringstream>(it->second);
        };
    }
};

// Makes a new context for each call, so whatever is remembered between two calls is held by the
// workspace.
std::string Get(const std::shared_ptr<Workspace>& ws, const std::u16string& file, std::u16string_view key) {
    FileContext context(ws, file);
    std::optional<std::u16string> value;
    if (!context.TryGetConvention(key, value))
        return "<none>";
    return Utf16ToUtf8(*value);
}

// The default start of 2 is the length of "/r": for "/r/x/y.php" matching begins at index 2 and
// sees "/x/y.php".
bool Glob(const std::u16string& glob, const std::u16string& path, std::size_t start = 2) {
    return GlobHelper::GlobToPredicate(glob)(path, start);
}

} // namespace

TEST(EditorConfigWorkspace, NearestFileWinsThenFirstSection) {
    Files files;
    files.texts[u"/r/.editorconfig"] = "root = true\n[*]\nk = top\nonly = top\n";
    files.texts[u"/r/a/.editorconfig"] = "[*]\nk = middle\n";
    files.texts[u"/r/a/b/.editorconfig"] = "[*]\nfirst = star\n[*.php]\nfirst = php\nk = deep\n";
    auto ws = std::make_shared<Workspace>(u"/r/", files.Reader());
    // The slash at the end of the given root is dropped.
    EXPECT_EQ(ws->Root(), u"/r");
    // The nearest file's [*] section matches too but has no `k`. The search goes on to its [*.php]
    // section before it turns to the parent folder, where `k` is "middle".
    EXPECT_EQ(Get(ws, u"/r/a/b/x.php", u"k"), "deep");
    EXPECT_EQ(Get(ws, u"/r/a/b/x.php", u"first"), "star");
    // Neither of the two nearer files has this key, so the walk reaches the root's file.
    EXPECT_EQ(Get(ws, u"/r/a/b/x.php", u"only"), "top");
    EXPECT_EQ(Get(ws, u"/r/a/x.php", u"k"), "middle");
    EXPECT_EQ(Get(ws, u"/r/a/b/x.php", u"K"), "<none>");
    // "root" is read, but never consulted; keys before sections answer nothing.
    EXPECT_EQ(Get(ws, u"/r/x.php", u"root"), "<none>");
    // A folder whose path only begins with the root's text counts as inside.
    files.texts[u"/r2/.editorconfig"] = "[*]\nk = r2\n";
    EXPECT_EQ(Get(ws, u"/r2/x.php", u"k"), "r2");
    EXPECT_EQ(Get(ws, u"/elsewhere/x.php", u"k"), "<none>");
}

TEST(EditorConfigWorkspace, ReadingFollowsTheIniRules) {
    Files files;
    // The line without "=" is passed over and does not spoil the keys around it.
    files.texts[u"/r/.editorconfig"] = "[*]\nindent_size = 4 ; four\n# hash = comment?\n; real comment\nbad line\n";
    files.texts[u"/r/dup/.editorconfig"] = "[*]\nk = 1\n[*]\nk = 2\n";
    files.texts[u"/r/join/.editorconfig"] = "[*]\na = 1\n[*.php]\n[*]\nb = 2\n";
    auto ws = std::make_shared<Workspace>(u"/r", files.Reader());
    EXPECT_EQ(Get(ws, u"/r/x.php", u"indent_size"), "4 ; four");
    EXPECT_EQ(Get(ws, u"/r/x.php", u"# hash"), "comment?");
    // A key repeated across two headers of one name makes the whole file absent.
    EXPECT_EQ(Get(ws, u"/r/dup/x.php", u"k"), "<none>");
    // Two headers of one name are fine while their keys differ: `a` and `b` do not collide,
    // whereas `k` above does.
    EXPECT_EQ(Get(ws, u"/r/join/x.php", u"b"), "2");
    int opens = files.opens;
    // The lookup of x.php already tried this folder and its parent, so y.php must be answered
    // without opening anything.
    EXPECT_EQ(Get(ws, u"/r/dup/y.php", u"k"), "<none>");
    EXPECT_EQ(files.opens, opens) << "missing and unreadable files are remembered";
}

TEST(EditorConfigWorkspace, InvalidationBumpsVersionAndRaises) {
    Files files;
    files.texts[u"/r/.editorconfig"] = "[*]\nk = 1\n";
    auto ws = std::make_shared<Workspace>(u"/r", files.Reader());
    int changes = 0;
    ws->OnChange().Add([&](Workspace&) { ++changes; });
    FileContext context(ws, u"/r/a/x.php");
    std::optional<std::u16string> value;
    ASSERT_TRUE(context.TryGetConvention(u"k", value));
    files.texts[u"/r/.editorconfig"] = "[*]\nk = 2\n";
    // The context above looked only in /r/a and /r, so /r/b is unknown to the cache. With false an
    // unknown file is ignored; with true it counts as a change.
    EXPECT_FALSE(ws->InvalidateEditorConfigFile(u"/r/b/.editorconfig", false));
    EXPECT_TRUE(ws->InvalidateEditorConfigFile(u"/r/b/.editorconfig", true));
    EXPECT_FALSE(ws->InvalidateEditorConfigFile(u"/r/b/other", true));
    EXPECT_FALSE(ws->InvalidateEditorConfigFile(std::nullopt, true));
    EXPECT_TRUE(ws->InvalidateEditorConfigFile(u"/R/.EDITORCONFIG", false)) << "cache keys ignore case";
    // Two of the five calls returned true, and just those two raised the version and the event.
    EXPECT_EQ(ws->Version(), 2);
    EXPECT_EQ(changes, 2);
    // The same context found "1" before the invalidation, so it must not hold on to its first
    // result.
    ASSERT_TRUE(context.TryGetConvention(u"k", value));
    EXPECT_EQ(*value, u"2");

    // Only entries that held data count for a folder.
    EXPECT_FALSE(ws->InvalidateDirectory(u"/r/a"));
    // The read just above loaded the root's file again, so this folder holds data, while /r/a was
    // looked up and found empty.
    EXPECT_TRUE(ws->InvalidateDirectory(u"/r/"));
    EXPECT_EQ(ws->Version(), 3);

    int disposed = 0;
    ws->OnDisposed().Add([&](Workspace&) { ++disposed; });
    ws->Dispose();
    // A second call is allowed and must not raise the event again.
    ws->Dispose();
    EXPECT_EQ(disposed, 1);
}

TEST(EditorConfigGlob, Table) {
    struct Case {
        std::u16string glob, path;
        bool match;
    };
    // Paths include the root, which Glob skips. A plain name has to equal a whole path component
    // and then covers everything beneath it: `src` matches "/a/src/b/c.php" but not
    // "/mysrc/c.php".
    const Case cases[] = {
        {u"*.php", u"/r/x/y.php", true},
        {u"*.PHP", u"/r/x/y.php", true},
        {u"*.php", u"/r/x/y.phpx", false},
        {u"src", u"/r/a/src/b/c.php", true},
        {u"src", u"/r/src", true},
        {u"src", u"/r/mysrc/c.php", false},
        {u"**/src", u"/r/a/src/c.php", true},
        {u"**/*.inc", u"/r/a/b.inc", true},
        {u"src/**", u"/r/x/src/a.php", true},
        {u"{src,lib}/**.php", u"/r/src/a/b.php", true},
        {u"{src,lib}/**.php", u"/r/x/src/a.php", true},
        {u"{src,lib}/**.php", u"/r/x/bin/a.php", false},
        {u"*.{php,inc}", u"/r/a.inc", true},
        {u"*.{php,inc}", u"/r/a.js", false},
        {u"a*.php", u"/r/a.php", false}, // a single star needs one character
        {u"a*.php", u"/r/ab.php", true},
        {u"a*.php", u"/r/a/b.php", false},
        {u"**", u"/r/x", true},
        {u"", u"/r/x", false},
        {u"..", u"/r/x", false},
        {u"/*.php", u"/r/x.php", true},
        // Glob characters the standard defines; regex characters are literal.
        {u"a?.php", u"/r/ab.php", true},
        {u"a?.php", u"/r/a/.php", false},
        {u"*.ph?", u"/r/a.phx", true},
        {u"[ab].php", u"/r/b.php", true},
        {u"[!ab].php", u"/r/b.php", false},
        {u"[!ab].php", u"/r/c.php", true},
        {u"[a-c]x.php", u"/r/bx.php", true},
        {u"a+.php", u"/r/a+.php", true},
        {u"a+.php", u"/r/aa.php", false},
        {u"a|b.php", u"/r/a|b.php", true},
        {u"a|b.php", u"/r/b.php", false},
        {u"^a$.php", u"/r/^a$.php", true},
        {u"[unclosed.php", u"/r/[unclosed.php", true},
        {u"{a,b", u"/r/a", false}, // an unbalanced brace never matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(Glob(c.glob, c.path), c.match) << Utf16ToUtf8(c.glob) << " on " << Utf16ToUtf8(c.path);
    // The start index hides the folder of the .editorconfig.
    EXPECT_FALSE(Glob(u"src", u"/src/a.php", 4));
    // The predicate form answers false for an empty glob, as the table shows, while the regex form
    // throws.
    EXPECT_THROW(GlobHelper::GlobToRegex(u""), quorvale::ArgumentException);
}

TEST(EditorConfigFactory, Requirements) {
    EXPECT_THROW(ConventionProviderFactory(nullptr, nullptr), quorvale::ArgumentNullException);
    EXPECT_THROW(Workspace(u"/r", nullptr), quorvale::ArgumentNullException);
    Files files;
    // A missing watcher is accepted as long as there is a reader; hooking then answers false
    // instead of throwing.
    ConventionProviderFactory noWatcher(nullptr, files.Reader());
    auto ws = std::make_shared<Workspace>(u"/r", files.Reader());
    EXPECT_FALSE(noWatcher.TryHookWatcher(ws.get()));
    EXPECT_FALSE(ConventionProviderFactory().TryHookWatcher(nullptr));
    EXPECT_THROW(FileContext(nullptr, u"/r/x"), quorvale::ArgumentNullException);
    // A file that cannot be opened gives a null stream, the same answer Files::Reader gives for an
    // absent text.
    EXPECT_EQ(ConventionProviderFactory::TryOpenFile(u"/nonexistent/.editorconfig"), nullptr);
}
