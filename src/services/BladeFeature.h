// Completion, hover and go-to-definition in the markup of a Blade template,
// where PHP has nothing to say: directives after "@", component tags
// ("<x-" and "<livewire:"), their attributes, the "wire:" attributes of
// Livewire and the values of "wire:" attributes. It also finds the other
// side of a component (a Livewire view's class and back).
#pragma once

#include "blade/HtmlToken.h"
#include "nodes/projection/ITextProjection.h"
#include "protocol/CompletionItem.h"
#include "protocol/Location.h"
#include "protocol/MarkedString.h"
#include "protocol/Position.h"
#include "protocol/Range.h"
#include "services/BladeComponentMeta.h"
#include "services/IBladeComponentsProvider.h"
#include "services/IBladeDirectivesProvider.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::languageserver::utils {

/// Stateless; every enumeration is consumed within one call. Threading: any
/// thread, as long as the providers it is given may be read there.
class BladeFeature {
public:
    /// The template asked about: its path and its projection (template text
    /// as source snapshot, PHP pieces as artifacts).
    struct Document {
        std::u16string_view FilePath;
        const projection::ITextProjection* Projection = nullptr;
    };

    /// What the template's project offers: the providers in the order they
    /// are asked, and whether Livewire is present (read from the project's
    /// tables when not set).
    struct Sources {
        const php::nodes::project::IProject* Project = nullptr;
        std::vector<const IBladeComponentsProvider*> Components;
        std::vector<const IBladeDirectivesProvider*> Directives;
        std::optional<bool> Livewire;
        /// Keeps the framework objects behind the providers alive.
        std::shared_ptr<const void> Held;
    };

    /// Receives the Blade completion list and the template span it replaces.
    class ICompletionTarget {
    public:
        virtual ~ICompletionTarget() = default;
        virtual void ResolveBladeCompletionItems(php::syntax::Span span,
                                                 std::vector<protocol::CompletionItem> items) = 0;
    };

    /// What hover and definition learn at a caret.
    struct Definition {
        /// The template range of what was resolved.
        std::optional<protocol::Range> Range;
        /// Plain text, or a "phpx" code string for the value of a "wire:" attribute.
        std::optional<protocol::MarkedString> Title;
        /// Markdown.
        std::u16string Detail;
        std::vector<protocol::Location> Locations;
    };

    /// The caret's HTML context: the tag and attribute it stands in and the
    /// token under it.
    struct TagToken {
        std::u16string TagName;
        std::u16string AttributeName;
        php::blade::HtmlToken Token;
        std::u16string TokenText;
    };

    /// `directives` are asked before the project's frameworks (the server's
    /// stand-in for the framework model).
    explicit BladeFeature(std::vector<std::shared_ptr<const IBladeDirectivesProvider>> directives = {});

    /// The providers of `project`: this feature's directives first, then every
    /// framework object of the project that implements a provider interface.
    Sources SourcesOf(const php::nodes::project::IProject* project) const;

    /// Fills `target` when the caret is in markup and Blade has items there.
    bool TryResolveCompletion(ICompletionTarget& target, const Document& document, const Sources& sources,
                              protocol::Position position) const;
    /// Hover and definition: true when something at the caret was resolved.
    bool TryResolveDefinition(const Document& document, const Sources& sources, protocol::Position position,
                              Definition& definition) const;

    /// The other components that share the identity of the component the
    /// file defines (a Livewire view and its class); empty when the file
    /// defines none.
    static BladeComponentList SelectOtherComponentsWithTheSameId(const Sources& sources, std::u16string_view filePath);
    static BladeComponentList SelectOtherComponentsWithTheSameId(const php::nodes::project::IProject* project,
                                                                 std::u16string_view filePath);

    // ---- the steps, open to tests ----------------------------------------

    /// The caret's template offset when the document is a Blade template and
    /// the caret is in markup, not in projected PHP. A negative line or
    /// character, or a projection without its template text, is no markup.
    static bool IsInBladeHtml(const Document& document, protocol::Position position, int32_t& offset);
    /// The caret stands in PHP when the character before it is code copied
    /// into the projection: the caret right after a directive's name, before
    /// its argument, is markup, the caret at the end of a piece's code is PHP.
    static bool IsInPhpPiece(const projection::ITextProjection& projection, int32_t offset);
    /// The directive name around `offset` within `range`: letters back from
    /// the offset to an "@" (not an escaped "@@"), then forward to the range
    /// end; false when anything else comes first.
    static bool IsAfterBladeKeyword(std::u16string_view text, php::syntax::Span range, int32_t offset,
                                    php::syntax::Span& name);
    /// The markup token under the caret with its tag and attribute names.
    static bool TryResolveInTagToken(const projection::ITextProjection& projection, int32_t offset, TagToken& found);
    /// Livewire's component class is known to the project's tables.
    static bool HasLivewire(const php::nodes::project::IProject* project);

private:
    std::vector<std::shared_ptr<const IBladeDirectivesProvider>> directives_;
};

} // namespace quorvale::languageserver::utils
