// What path resolution asks of the file system: whether a file exists and
// the names in a folder. The server hands in its own; tests hand in a tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::completion {

class IPathFileSystem {
public:
    virtual ~IPathFileSystem() = default;
    virtual bool FileExists(std::u16string_view path) const = 0;
    /// Appends the names directly inside `folder` in the order the file
    /// system lists them, at most `limit`; `more` tells whether names were
    /// left out. Only names are read: no entry is opened or followed. False
    /// when the folder cannot be listed.
    virtual bool ListNames(std::u16string_view folder, std::size_t limit, std::vector<std::u16string>& names,
                           bool& more) const = 0;
};

/// The local file system through `stat` and `readdir`.
class LocalPathFileSystem final : public IPathFileSystem {
public:
    static const LocalPathFileSystem& Instance();

    bool FileExists(std::u16string_view path) const override;
    bool ListNames(std::u16string_view folder, std::size_t limit, std::vector<std::u16string>& names,
                   bool& more) const override;
};

} // namespace quorvale::php::codesense::completion
