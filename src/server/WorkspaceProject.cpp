#include "server/WorkspaceProject.h"

#include "server/phar/PharProjectsCollection.h"

#include <algorithm>

namespace quorvale::php::languageserver {

using Features = syntax::LanguageFeatures;

namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// The path without a "file://" scheme, so that URIs and local paths compare.
std::u16string_view WithoutFileScheme(std::u16string_view path) {
    if (path.size() >= 7 && EqualsIgnoreCase(path.substr(0, 7), u"file://"))
        path.remove_prefix(7);
    return path;
}

bool IsDigitOrLowerLetter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

} // namespace

WorkspaceProject::WorkspaceProject(std::u16string name, IWorkspaceHost& host,
                                   std::vector<WorkspaceProject*> additionalReferences, std::stop_token lifetime)
    : name_(std::move(name)), host_(host), references_(std::move(additionalReferences)), lifetime_(std::move(lifetime)),
      phars_(std::make_unique<PharProjectsCollection>(this)) {}

WorkspaceProject::~WorkspaceProject() = default;

bool WorkspaceProject::RemoveFile(std::u16string_view uri) {
    if (RemoveNode(uri))
        return true;
    std::u16string path;
    if (!ClientUri(uri).TryGetLocalPath(path))
        return false;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return phars_->Remove(path);
}

std::shared_ptr<PharProject> WorkspaceProject::GetPharFile(std::u16string_view path) const {
    return phars_->TryGetPhar(path);
}

std::shared_ptr<const PhpEnvironment> WorkspaceProject::Environment() const {
    std::lock_guard lock(lock_);
    return environment_;
}

void WorkspaceProject::SetEnvironment(std::shared_ptr<const PhpEnvironment> environment) {
    {
        std::lock_guard lock(lock_);
        if (environment_ == environment)
            return;
        environment_ = std::move(environment);
    }
    EnvironmentChanged.Raise(*this);
}

Features WorkspaceProject::ResolveLanguageFeatures(const PhpEnvironment* environment) const {
    std::shared_ptr<const PhpEnvironment> current = host_.Environment();
    int32_t mode = current ? current->ShortOpenTags() : 0;
    if (!environment)
        return mode == 2 ? Features::PhpLevel84 : Features::PhpLevel84 | Features::AllowShortOpenTag;
    return environment->GetLanguageFeatures(mode != 2);
}

Features WorkspaceProject::GuessLanguageFeatures(std::u16string_view text) const {
    Features features = LanguageFeatures();
    if ((features & Features::AllowShortOpenTag) == Features::AllowShortOpenTag) {
        std::shared_ptr<const PhpEnvironment> current = host_.Environment();
        if ((!current || current->ShortOpenTags() == 0) && text.substr(0, 64).find(u"<?xml") != text.npos)
            features &= ~Features::AllowShortOpenTag;
    }
    return features;
}

bool WorkspaceProject::IsSubPath(std::u16string_view folder, std::u16string_view path, std::u16string* relative) {
    folder = WithoutFileScheme(folder);
    path = WithoutFileScheme(path);
    while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.remove_suffix(1);
    if (path.size() < folder.size() || !EqualsIgnoreCase(path.substr(0, folder.size()), folder))
        return false;
    std::u16string_view rest = path.substr(folder.size());
    if (!rest.empty() && rest.front() != u'/' && rest.front() != u'\\')
        return false;
    while (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\'))
        rest.remove_prefix(1);
    if (relative)
        *relative = std::u16string(rest);
    return true;
}

bool WorkspaceProject::AddFolder(const ClientUri& uri) {
    {
        std::lock_guard lock(lock_);
        for (const ClientUri& folder : folders_)
            if (EqualsIgnoreCase(folder.ToString(), uri.ToString()))
                return false;
        folders_.push_back(uri);
    }
    // Reading the folder's files comes with the project's queues.
    return true;
}

void WorkspaceProject::RemoveFolder(const ClientUri& uri) {
    std::vector<ClientUri> removed;
    {
        std::lock_guard lock(lock_);
        for (std::size_t i = folders_.size(); i-- > 0;) {
            if (EqualsIgnoreCase(folders_[i].ToString(), uri.ToString())) {
                removed.push_back(folders_[i]);
                folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (const ClientUri& folder : removed)
        RemoveNodesWithinDirectory(folder.ToString());
}

void WorkspaceProject::UpdateFolders(const std::optional<std::vector<ClientUri>>& uris) {
    if (!uris || uris->empty()) {
        std::lock_guard lock(lock_);
        nodes_.clear();
        return;
    }
    for (const ClientUri& uri : *uris)
        AddFolder(uri);
    std::vector<ClientUri> stale;
    {
        std::lock_guard lock(lock_);
        for (std::size_t i = folders_.size(); i-- > 0;) {
            bool kept = std::any_of(uris->begin(), uris->end(), [&](const ClientUri& uri) {
                return EqualsIgnoreCase(uri.ToString(), folders_[i].ToString());
            });
            if (!kept)
                stale.push_back(folders_[i]);
        }
    }
    for (const ClientUri& folder : stale)
        RemoveFolder(folder);
}

void WorkspaceProject::Clear() {
    std::lock_guard lock(lock_);
    folders_.clear();
    nodes_.clear();
}

bool WorkspaceProject::HasFolderForDocument(std::u16string_view path, std::u16string* relative) const {
    std::lock_guard lock(lock_);
    for (std::size_t i = folders_.size(); i-- > 0;)
        if (IsSubPath(folders_[i].ToString(), path, relative))
            return true;
    if (relative)
        relative->clear();
    return false;
}

std::vector<WorkspaceProject::ClientUri> WorkspaceProject::Folders() const {
    std::lock_guard lock(lock_);
    return folders_;
}

void WorkspaceProject::AddFileFilter(std::u16string pattern) {
    std::lock_guard lock(lock_);
    if (std::find(fileFilters_.begin(), fileFilters_.end(), pattern) == fileFilters_.end())
        fileFilters_.push_back(std::move(pattern));
}

std::vector<std::u16string> WorkspaceProject::FileFilters() const {
    std::lock_guard lock(lock_);
    return fileFilters_;
}

bool WorkspaceProject::IsIgnoredFileName(std::u16string_view path) const {
    std::size_t slash = path.find_last_of(u"/\\");
    std::u16string_view name = slash == path.npos ? path : path.substr(slash + 1);
    return name.size() == 36 && path.find(u"/storage/framework/views/") != path.npos &&
           std::all_of(name.begin(), name.begin() + 32, IsDigitOrLowerLetter);
}

void WorkspaceProject::AddNode(std::u16string_view path) {
    std::lock_guard lock(lock_);
    nodes_.emplace(path);
}

bool WorkspaceProject::HasNode(std::u16string_view path) const {
    std::lock_guard lock(lock_);
    return nodes_.contains(std::u16string(path));
}

bool WorkspaceProject::RemoveNode(std::u16string_view path) {
    if (path.empty())
        return false;
    bool removed;
    {
        std::lock_guard lock(lock_);
        removed = nodes_.erase(std::u16string(path)) > 0;
    }
    // The bucket forgets the file either way: a file the project never
    // held a parse of has no diagnostics to clear.
    errors_.NodeRemoved(path);
    return removed;
}

void WorkspaceProject::RemoveNodesWithinDirectory(std::u16string_view uri) {
    phars_->RemoveDirectory(uri);
    std::vector<std::u16string> removed;
    {
        std::lock_guard lock(lock_);
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (IsSubPath(uri, *it, nullptr)) {
                removed.push_back(*it);
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::u16string& path : removed)
        errors_.NodeRemoved(path);
}

void WorkspaceProject::Dispose() {
    disposed_.store(true, std::memory_order_release);
    DisposeConventions();
    phars_->Dispose();
}

} // namespace quorvale::php::languageserver
