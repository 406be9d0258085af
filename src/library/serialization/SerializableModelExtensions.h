// Source declarations as entries of the manual model, the form package stubs
// are stored in: types with their members, functions and constants.
#pragma once

#include "library/manual/model/ConstantOrProperty.h"
#include "library/manual/model/Function.h"
#include "library/manual/model/LocalizedString.h"
#include "library/manual/model/Type.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "types/TypeAliasRef.h"
#include "types/nodes/NodeInterfaces.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class BaseAstNode;
class BaseFunctionNode;
class ConstantNode;
class TypeNode;
} // namespace quorvale::php::nodes

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::library::serialization {

struct SerializableModelExtensions : library::SerializableModelExtensions {
    /// What a stub keeps of a method entry; the project's serializer passes
    /// its own trim step here.
    using FunctionCleanup = manual::model::Function (*)(manual::model::Function);

    /// None for a blank text and for "{@inheritDoc}"; otherwise the trimmed
    /// text under `language`.
    static std::optional<manual::model::LocalizedString> AsLocalizedString(std::u16string_view text,
                                                                           std::u16string_view language = u"en");
    /// The template parameter names; none when there are none.
    static std::optional<std::vector<std::u16string>> GetTypeArgumentsName(nodes::typeref::TypeAliasRefs entries);
    /// The implemented (for an interface: extended) types as written at the declaration.
    static std::optional<std::vector<std::u16string>> GetTypeInterfacesName(const nodes::TypeNode& type);
    /// The mixin classes of the type in the project's class graph, bound ones
    /// with their type arguments ("Builder<User>"); none without any.
    static std::optional<std::vector<std::u16string>> GetTypeMixinsName(const nodes::TypeNode& type,
                                                                        const nodes::project::IProject* project);
    /// The file path relative to its project's folder, "#" and the node's
    /// line; none for a file outside the folder or without a project.
    static std::optional<std::u16string> GetRelativeUri(const nodes::BaseAstNode& node);
    /// Puts `prefix` and "/" before every member address that is not empty
    /// and not a "#" anchor.
    static void PrefixModelUri(manual::model::Type& type, std::u16string_view prefix);
    /// The parameters of a routine with their documented types and
    /// summaries; none without parameters.
    static std::optional<std::vector<manual::model::FunctionParameter>>
    GetFunctionParametersModel(const nodes::IFunctionNode& function);

    static manual::model::Function Serialize(const nodes::IFunctionNode& function);
    static manual::model::ConstantOrProperty Serialize(const nodes::ConstantNode& constant);
    static manual::model::ConstantOrProperty Serialize(const nodes::IFieldNode& field);
    /// The type with its declared and documented members; methods go
    /// through `cleanup` when one is given.
    static manual::model::Type Serialize(const nodes::TypeNode& type, FunctionCleanup cleanup = nullptr);
};

} // namespace quorvale::php::library::serialization
