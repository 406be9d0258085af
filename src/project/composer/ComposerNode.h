// One watched vendor/composer/installed.json: its path, the vendor folder it
// belongs to, what it read and when the file was written. Immutable but for
// the disposed flag, which the collection sets once when the node is
// replaced, removed or the collection goes.
#pragma once

#include "project/composer/ComposerJsonModel.h"
#include "text/Exceptions.h"
#include "text/SharedString.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::project {

class ComposerNode {
public:
    /// An empty `vendorPath` fails with an argument-null error naming
    /// "vendorpath", a null `installed` naming "installed".
    ComposerNode(text::SharedString path, text::SharedString vendorPath,
                 std::shared_ptr<const ComposerJsonModel> installed, std::filesystem::file_time_type lastWriteTimeUtc)
        : path_(std::move(path)), vendorPath_(std::move(vendorPath)), installed_(std::move(installed)),
          lastWriteTimeUtc_(lastWriteTimeUtc) {
        if (vendorPath_.IsEmpty())
            throw ArgumentNullException("vendorpath");
        if (!installed_)
            throw ArgumentNullException("installed");
    }
    ComposerNode(const ComposerNode&) = delete;
    ComposerNode& operator=(const ComposerNode&) = delete;

    /// The installed.json path.
    const text::SharedString& Path() const noexcept { return path_; }
    /// The vendor folder the file belongs to.
    const text::SharedString& VendorPath() const noexcept { return vendorPath_; }
    const std::shared_ptr<const ComposerJsonModel>& Installed() const noexcept { return installed_; }
    std::filesystem::file_time_type LastWriteTimeUtc() const noexcept { return lastWriteTimeUtc_; }

    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    void Dispose() noexcept { disposed_.store(true, std::memory_order_release); }

private:
    text::SharedString path_;
    text::SharedString vendorPath_;
    std::shared_ptr<const ComposerJsonModel> installed_;
    std::filesystem::file_time_type lastWriteTimeUtc_;
    std::atomic<bool> disposed_{false};
};

using ComposerNodeList = std::vector<std::shared_ptr<ComposerNode>>;

} // namespace quorvale::php::nodes::project
