// One known composer.json: its model, its vendor and bin folders and its PSR
// rules. Without a model only `ComposerJsonPath` is set.
#pragma once

#include "project/composer/ComposerJsonModel.h"
#include "text/SharedString.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {

struct ComposerJsonNode {
    /// From the model (may be null) read in `folder`, an absolute normalised
    /// "/"-separated path. A vendor-dir or bin-dir that is null, empty or
    /// white space falls back to "vendor" and "vendor/bin"; an absolute one
    /// replaces the folder.
    static ComposerJsonNode Create(std::shared_ptr<const ComposerJsonModel> model, std::u16string_view folder);

    std::shared_ptr<const ComposerJsonModel> Model;
    /// The folder of the composer.json (the collection's key).
    text::SharedString Folder;
    text::SharedString VendorDir;
    text::SharedString BinDir;
    text::SharedString ComposerJsonPath;
    /// VendorDir/composer/installed.json.
    text::SharedString InstalledJsonPath;
    std::vector<PsrRule> PsrRules;
};

} // namespace quorvale::php::nodes::project
