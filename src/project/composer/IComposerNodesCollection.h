// A project's composer view as the project hands it out: vendor files,
// composer's temporary folders, PSR rules and the file events it handles.
#pragma once

#include "project/composer/ComposerJsonModel.h"
#include "text/SharedString.h"

#include <string_view>

namespace quorvale::php::nodes::project {

class IComposerNodesCollection {
public:
    virtual ~IComposerNodesCollection() = default;

    /// Whether the path lies in the vendor folder of a composer.json of one
    /// of the project's root folders; with that folder's installed.json path
    /// and vendor folder (both null on false).
    virtual bool IsVendorFile(std::u16string_view path, text::SharedString& installedJsonPath,
                              text::SharedString& vendorDir) = 0;
    /// The PSR rule of the nearest known composer.json above the file.
    virtual bool TryGetPsrRule(std::u16string_view filePath, text::SharedString& composerDir, PsrRule& rule) const = 0;
    /// Handles a file event of an installed package; false when the path
    /// belongs to none (or is left to the workspace).
    virtual bool TryHandle(std::u16string_view pathOrUri, bool fileEvent) = 0;
    virtual void ForceRefresh() = 0;
};

} // namespace quorvale::php::nodes::project
