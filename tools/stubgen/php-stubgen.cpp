// php-stubgen [--jobs N] [--exclude REL]... [--list FILE] ROOT OUT.json.gz
// Indexes the PHP sources below ROOT the way a composer package is indexed
// (the same file rules, reader and parser) and writes their declarations as
// a manual book: strict, compact JSON, gzip-compressed, byte for byte the same
// for the same sources.
//   --exclude REL  leaves out the file or folder REL (relative to ROOT); repeatable
//   --list FILE    indexes only the files FILE names (one absolute path a line,
//                  e.g. `dpkg -L package`); lines outside ROOT or not PHP are ignored
//   --jobs N       parses on N threads (default 3)
// Only declaration facts are kept: member addresses (file positions below
// ROOT, which an embedded book has no folder for), deprecations (package
// versions, where a book records PHP versions) and the doc-comment texts
// (summaries, see-also and thrown-exception descriptions) are left out, as
// the other books carry no copied documentation; the unnamed variadic of a
// routine that reads func_get_args() is named "func_get_args", as every book
// parameter has a name. Prints a summary line:
//   files=N parsed=N functions=N types=N constants=N bytes=N gzip=N
// Exit code 0 on success, 1 when a file failed to parse or the book did not
// read back strictly, 2 on bad usage.

#include "library/manual/model/ContentJsonContext.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "project/container/ProjectContainer.h"
#include "project/packages/PackageSourceFiles.h"
#include "project/serialization/ProjectContainerSerializer.h"
#include "text/Utf.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace quorvale::php;
using nodes::project::packages::PackageSourceFiles;

namespace {

constexpr const char* Usage = "usage: php-stubgen [--jobs N] [--exclude REL]... [--list FILE] ROOT OUT.json.gz\n";

/// The sources being indexed, as a project of its own.
class SourcesProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

public:
    SourcesProject(Token, std::u16string dir) : dir_(quorvale::text::SharedString::Make(dir)) {}
    static std::shared_ptr<SourcesProject> Create(std::u16string dir) {
        return std::make_shared<SourcesProject>(Token{}, std::move(dir));
    }
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"stubgen"); }
    quorvale::text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }
    std::shared_ptr<const nodes::project::IProjectLogger> Logger() const override { return logger_; }

private:
    class StderrLogger final : public nodes::project::IProjectLogger {
    public:
        void Log(bool isError, std::u16string_view message) const override {
            std::lock_guard lock(mutex_);
            std::cerr << (isError ? "error: " : "info: ") << quorvale::text::Utf16ToUtf8(message) << '\n';
        }

    private:
        mutable std::mutex mutex_;
    };

    quorvale::text::SharedString dir_;
    std::shared_ptr<const nodes::project::IProjectLogger> logger_ = std::make_shared<StderrLogger>();
};

/// `relative` is `excluded` or lies below it.
bool IsBelow(const fs::path& relative, const fs::path& excluded) {
    auto r = relative.begin();
    for (auto e = excluded.begin(); e != excluded.end(); ++e, ++r) {
        if (r == relative.end() || *r != *e)
            return false;
    }
    return true;
}

bool IsIncluded(const fs::path& root, const fs::path& file, const std::vector<fs::path>& excluded) {
    const fs::path relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return false;
    for (const fs::path& e : excluded) {
        if (IsBelow(relative, e))
            return false;
    }
    const std::u16string text = quorvale::text::Utf8ToUtf16(relative.generic_string());
    return PackageSourceFiles::HasPhpFileExtension(text) && !PackageSourceFiles::IsTestPath(text);
}

std::vector<fs::path> WalkFiles(const fs::path& root, const std::vector<fs::path>& excluded) {
    std::vector<fs::path> files;
    std::error_code ec;
    // Links are not followed: the sources are the tree itself.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsIncluded(root, it->path(), excluded))
            files.push_back(it->path());
    }
    return files;
}

std::vector<fs::path> ListedFiles(const fs::path& root, const std::string& list,
                                  const std::vector<fs::path>& excluded) {
    std::vector<fs::path> files;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        fs::path file = fs::path(line).lexically_normal();
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(file, ec)) && IsIncluded(root, file, excluded))
            files.push_back(file);
    }
    return files;
}

/// Gzip with a zero time stamp, so equal books give equal files.
bool Gzip(const std::string& data, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END;
}

void DropTexts(manual::model::Member& entry) {
    entry.Uri.reset();
    entry.Summary.reset();
    entry.SeeAlso.reset();
    // A book's availability and deprecation are PHP versions; what a package's
    // doc comments say ("@deprecated 3.5.0") is the package's own version.
    entry.Compatibility.reset();
}

void DropTexts(manual::model::Function& entry) {
    DropTexts(static_cast<manual::model::Member&>(entry));
    entry.ReturnSummary.reset();
    if (entry.Parameters)
        for (manual::model::FunctionParameter& parameter : *entry.Parameters) {
            parameter.Summary.reset();
            // The unnamed variadic of a routine that reads func_get_args(): every book
            // parameter has a name, and this one can clash with no declared one.
            if (!parameter.Name || parameter.Name->empty())
                parameter.Name = u"func_get_args";
        }
    if (entry.Throws)
        for (auto& thrown : *entry.Throws)
            thrown.second.reset();
}

template <class Entry>
void DropTexts(std::optional<std::vector<Entry>>& entries) {
    if (!entries)
        return;
    for (Entry& entry : *entries)
        DropTexts(entry);
}

manual::model::Content AsBook(library::LibraryNodeContent stub) {
    manual::model::Content book;
    book.Functions = std::move(stub.Functions);
    book.Types = std::move(stub.Types);
    book.Constants = std::move(stub.Constants);
    DropTexts(book.Functions);
    DropTexts(book.Constants);
    DropTexts(book.Types);
    if (book.Types) {
        for (manual::model::Type& type : *book.Types) {
            DropTexts(type.Methods);
            DropTexts(type.ConstantsAndProperties);
        }
    }
    return book;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> excluded;
    std::string list;
    unsigned jobs = 3;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--exclude" || arg == "--list" || arg == "--jobs") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--exclude")
                excluded.push_back(fs::path(value).lexically_normal());
            else if (arg == "--list")
                list = value;
            else
                jobs = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << Usage;
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::cerr << Usage;
        return 2;
    }
    std::error_code ec;
    const fs::path root = fs::absolute(positional[0], ec).lexically_normal();
    if (ec || !fs::is_directory(root, ec)) {
        std::cerr << "php-stubgen: not a folder: " << positional[0] << '\n';
        return 2;
    }
    std::vector<fs::path> files = list.empty() ? WalkFiles(root, excluded) : ListedFiles(root, list, excluded);
    std::sort(files.begin(), files.end());

    auto project = SourcesProject::Create(quorvale::text::Utf8ToUtf16(root.string()));
    std::atomic<std::size_t> next{0}, parsed{0}, failed{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            const std::u16string path = quorvale::text::Utf8ToUtf16(files[i].string());
            const auto text = PackageSourceFiles::TryReadFileContent(project->Logger().get(), path);
            if (PackageSourceFiles::UpdateNode(project, path, text, project->Logger().get()))
                parsed.fetch_add(1);
            else if (text && text->find(u"<?") != std::u16string::npos)
                failed.fetch_add(1);
        }
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned j = 0; j < jobs; ++j)
            workers.emplace_back(work);
    }

    manual::model::Content book =
        AsBook(nodes::project::serialization::ProjectContainerSerializer::Serialize(project.get()));
    project->Dispose();
    const std::string json = library::LibraryNodeContentContext::Write(book);

    // The book must read back strictly, as the server reads embedded books.
    std::optional<manual::model::Content> check;
    try {
        check = manual::model::ContentJsonContext::Default().Read(json);
    } catch (const std::exception& error) {
        std::cerr << "php-stubgen: the book does not read back: " << error.what() << '\n';
        return 1;
    }
    if (!check || *check != book) {
        std::cerr << "php-stubgen: the book reads back different\n";
        return 1;
    }
    std::string compressed;
    if (!Gzip(json, compressed)) {
        std::cerr << "php-stubgen: compression failed\n";
        return 1;
    }
    std::ofstream out(positional[1], std::ios::binary | std::ios::trunc);
    out.write(compressed.data(), static_cast<std::streamsize>(compressed.size()));
    out.close();
    if (!out) {
        std::cerr << "php-stubgen: cannot write " << positional[1] << '\n';
        return 1;
    }
    std::printf("files=%zu parsed=%zu functions=%zu types=%zu constants=%zu bytes=%zu gzip=%zu\n", files.size(),
                parsed.load(), book.Functions ? book.Functions->size() : 0, book.Types ? book.Types->size() : 0,
                book.Constants ? book.Constants->size() : 0, json.size(), compressed.size());
    return failed.load() == 0 ? 0 : 1;
}
