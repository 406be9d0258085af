// What test discovery reads of the file system: whether a file exists, its
// text, a folder's entries and which folder a path really is. The server
// hands in the local file system; tests hand in the same over a temporary
// tree.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::testadapter::phpunit {

/// A configuration, file or folder the discovery had to read and could not;
/// the request fails with its message.
class TestDiscoveryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ITestFiles {
public:
    struct Entry {
        std::u16string Name;
        /// Where a link leads: a link to a folder counts as a folder, to a
        /// file as a file, a dangling link as neither.
        bool IsFolder = false;
        bool IsFile = false;
    };
    /// The folder a path reaches after links, as the file system knows it.
    struct FolderIdentity {
        uint64_t Device = 0;
        uint64_t Node = 0;
        bool operator==(const FolderIdentity&) const = default;
    };

    virtual ~ITestFiles() = default;
    virtual bool FileExists(std::u16string_view path) const = 0;
    /// The file's length; none when it is no readable file.
    virtual std::optional<int64_t> FileSize(std::u16string_view path) const = 0;
    /// The file's bytes; a file that cannot be read fails with a
    /// `TestDiscoveryException`.
    virtual std::string ReadBytes(std::u16string_view path) const = 0;
    /// The folder's entries in no particular order; a folder that cannot be
    /// listed fails with a
    /// `TestDiscoveryException`.
    virtual std::vector<Entry> List(std::u16string_view folder) const = 0;
    /// None when the path reaches no folder.
    virtual std::optional<FolderIdentity> Identify(std::u16string_view folder) const = 0;
};

/// The local file system through `stat`, `opendir` and `read`.
class LocalTestFiles final : public ITestFiles {
public:
    static const LocalTestFiles& Instance();

    bool FileExists(std::u16string_view path) const override;
    std::optional<int64_t> FileSize(std::u16string_view path) const override;
    std::string ReadBytes(std::u16string_view path) const override;
    std::vector<Entry> List(std::u16string_view folder) const override;
    std::optional<FolderIdentity> Identify(std::u16string_view folder) const override;
};

} // namespace quorvale::php::testadapter::phpunit
