// Builds the chain of composers of one run, innermost first, from the table
// of its rows and their conditions.
#pragma once

#include "formatter/IFormattingComposer.h"
#include "formatter/PhpComposerBuilder.h"
#include "formatter/settings/CachingReadOnlyFormatSettings.h"

#include <memory>
#include <vector>

namespace quorvale::php::formatter {

/// Which rows a chain may hold. `Identity` is the chain that changes
/// nothing: merging, the three compacting composers and the printer.
enum class ChainConfiguration {
    Full,
    Identity,
};

/// Everything one run owns: settings cache, builder, composers.
class ComposerChain {
public:
    IFormattingComposer* Outer() const noexcept { return outer_; }
    PhpComposerBuilder& Builder() noexcept { return *builder_; }
    /// The row numbers present, outer end first.
    const std::vector<int>& Rows() const noexcept { return rows_; }

private:
    friend class PhpComposerFactory;
    friend class PhpFormatter;
    // Declared first, destroyed last: composers may point into it.
    std::unique_ptr<visitor::TreeContext> context_;
    std::shared_ptr<settings::IFormatSettings> settings_;
    std::unique_ptr<PhpComposerBuilder> builder_;
    std::vector<std::unique_ptr<IFormattingComposer>> composers_;
    std::vector<int> rows_;
    IFormattingComposer* outer_ = nullptr;
};

class PhpComposerFactory {
public:
    PhpComposerFactory() = delete;
    /// A missing provider is an argument error naming "instance".
    static std::unique_ptr<ComposerChain>
    ConstructComposers(std::shared_ptr<settings::IFormatSettings> settings, visitor::TreeContext* context,
                       syntax::ISourceTokenProvider* tokens, syntax::Span selection,
                       ChainConfiguration configuration = ChainConfiguration::Full);
    static constexpr int RowCount = 26;
    /// The rows whose conditions hold for `settings`, built or not, outer end first.
    static std::vector<int> PlannedRows(settings::IFormatSettings& settings);
};

} // namespace quorvale::php::formatter
