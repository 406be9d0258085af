// "quorvale:implementctor": adds a constructor to the class, anonymous class
// or trait it was offered for, without parameters or taking and assigning
// the type's properties.
#pragma once

#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"
#include "text/SharedSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class TypeDecl;
}
namespace quorvale::languageserver::utils {
struct PHPDocSnippetSetting;
}

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class ImplementCtor final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:implementctor";
    std::u16string_view Command() const noexcept override { return Name; }

    /// Classes, anonymous classes and traits: PHP refuses a constructor in an
    /// enum and a body in an interface.
    static bool CanHaveConstructor(const syntax::ast::TypeDecl* type) noexcept;
    /// The type's name as declared (an anonymous class's generated one), "$"
    /// and the declaration's start offset.
    static std::u16string BuildId(const syntax::ast::TypeDecl& type);
    /// Splits an id at its first "$"; false without one or when the offset
    /// is no decimal number.
    static bool ParseId(std::u16string_view id, std::u16string& name, int32_t& start);

    /// "Add __construct ..." and, when the type declares a property that is
    /// not static, "Add __construct from properties ...", with the arguments
    /// [feature, id]; remembers the type (in `unit`, open as `uri`). Nothing
    /// for no type, one that cannot have a constructor or one that has one.
    std::vector<::quorvale::languageserver::protocol::Command>
    Create(std::shared_ptr<PhpSourceUnit> unit, std::u16string_view uri, const syntax::ast::TypeDecl* type);

    /// The constructor's doc comment and declaration, each line indented by
    /// `indentation` and ended by `newLine` (trailing blanks removed).
    /// `source` is the parsed text the type hints are read from.
    static std::u16string GenerateCode(const syntax::ast::TypeDecl& type, bool fromProperties,
                                       std::u16string_view source, std::u16string_view newLine,
                                       std::u16string_view indentation,
                                       const ::quorvale::languageserver::utils::PHPDocSnippetSetting* setting);

    /// Arguments [feature, id]. Nothing remembered, another id, or a document
    /// parsed anew since the offer: the warning "Command '…' failed. It has
    /// been called in an unexpected order." and no edit. Syntax errors: the
    /// message "Fix the syntax errors first.". Otherwise one
    /// "workspace/applyEdit" before the type's closing brace, and the offer
    /// is spent. The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

private:
    /// The latest offer; the unit keeps the declaration's tree alive.
    struct Offer {
        std::shared_ptr<PhpSourceUnit> Unit;
        std::u16string Uri;
        const syntax::ast::TypeDecl* Type = nullptr;
        std::u16string Id;
    };
    text::SharedSlot<Offer> offer_{nullptr};
};

} // namespace quorvale::php::languageserver
