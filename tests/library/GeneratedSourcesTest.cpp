// Generated declaration sources: folder and file names, the written text and
// the declaration's line and column, rewriting only what changed, and the
// private folder that refuses what another user could have planted.
#include "GeneratedSourcesSupport.h"

#include "library/nodes/LibraryNodeSpan.h"
#include "library/nodes/LibraryVariableNode.h"
#include "library/nodes/PhpManualDocRefProvider.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quorvale::php::library {
namespace {

using testing::FakeDeclaration;
using testing::FileIdentity;
using testing::GeneratedSourcesRoot;
using testing::ReadBytes;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string U8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Upper-case digits without padding, as the folder names have them: 0x0ABC gives "ABC". Eight
// digits and the terminator fit the buffer with room to spare.
std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
    return buffer;
}

// A library whose generated spans come from the manual location.
std::shared_ptr<LibraryNode> Library(std::u16string name = u"manual") {
    return std::make_shared<LibraryNode>(std::move(name), u"en", std::make_shared<PhpManualDocRefProvider>());
}

// Reports a missing span with EXPECT, since ASSERT returns without a value and so cannot stand in
// a function that returns one.
std::shared_ptr<const nodes::INodeSpan> SpanOf(const BaseLibraryNode& node) {
    auto span = node.NodeSpan();
    EXPECT_NE(span, nullptr);
    return span;
}

TEST(GeneratedSourcesFolder, NamesFolderAndFileSoThatNothingLeavesItsFolder) {
    // FNV-1a: the offset basis for the empty name, and a known value.
    EXPECT_EQ(GeneratedSourcesFolder::NameHash(u""), 0x811C9DC5u);
    // This is the value for six single bytes, so an ASCII character is hashed in one step, with no
    // further step for its zero high byte.
    EXPECT_EQ(GeneratedSourcesFolder::NameHash(u"foobar"), 0xBF9CF968u);
    // Both names hold the bytes 0 and 1, in opposite order. A hash that folded the two halves of a
    // character together would give them the same value.
    EXPECT_NE(GeneratedSourcesFolder::NameHash(u"\u0100"), GeneratedSourcesFolder::NameHash(u"\u0001"));

    // The readable part keeps what follows the last backslash and puts a dot for a slash, colon,
    // question mark, asterisk or null. The hash is taken over the whole library name, so "a:b" and
    // "a?b" share the text "a.b" but not the folder. The row with a null passes its length,
    // because a plain literal would end at the null.
    struct FolderRow {
        std::u16string library;
        std::string name;
    } folders[] = {
        {u"manual", "manual"},     {u"vendor/package", "vendor.package"}, {u"a:b?c*d", "a.b.c.d"},
        {u"Some\\Ns\\Lib", "Lib"}, {std::u16string(u"x\0y", 3), "x.y"},
    };
    for (const auto& row : folders)
        EXPECT_EQ(U8(GeneratedSourcesFolder::LibraryFolderName(row.library)),
                  Hex(GeneratedSourcesFolder::NameHash(row.library)) + "$" + row.name)
            << U8(row.library);

    // Unlike a library name, a declaration name keeps its namespace: backslashes become dots, as
    // slashes and nulls do, while a colon stays. A name that is empty or made of dots after this
    // gets a leading underscore. So "/" first becomes "." and then "_..php", and ".." becomes
    // "_...php".
    struct FileRow {
        std::u16string declaration;
        std::string file;
    } files[] = {
        {u"Foo\\Bar", "Foo.Bar.php"},
        {u"strlen", "strlen.php"},
        {u"a/b", "a.b.php"},
        {std::u16string(u"a\0b", 3), "a.b.php"},
        {u"..", "_...php"},
        {u".", "_..php"},
        {u"", "_.php"},
        {u"/", "_..php"},
        {u"a:b", "a:b.php"},
    };
    for (const auto& row : files)
        EXPECT_EQ(U8(GeneratedSourcesFolder::SourceFileName(row.declaration)), row.file) << U8(row.declaration);
}

TEST(GeneratedSourcesFolder, HashHasNoLeadingZeros) {
    // Looks for a name whose hash is below 0x10000000, which takes seven hex digits or fewer.
    // About one value in sixteen is that small, so the loop soon ends.
    for (int i = 0;; ++i) {
        std::u16string name = u"n" + text::AsciiToUtf16(std::to_string(i));
        uint32_t hash = GeneratedSourcesFolder::NameHash(name);
        if (hash >= 0x10000000u)
            continue;
        std::string folder = U8(GeneratedSourcesFolder::LibraryFolderName(name));
        EXPECT_EQ(folder.substr(0, folder.find('$')), Hex(hash));
        // With eight padded digits the dollar sign would stand at index 8, so a smaller index
        // shows that the hash was left unpadded.
        EXPECT_LT(folder.find('$'), 8u);
        EXPECT_NE(folder[0], '0');
        break;
    }
}

TEST(GeneratedSourcesFolder, DefaultsToAFolderPerUserInTheTemporaryFolder) {
    // The root is static state shared by the tests of this process. An empty path takes away any
    // root set before and brings back the default.
    GeneratedSourcesFolder::SetRoot({});
    fs::path root = GeneratedSourcesFolder::Root();
    EXPECT_EQ(root.filename().string(), "quorvale-php-" + std::to_string(::geteuid()));
    // A TMPDIR that is set but empty counts as unset, so both cases fall back to /tmp.
    const char* temporary = std::getenv("TMPDIR");
    EXPECT_EQ(root.parent_path(), fs::path(temporary && *temporary ? temporary : "/tmp"));
}

TEST(LibraryNodeSpan, WritesTheSourceAndPointsAtTheDeclaration) {
    GeneratedSourcesRoot root;
    auto library = Library(u"vendor/package");
    struct Row {
        std::vector<std::u16string> lines;
        int32_t target;
        int32_t line, column;
    } rows[] = {
        // Line 2 is the first line after "<?php // Generated code" and "".
        {{u"namespace Foo;", u"", u"class Bar {", u"\tfunction m() { }", u"}"}, 3, 5, 1},
        {{u"function f() { }"}, 0, 2, 0},
        {{u"   const A = 1;"}, 0, 2, 3},
        {{u"\t  "}, 0, 2, 0},
        {{u"function f() { }"}, 7, 2, 0},  // past the end: the last line
        {{u"function f() { }"}, -9, 0, 0}, // before the start: the first line
    };
    // The rows share one declaration name and so one file, which each new text must replace. The
    // last two rows have equal text but different places, so the position has to come from the
    // node and not from the file.
    for (const Row& row : rows) {
        const auto* node = library->New<FakeDeclaration>(library.get(), u"Foo\\Bar", row.lines, row.target);
        auto span = SpanOf(*node);
        ASSERT_TRUE(span->IsPseudoCode());
        fs::path expected = root.Metadata() /
                            (Hex(GeneratedSourcesFolder::NameHash(u"vendor/package")) + "$vendor.package") /
                            "Foo.Bar.php";
        EXPECT_EQ(U8(span->FileName().View()), expected.string());
        EXPECT_EQ(span->Position(), (syntax::ShortPosition{row.line, row.column}));
        EXPECT_EQ(span->PositionInFile(), span->Position());
        // The range is empty: it starts and ends at the declaration's position.
        EXPECT_EQ(span->RangeInFile(), nodes::PositionRange(row.line, row.column, row.line, row.column));

        std::string text = "<?php // Generated code\n";
        for (const auto& line : row.lines)
            text += "\n" + U8(line);
        // The byte-order mark belongs to the file alone; the code handed back below is compared
        // without it.
        EXPECT_EQ(ReadBytes(expected), std::string(Bom) + text);

        std::u16string code;
        int32_t line = 0, column = 0;
        // The overload that hands out the code is called on the concrete span type, hence the cast
        // from the interface.
        EXPECT_TRUE(static_cast<const LibraryNodeSpan&>(*span).IsPseudoCode(code, line, column));
        EXPECT_EQ(U8(code), text);
        EXPECT_EQ(line, row.line);
        EXPECT_EQ(column, row.column);
    }
}

TEST(LibraryNodeSpan, RewritesOnlyAChangedText) {
    GeneratedSourcesRoot root;
    auto library = Library();
    auto* node = library->New<FakeDeclaration>(library.get(), u"f", std::vector<std::u16string>{u"function f() { }"});
    fs::path file = U8(SpanOf(*node)->FileName().View());
    const std::string written = ReadBytes(file);
    FileIdentity first = FileIdentity::Of(file);
    // FileIdentity::Of gives zeros when lstat fails, so two missing files would compare as equal.
    // A real inode here gives the later comparisons their meaning.
    ASSERT_NE(first.inode, 0u);

    // Each span generates afresh and compares; an equal text is left alone.
    auto again = SpanOf(*node);
    EXPECT_EQ(U8(again->FileName().View()), file.string());
    EXPECT_EQ(node->Calls(), 2);
    // A rewrite would show as a new modification time, and a replacement by another file as a new
    // inode.
    EXPECT_EQ(FileIdentity::Of(file), first);

    // The same text without the byte-order mark counts as equal too.
    WriteBytes(file, written.substr(Bom.size()));
    // Taken after WriteBytes, which changes the modification time itself. Writing the mark back
    // would change the identity again.
    FileIdentity withoutBom = FileIdentity::Of(file);
    (void)SpanOf(*node)->FileName();
    EXPECT_EQ(FileIdentity::Of(file), withoutBom);

    // A changed declaration or a file edited by hand is replaced.
    node->SetSuffix(u" // changed");
    (void)SpanOf(*node)->FileName();
    EXPECT_EQ(ReadBytes(file), std::string(Bom) + "<?php // Generated code\n\nfunction f() { } // changed");
    WriteBytes(file, "edited");
    (void)SpanOf(*node)->FileName();
    EXPECT_EQ(ReadBytes(file), std::string(Bom) + "<?php // Generated code\n\nfunction f() { } // changed");

    // One span works out its place once.
    auto span = SpanOf(*node);
    // Counted once the span exists. The one further call expected below shows that making a span
    // generates nothing, that the first question does, and that the later ones reuse its result.
    int calls = node->Calls();
    (void)span->FileName();
    (void)span->Position();
    (void)span->RangeInFile();
    EXPECT_EQ(node->Calls(), calls + 1);

    // No temporary file is left beside the target.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(LibraryNodeSpan, RealFileSpansGenerateNothing) {
    auto library = Library();
    const auto* node = library->New<FakeDeclaration>(library.get(), u"f", std::vector<std::u16string>{u"x"});
    // A span given a path and position answers from them. The test sets up no private root,
    // because nothing is to be written.
    LibraryNodeSpan span(LibraryNodeSpan::Share(*node), u"/pkg/a.php", 4, 0);
    // The out values start out filled, so the checks show that a false answer also clears them.
    std::u16string code = u"stale";
    int32_t line = 9, column = 9;
    EXPECT_FALSE(span.IsPseudoCode(code, line, column));
    EXPECT_TRUE(code.empty());
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(span.IsPseudoCode());
    EXPECT_EQ(U8(span.FileName().View()), "/pkg/a.php");
    EXPECT_EQ(span.Position(), (syntax::ShortPosition{4, 0}));
    EXPECT_EQ(node->Calls(), 0);

    try {
        // The constructor must throw on a null node; reaching the next line is the failure.
        LibraryNodeSpan missing(nullptr);
        ADD_FAILURE() << "a span without node was made";
    } catch (const ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "node");
    }
}

TEST(PhpManualDocRefProvider, GivesGeneratedSpansToLibraryNodesOnly) {
    GeneratedSourcesRoot root;
    auto library = Library();
    const auto* node = library->New<FakeDeclaration>(library.get(), u"f");
    PhpManualDocRefProvider provider;
    auto span = provider.GetNodeSpan(*node);
    ASSERT_NE(span, nullptr);
    EXPECT_TRUE(span->IsPseudoCode());
    // The span keeps the library alive.
    std::weak_ptr<LibraryNode> weak = library;
    // From here the span holds the last owner of the library. The file name is asked for after
    // this point, so the node must still be alive to generate its text.
    library.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(fs::exists(U8(span->FileName().View())));
    span.reset();
    // Expiry at once after the span has gone shows that library, node and span form no ownership
    // cycle.
    EXPECT_TRUE(weak.expired());
}

TEST(LibraryNodeSpan, AGlobalVariableWritesNothing) {
    GeneratedSourcesRoot root;
    auto library = Library();
    // The variable has no code to generate, yet its span still names the path where a source would
    // be. Asking for that path must not create the folders, which the last check confirms.
    const auto* variable =
        library->New<LibraryVariableNode>(u"argv", u"array", nullptr, library.get(), std::nullopt, std::nullopt);
    auto span = SpanOf(*variable);
    std::u16string code;
    int32_t line = 1, column = 1;
    EXPECT_FALSE(static_cast<const LibraryNodeSpan&>(*span).IsPseudoCode(code, line, column));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(U8(span->FileName().View()),
              (root.Metadata() / U8(GeneratedSourcesFolder::LibraryFolderName(u"manual")) / "argv.php").string());
    EXPECT_FALSE(fs::exists(root.Metadata()));
}

// --- The private folder ---------------------------------------------------------------

class PrivateFolder : public ::testing::Test {
protected:
    // Makes the node but asks for no span, so the private folder does not exist yet and a test can
    // plant something in its place first.
    void SetUp() override {
        library_ = Library();
        node_ = library_->New<FakeDeclaration>(library_.get(), u"f", std::vector<std::u16string>{u"function f() { }"});
    }

    // The error of asking a fresh span for its file, or none.
    std::optional<std::string> Refusal() const {
        try {
            (void)SpanOf(*node_)->FileName();
            return std::nullopt;
        } catch (const std::system_error& error) {
            return std::string(error.what());
        }
    }

    // Whether asking refuses for `reason`, with EPERM: the folder's own check
    // refused, not the kernel. As root the kernel ignores permission bits, so
    // a row that only asked for "some refusal" would hold for another reason
    // as one user and not at all as the other.
    static ::testing::AssertionResult RefusedFor(const FakeDeclaration& node, std::string_view reason) {
        try {
            (void)SpanOf(node)->FileName();
            return ::testing::AssertionFailure() << "not refused";
        } catch (const std::system_error& error) {
            // Both the code and the text must match. Access denied by permission bits is EACCES,
            // which does not compare equal to operation_not_permitted, so it cannot pass for the
            // folder's own refusal.
            if (error.code() != std::errc::operation_not_permitted ||
                std::string_view(error.what()).find(reason) == std::string_view::npos)
                return ::testing::AssertionFailure() << error.what() << " (" << error.code().message() << ")";
            return ::testing::AssertionSuccess();
        }
    }

    // Declared first so that it is destroyed last: the library goes before the folder is removed
    // and the root is reset.
    GeneratedSourcesRoot root_;
    std::shared_ptr<LibraryNode> library_;
    // A plain pointer to a node made by library_, valid while that library lives and not deleted
    // here.
    FakeDeclaration* node_ = nullptr;
};

TEST_F(PrivateFolder, IsCreatedForTheUserAlone) {
    EXPECT_EQ(Refusal(), std::nullopt);
    // lstat does not follow a link, so a link to a suitable folder would fail the S_ISDIR check.
    struct stat status {};
    ASSERT_EQ(::lstat(root_.Private().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(fs::is_directory(root_.Metadata()));
}

TEST_F(PrivateFolder, RefusesAFolderOthersCanWriteOrAReplacedOne) {
    fs::path elsewhere = root_.Base() / "elsewhere";
    fs::create_directory(elsewhere);
    // Mode 0700 makes this folder acceptable in itself, so the row that links to it can be refused
    // only for being a link.
    fs::permissions(elsewhere, fs::perms::owner_all);
    constexpr std::string_view NotPrivate = "is not private";
    constexpr std::string_view NotAFolder = "is a link or not a folder";
    // A row plants one obstacle at the private path and names the refusal it must cause. The modes
    // 0750 and 0701 show that a single right for group or others is enough, even without write
    // access.
    struct Row {
        const char* name;
        void (*plant)(const fs::path& target, const fs::path& elsewhere);
        std::string_view reason;
    } rows[] = {
        {"mode 0777",
         [](const fs::path& target, const fs::path&) {
             fs::create_directory(target);
             // The mode is set in a second step because the umask can take bits away from a folder
             // as it is created.
             fs::permissions(target, fs::perms::all);
         },
         NotPrivate},
        {"mode 0750",
         [](const fs::path& target, const fs::path&) {
             fs::create_directory(target);
             fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         },
         NotPrivate},
        {"mode 0701",
         [](const fs::path& target, const fs::path&) {
             fs::create_directory(target);
             fs::permissions(target, fs::perms::owner_all | fs::perms::others_exec);
         },
         NotPrivate},
        {"link to a private folder",
         [](const fs::path& target, const fs::path& other) { fs::create_directory_symlink(other, target); },
         NotAFolder},
        {"dangling link",
         [](const fs::path& target, const fs::path& other) { fs::create_directory_symlink(other / "missing", target); },
         NotAFolder},
        {"file", [](const fs::path& target, const fs::path&) { WriteBytes(target, "x"); }, NotAFolder},
    };
    for (const Row& row : rows) {
        std::error_code ec;
        // Clears the previous row's obstacle. The error code overloads matter, since on the first
        // row nothing is there to change or remove. For a link, remove_all takes away the link and
        // leaves its target, so "elsewhere" lasts through the rows.
        fs::permissions(root_.Private(), fs::perms::owner_all, ec);
        fs::remove_all(root_.Private(), ec);
        row.plant(root_.Private(), elsewhere);
        EXPECT_TRUE(RefusedFor(*node_, row.reason)) << row.name;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << row.name;
        // symlink_status does not follow a link at the last step, so even a dangling one at this
        // path would count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root_.Metadata()))) << row.name;
    }
}

TEST_F(PrivateFolder, RefusesAFolderOfAnotherOwner) {
    // Only root can hand a folder to another user; CI runs as root, so the
    // row runs there.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another owner needs root";
    fs::create_directory(root_.Private());
    // The mode is right, so the owner is the one thing left to refuse.
    fs::permissions(root_.Private(), fs::perms::owner_all);
    ASSERT_EQ(::chown(root_.Private().c_str(), 65534, 65534), 0);
    EXPECT_TRUE(RefusedFor(*node_, "belongs to another user"));
    EXPECT_FALSE(fs::exists(root_.Metadata()));
}

TEST_F(PrivateFolder, FollowsNoLinkBelowIt) {
    fs::path elsewhere = root_.Base() / "elsewhere";
    fs::create_directory(elsewhere);
    // A link in place of "$Metadata$", or of the library's folder.
    fs::create_directory(root_.Private());
    // The private folder itself must pass its check, or the refusals below would come from there
    // and not from the links under it.
    fs::permissions(root_.Private(), fs::perms::owner_all);
    fs::create_directory_symlink(elsewhere, root_.Metadata());
    EXPECT_TRUE(RefusedFor(*node_, "A link or a file stands in place of the folder"));
    // Removes the link, not the folder it points to. A real folder then takes its place, so that
    // the next link is met one level further down.
    fs::remove(root_.Metadata());
    fs::create_directory(root_.Metadata());
    fs::path folder = root_.Metadata() / U8(GeneratedSourcesFolder::LibraryFolderName(u"manual"));
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_TRUE(RefusedFor(*node_, "A link or a file stands in place of the folder"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);

    // A link at the file's own path is replaced; its target stays as it was.
    fs::create_directory(folder);
    fs::path victim = elsewhere / "victim.php";
    WriteBytes(victim, "keep");
    // Writing through this link would change the victim. The request succeeds, and the checks that
    // follow want the old bytes there and a regular source in place of the link.
    fs::create_symlink(victim, folder / "f.php");
    EXPECT_EQ(Refusal(), std::nullopt);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(folder / "f.php"));
    EXPECT_EQ(ReadBytes(folder / "f.php"), std::string(Bom) + "<?php // Generated code\n\nfunction f() { }");
}

} // namespace
} // namespace quorvale::php::library
