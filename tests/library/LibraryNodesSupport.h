// Builds a library node from a book's content the way the library does:
// functions, constants (null, true and false as magic constants) and types
// (reserved names skipped), then the arrays are assigned and the building
// phase ends.
#pragma once

#include "library/manual/model/Content.h"
#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryFunctionNode.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/LibraryTypeNode.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::library::testing {

inline std::string U8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Compares without regard to ASCII case, so "NULL" and "True" match the lower-case words. An empty
// name matches none of the words used below.
inline bool IsAnyOf(std::u16string_view name, std::initializer_list<std::u16string_view> words) {
    for (std::u16string_view word : words)
        if (text::EqualsIgnoreAsciiCase(name, word))
            return true;
    return false;
}

/// Leaves the building phase open when `finish` is false.
inline std::shared_ptr<LibraryNode> BuildLibrary(const manual::model::Content& content, std::u16string language = u"en",
                                                 bool finish = true, std::u16string name = u"test",
                                                 std::shared_ptr<const ILibraryNodeLocation> location = nullptr) {
    // The parameter name is moved from here and must not be read afterwards; the loops below
    // declare a name of their own that hides it.
    auto library = std::make_shared<LibraryNode>(std::move(name), std::move(language), std::move(location));
    // These lists collect the raw pointers that New returns, and nothing here deletes them. Each
    // node also gets library.get(), a plain pointer back that doesn't keep the library alive.
    std::vector<const nodes::IFunctionNode*> functions;
    std::vector<const nodes::IConstantNode*> constants;
    std::vector<const nodes::ITypeNode*> types;
    // A section missing from the content leaves its list empty, and the empty list is still
    // assigned at the end.
    if (content.Functions)
        for (const auto& function : *content.Functions)
            functions.push_back(library->New<LibraryFunctionNode>(function, library.get()));
    if (content.Constants)
        for (const auto& constant : *content.Constants) {
            // The name is optional. A constant without one gets an empty view, matches no magic
            // word and becomes a LibraryConstantNode.
            std::u16string_view name = constant.Name ? std::u16string_view(*constant.Name) : u"";
            if (IsAnyOf(name, {u"null", u"true", u"false"}))
                constants.push_back(library->New<BuiltinConstantNode>(constant, library.get()));
            else
                constants.push_back(library->New<LibraryConstantNode>(constant, library.get()));
        }
    if (content.Types)
        for (const auto& type : *content.Types) {
            std::u16string_view name = type.Name ? std::u16string_view(*type.Name) : u"";
            // Checked before New, so a reserved type, in any case such as "Self", leaves no node
            // behind. Constants named null, true or false differ: they are kept, only with another
            // node class.
            if (IsAnyOf(name, {u"self", u"static", u"parent", u"null", u"true", u"false", u"array", u"callable"}))
                continue;
            types.push_back(library->New<LibraryTypeNode>(type, library.get()));
        }
    library->SetFunctions(std::move(functions));
    library->SetConstants(std::move(constants));
    library->SetTypes(std::move(types));
    // Comes after the last New and Set call, since it closes the phase in which they belong.
    if (finish)
        library->FreeStringTable();
    return library;
}

// Makes a text with a single entry, under the language en.
inline manual::model::LocalizedString English(std::u16string text) {
    manual::model::LocalizedString texts;
    texts.Entries.emplace_back(u"en", std::move(text));
    return texts;
}

// An argument left out stays an unset optional, which differs from an empty string. The type and
// the hint are separate fields: Param(u"p", u"int") sets Type and leaves TypeHint unset.
inline manual::model::FunctionParameter Param(std::u16string name, std::optional<std::u16string> type = {},
                                              std::optional<std::u16string> initial = {}, bool byRef = false,
                                              bool variadic = false, std::optional<std::u16string> hint = {}) {
    manual::model::FunctionParameter parameter;
    parameter.Name = std::move(name);
    parameter.Type = std::move(type);
    parameter.InitialValue = std::move(initial);
    parameter.IsByRef = byRef;
    parameter.IsVariadic = variadic;
    parameter.TypeHint = std::move(hint);
    return parameter;
}

inline manual::model::Function Func(std::u16string name, std::vector<manual::model::FunctionParameter> parameters = {},
                                    std::optional<std::u16string> returnType = {}) {
    manual::model::Function function;
    function.Name = std::move(name);
    // An empty list leaves Parameters unset, so Func(u"a") yields a function with no parameter
    // list at all, not one with an empty list.
    if (!parameters.empty())
        function.Parameters = std::move(parameters);
    function.ReturnType = std::move(returnType);
    return function;
}

} // namespace quorvale::php::library::testing
