// Any bytes given as composer.json or installed.json (either layout) to the
// tolerant reader are either read or refused with a message: never a crash,
// never an exception, and a refusal always says why. A model that reads has
// autoload rules of the two PSR kinds only.
#include "project/composer/ComposerJsonModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace quorvale::php::nodes::project;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const ComposerJsonModel> model;
    std::string error;
    if (!ComposerJsonModelContext::ReadModel(bytes, model, error)) {
        if (model != nullptr || error.empty())
            std::abort();
    } else if (model != nullptr) {
        // The autoload rules stay a small tree until asked for: walk them all.
        for (const PsrRule& rule : model->PsrAutoloadRules()) {
            if (rule.Kind != 1 && rule.Kind != 2)
                std::abort();
            rule.ToString();
        }
    }
    // The older installed.json: a bare array of packages.
    std::optional<std::vector<PackageModel>> packages;
    error.clear();
    if (!ComposerJsonModelContext::ReadPackageList(bytes, packages, error) && (packages || error.empty()))
        std::abort();
    return 0;
}
