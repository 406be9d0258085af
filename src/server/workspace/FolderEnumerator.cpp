#include "server/workspace/FolderEnumerator.h"

#include "server/PhysicalFileSystem.h"
#include "text/ObjectPool.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/PathUtils.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {

namespace fs = std::filesystem;

namespace {

// One folder of the walk: its listing and how far the walk has got in it.
struct Frame {
    std::u16string path;  // as listed; its entries' paths start with it
    std::string identity; // its canonical path
    std::vector<FileSystemEntry> entries;
    std::size_t next = 0;
    bool takenByComposer = false;
};

// The explicit stack of one walk. Frames past the depth keep their storage for
// the next folder at that depth, and the whole stack for the next walk.
struct WalkStack {
    std::vector<Frame> frames;
    std::size_t depth = 0;

    Frame& Push() {
        if (depth == frames.size())
            frames.emplace_back();
        return frames[depth++];
    }
};

// Deeper stacks than this are rare; a walk that needed more does not pin them.
constexpr std::size_t RetainedFrames = 64;

syntax::ObjectPool<WalkStack>& StackPool() {
    static syntax::ImmortalPool<WalkStack> pool([] { return std::make_unique<WalkStack>(); },
                                                syntax::PoolSizeForProcessors(),
                                                [](WalkStack& stack) {
                                                    if (stack.frames.size() > RetainedFrames)
                                                        stack.frames.resize(RetainedFrames);
                                                    for (Frame& frame : stack.frames)
                                                        syntax::ClearForReuse(frame.entries);
                                                    stack.depth = 0;
                                                });
    return pool.Get();
}

syntax::ObjectPool<FolderEnumerator::VisitedSet>& VisitedPool() {
    static syntax::ImmortalPool<FolderEnumerator::VisitedSet> pool(
        [] { return std::make_unique<FolderEnumerator::VisitedSet>(); }, syntax::PoolSizeForProcessors(),
        [](FolderEnumerator::VisitedSet& set) { set.Clear(); });
    return pool.Get();
}

// The canonical path of a folder; for one that cannot be resolved (gone, or a
// path of no real disk), its absolute path with "." and ".." taken out.
std::string IdentityOf(std::u16string_view path) {
    const fs::path folder(text::Utf16ToUtf8(path));
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    if (!error)
        return canonical.string();
    fs::path absolute = fs::absolute(folder, error);
    std::string normal = (error ? folder : absolute).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// The identity of a folder listed in `parent`. A folder listed under its own
// name inside the parent is no link (the listing gives links under their
// target), so its canonical path is the parent's plus the name, with no look
// at the disk; anything else is resolved.
std::string ChildIdentity(const Frame& parent, std::u16string_view child) {
    std::u16string_view prefix = parent.path;
    if (child.size() > prefix.size() && child.substr(0, prefix.size()) == prefix) {
        std::u16string_view name = child.substr(prefix.size());
        bool separated = !prefix.empty() && prefix.back() == u'/';
        if (!separated && name.front() == u'/') {
            name.remove_prefix(1);
            separated = true;
        }
        if (separated && !name.empty() && name.find(u'/') == std::u16string_view::npos && name != u"." &&
            name != u"..") {
            std::string identity = parent.identity;
            if (identity.empty() || identity.back() != '/')
                identity.push_back('/');
            identity += text::Utf16ToUtf8(name);
            return identity;
        }
    }
    return IdentityOf(child);
}

// True when `identity` is `root` or a folder above it.
bool IsSameOrAncestor(const std::string& identity, const std::string& root) {
    if (!root.starts_with(identity))
        return false;
    return root.size() == identity.size() || identity.back() == '/' || root[identity.size()] == '/';
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           quorvale::text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

void FolderEnumerator::VisitedSet::Clear() noexcept {
    if (identities_.bucket_count() * sizeof(void*) > syntax::MaxRetainedBytes)
        std::unordered_set<std::string>().swap(identities_);
    else
        identities_.clear();
}

FolderEnumerator::VisitedLease::VisitedLease() : set_(VisitedPool().Allocate()) {}

FolderEnumerator::VisitedLease& FolderEnumerator::VisitedLease::operator=(VisitedLease&& other) noexcept {
    if (this != &other) {
        VisitedPool().Free(std::move(set_));
        set_ = std::move(other.set_);
    }
    return *this;
}

FolderEnumerator::VisitedLease::~VisitedLease() {
    VisitedPool().Free(std::move(set_));
}

FolderEnumerator::FolderEnumerator(IFileSystem& fileSystem, Hooks hooks)
    : fileSystem_(fileSystem), hooks_(std::move(hooks)) {}

void FolderEnumerator::EnumerateFilesInFolder(std::u16string_view path, const FileAction& action, bool flag,
                                              VisitedSet& visited, std::stop_token token) const {
    std::u16string local;
    if (!PhysicalFileSystem::TryGetLocalPath(path, local))
        return;

    std::unique_ptr<WalkStack> owned = StackPool().Allocate();
    WalkStack& stack = *owned;

    // Steps before a folder's listing; true when its frame was pushed.
    auto enter = [&](std::u16string folder, std::string identity) {
        if ((hooks_.IsDisposed && hooks_.IsDisposed()) || token.stop_requested())
            return false;
        if (!visited.Add(identity))
            return false;
        // A folder the composer packages take is theirs to filter, so the
        // project's ignore rules do not apply to it; the cache never counts.
        bool taken = hooks_.ComposerTryHandle && hooks_.ComposerTryHandle(folder, flag);
        if (!taken && hooks_.IsIgnoredFileName && hooks_.IsIgnoredFileName(folder))
            return false;
        if (hooks_.IsComposerCachePath && hooks_.IsComposerCachePath(folder))
            return false;
        Frame& frame = stack.Push();
        frame.entries.clear();
        frame.next = 0;
        frame.takenByComposer = taken;
        try {
            fileSystem_.ReadDirectoryChecked(frame.entries, folder);
        } catch (const std::exception& failure) {
            --stack.depth;
            if (hooks_.LogError)
                hooks_.LogError(text::Utf8ToUtf16(failure.what()) + u" at EnumerateFilesInFolder");
            return false;
        }
        frame.path = std::move(folder);
        frame.identity = std::move(identity);
        return true;
    };

    std::string rootIdentity = IdentityOf(local);
    if (enter(local, rootIdentity)) {
        while (stack.depth > 0 && !token.stop_requested()) {
            Frame& top = stack.frames[stack.depth - 1];
            if (top.next == top.entries.size()) {
                --stack.depth;
                continue;
            }
            const FileSystemEntry& entry = top.entries[top.next++];
            if (entry.IsFile) {
                if (top.takenByComposer && hooks_.ComposerTryHandle(entry.Path, flag))
                    continue;
                action(entry.Path);
                continue;
            }
            std::string identity = ChildIdentity(top, entry.Path);
            // A link back to the start or above it would walk the whole disk.
            if (IsSameOrAncestor(identity, rootIdentity))
                continue;
            // Copied: pushing a frame may move `top`.
            enter(entry.Path, std::move(identity));
        }
    }
    StackPool().Free(std::move(owned));
}

void FolderEnumerator::EnumerateFiles(std::span<const std::u16string> startPaths, const FileAction& action,
                                      std::u16string_view pattern, const FileMatcher& predicate,
                                      std::stop_token token) const {
    if (!action)
        return;
    FileMatcher matcher = MakeFileMatcher(pattern);
    FileAction accepted = [&](std::u16string_view file) {
        if (matcher(file) && (!predicate || predicate(file)))
            action(file);
    };
    VisitedLease visited = RentVisitedSet();
    for (const std::u16string& start : startPaths) {
        if (token.stop_requested())
            break;
        EnumerateFilesInFolder(start, accepted, false, *visited, token);
    }
}

FolderEnumerator::FileMatcher FolderEnumerator::MakeFileMatcher(std::u16string_view pattern) {
    if (pattern.empty())
        return [](std::u16string_view) { return true; };
    if (pattern.front() == u'.' || pattern.front() == u'*') {
        std::u16string suffix(pattern.front() == u'.' ? pattern : pattern.substr(1));
        return [suffix](std::u16string_view path) { return EndsWithIgnoreCase(path, suffix); };
    }
    return [name = std::u16string(pattern)](std::u16string_view path) {
        return quorvale::text::EqualsIgnoreCase(controlflow::PathUtils::GetFileName(path), name);
    };
}

} // namespace quorvale::php::languageserver
