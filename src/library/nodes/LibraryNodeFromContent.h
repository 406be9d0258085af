// A library node built from a manual book's content or from package stubs,
// answering also what a stub's framework sections hold: container services,
// configuration values and Blade components.
#pragma once

#include "library/manual/model/Content.h"
#include "library/nodes/IgnoreCaseText.h"
#include "library/nodes/LibraryNode.h"
#include "library/stubs/BladeComponentMeta.h"
#include "library/stubs/LibraryNodeContent.h"
#include "library/stubs/StubTextMap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {

class LibraryNodeFromContent : public LibraryNode {
public:
    /// Builds the node and ends its building phase; the global variables may
    /// still be assigned before the node is handed out.
    LibraryNodeFromContent(const manual::model::Content& content, std::u16string name, std::u16string language,
                           std::shared_ptr<const ILibraryNodeLocation> location = nullptr,
                           const nodes::tables::ITables* tables = nullptr);
    /// A package stub: its configuration values and Blade components are kept too.
    LibraryNodeFromContent(const LibraryNodeContent& content, std::u16string name, std::u16string language,
                           std::shared_ptr<const ILibraryNodeLocation> location = nullptr,
                           const nodes::tables::ITables* tables = nullptr);

    /// The library without declarations, "(empty)", made on first use.
    static const std::shared_ptr<const LibraryNodeFromContent>& Empty();

    /// null, true and false (ASCII letters in any case) are the language's
    /// own constants.
    static bool IsMagicConstant(const manual::model::ConstantOrProperty& constant);

    /// The class of a service, following at most two alias targets.
    bool TryResolveServiceClass(std::u16string_view service, syntax::QualifiedName& className) const;
    /// The class (the empty name when the definition has none) and alias
    /// target of the service's definition.
    bool TryResolveServiceDefinition(std::u16string_view service, syntax::QualifiedName& className,
                                     std::optional<std::u16string>& aliasTarget) const;
    std::vector<std::u16string> Services() const;
    std::vector<std::u16string> Configs() const;
    std::vector<std::u16string> Paths() const { return {}; }
    /// The text of a configuration value; false for an unknown key or a
    /// value that is not a string.
    bool TryGetConfigValue(std::u16string_view key, std::u16string& value) const;

    std::vector<BladeComponentMeta> Views() const { return ComponentsOf(BladeComponentType::View); }
    std::vector<BladeComponentMeta> Components() const { return ComponentsOf(BladeComponentType::ViewComponent); }
    std::vector<BladeComponentMeta> LivewireViews() const { return ComponentsOf(BladeComponentType::LivewireView); }

protected:
    /// The manual's core library: the language constructs that look like
    /// functions are added to the book's functions.
    struct WithPseudoFunctions {};
    LibraryNodeFromContent(WithPseudoFunctions, const manual::model::Content& content, std::u16string name,
                           std::u16string language, std::shared_ptr<const ILibraryNodeLocation> location,
                           const nodes::tables::ITables* tables);

private:
    using ServiceMap = std::unordered_map<std::u16string, manual::model::specialized::ServiceDefinition, IgnoreCaseHash,
                                          IgnoreCaseEqual>;

    void Build(const manual::model::Content& content, bool pseudoFunctions);
    std::vector<BladeComponentMeta> ComponentsOf(BladeComponentType type) const;
    const manual::model::specialized::ServiceDefinition* FindService(std::u16string_view name) const;

    std::unique_ptr<ServiceMap> services_;
    // The service names in the order first met.
    std::vector<std::u16string> serviceNames_;
    std::optional<StubTextMap> configs_;
    std::optional<std::vector<BladeComponentMeta>> components_;
};

} // namespace quorvale::php::library
