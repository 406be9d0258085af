/*
 * Builds phar archives in memory, opens them through `OpenPharFile`, and checks either the parsed
 * stub and manifest or the text of the error. `Build` lays out a whole archive from a list of
 * `TestEntry`, while the limit tests write single manifest fields by hand with `PutInt` so that a
 * declared number can disagree with the bytes that follow. `ErrorOf` turns a failing open into a
 * string, so a test can compare the exact message. The field order here has to match what the
 * reader expects, or every later field is read from the wrong place.
 */
#include "project/phar/PharFile.h"
#include "project/phar/EndOfStreamException.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quorvale::phar;
using quorvale::text::Utf16ToUtf8;

namespace {

// `content` holds the plain text even when `deflate` is set, as `Build` does the compressing and
// sets the matching flag.
struct TestEntry {
    std::string name;
    std::string content;
    uint32_t flags = 0;
    bool deflate = false;
    // Zero or more replaces the declared uncompressed size, so a record can contradict its own
    // data. The default -1 declares the real size.
    int32_t uncompressedOverride = -1;
};

// Writes the lowest byte first whatever the host's byte order: 0x10000 becomes 00 00 01 00.
void PutInt(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    // Negative window bits make zlib write bare deflate data without its header and checksum, the
    // form in which a phar stores a compressed entry.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, one `Z_FINISH` call completes the stream and no output loop is
    // needed.
    std::string out(deflateBound(&zs, data.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the unused tail of the buffer, because `Build` takes the stored size from the length of
    // this string.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A phar in the format PHP writes: stub, manifest, contents, no signature.
std::string Build(const std::string& stub, const std::vector<TestEntry>& entries, std::string api = "\x11\x10",
                  std::string alias = "") {
    // Kept apart because all records come before all contents. Nothing in a record points to its
    // data: the two are matched by order and stored size alone, so both strings must grow in the
    // same loop.
    std::string records, contents;
    for (const TestEntry& e : entries) {
        std::string stored = e.deflate ? RawDeflate(e.content) : e.content;
        PutInt(records, static_cast<uint32_t>(e.name.size()));
        records += e.name;
        PutInt(records, e.uncompressedOverride >= 0 ? e.uncompressedOverride : static_cast<uint32_t>(e.content.size()));
        PutInt(records, 1700000000);
        PutInt(records, static_cast<uint32_t>(stored.size()));
        // The checksum slot stays zero for every entry, so the tests that expect success rely on
        // the reader not refusing a mismatch.
        PutInt(records, 0);
        PutInt(records, e.flags | (e.deflate ? Entry::EntryFlags::PHAR_ENT_COMPRESSED_GZ : 0));
        PutInt(records, 0);
        contents += stored;
    }
    std::string manifest;
    PutInt(manifest, static_cast<uint32_t>(entries.size()));
    manifest += api;
    PutInt(manifest, 0x10000);
    PutInt(manifest, static_cast<uint32_t>(alias.size()));
    manifest += alias;
    PutInt(manifest, 0);
    manifest += records;
    std::string out = stub;
    // The length counts neither its own four bytes nor the contents. One entry named "a.php" gives
    // 18 fixed bytes plus a record of 4 + 5 + 24, so 51 is written.
    PutInt(out, static_cast<uint32_t>(manifest.size()));
    return out + manifest + contents;
}

// The span only borrows the string's bytes, so the string has to outlive its use.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Callers pass a temporary string that is gone after the statement, so the returned object must
// not refer to the input bytes. The path is only a label here.
PharFile Open(const std::string& bytes) {
    return PharFile::OpenPharFile(Bytes(bytes), u"test.phar");
}

// Returns the message of an expected error, a marked text for another exception, or "<no error>".
// Handlers are tried in order, so `E` stands before the general one, which could otherwise take
// it.
template <class E>
std::string ErrorOf(const std::string& bytes) {
    try {
        Open(bytes);
    } catch (const E& ex) {
        return ex.what();
    } catch (const std::exception& ex) {
        return std::string("wrong error: ") + ex.what();
    }
    return "<no error>";
}

const std::string kStub = "<?php __HALT_COMPILER(); ?>\r\n";

} // namespace

TEST(PharFile, ReadsStoredAndDeflatedEntries) {
    // The accented letter is two bytes in UTF-8, so a reader that widened single bytes would fail
    // the comparison after the round trip.
    std::string php = "<?php echo 'h\xC3\xA9';\n";
    // The last entry gives its length of 4 explicitly: built from a plain literal, the string
    // would end at the zero byte and lose half of the UTF-16 "h".
    auto file = Open(Build(kStub,
                           {{"src/A.php", php},
                            {"src/B.php", php + php, 0, true},
                            {"dir/", ""},
                            {"u16.php", std::string("\xFF\xFEh\x00", 4), 0, true}},
                           "\x11\x10", "app.phar"));
    ASSERT_TRUE(file.Stub());
    EXPECT_EQ(Utf16ToUtf8(*file.Stub()), kStub);
    const Manifest& m = file.Manifest();
    // The version sits in the upper three half-bytes: 0x11 0x10 reads as 1, 1, 1, and 0x10 0x00
    // further down as 1, 0, 0.
    EXPECT_EQ(m.Version, (ApiVersion{1, 1, 1}));
    EXPECT_EQ(m.EntryCount, 4);
    // Deflated content honours a byte-order mark and drops it.
    ASSERT_TRUE(m.Find(u"u16.php"));
    EXPECT_EQ(m.Find(u"u16.php")->Content, u"h");
    EXPECT_EQ(Utf16ToUtf8(*m.Alias), "app.phar");
    ASSERT_EQ(m.Entries().size(), 4u);
    EXPECT_EQ(Utf16ToUtf8(m.Entries()[0].Content), php);
    // Lookup ignores case, as the entry was stored as "src/B.php".
    EXPECT_EQ(Utf16ToUtf8(m.Find(u"SRC/b.PHP")->Content), php + php);
    // The folder was stored as "dir/" and is found without its slash.
    const Entry* dir = m.Find(u"dir");
    ASSERT_TRUE(dir);
    // The records carry no permission bits, so these are the reader's defaults: 0x1FF is octal 777
    // for a folder, 0x1B6 is octal 666 for a file.
    EXPECT_EQ(dir->Flags & Entry::EntryFlags::PHAR_ENT_PERM_MASK, 0x1FFu);
    EXPECT_EQ(m.Entries()[0].Flags & Entry::EntryFlags::PHAR_ENT_PERM_MASK, 0x1B6u);

    // Under version 1.0.0 the same "dir/" entry gets the permissions of a file. The explicit
    // length keeps the zero byte of the version.
    auto old = Open(Build(kStub, {{"dir/", ""}}, std::string("\x10\x00", 2)));
    EXPECT_EQ(old.Manifest().Version, (ApiVersion{1, 0, 0}));
    EXPECT_EQ(old.Manifest().Entries()[0].Flags & 0x1FF, 0x1B6u);
    // An alias of length zero is reported as absent, not as an empty text.
    EXPECT_FALSE(old.Manifest().Alias);
}

TEST(PharFile, StubEndings) {
    struct Case {
        std::string after; // what follows the marker in the stub
        std::string kept;
    };
    // The closing tag may follow a space or a line feed, may take one line ending with it, or may
    // be missing altogether.
    const Case cases[] = {{" ?>\r\n", " ?>\r\n"}, {" ?>\n", " ?>\n"}, {"\n?>x", "\n?>"}, {" ?>", " ?>"}, {"", ""}};
    for (const Case& c : cases) {
        std::string stub = "<?php __HALT_COMPILER();" + c.after;
        std::string archive = Build(stub, {{"a.php", "x"}});
        // The manifest length is read right after the kept part. Left in place, the "x" of the
        // third case would become its lowest byte, so the archive is rebuilt without it.
        if (c.kept.size() < c.after.size()) // bytes after the kept part are not part of the manifest
            archive = Build("<?php __HALT_COMPILER();" + c.kept, {{"a.php", "x"}});
        auto file = Open(archive);
        EXPECT_EQ(Utf16ToUtf8(*file.Stub()), "<?php __HALT_COMPILER();" + c.kept) << c.after;
        EXPECT_EQ(file.Manifest().Entries().size(), 1u) << c.after;
    }
    // A carriage return after the closing tag has to be followed by a line feed.
    EXPECT_NE(ErrorOf<quorvale::FormatException>(Build("<?php __HALT_COMPILER(); ?>\rX", {{"a.php", "x"}})),
              "<no error>");
    // Without the marker the search for the end of the stub runs through all the input.
    EXPECT_EQ(ErrorOf<EndOfStreamException>("<?php echo 1;"), "Unable to read beyond the end of the stream.");
}

TEST(PharFile, RefusesOtherContainers) {
    EXPECT_EQ(ErrorOf<quorvale::NotSupportedException>(std::string("PK\x03\x04rest", 8)), "zip");
    // The length is explicit because the last of the four bytes is zero.
    EXPECT_EQ(ErrorOf<quorvale::NotSupportedException>(std::string("\x1F\x8B\x08\x00", 4)), "gz");
    EXPECT_EQ(ErrorOf<quorvale::NotSupportedException>("BZh91AY"), "bz");
    // The content is plain text under a bzip2 flag, so the refusal must come from the flag and not
    // from trying to unpack.
    std::string bz = Build(kStub, {{"a.php", "x", Entry::EntryFlags::PHAR_ENT_COMPRESSED_BZ2}});
    // A stored-size check does not apply to compressed entries.
    EXPECT_EQ(ErrorOf<quorvale::NotSupportedException>(bz), "Compression flag '8192'.");
    EXPECT_EQ(ErrorOf<EndOfStreamException>(""), "Unable to read beyond the end of the stream.");
}

TEST(PharFile, ManifestLimits) {
    // Writes any declared length in front of any bytes, so a limit can be tested without data of
    // that size.
    auto withManifest = [](uint32_t length, const std::string& rest) {
        std::string out = kStub;
        PutInt(out, length);
        return out + rest;
    };
    using quorvale::FormatException;
    // An empty manifest takes 18 bytes: count 4, version 2, flags 4, alias length 4, metadata
    // length 4. So 17 is the largest length that is too small.
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(17, std::string(40, '\0'))),
              "Manifest length too small, 17 byte(s).");
    // One byte more than 100 MiB. Nothing follows the length, so it has to be refused before any
    // of the manifest is read.
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(104857601, "")), "manifest length too big, 104857601 bytes.");
    // The length is too big as an unsigned number, while the message prints the same bits as
    // signed.
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(0xFFFFFFFE, "")), "manifest length too big, -2 bytes.");
    std::string three;
    PutInt(three, 3);
    // The 40 zero bytes are there so that the count, and not the end of the data, is what stops
    // the reader.
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(60, three + std::string(40, '\0'))), "Too many entries: 3.");
    std::string negative;
    PutInt(negative, 0xFFFFFFFF);
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(60, negative)), "Too many entries: -1.");
    // Two entries fit in 60 bytes: the count passes and the rest is read.
    std::string two;
    PutInt(two, 2);
    EXPECT_EQ(ErrorOf<EndOfStreamException>(withManifest(60, two + "\x11\x10")),
              "Unable to read beyond the end of the stream.");

    // Count, version and flags of an archive without entries, which leaves the alias length as the
    // next field to append.
    std::string header;
    PutInt(header, 0);
    header += "\x11\x10";
    PutInt(header, 0);
    std::string bigAlias = header;
    PutInt(bigAlias, 1000);
    // 1000 exceeds the declared manifest length of 100. No alias bytes follow, so the check has to
    // come before the read.
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(100, bigAlias)),
              "Length of alias seems to be too big: 1000 bytes.");
    std::string bigMeta = header;
    PutInt(bigMeta, 0);
    PutInt(bigMeta, 0xFFFFFFFF);
    EXPECT_EQ(ErrorOf<FormatException>(withManifest(100, bigMeta)), "Size of metadata seems to be too big: -1 bytes.");
}

TEST(PharFile, HostileEntries) {
    using quorvale::FormatException;
    // A stored entry whose sizes differ.
    EXPECT_NE(ErrorOf<FormatException>(Build(kStub, {{"a.php", "abc", 0, false, 5}})), "<no error>");
    // Duplicate names ignoring case.
    EXPECT_NE(ErrorOf<quorvale::ArgumentException>(Build(kStub, {{"A.php", "1"}, {"a.PHP", "2"}})), "<no error>");
    // A deflated entry that inflates beyond its declared size.
    std::string bomb(1 << 20, 'a');
    // Inflating has to stop at the declared 1000 bytes instead of producing the whole mebibyte
    // first.
    EXPECT_EQ(ErrorOf<FormatException>(Build(kStub, {{"a.php", bomb, 0, true, 1000}})),
              "An archive entry inflates beyond its declared size.");
    // Corrupt deflate data.
    std::string corrupt = Build(kStub, {{"a.php", "hello world", 0, true}});
    // The contents end the archive, as no signature follows, so counting from the end hits the
    // compressed bytes and leaves the manifest intact.
    corrupt[corrupt.size() - 5] = '\xFF';
    corrupt[corrupt.size() - 6] = '\xFF';
    Open(corrupt); // partial or refused, never a crash
    // A negative name length is an argument error, a huge one the end of the stream.
    std::string manifest;
    PutInt(manifest, 1);
    manifest += "\x11\x10";
    PutInt(manifest, 0);
    PutInt(manifest, 0);
    PutInt(manifest, 0);
    std::string negativeName = manifest;
    PutInt(negativeName, 0x80000000);
    std::string archive = kStub;
    // Only 22 bytes follow, but declaring 100 lets one entry pass the count limit, so the name
    // length is what fails.
    PutInt(archive, 100);
    EXPECT_NE(ErrorOf<quorvale::ArgumentOutOfRangeException>(archive + negativeName), "<no error>");
    std::string hugeName = manifest;
    PutInt(hugeName, 0x7FFFFFFF);
    EXPECT_EQ(ErrorOf<EndOfStreamException>(archive + hugeName), "Unable to read beyond the end of the stream.");
    // A ".." in a name is kept as the name; nothing is written anywhere.
    auto file = Open(Build(kStub, {{"../../etc/x.php", "x"}}));
    EXPECT_EQ(Utf16ToUtf8(file.Manifest().Entries()[0].Name), "../../etc/x.php");
}

TEST(PharFile, Arguments) {
    EXPECT_THROW(PharFile::OpenPharFile(u""), quorvale::ArgumentNullException);
    EXPECT_ANY_THROW(PharFile::OpenPharFile(u"/nonexistent/x.phar"));
    const uint8_t ab[] = {1, 2, 3};
    const uint8_t a[] = {1, 2};
    const uint8_t c[] = {2, 3};
    // The arrays differ in length on purpose: a prefix longer than the data gives false.
    EXPECT_TRUE(Utils::IsPrefixed(ab, a));
    EXPECT_FALSE(Utils::IsPrefixed(a, ab));
    EXPECT_TRUE(Utils::IsSuffixed(ab, c));
    EXPECT_FALSE(Utils::IsSuffixed(ab, a));
}
