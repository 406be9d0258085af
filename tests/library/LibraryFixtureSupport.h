// A library node read from a book written as JSON, with the semantic model's
// hooks installed, and the lookups the tests of library types share.
#pragma once

#include "LibraryNodesSupport.h"

#include "library/SemanticModelHooks.h"
#include "library/manual/model/ContentJsonContext.h"
#include "library/nodes/LibraryNodeFromContent.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::library::testing {

/// The library of a book's JSON text; a text that is no book throws.
inline std::shared_ptr<LibraryNodeFromContent> ReadLibrary(std::string json, std::u16string name) {
    InstallSemanticModelHooks();
    auto content = manual::model::ContentJsonContext::Default().Read(std::move(json));
    if (!content)
        throw std::runtime_error("the fixture is no book");
    return std::make_shared<LibraryNodeFromContent>(*content, std::move(name), u"en");
}

/// The library's type of that name; a missing one throws (the test fails).
inline const LibraryTypeNode& TypeOf(const LibraryNode& library, std::u16string_view name) {
    auto found = library.GetClass(syntax::QualifiedName::Parse(name, true));
    const auto* type = found ? dynamic_cast<const LibraryTypeNode*>(found.get()) : nullptr;
    if (!type)
        throw std::runtime_error("no library type " + U8(name));
    return *type;
}

/// The members' names, sorted.
template <class T>
std::vector<std::string> SortedNames(const nodes::NodeList<T>& members) {
    std::vector<std::string> names;
    for (const auto& member : members)
        names.push_back(U8(member->Name().View()));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorvale::php::library::testing
