// The one-line header of a function or method as hovers, completion details
// and generated stubs show it, and the PHPDoc block written for it.
#pragma once

#include "types/TypeAliasRef.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TypeHintSources.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::nodes {

class TypeHintValue;

class FunctionHelpers {
public:
    FunctionHelpers() = delete;

    /// A width that keeps every header on one line.
    static constexpr int32_t SingleLine = std::numeric_limits<int32_t>::max();

    /// What `HeaderString` writes.
    struct HeaderOptions {
        bool IncludeKeyword = true;
        TypeHintSources ParameterTypes = TypeHintSources::TypeHint | TypeHintSources::PhpDoc;
        TypeHintSources ReturnTypes = TypeHintSources::TypeHint | TypeHintSources::PhpDoc;
        bool IncludeDefaultValues = true;
        /// Optional parameters in nested "[...]".
        bool BracketOptional = false;
        bool ShowStructure = true;
        /// The member-attribute bits whose modifiers are written; 0 writes none.
        uint16_t ModifierMask = 0;
        /// "public " for a public member whose modifiers are written.
        bool ShowPublic = false;
        /// "Type::" before the name of a member.
        bool TypePrefix = false;
        bool IncludeName = true;
        bool IncludeTemplateArguments = false;
        /// Past this width every parameter goes on a line of its own.
        int32_t MaxWidth = SingleLine;
        const syntax::NamingContext* Naming = nullptr;
        /// 0 names shortened through `Naming`, 1 simple names, 2 full names.
        int32_t NameStyle = 0;
        const typeref::ICallSiteContext* CallSite = nullptr;
    };

    static std::u16string HeaderString(const IFunctionNode& function, const HeaderOptions& options);

    /// Appends the parameter at `index` to `builder`; the number of
    /// characters appended. `typeSpec`, when given, is used instead of the
    /// function's declared type.
    static int32_t ParameterString(const IFunctionNode& function, std::u16string& builder, int32_t index,
                                   TypeHintSources typeFlags, bool includeDefaultValue, bool showStructure,
                                   const syntax::NamingContext* naming, int32_t nameStyle,
                                   const typeref::ICallSiteContext* callSite, const TypeHintValue* typeSpec = nullptr);

    /// Appends "<...>" with the template parameters as the call site binds
    /// them; nothing when none of them is bound.
    static void TemplateArgString(std::u16string& builder, typeref::TypeAliasRefs templates,
                                  const syntax::NamingContext* naming, const typeref::ICallSiteContext* callSite);

    /// Appends the lines of a PHPDoc block for the function: its summary,
    /// templates, parameters and return type.
    static void GenerateDocComment(const IFunctionNode& function, std::vector<std::u16string>& lines,
                                   std::u16string_view indent, const syntax::NamingContext* naming);

    /// Neither private nor final, and not a destructor.
    static bool IsOverrideable(const IFunctionNode* function);

private:
    /// `ParameterString` with the name and default value already fetched
    /// (null: asked from the function), so a header asks for each once.
    static int32_t AppendParameter(const IFunctionNode& function, std::u16string& builder, int32_t index,
                                   TypeHintSources typeFlags, bool includeDefaultValue, bool showStructure,
                                   const syntax::NamingContext* naming, int32_t nameStyle,
                                   const typeref::ICallSiteContext* callSite, const TypeHintValue* typeSpec,
                                   const text::SharedString* name, const text::SharedString* initValue);
};

} // namespace quorvale::php::nodes
