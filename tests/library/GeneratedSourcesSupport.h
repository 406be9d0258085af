// Test support for generated declaration sources: a private folder of the
// test's own, a declaration whose generated lines the test chooses, and file
// reading.
#pragma once

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/GeneratedSourcesFolder.h"
#include "library/nodes/LibraryNode.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quorvale::php::library::testing {

/// A fresh temporary folder whose "private" subfolder serves as the
/// generated-sources folder while the object lives.
class GeneratedSourcesRoot {
public:
    GeneratedSourcesRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-generated-XXXXXX").string();
        base_ = mkdtemp(pattern.data());
        GeneratedSourcesFolder::SetRoot(Private());
    }
    ~GeneratedSourcesRoot() {
        GeneratedSourcesFolder::SetRoot({});
        std::error_code ec;
        std::filesystem::permissions(Private(), std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(base_, ec);
    }
    GeneratedSourcesRoot(const GeneratedSourcesRoot&) = delete;
    GeneratedSourcesRoot& operator=(const GeneratedSourcesRoot&) = delete;

    /// The folder the test may use beside the private one.
    const std::filesystem::path& Base() const noexcept { return base_; }
    std::filesystem::path Private() const { return base_ / "private"; }
    std::filesystem::path Metadata() const { return Private() / "$Metadata$"; }

private:
    std::filesystem::path base_;
};

/// A declaration that generates the lines it was given; `targetLine` is the
/// index, within those lines, of its declaration line. Made by a library
/// node while it is built, so it may store a link.
class FakeDeclaration final : public BaseLibraryNode {
public:
    FakeDeclaration(const nodes::BaseNode* parent, std::u16string name, std::vector<std::u16string> lines = {},
                    int32_t targetLine = 0, std::optional<std::u16string> link = {})
        : BaseLibraryNode(parent), name_(text::SharedString::Make(name)), lines_(std::move(lines)),
          targetLine_(targetLine) {
        StoreUri(link);
    }

    text::SharedString Name() const override { return name_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Function; }

    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override {
        calls_.fetch_add(1, std::memory_order_relaxed);
        if (target == this)
            line = static_cast<int32_t>(lines.size()) + targetLine_;
        for (const auto& text : lines_)
            lines.push_back(text + suffix_);
    }

    int Calls() const noexcept { return calls_.load(std::memory_order_relaxed); }
    /// Changes every generated line (set while no span is asked).
    void SetSuffix(std::u16string suffix) { suffix_ = std::move(suffix); }

private:
    text::SharedString name_;
    std::vector<std::u16string> lines_;
    int32_t targetLine_;
    std::u16string suffix_;
    mutable std::atomic<int> calls_{0};
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// The inode and modification time of a file, which an untouched file keeps.
struct FileIdentity {
    ino_t inode = 0;
    long long seconds = 0;
    long nanoseconds = 0;

    static FileIdentity Of(const std::filesystem::path& path) {
        struct stat status {};
        FileIdentity identity;
        if (::lstat(path.c_str(), &status) == 0) {
            identity.inode = status.st_ino;
            identity.seconds = status.st_mtim.tv_sec;
            identity.nanoseconds = status.st_mtim.tv_nsec;
        }
        return identity;
    }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace quorvale::php::library::testing
