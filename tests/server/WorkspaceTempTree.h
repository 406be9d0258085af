// A fresh folder on disk for one test of the workspace project, removed with
// it; paths are canonical, so they equal the paths the project's walk sees.
#pragma once

#include "text/Utf.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quorvale::php::languageserver::testing {

struct WorkspaceTempTree {
    std::filesystem::path root;

    explicit WorkspaceTempTree(const std::string& tag = "ws") {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("qv-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        root = std::filesystem::canonical(root);
    }
    ~WorkspaceTempTree() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    WorkspaceTempTree(const WorkspaceTempTree&) = delete;
    WorkspaceTempTree& operator=(const WorkspaceTempTree&) = delete;

    /// Writes the file (making its folders).
    void File(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    void Folder(const std::string& relative) const { std::filesystem::create_directories(root / relative); }
    void Link(const std::string& relative, const std::filesystem::path& target) const {
        std::filesystem::create_directory_symlink(target, root / relative);
    }
    void Remove(const std::string& relative) const { std::filesystem::remove_all(root / relative); }

    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? root.string() : (root / relative).string();
    }
    /// The "file://" URI of a path below the root (temporary paths need no escapes).
    std::string Uri(const std::string& relative = "") const { return "file://" + Path(relative); }
    std::u16string Uri16(const std::string& relative = "") const { return text::Utf8ToUtf16(Uri(relative)); }
    std::u16string Path16(const std::string& relative = "") const { return text::Utf8ToUtf16(Path(relative)); }
    /// An "initialize" parameter object with the root as the one workspace folder.
    std::string InitializeParams(const std::string& initializationOptions = "{}") const {
        return R"({"capabilities":{},"workspaceFolders":[{"uri":")" + Uri() + R"(","name":"w"}],)" +
               R"("initializationOptions":)" + initializationOptions + "}";
    }
};

} // namespace quorvale::php::languageserver::testing
