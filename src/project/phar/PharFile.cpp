/*
 * Parses a phar byte buffer with one forward-moving cursor, a Reader that ReadStub and
 * ReadManifest share by reference, each starting where the last one stopped. The order is
 * therefore fixed: stub, manifest header, the entry records, then the entries' contents in record
 * order. The filename overload loads the file and passes its bytes to the span overload, which
 * turns away other container formats before ReadPharFile starts the parse. Finished entries move
 * into a Manifest, whose vector keeps their order and whose hash index maps case-folded names to
 * positions in it. The result holds its own decoded copies, so the input bytes may be released
 * once the call returns.
 */
#include "project/phar/PharFile.h"

#include "project/filesystem/EncodingDetector.h"
#include "project/phar/EndOfStreamException.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <zlib.h>

namespace quorvale::phar {

namespace {

constexpr std::string_view kHaltMarker = "__HALT_COMPILER();";
// The header fields after the length itself: entry count 4, version 2, flags 4, alias length 4 and
// metadata length 4 bytes, 18 together.
constexpr uint32_t kMinManifestLength = 18;
// 100 MiB, that is 104857600 bytes.
constexpr uint32_t kMaxManifestLength = 0x6400000;
// The smallest entry record: name length, five integers, metadata length.
constexpr std::size_t kMinEntryRecord = 28;

[[noreturn]] void FormatError(const std::string& message = "One of the identified items was in an invalid format.") {
    throw FormatException(message);
}

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// A bounded cursor over the archive's bytes.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return pos_; }
    // Cannot wrap below zero: Seek clamps to the end and each read checks this value before it
    // advances pos_.
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    void Seek(std::size_t pos) { pos_ = std::min(pos, bytes_.size()); }

    int32_t ReadInt32() {
        if (Remaining() < 4)
            throw EndOfStreamException();
        // Little-endian, assembled byte by byte so that neither host byte order nor alignment
        // matters: 12 01 00 00 in hex gives 0x112, or 274.
        uint32_t v = uint32_t(bytes_[pos_]) | uint32_t(bytes_[pos_ + 1]) << 8 | uint32_t(bytes_[pos_ + 2]) << 16 |
                     uint32_t(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return static_cast<int32_t>(v);
    }

    uint8_t ReadByte() {
        if (Remaining() < 1)
            throw EndOfStreamException();
        return bytes_[pos_++];
    }

    /// `count` bytes; the length is checked before anything is copied.
    std::span<const uint8_t> ReadBytes(int32_t count, const char* what) {
        // Tested before the cast below, which would turn -1 into a huge size and report it as an
        // ended stream instead of a bad argument.
        if (count < 0)
            throw ArgumentOutOfRangeException(what);
        if (Remaining() < static_cast<std::size_t>(count))
            throw EndOfStreamException();
        std::span<const uint8_t> slice = bytes_.subspan(pos_, static_cast<std::size_t>(count));
        pos_ += static_cast<std::size_t>(count);
        // A view into the archive, not a copy: callers that keep the data must copy or decode it
        // while the buffer lives.
        return slice;
    }

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

std::u16string DecodeUtf8(std::span<const uint8_t> bytes) {
    return text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Returns the text from the start of the archive through the halt marker and its optional closing
// tag, and leaves the reader on the first byte of the manifest length.
std::optional<std::u16string> ReadStub(Reader& reader) {
    std::span<const uint8_t> all = reader.Bytes();
    auto begin = all.begin() + static_cast<std::ptrdiff_t>(reader.Position());
    auto found = std::search(begin, all.end(), kHaltMarker.begin(), kHaltMarker.end(),
                             [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    if (found == all.end()) {
        // With the cursor at the end, the manifest length read that follows in ReadPharFile throws
        // EndOfStreamException.
        reader.Seek(all.size());
        return std::nullopt;
    }
    std::size_t stubEnd = static_cast<std::size_t>(found - all.begin()) + kHaltMarker.size();
    reader.Seek(stubEnd);
    // Makes next[0] to next[4] readable below. No valid archive is lost, since a manifest alone
    // takes at least 4 + 18 bytes.
    if (reader.Remaining() < 5)
        FormatError();
    std::span<const uint8_t> next = all.subspan(stubEnd, 5);
    std::size_t count = 0;
    // The bytes to skip after the marker: " ?>" is 3, " ?>" with a line feed 4, with carriage
    // return and line feed 5. Without a closing tag it is 0 and the manifest starts right after
    // the marker.
    if ((next[0] == ' ' || next[0] == '\n') && next[1] == '?' && next[2] == '>') {
        count = 3;
        if (next[3] == '\n') {
            count = 4;
        } else if (next[3] == '\r') {
            if (next[4] != '\n')
                FormatError();
            count = 5;
        }
    }
    reader.Seek(stubEnd + count);
    return DecodeUtf8(all.subspan(0, stubEnd + count));
}

// Raw DEFLATE, bounded by the declared size and by what is left of the
// archive's inflation budget.
std::string Inflate(std::span<const uint8_t> input, uint32_t declaredSize, std::size_t& budget) {
    z_stream zs{};
    // Negative window bits tell zlib to expect bare deflate data, without a zlib header or
    // checksum.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2 failed");
    // The smaller bound wins: an entry declaring 1000 bytes with 600 left in the budget may
    // produce 600.
    std::size_t limit = std::min<std::size_t>(declaredSize, budget);
    std::string out;
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            inflateEnd(&zs);
            FormatError("Found invalid data while decoding.");
        }
        std::size_t produced = sizeof chunk - zs.avail_out;
        // Checked before the append, so out never grows past limit; at most one 16 KiB chunk is
        // inflated beyond it and thrown away.
        if (out.size() + produced > limit) {
            inflateEnd(&zs);
            FormatError("An archive entry inflates beyond its declared size.");
        }
        out.append(chunk, produced);
        // Input ran out before the end of the stream: keep what was inflated.
        if (rc == Z_BUF_ERROR || (produced == 0 && zs.avail_in == 0))
            break;
    }
    inflateEnd(&zs);
    // Cannot wrap, because out.size() is at most limit, which is at most budget. The caller's
    // variable shrinks, so later entries get only what is left.
    budget -= out.size();
    return out;
}

// Text of inflated content: UTF-8 unless a byte-order mark names another
// Unicode form; the mark itself is not part of the text.
std::u16string DecodeText(const std::string& bytes) {
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::optional<std::u16string> unused;
    const utils::filesystem::Encoding* encoding =
        utils::filesystem::EncodingDetectorByPreamble::Instance().GetTextEncoding(view, unused, nullptr);
    if (!encoding)
        return text::Utf8ToUtf16(std::string_view(bytes));
    // Content that cannot be decoded in the detected encoding becomes empty text rather than an
    // error.
    std::u16string decoded = encoding->Decode(view, false).value_or(std::u16string());
    if (!decoded.empty() && decoded[0] == u'\uFEFF')
        decoded.erase(0, 1);
    return decoded;
}

// Reads one record of the manifest, without the content, which ReadContent fills in later. The
// fields must be read in exactly this order, since the name and metadata lengths decide where the
// following fields start.
Entry ReadEntry(Reader& reader, bool directoryPermissions) {
    Entry entry;
    int32_t nameLength = reader.ReadInt32();
    entry.Name = DecodeUtf8(reader.ReadBytes(nameLength, "count"));
    entry.UncompressedSize = reader.ReadInt32();
    entry.UnixTimestamp = reader.ReadInt32();
    entry.CompressedSize = reader.ReadInt32();
    entry.Crc32 = reader.ReadInt32();
    entry.Flags = static_cast<uint32_t>(reader.ReadInt32());
    // A trailing slash marks a directory: "src/" is stored as "src". The default permissions are
    // OR-ed in, so bits already set stay set, and they lie below the compression bits of 0xF000.
    // Archives older than version 1.1.1 give directories the file default.
    if (!entry.Name.empty() && entry.Name.back() == u'/') {
        entry.Flags |=
            directoryPermissions ? Entry::EntryFlags::PHAR_ENT_PERM_DEF_DIR : Entry::EntryFlags::PHAR_ENT_PERM_DEF_FILE;
        entry.Name.pop_back();
    } else {
        entry.Flags |= Entry::EntryFlags::PHAR_ENT_PERM_DEF_FILE;
    }
    std::span<const uint8_t> metadata = reader.ReadBytes(reader.ReadInt32(), "count");
    entry.Metadata.assign(metadata.begin(), metadata.end());
    // Stored content is not transformed, so its two sizes have to agree.
    if (entry.Compression() == Entry::EntryFlags::PHAR_ENT_COMPRESSED_NONE &&
        entry.UncompressedSize != entry.CompressedSize)
        FormatError();
    return entry;
}

// Must run once per entry and in record order: contents lie back to back after the last record,
// and the cursor is the only thing that says whose bytes come next.
void ReadContent(Reader& reader, Entry& entry, std::size_t& budget) {
    std::span<const uint8_t> bytes = reader.ReadBytes(entry.CompressedSize, "count");
    switch (entry.Compression()) {
    case Entry::EntryFlags::PHAR_ENT_COMPRESSED_NONE:
        // Stored bytes take nothing from the budget, as their size is already bounded by the
        // archive itself.
        entry.Content = DecodeUtf8(bytes);
        break;
    case Entry::EntryFlags::PHAR_ENT_COMPRESSED_GZ:
        entry.Content = DecodeText(Inflate(bytes, static_cast<uint32_t>(entry.UncompressedSize), budget));
        break;
    // Covers bzip2 and any other value within the mask; flag 0x2000 is reported as '8192'.
    default:
        throw NotSupportedException("Compression flag '" + std::to_string(entry.Compression()) + "'.");
    }
}

Manifest ReadManifest(Reader& reader) {
    // Unsigned, so a negative length fails the upper bound: -1 becomes 4294967295 and is reported
    // as -1 bytes.
    uint32_t length = static_cast<uint32_t>(reader.ReadInt32());
    if (length < kMinManifestLength)
        FormatError("Manifest length too small, " + std::to_string(length) + " byte(s).");
    if (length > kMaxManifestLength)
        FormatError("manifest length too big, " + std::to_string(static_cast<int32_t>(length)) + " bytes.");

    Manifest manifest;
    manifest.EntryCount = reader.ReadInt32();
    // The subtraction cannot wrap because length is at least 18 here. A length of 100 allows (100
    // - 18) / 21 = 3 entries.
    if (manifest.EntryCount < 0 || static_cast<uint32_t>(manifest.EntryCount) > (length - kMinManifestLength) / 21)
        FormatError("Too many entries: " + std::to_string(manifest.EntryCount) + ".");
    int b1 = reader.ReadByte();
    int b2 = reader.ReadByte();
    // The version is three 4-bit numbers, and the low half of the second byte is dropped: bytes
    // 0x11 0x10 give 0x1110, which is 1.1.1.
    int value = b1 * 256 + (b2 & 0xF0);
    manifest.Version = ApiVersion{value >> 12, (value >> 8) & 0xF, (value >> 4) & 0xF};
    manifest.GlobalFlags = static_cast<uint32_t>(reader.ReadInt32());
    int32_t aliasLength = reader.ReadInt32();
    // The cast catches negative lengths too, since they turn into values above any accepted
    // length. A zero length leaves Alias unset instead of empty.
    if (static_cast<uint32_t>(aliasLength) > length)
        FormatError("Length of alias seems to be too big: " + std::to_string(aliasLength) + " bytes.");
    if (aliasLength != 0)
        manifest.Alias = DecodeUtf8(reader.ReadBytes(aliasLength, "count"));
    int32_t metadataLength = reader.ReadInt32();
    if (static_cast<uint32_t>(metadataLength) > length)
        FormatError("Size of metadata seems to be too big: " + std::to_string(metadataLength) + " bytes.");
    std::span<const uint8_t> metadata = reader.ReadBytes(metadataLength, "count");
    manifest.Metadata.assign(metadata.begin(), metadata.end());

    bool directoryPermissions = manifest.Version >= ApiVersion{1, 1, 1};
    // Never reserve more records than the rest of the archive could hold.
    std::size_t count = static_cast<std::size_t>(manifest.EntryCount);
    std::vector<Entry> entries;
    entries.reserve(std::min(count, reader.Remaining() / kMinEntryRecord));
    // All records come first, then all contents, so two passes are needed; the budget of the
    // second is shared by the whole archive.
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(ReadEntry(reader, directoryPermissions));
    std::size_t budget = PharFile::MaxInflatedBytes;
    for (Entry& entry : entries)
        ReadContent(reader, entry, budget);
    manifest.Reserve(entries.size());
    // Add throws on a name that repeats ignoring ASCII case, which fails the whole archive.
    for (Entry& entry : entries)
        manifest.Add(std::move(entry));
    return manifest;
}

} // namespace

// Folding replaces one code unit with one code unit, so names of different lengths cannot match.
// Letters outside A to Z compare exactly.
bool operator==(const EntryKey& a, const EntryKey& b) noexcept {
    if (a.Flag != b.Flag || a.Name.size() != b.Name.size())
        return false;
    for (std::size_t i = 0; i < a.Name.size(); ++i)
        if (LowerAscii(a.Name[i]) != LowerAscii(b.Name[i]))
            return false;
    return true;
}

// Folds case just as operator== does; equal keys would otherwise land in different buckets and
// Find would miss them.
std::size_t EntryKey::Hash() const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char16_t c : Name) {
        h ^= LowerAscii(c);
        h *= 1099511628211ull;
    }
    return h ^ (Flag ? 3 : 15);
}

// The pointer refers into entries_, so a later Add that reallocates the vector invalidates it.
const Entry* Manifest::Find(std::u16string_view name) const {
    auto it = index_.find(EntryKey{std::u16string(name), false});
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void Manifest::Reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
}

// The index stores a position rather than a pointer, so it stays right when the vector grows or
// the manifest is copied or moved. The duplicate test comes before either container changes, so a
// failed Add leaves the manifest as it was.
void Manifest::Add(Entry entry) {
    EntryKey key{entry.Name, false};
    if (index_.count(key))
        throw ArgumentException("", "An item with the same key has already been added. Key: " +
                                        text::Utf16ToUtf8(entry.Name));
    // The size before the push is the new entry's position: 0 for the first, 1 for the second.
    index_.emplace(std::move(key), entries_.size());
    entries_.push_back(std::move(entry));
}

PharFile PharFile::OpenPharFile(const std::u16string& filename) {
    if (filename.empty())
        throw ArgumentNullException("filename");
    std::string native = text::Utf16ToUtf8(filename);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        throw std::runtime_error("Could not find file '" + native + "'.");
    if (static_cast<uint64_t>(st.st_size) > MaxArchiveBytes)
        throw NotSupportedException("The archive '" + native + "' is too large.");
    std::ifstream in(native, std::ios::binary);
    if (!in)
        throw std::runtime_error("Could not open file '" + native + "'.");
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Keeps only what was really read, so a file that shrank after stat does not end in zero
    // bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return OpenPharFile(bytes, filename);
}

PharFile PharFile::OpenPharFile(std::span<const uint8_t> bytes, const std::u16string& filename) {
    // Zero padding lets short input be tested without reading past its end. It cannot complete a
    // signature, because the bytes compared below are all nonzero.
    uint8_t head[4] = {0, 0, 0, 0};
    if (!bytes.empty())
        std::memcpy(head, bytes.data(), std::min<std::size_t>(4, bytes.size()));
    if (head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04)
        throw NotSupportedException("zip");
    if (head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08)
        throw NotSupportedException("gz");
    if (head[0] == 0x42 && head[1] == 0x5A && head[2] == 0x68)
        throw NotSupportedException("bz");
    return ReadPharFile(filename, bytes);
}

// Skips the container checks of OpenPharFile. The stub must be read before the manifest, since
// finding its end is what locates the manifest.
PharFile PharFile::ReadPharFile(const std::u16string& filename, std::span<const uint8_t> bytes) {
    Reader reader(bytes);
    PharFile file;
    file.fileName_ = filename;
    file.stub_ = ReadStub(reader);
    file.manifest_ = ReadManifest(reader);
    return file;
}

// The size test keeps std::equal inside bytes; an empty prefix matches anything.
bool Utils::IsPrefixed(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) noexcept {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool Utils::IsSuffixed(std::span<const uint8_t> bytes, std::span<const uint8_t> suffix) noexcept {
    return bytes.size() >= suffix.size() && std::equal(suffix.begin(), suffix.end(), bytes.end() - suffix.size());
}

} // namespace quorvale::phar
