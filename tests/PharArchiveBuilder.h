// Stored-only phar archives in PHP's format (stub, manifest, contents) for
// tests that need an archive without running PHP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::testing {

struct PharArchiveEntry {
    std::string Name;
    std::string Content;
    /// The default marks a plain file (permission bits 0666).
    uint32_t Flags = 0x1B6;
};

inline std::string BuildPharArchive(const std::string& stub, const std::vector<PharArchiveEntry>& entries) {
    auto put = [](std::string& out, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    std::string manifest;
    put(manifest, static_cast<uint32_t>(entries.size()));
    manifest += std::string("\x11\x10", 2); // API 1.1.1
    put(manifest, 0x10000);                 // global flags: signed (no signature is read)
    put(manifest, 0);                       // no alias
    put(manifest, 0);                       // no metadata
    std::string contents;
    for (const PharArchiveEntry& entry : entries) {
        put(manifest, static_cast<uint32_t>(entry.Name.size()));
        manifest += entry.Name;
        put(manifest, static_cast<uint32_t>(entry.Content.size())); // uncompressed
        put(manifest, 1700000000);                                  // time stamp
        put(manifest, static_cast<uint32_t>(entry.Content.size())); // stored
        put(manifest, 0);                                           // crc (not checked here)
        put(manifest, entry.Flags);
        put(manifest, 0); // no metadata
        contents += entry.Content;
    }
    std::string archive = stub;
    put(archive, static_cast<uint32_t>(manifest.size()));
    return archive + manifest + contents;
}

} // namespace quorvale::testing
