#include "library/nodes/LibraryNodeFromContent.h"

#include "library/nodes/AliasedTypeNode.h"
#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryFunctionNode.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/nodes/PrimitiveTypeExtensionNode.h"
#include "nodes/NodeHelpers.h"
#include "text/Unicode.h"

#include <initializer_list>

namespace quorvale::php::library {

namespace {

using manual::model::Content;

bool IsAnyOf(std::u16string_view name, std::initializer_list<std::u16string_view> words) {
    for (std::u16string_view word : words)
        if (text::EqualsIgnoreAsciiCase(name, word))
            return true;
    return false;
}

// Names a content type may not take: the language's own type names.
bool IsReservedTypeName(std::u16string_view name) {
    return IsAnyOf(name, {u"self", u"static", u"parent", u"null", u"true", u"false", u"array", u"callable"});
}

std::u16string_view TextOf(const std::optional<std::u16string>& text) {
    return text ? std::u16string_view(*text) : std::u16string_view();
}

// A node of this library that another node of it refers to: both live and
// die with the library, so the reference does not own it.
std::shared_ptr<const nodes::ITypeNode> Unowned(const nodes::ITypeNode* type) {
    return std::shared_ptr<const nodes::ITypeNode>(std::shared_ptr<const void>(), type);
}

} // namespace

LibraryNodeFromContent::LibraryNodeFromContent(const Content& content, std::u16string name, std::u16string language,
                                               std::shared_ptr<const ILibraryNodeLocation> location,
                                               const nodes::tables::ITables* tables)
    : LibraryNode(std::move(name), std::move(language), std::move(location), tables) {
    Build(content, false);
}

LibraryNodeFromContent::LibraryNodeFromContent(const LibraryNodeContent& content, std::u16string name,
                                               std::u16string language,
                                               std::shared_ptr<const ILibraryNodeLocation> location,
                                               const nodes::tables::ITables* tables)
    : LibraryNode(std::move(name), std::move(language), std::move(location), tables) {
    configs_ = content.configs;
    components_ = content.Components;
    Build(content, false);
}

LibraryNodeFromContent::LibraryNodeFromContent(WithPseudoFunctions, const Content& content, std::u16string name,
                                               std::u16string language,
                                               std::shared_ptr<const ILibraryNodeLocation> location,
                                               const nodes::tables::ITables* tables)
    : LibraryNode(std::move(name), std::move(language), std::move(location), tables) {
    Build(content, true);
}

const std::shared_ptr<const LibraryNodeFromContent>& LibraryNodeFromContent::Empty() {
    static const std::shared_ptr<const LibraryNodeFromContent> empty =
        std::make_shared<const LibraryNodeFromContent>(Content{}, u"(empty)", u"en");
    return empty;
}

bool LibraryNodeFromContent::IsMagicConstant(const manual::model::ConstantOrProperty& constant) {
    return IsAnyOf(TextOf(constant.Name), {u"null", u"true", u"false"});
}

void LibraryNodeFromContent::Build(const Content& content, bool pseudoFunctions) {
    std::vector<const nodes::IFunctionNode*> functions;
    std::vector<const nodes::IConstantNode*> constants;
    std::vector<const nodes::ITypeNode*> types;
    if (content.Functions) {
        functions.reserve(content.Functions->size());
        for (const auto& function : *content.Functions)
            functions.push_back(New<LibraryFunctionNode>(function, this));
    }
    if (content.Constants) {
        constants.reserve(content.Constants->size());
        for (const auto& constant : *content.Constants) {
            if (IsMagicConstant(constant))
                constants.push_back(New<BuiltinConstantNode>(constant, this));
            else
                constants.push_back(New<LibraryConstantNode>(constant, this));
        }
    }
    if (content.Types) {
        types.reserve(content.Types->size());
        for (const auto& type : *content.Types)
            if (!IsReservedTypeName(TextOf(type.Name)))
                types.push_back(New<LibraryTypeNode>(type, this));
    }
    if (pseudoFunctions)
        for (const nodes::IFunctionNode* function : ManualNodes::GetFunctions(*this))
            functions.push_back(function);

    if (content.ClassAliases && !content.ClassAliases->empty()) {
        auto byName = nodes::NodeHelpers::ToDictionarySafe(types);
        for (const auto& entry : *content.ClassAliases) {
            syntax::QualifiedName alias = syntax::QualifiedName::Parse(TextOf(entry.Alias), true);
            syntax::QualifiedName target = syntax::QualifiedName::Parse(TextOf(entry.ClassName), true);
            if (auto found = byName.find(target); found != byName.end()) {
                if (alias.IsPrimitiveTypeName())
                    types.push_back(New<PrimitiveTypeExtensionNode>(Unowned(found->second)));
                types.push_back(New<AliasedTypeNode>(Unowned(found->second), std::move(alias)));
            } else if (!(target == alias)) {
                AddAlias(std::move(alias), std::move(target));
            }
        }
    }

    if (content.Services && !content.Services->empty()) {
        services_ = std::make_unique<ServiceMap>();
        for (const auto& service : *content.Services) {
            std::u16string key(TextOf(service.ServiceName));
            auto [entry, added] = services_->insert_or_assign(key, service);
            if (added)
                serviceNames_.push_back(std::move(key));
        }
    }

    SetFunctions(std::move(functions));
    SetTypes(std::move(types));
    SetConstants(std::move(constants));
    FreeStringTable();
}

const manual::model::specialized::ServiceDefinition*
LibraryNodeFromContent::FindService(std::u16string_view name) const {
    if (!services_)
        return nullptr;
    auto found = services_->find(std::u16string(name));
    return found == services_->end() ? nullptr : &found->second;
}

bool LibraryNodeFromContent::TryResolveServiceClass(std::u16string_view service,
                                                    syntax::QualifiedName& className) const {
    className = syntax::QualifiedName();
    if (!services_)
        return false;
    // Alias chains are short; three steps also end a chain that loops.
    std::u16string name(service);
    for (int step = 0; step < 3; ++step) {
        const auto* definition = FindService(name);
        if (!definition)
            return false;
        if (definition->ServiceClass) {
            className = syntax::QualifiedName::Parse(*definition->ServiceClass, true);
            return true;
        }
        if (!definition->ServiceAliasTarget)
            return false;
        name = *definition->ServiceAliasTarget;
    }
    return false;
}

bool LibraryNodeFromContent::TryResolveServiceDefinition(std::u16string_view service, syntax::QualifiedName& className,
                                                         std::optional<std::u16string>& aliasTarget) const {
    className = syntax::QualifiedName();
    aliasTarget.reset();
    const auto* definition = FindService(service);
    if (!definition)
        return false;
    className = syntax::QualifiedName::Parse(TextOf(definition->ServiceClass), true);
    aliasTarget = definition->ServiceAliasTarget;
    return true;
}

std::vector<std::u16string> LibraryNodeFromContent::Services() const {
    return services_ ? serviceNames_ : std::vector<std::u16string>();
}

std::vector<std::u16string> LibraryNodeFromContent::Configs() const {
    std::vector<std::u16string> keys;
    if (configs_) {
        keys.reserve(configs_->size());
        for (const auto& entry : configs_->Entries())
            keys.push_back(entry.first);
    }
    return keys;
}

bool LibraryNodeFromContent::TryGetConfigValue(std::u16string_view key, std::u16string& value) const {
    value.clear();
    if (!configs_)
        return false;
    const std::optional<std::u16string>* found = configs_->Find(key);
    if (!found || !*found)
        return false;
    value = **found;
    return true;
}

std::vector<BladeComponentMeta> LibraryNodeFromContent::ComponentsOf(BladeComponentType type) const {
    std::vector<BladeComponentMeta> result;
    if (components_)
        for (const BladeComponentMeta& component : *components_)
            if (component.Type == type)
                result.push_back(component);
    return result;
}

} // namespace quorvale::php::library
