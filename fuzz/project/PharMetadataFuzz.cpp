// A well-formed archive built around fuzzed parts (the archive's and each
// entry's metadata, the alias, entry names and contents, stored or
// deflated) reads back with every metadata byte, alias and content as
// written. Names the reader must refuse (repeated ignoring ASCII case) fail
// with an argument error; nothing else may fail.
#include "project/phar/PharFile.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace quorvale;

namespace {

// One archive entry as generated. Content holds the plain bytes even when Deflated is set, because
// the flag only chooses how the entry is stored, and the final comparison is always against the
// plain bytes.
struct Part {
    std::string Name;
    std::string Metadata;
    std::string Content;
    bool Deflated = false;
};

// Appends the value lowest byte first, whatever the host's byte order: 0x10000 becomes the bytes
// 00 00 01 00.
void PutInt32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Writes a length and then the bytes, so an empty string still takes four zero bytes and binary
// data needs no terminator.
void PutBytes(std::string& out, const std::string& bytes) {
    PutInt32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

std::string Deflate(const std::string& bytes) {
    z_stream zs{};
    // Negative window bits make zlib write a raw deflate stream, without the zlib header and
    // trailing checksum.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    // deflateBound gives the worst-case size for this stream, so a single deflate call with
    // Z_FINISH has to reach the end. That is why any result but Z_STREAM_END aborts.
    std::string out(deflateBound(&zs, bytes.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        std::abort();
    // Cuts off the unused part of the worst-case buffer, as the size of this string is later
    // written as the stored size.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Entry names keep to printable ASCII without "/", so that the name read is
// the name written; the content is UTF-8 without a byte-order mark.
std::string ReadName(FuzzedDataProvider& input) {
    // Characters outside the allowed set are mapped to a letter, not dropped: "/" is 47, 47 % 26
    // is 21, which gives "v". Different inputs can therefore end up as the same name, which the
    // repeat check below expects.
    std::string name = input.ConsumeRandomLengthString(24);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E || c == '/')
            c = 'a' + static_cast<unsigned char>(c) % 26;
    return name.empty() ? "x" : name;
}

std::string ReadContent(FuzzedDataProvider& input) {
    std::string content = input.ConsumeRandomLengthString(512);
    if (!text::IsValidUtf8(content) || content.rfind("\xEF\xBB\xBF", 0) == 0)
        content = "<?php echo 1;";
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string globalMetadata = input.ConsumeRandomLengthString(256);
    std::string alias = input.ConsumeRandomLengthString(32);
    if (!text::IsValidUtf8(alias))
        alias = "alias";
    uint8_t version = input.ConsumeIntegral<uint8_t>();
    std::vector<Part> parts(input.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Part& part : parts) {
        part.Name = ReadName(input);
        part.Metadata = input.ConsumeRandomLengthString(128);
        part.Deflated = input.ConsumeBool();
        part.Content = ReadContent(input);
    }

    // The manifest is built on its own because its length has to precede it in the archive.
    // Contents are gathered in the same loop so that they follow in the order of the entries.
    std::string manifest;
    PutInt32(manifest, static_cast<uint32_t>(parts.size()));
    manifest.push_back(static_cast<char>(0x10 | (version & 0x01))); // API 1.0.x or 1.1.x
    manifest.push_back(static_cast<char>((version & 0xF0)));
    PutInt32(manifest, 0x10000);
    PutBytes(manifest, alias);
    PutBytes(manifest, globalMetadata);
    std::string contents;
    for (const Part& part : parts) {
        std::string stored = part.Deflated ? Deflate(part.Content) : part.Content;
        PutBytes(manifest, part.Name);
        // The plain size and the checksum describe the content before compression, while the
        // second size is that of the stored bytes. For a part that is not deflated both sizes are
        // equal.
        PutInt32(manifest, static_cast<uint32_t>(part.Content.size()));
        PutInt32(manifest, 1700000000);
        PutInt32(manifest, static_cast<uint32_t>(stored.size()));
        PutInt32(manifest, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(part.Content.data()),
                                                       static_cast<uInt>(part.Content.size()))));
        PutInt32(manifest, part.Deflated ? 0x1000 | 0x1B6 : 0x1B6);
        PutBytes(manifest, part.Metadata);
        contents += stored;
    }
    std::string archive = "<?php __HALT_COMPILER(); ?>\r\n";
    PutInt32(archive, static_cast<uint32_t>(manifest.size()));
    archive += manifest;
    archive += contents;

    // Works out independently of the reader whether it must refuse the archive: "A.php" and
    // "a.php" fold to the same name, so the second insert fails and sets the flag.
    std::set<std::u16string> folded;
    bool repeated = false;
    for (const Part& part : parts) {
        std::u16string name = text::Utf8ToUtf16(part.Name);
        for (char16_t& c : name)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        repeated |= !folded.insert(name).second;
    }

    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
    try {
        phar::PharFile file = phar::PharFile::OpenPharFile(bytes, u"fuzz.phar");
        if (repeated)
            std::abort();
        const phar::Manifest& read = file.Manifest();
        if (std::string(read.Metadata.begin(), read.Metadata.end()) != globalMetadata)
            std::abort();
        // An empty alias must read back as no alias at all, not as an empty one.
        if (alias.empty() ? read.Alias.has_value() : read.Alias != text::Utf8ToUtf16(alias))
            std::abort();
        if (read.Entries().size() != parts.size())
            std::abort();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const phar::Entry& entry = read.Entries()[i];
            // Entries must keep the order written, and Find must return the very element of
            // Entries(), not an equal copy, hence the comparison of addresses.
            if (entry.Name != text::Utf8ToUtf16(parts[i].Name) ||
                std::string(entry.Metadata.begin(), entry.Metadata.end()) != parts[i].Metadata ||
                entry.Content != text::Utf8ToUtf16(parts[i].Content) || read.Find(entry.Name) != &entry)
                std::abort();
        }
    } catch (const ArgumentException&) {
        // Other exception types are not caught here, so they end the run as a failure too.
        if (!repeated)
            std::abort();
    }
    return 0;
}
