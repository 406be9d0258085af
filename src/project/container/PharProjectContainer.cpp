#include "project/container/PharProjectContainer.h"

#include "project/filesystem/PathUtils.h"
#include "project/phar/PharFile.h"
#include "support/ThreadPool.h"
#include "text/Exceptions.h"
#include "text/Processors.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvale::php::nodes::project::containers {

namespace {

std::u16string WithForwardSlashes(std::u16string_view path) {
    std::u16string result(path);
    std::replace(result.begin(), result.end(), u'\\', u'/');
    return result;
}

std::u16string_view FileNameOf(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

constexpr std::u16string_view PharScheme = u"phar://";

/// Runs `work(i)` for every i below `count` on the shared pool's threads and
/// on the calling thread, and returns once every item has run. A helper that
/// starts after the items ran out finds nothing left and touches nothing but
/// the shared counters, so the caller never waits for a helper that has not
/// started (no deadlock when the pool is busy, or when the caller is a pool
/// thread itself).
template <class Work>
void ParallelFor(std::size_t count, const Work& work) {
    struct State {
        std::atomic<std::size_t> Next{0};
        std::size_t Done = 0;
        std::mutex Lock;
        std::condition_variable AllDone;
    };
    if (count == 0)
        return;
    auto state = std::make_shared<State>();
    auto run = [state, count, &work] {
        for (;;) {
            std::size_t i = state->Next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            work(i);
            std::lock_guard lock(state->Lock);
            if (++state->Done == count)
                state->AllDone.notify_all();
        }
    };
    unsigned helpers = std::min<std::size_t>(count - 1, static_cast<std::size_t>(text::ProcessorCount()) - 1);
    // A helper only touches `work` while it processes an item, and the
    // caller waits for every item.
    for (unsigned i = 0; i < helpers; ++i)
        languageserver::jsonrpc::ThreadPool::Shared().Queue(run);
    run();
    std::unique_lock lock(state->Lock);
    state->AllDone.wait(lock, [&] { return state->Done == count; });
}

} // namespace

PharProjectContainer::PharProjectContainer(const phar::PharFile* file) {
    if (!file)
        throw ArgumentNullException("file");
    const std::u16string& path = file->FileName();
    pharFilePath_ = text::SharedString::Make(WithForwardSlashes(path));
    projectName_ = text::SharedString::Make(FileNameOf(path));
    auto dir = utils::filesystem::GetDirectoryName(path);
    projectDir_ = dir ? text::SharedString::Make(*dir) : text::SharedString::EmptyString();
}

std::u16string PharProjectContainer::StubName() const {
    std::u16string_view name = projectName_.View();
    std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::u16string(name) + u".php";
}

void PharProjectContainer::Initialize(const phar::PharFile& file) {
    if (const auto& stub = file.Stub())
        CreateNode(StubName(), *stub);
    const auto& entries = file.Manifest().Entries();
    constexpr uint32_t fileBits = phar::Entry::EntryFlags::PHAR_ENT_PERM_DEF_FILE;
    ParallelFor(entries.size(), [&](std::size_t i) {
        const phar::Entry& entry = entries[i];
        if ((entry.Flags & fileBits) != fileBits || entry.Content.find(u"<?") == std::u16string::npos)
            return;
        try {
            CreateNode(entry.Name, entry.Content);
        } catch (const std::exception&) {
            // An entry the project refuses (or a project disposed meanwhile)
            // is skipped; the others still load.
        }
    });
}

void PharProjectContainer::CreateNode(std::u16string_view entryPath, std::u16string_view content) {
    if (content.empty())
        return;
    std::u16string fullPath = FakeFullPath(entryPath);
    if (auto node = CreateNode(entryPath, fullPath, content))
        UpdateNode(std::move(node), content, ContainerUpdateFlags::Added);
}

std::u16string PharProjectContainer::FakeFullPath(std::u16string_view entryPath) const {
    std::u16string path(PharScheme);
    path += pharFilePath_.View();
    path += u'/';
    path += entryPath;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

std::optional<std::u16string> PharProjectContainer::GetEntryPathOfNode(std::optional<std::u16string_view> path) const {
    if (!path)
        return std::nullopt;
    std::u16string_view rest = *path;
    std::u16string_view archive = pharFilePath_.View();
    std::u16string_view inner = rest.substr(0, PharScheme.size()) == PharScheme ? rest.substr(PharScheme.size()) : rest;
    if (!archive.empty() && FilePathComparer::IsInDirectory(inner, archive)) {
        rest = inner.substr(archive.size());
        while (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\'))
            rest.remove_prefix(1);
        if (rest.empty())
            return StubName();
    }
    return WithForwardSlashes(rest);
}

std::optional<std::u16string> PharProjectContainer::GetPharEntryContent(std::u16string_view path) const {
    if (path.empty())
        return std::nullopt;
    std::u16string normal = WithForwardSlashes(path);
    auto node = GetNode(normal);
    if (!node)
        if (auto entry = GetEntryPathOfNode(std::u16string_view(normal)))
            node = GetNode(FakeFullPath(*entry));
    return node ? GetContent(*node) : std::nullopt;
}

} // namespace quorvale::php::nodes::project::containers
