// Any bytes given as composer.json or installed.json (either layout) to the
// tolerant reader are either read or refused with a message: never a crash,
// never an exception. A model that reads gives the same autoload rules when
// walked step by step as all at once.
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
        std::vector<PsrRule> all = model->PsrAutoloadRules();
        PsrRuleEnumerator rules = model->EnumeratePsrAutoloadRules();
        std::size_t index = 0;
        while (rules.MoveNext()) {
            if (index >= all.size() || !(rules.Current() == all[index]))
                std::abort();
            rules.Current().ToString();
            ++index;
        }
        if (index != all.size())
            std::abort();
    }
    // The older installed.json: a bare array of packages.
    std::optional<std::vector<PackageModel>> packages;
    error.clear();
    if (!ComposerJsonModelContext::ReadPackageList(bytes, packages, error) && (packages || error.empty()))
        std::abort();
    return 0;
}
