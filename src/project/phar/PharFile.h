// Reads phar archives (PHP's own archive format: a PHP stub, a manifest and
// the entries' contents) into memory, read-only. Zip-, gzip- and bzip2-based
// archives are refused.
//
// Archives are untrusted input: every length is checked against the bytes
// that remain before anything is allocated, negative lengths are refused,
// inflation is bounded by the entry's declared size and by a cap per archive,
// and nothing is written anywhere. Every problem is an exception; nothing
// partial is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::phar {

/// An entry's name and a flag; names compare ignoring ASCII case.
struct EntryKey {
    std::u16string Name;
    bool Flag = false;

    friend bool operator==(const EntryKey& a, const EntryKey& b) noexcept;
    std::size_t Hash() const noexcept;
};

struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const noexcept { return key.Hash(); }
};

/// One file of an archive, its content decoded as text.
class Entry {
public:
    struct EntryFlags {
        static constexpr uint32_t PHAR_ENT_COMPRESSION_MASK = 0xF000;
        static constexpr uint32_t PHAR_ENT_COMPRESSED_NONE = 0;
        static constexpr uint32_t PHAR_ENT_COMPRESSED_GZ = 0x1000;
        static constexpr uint32_t PHAR_ENT_COMPRESSED_BZ2 = 0x2000;
        static constexpr uint32_t PHAR_ENT_PERM_MASK = 0x1FF;
        static constexpr uint32_t PHAR_ENT_PERM_MASK_USR = 0x1C0;
        static constexpr uint32_t PHAR_ENT_PERM_SHIFT_USR = 6;
        static constexpr uint32_t PHAR_ENT_PERM_MASK_GRP = 0x38;
        static constexpr uint32_t PHAR_ENT_PERM_SHIFT_GRP = 3;
        static constexpr uint32_t PHAR_ENT_PERM_MASK_OTH = 7;
        static constexpr uint32_t PHAR_ENT_PERM_DEF_FILE = 0x1B6;
        static constexpr uint32_t PHAR_ENT_PERM_DEF_DIR = 0x1FF;
    };

    /// The path inside the archive, with forward slashes; a directory's without its trailing "/".
    std::u16string Name;
    int32_t UncompressedSize = 0;
    int32_t UnixTimestamp = 0;
    int32_t CompressedSize = 0;
    int32_t Crc32 = 0;
    uint32_t Flags = 0;
    std::vector<uint8_t> Metadata;
    std::u16string Content;

    uint32_t Compression() const noexcept { return Flags & EntryFlags::PHAR_ENT_COMPRESSION_MASK; }
};

struct ApiVersion {
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    friend auto operator<=>(const ApiVersion&, const ApiVersion&) = default;
};

class Manifest {
public:
    static Manifest CreateEmpty() { return Manifest(); }

    ApiVersion Version;
    uint32_t GlobalFlags = 0;
    std::optional<std::u16string> Alias;
    std::vector<uint8_t> Metadata;
    int32_t EntryCount = 0;

    /// The entries in manifest order.
    const std::vector<Entry>& Entries() const noexcept { return entries_; }
    /// The entry of `name`, ignoring ASCII case, or nullptr.
    const Entry* Find(std::u16string_view name) const;

    /// Adds an entry; a name already present ignoring case fails with an
    /// argument error, as a duplicate map key would.
    void Add(Entry entry);
    void Reserve(std::size_t count);

private:
    std::vector<Entry> entries_;
    std::unordered_map<EntryKey, std::size_t, EntryKeyHash> index_;
};

class PharFile {
public:
    /// Archives larger than this are refused before they are read.
    static constexpr std::size_t MaxArchiveBytes = 512u << 20;
    /// The inflated contents of one archive together may not exceed this.
    static constexpr std::size_t MaxInflatedBytes = 512u << 20;

    /// Reads the archive at `filename` (argument error naming "filename" when empty).
    static PharFile OpenPharFile(const std::u16string& filename);
    /// Refuses zip ("zip"), gzip ("gz") and bzip2 ("bz") containers with a
    /// not-supported error, then reads the archive from `bytes`.
    static PharFile OpenPharFile(std::span<const uint8_t> bytes, const std::u16string& filename);
    static PharFile ReadPharFile(const std::u16string& filename, std::span<const uint8_t> bytes);

    const std::u16string& FileName() const noexcept { return fileName_; }
    /// The PHP text up to "__HALT_COMPILER();" and the closing tag after it; none without the marker.
    const std::optional<std::u16string>& Stub() const noexcept { return stub_; }
    const phar::Manifest& Manifest() const noexcept { return manifest_; }

private:
    std::u16string fileName_;
    std::optional<std::u16string> stub_;
    phar::Manifest manifest_;
};

/// Byte helpers of the reader.
struct Utils {
    static bool IsPrefixed(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) noexcept;
    static bool IsSuffixed(std::span<const uint8_t> bytes, std::span<const uint8_t> suffix) noexcept;
};

} // namespace quorvale::phar
