// "quorvale:implementgettersetter": adds getters and setters for properties
// of a type, leaving out the accessors the type declares already.
#pragma once

#include "nodes/StringExtension.h"
#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"
#include "text/SharedSlot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class FieldDecl;
class FormalParam;
class TypeDecl;
class TypeRef;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::ast::docblock {
class IDocBlock;
}
namespace quorvale::languageserver::utils {
struct PHPDocSnippetSetting;
}

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class ImplementGetterSetter final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:implementgettersetter";
    std::u16string_view Command() const noexcept override { return Name; }
    using NamingConvention = ::php::kestrune::language::nodes::StringExtension::NamingConvention;

    /// One property that may get accessors.
    struct FieldDesc {
        const syntax::ast::TypeDecl* ContainingType = nullptr;
        const syntax::ast::TypeRef* TypeHint = nullptr;
        const php::ast::docblock::IDocBlock* DocBlock = nullptr;
        bool IsStatic = false;
        /// Without "$".
        std::u16string Name;

        /// A property of a type's property list; none outside a type.
        static std::optional<FieldDesc> From(const syntax::ast::FieldDecl* field);
        /// A promoted constructor parameter; none outside a type.
        static std::optional<FieldDesc> From(const syntax::ast::FormalParam* parameter);
    };

    /// What one run generates.
    struct Templates {
        std::u16string Getter = u"return {PROPERTY};";
        std::u16string Setter = u"{PROPERTY} = ${NAME};\nreturn {THIS};";
        NamingConvention Naming = NamingConvention::camelCase;
        /// None: doc blocks as the defaults shape them.
        const ::quorvale::languageserver::utils::PHPDocSnippetSetting* DocBlock = nullptr;
        /// The language level allows `: self` (7.0 or later, or unknown).
        bool SelfReturnType = true;
        /// The type's text, where the type hints are read.
        std::u16string_view Source;
    };

    /// The commands for `fields` (in `unit`, open as `uri`), with the
    /// arguments [Get, Set or GetSet, type id, property names]: for one
    /// field the pair, the getter and the setter; for several, per type.
    /// An accessor the type declares (names ignoring case) is left out, and a
    /// command with nothing left is not offered. Offering remembers the
    /// fields.
    std::vector<::quorvale::languageserver::protocol::Command> Create(std::shared_ptr<PhpSourceUnit> unit,
                                                                      std::u16string_view uri,
                                                                      std::vector<FieldDesc> fields,
                                                                      NamingConvention naming);

    /// The lines of the accessors of `fields` (`what`: 1 getters, 2 setters,
    /// 3 both), each a tab, the line and `newLine`, blocks parted by an
    /// empty line; accessors the types declare are left out.
    static std::u16string GenerateCode(const std::vector<FieldDesc>& fields, int32_t what, const Templates& templates,
                                       std::u16string_view newLine);

    /// Arguments [Get, Set or GetSet, type id, property names joined by ","].
    /// Nothing remembered, an id of a type the offer did not name, or a
    /// document parsed anew since the offer: the warning "Command '…' failed.
    /// It has been called in an unexpected order.". Syntax errors: "Fix the syntax errors first.". No property
    /// selected or nothing left to add fails. Otherwise one
    /// "workspace/applyEdit" before the type's closing brace, and the offer
    /// is spent. The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

private:
    struct Offer {
        std::shared_ptr<PhpSourceUnit> Unit;
        std::u16string Uri;
        std::vector<FieldDesc> Fields;
    };
    text::SharedSlot<Offer> offer_{nullptr};
};

} // namespace quorvale::php::languageserver
