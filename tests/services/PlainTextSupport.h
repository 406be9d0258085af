// A text that is its own projection, an even sample of a corpus folder, a
// project version and .editorconfig values, for the tests that place editor positions in plain PHP files.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "project/editorconfig/FileContext.h"
#include "text/Version.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::services::testing {

/// A plain PHP text: offsets are positions of the text itself.
class PlainText final : public projection::ITextProjection {
public:
    explicit PlainText(std::shared_ptr<const php::syntax::ILineBreaks> lines) : lines_(std::move(lines)) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return lines_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return lines_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return nullptr; }

private:
    std::shared_ptr<const php::syntax::ILineBreaks> lines_;
};

/// .editorconfig values by key.
class Conventions final : public editorconfig::IConventionContext {
public:
    explicit Conventions(std::map<std::u16string, std::u16string> values) : values_(std::move(values)) {}
    bool IsEmpty() override { return values_.empty(); }
    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override {
        auto found = values_.find(std::u16string(key));
        if (found == values_.end())
            return false;
        value = found->second;
        return true;
    }

private:
    std::map<std::u16string, std::u16string> values_;
};

/// A project of one PHP version, as the "php.version" setting makes it.
class VersionEnvironment final : public php::nodes::environments::IPhpEnvironment {
public:
    explicit VersionEnvironment(std::u16string_view version)
        : id_{u"PHP", {}, quorvale::text::Version::TryParse(version)} {}
    const php::nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    php::nodes::environments::PhpEnvironmentId id_;
};

/// `count` PHP files spread evenly over the sorted list of `root`'s files;
/// fewer when the folder holds fewer.
inline std::vector<std::string> EvenSample(const std::string& root, std::size_t count) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".php")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    if (paths.size() <= count)
        return paths;
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < count; ++i)
        sample.push_back(paths[i * paths.size() / count]);
    return sample;
}

} // namespace quorvale::languageserver::services::testing
