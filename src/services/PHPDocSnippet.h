// Generated doc comments: the block written above a declaration when "/**"
// is typed or asked for, shaped by the user's "php.docblock.*Snippet"
// settings, and the tag snippets that PHPDoc completion inserts.
#pragma once

#include "support/RawJson.h"
#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class Statement;
class TypeDecl;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::languageserver::utils {

/// One kind of generated block as the user shaped it. Without a setting a
/// block is enabled, on several lines, with no extra tags and the generated
/// summary.
struct PHPDocSnippetSetting {
    struct Tag {
        /// Without "@".
        std::u16string Name;
        /// None leaves the tag out.
        std::optional<std::u16string> Template;
    };

    bool Enabled = true;
    bool SingleLine = false;
    std::vector<Tag> Tags;
    /// Replaces the generated summary; empty writes no summary line.
    std::optional<std::u16string> Summary;

    /// `false` disables the kind, any other value that is no object leaves it
    /// as the defaults; an object's members "@tag" (a string template, or
    /// false or null to leave the tag out), "enable", "singleline" and
    /// "summary" are read ignoring case.
    static PHPDocSnippetSetting FromJson(const jsonrpc::RawJson& element, bool singleLineDefault);
};

/// The settings of each kind of block, as the server keeps them.
struct PHPDocSnippetSettings {
    std::optional<PHPDocSnippetSetting> Class;
    std::optional<PHPDocSnippetSetting> Property;
    std::optional<PHPDocSnippetSetting> Function;
    std::optional<PHPDocSnippetSetting> Variable;
    std::optional<PHPDocSnippetSetting> GetterSetter;
};

/// A block under construction, one line per entry. Its placeholders are kept
/// as (number, default) and written per output form: their defaults as
/// plain text, or as escaped tab-stop defaults of a snippet.
class SnippetContent {
public:
    explicit SnippetContent(std::u16string lineBreak = u"\r\n", std::u16string indentation = {});

    /// A tab stop with `text` as its default (none counts as ""), to be put
    /// into a line; numbered from 1 in the order they are made.
    std::u16string Placeholder(std::optional<std::u16string_view> text);
    int32_t PlaceholderCount() const noexcept { return static_cast<int32_t>(defaults_.size()); }

    /// Appends one line.
    void AddLine(std::u16string_view line);
    /// A setting's summary as it stands (empty: no line); without one a
    /// placeholder holding `text` (none: no line).
    void AddSummary(std::optional<std::u16string_view> text, const PHPDocSnippetSetting* setting);
    /// " * @tag text"; nothing without a tag or a text.
    void AddTag(std::u16string_view tag, const std::optional<std::u16string>& text);
    /// The generated tags, each replaced by the setting's template of the
    /// same name (none drops it), then the setting's other tags.
    void AddTags(const PHPDocSnippetSetting* setting,
                 const std::vector<std::pair<std::u16string, std::optional<std::u16string>>>& generated);

    bool Empty() const noexcept { return text_.empty(); }
    /// The block as plain text: placeholders by their defaults.
    std::u16string ToString(bool singleLine = false) const;
    /// The block as an editor snippet, the final stop after "*/"; "" when empty.
    std::u16string GetVsCodeSnippet(bool singleLine) const;

private:
    std::u16string Layout(std::u16string_view text, bool singleLine) const;

    std::u16string text_;
    std::u16string lineBreak_;
    std::u16string indentation_;
    std::vector<std::u16string> defaults_;
};

/// The declaration below a line and what its body returns, throws and yields.
class PHPDocDeclarationResolver {
public:
    /// The line's range, in offsets of the parsed text.
    PHPDocDeclarationResolver(int32_t position, int32_t length) : position_(position), length_(length) {}

    /// Walks the statements; false when nothing below the line is documentable.
    bool Resolve(std::span<php::syntax::ast::Statement* const> statements);

    php::syntax::ast::LangElement* Found() const noexcept { return found_; }
    const php::syntax::ast::TypeDecl* ContainingType() const noexcept { return containingType_; }
    /// Of the found routine's own body only (nested functions, closures and
    /// classes are other routines); none when nothing was collected.
    const std::optional<std::vector<php::syntax::ast::Expression*>>& Returns() const noexcept { return returns_; }
    const std::optional<std::vector<php::syntax::ast::Expression*>>& Throws() const noexcept { return throws_; }
    const std::optional<std::vector<php::syntax::ast::Expression*>>& Yields() const noexcept { return yields_; }

private:
    friend class DeclarationWalk;
    int32_t position_;
    int32_t length_;
    php::syntax::ast::LangElement* found_ = nullptr;
    const php::syntax::ast::TypeDecl* containingType_ = nullptr;
    std::optional<std::vector<php::syntax::ast::Expression*>> returns_, throws_, yields_;
};

class PHPDocSnippet {
public:
    PHPDocSnippet() = delete;

    /// A declaration this generator writes blocks for.
    static bool IsHandledElement(const php::syntax::ast::LangElement* element);

    /// What the block of a found declaration needs beyond the tree.
    struct BlockOptions {
        const php::nodes::project::IProject* Project = nullptr;
        const PHPDocSnippetSettings* Settings = nullptr;
        /// Class names in tags with a leading "\" ("fqn" import mode).
        bool FullyQualified = false;
        /// A summary of the declaration's text, when something offers one.
        std::function<std::optional<std::u16string>(php::syntax::Span declaration)> CodeSummary;
    };

    /// The block for the resolver's declaration, laid out with `lineBreak`
    /// and `indentation`; none when the kind's setting is disabled. Empty
    /// content (a declaration of no known kind) gives "".
    static std::optional<std::u16string> BuildBlock(const PHPDocDeclarationResolver& resolver,
                                                    const BlockOptions& options, bool snippet, std::u16string lineBreak,
                                                    std::u16string indentation);

    /// Writes a routine's block into `content`: "/**", the summary, param,
    /// throws and return tags merged with the setting, " */".
    static void BuildPHPDoc(SnippetContent& content, const php::syntax::ast::LangElement& routine,
                            const php::nodes::project::IProject* project, const PHPDocSnippetSetting* setting,
                            const PHPDocDeclarationResolver& resolver, std::optional<std::u16string> codeSummary,
                            bool fullyQualified);

    /// Where the block of the found declaration goes: its start, or its
    /// list's start for a property or class constant.
    static int32_t BlockAnchor(const php::syntax::ast::LangElement& found);
};

class PHPDocTagsHelper {
public:
    PHPDocTagsHelper() = delete;
    /// The author, copyright and source snippets (user name and year of the
    /// first use), else the tag catalogue's snippet.
    static bool TryGetTagSnippet(std::u16string_view tag, std::u16string& snippet);
};

} // namespace quorvale::languageserver::utils
