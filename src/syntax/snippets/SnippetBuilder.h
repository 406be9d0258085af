// Writes editor snippet text: literal text, numbered placeholders, the final tab stop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale::text::snippets {

/// Literal text and default texts are escaped for the snippet grammar ("\",
/// "$" and "}" get a backslash), so any text reads back unchanged. Used by
/// one thread; after `Dispose` every operation is an invalid-operation error
/// naming "SnippetBuilder".
class SnippetBuilder {
public:
    explicit SnippetBuilder(std::u16string linePrefix = {});
    ~SnippetBuilder();
    SnippetBuilder(const SnippetBuilder&) = delete;
    SnippetBuilder& operator=(const SnippetBuilder&) = delete;

    void Add(std::u16string_view text);
    /// "$n" for an empty default, else "${n:default}"; returns n.
    int32_t AddPlaceholder(std::u16string_view defaultText);
    /// Replaces every occurrence of `text` written so far with one placeholder
    /// ("$n" without a default); returns n.
    int32_t ReplaceWithPlaceholder(std::u16string_view text, const std::u16string* defaultText);
    /// "$0"; a second call fails with "$0 already inserted".
    void AddTabStop();
    /// The text, with "$0" appended when no final tab stop was added.
    std::u16string Build() const;
    /// Gives the text buffer back to its pool; later use fails.
    void Dispose();
    /// Back to the fresh state, for pooling.
    void Reset();

    /// `text` with "\", "$" and "}" escaped.
    static std::u16string Escape(std::u16string_view text);

private:
    void CheckNotDisposed() const;

    std::unique_ptr<std::u16string> text_;
    std::u16string linePrefix_;
    int32_t placeholderCounter_ = 0;
    int32_t finalTabStop_ = -1;
};

} // namespace quorvale::text::snippets
