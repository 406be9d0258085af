#include "support/ClientUri.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <unordered_set>

using quorvale::languageserver::textdocument::ClientUri;

namespace {

std::u16string LocalPath(std::u16string_view uri, bool* ok = nullptr) {
    std::u16string path = u"<none>";
    bool result = ClientUri(uri).TryGetLocalPath(path);
    if (ok)
        *ok = result;
    return result ? path : u"<none>";
}

TEST(ClientUriTest, DecodesEscapesIntoTheIdentity) {
    struct Case {
        std::u16string_view uri;
        std::u16string_view text;
    };
    const Case cases[] = {
        {u"file:///c%3A/Users/a%20b/x.php", u"file:///c:/Users/a b/x.php"},
        {u"file:///c%3A/My%20Files/a.php", u"file:///c:/My Files/a.php"},
        {u"file:///t/%C3%A4%F0%9F%98%80.php", u"file:///t/\u00e4\U0001F600.php"},
        // Escapes that are not UTF-8, or not escapes at all, stay as they were.
        {u"file:///a%zz%C3b%C3%A4%FF%4", u"file:///a%zz%C3b\u00e4%FF%4"},
        // With a query: scheme and host in lower case as well.
        {u"HTTP://Example.COM/A%20b?q=%41#F", u"http://example.com/A b?q=A#F"},
        {u"untitled:Untitled-1", u"untitled:Untitled-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientUri(c.uri).ToString(), c.text);
}

TEST(ClientUriTest, LocalPaths) {
    struct Case {
        std::u16string_view uri;
        std::u16string_view path; // <none>: not a local file
    };
    const Case cases[] = {
        {u"file:///c%3A/Users/a%20b/x.php", u"c:/Users/a b/x.php"},
        {u"file:///home/u/x.php#L3", u"/home/u/x.php"},
        {u"file:///home/u/x.php?x=1", u"/home/u/x.php"},
        {u"file:///C:/src/a.php", u"C:/src/a.php"},
        {u"untitled:Untitled-1", u"<none>"},
        {u"FILE:///home/u/x.php", u"<none>"}, // the scheme is matched exactly, as the editor writes it
        // The query and fragment are cut off before decoding: escaped, they are
        // part of the file's name.
        {u"file:///home/u/a%23b.php", u"/home/u/a#b.php"},
        {u"file:///home/u/a%3Fb.php#x", u"/home/u/a?b.php"},
        {u"file:///home/u/100%25.php", u"/home/u/100%.php"},
        // Only this machine's files: a remote host is no local path.
        {u"file://server/share/a.php", u"<none>"},
        {u"file://localhost/home/u/a.php", u"/home/u/a.php"},
        {u"file://LocalHost/home/u/a.php", u"/home/u/a.php"},
        // A decoded NUL would cut the path short in every system call.
        {u"file:///home/u/a%00.php", u"<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalPath(c.uri), c.path) << std::string(c.uri.begin(), c.uri.end());
}

TEST(ClientUriTest, FromLocalPath) {
    EXPECT_THROW(ClientUri::FromLocalPath(u""), quorvale::IndexOutOfRangeException);
    EXPECT_EQ(ClientUri::FromLocalPath(u"C:\\x").ToString(), u"file:///C:/x");
    EXPECT_EQ(ClientUri::FromLocalPath(u"C:\\src\\a b.php").ToString(), u"file:///C:/src/a b.php");
    EXPECT_EQ(ClientUri::FromLocalPath(u"/home/u/x.php").ToString(), u"file:///home/u/x.php");

    // The identity keeps the path as it is; the wire form escapes what the
    // editor would otherwise read as a query, fragment or escape.
    ClientUri uri = ClientUri::FromLocalPath(u"/home/u/a b#c?d%e.php");
    EXPECT_EQ(uri.ToString(), u"file:///home/u/a b#c?d%e.php");
    EXPECT_EQ(uri.ToUriString(), u"file:///home/u/a%20b%23c%3Fd%25e.php");
    std::u16string path;
    ASSERT_TRUE(uri.TryGetLocalPath(path));
    EXPECT_EQ(path, u"/home/u/a b#c?d%e.php");
    // Sent and received back, it is the same document and the same path.
    ClientUri back(uri.ToUriString());
    EXPECT_EQ(back, uri);
    ASSERT_TRUE(back.TryGetLocalPath(path));
    EXPECT_EQ(path, u"/home/u/a b#c?d%e.php");
}

TEST(ClientUriTest, EqualityIgnoresCaseOnlyWhereThePlatformDoes) {
    ClientUri driveUpper(u"file:///C:/a.php"), driveLower(u"file:///c:/a.php");
    EXPECT_EQ(driveUpper, driveLower);
    EXPECT_EQ(driveUpper.Hash(), driveLower.Hash());
    EXPECT_EQ(ClientUri(u"file://LOCALHOST/x"), ClientUri(u"file://localhost/x"));
    EXPECT_EQ(ClientUri(u"FILE:///x"), ClientUri(u"file:///x"));
    EXPECT_EQ(ClientUri(u"file:///a%20b"), ClientUri(u"file:///a b"));
    EXPECT_EQ(ClientUri().Hash(), 0u);

    // On Linux two files that differ in case are two documents, so the
    // example pair file:///C:/A.php and file:///c:/a.php differs here.
    ClientUri upper(u"file:///C:/A.php"), lower(u"file:///c:/a.php");
    EXPECT_EQ(upper == lower, ClientUri::kPathsIgnoreCase);
    EXPECT_EQ(ClientUri(u"file:///home/A.php") == ClientUri(u"file:///home/a.php"), ClientUri::kPathsIgnoreCase);
    std::unordered_set<ClientUri> documents{ClientUri(u"file:///home/A.php"), ClientUri(u"file:///home/a.php"),
                                            ClientUri(u"file:///home/%41.php")};
    EXPECT_EQ(documents.size(), ClientUri::kPathsIgnoreCase ? 1u : 2u);
}

} // namespace
