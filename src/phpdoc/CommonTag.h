// The base of every tag of a doc comment, and the list that owns the tags of
// one parse.
#pragma once

#include "syntax/IDocEntry.h"
#include "syntax/ast/NodeArena.h"
#include "text/SharedString.h"
#include "text/Span.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::doccomments {

class DocParser;

/// One tag («@param int $x the count»). The catalogue makes it, the doc parser
/// gives it its name and first span, calls `Parse` positioned just after the
/// name, and afterwards gives it the text that follows as its description.
/// Built by one thread, read-only once its doc block is published.
class CommonTag : public php::ast::docblock::IDocEntry {
public:
    CommonTag() = default;
    CommonTag(const CommonTag&) = delete;
    CommonTag& operator=(const CommonTag&) = delete;
    ~CommonTag() override = default;

    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) noexcept { span_ = span; }
    const IDocEntry* Next() const override { return next_; }
    const CommonTag* NextTag() const noexcept { return next_; }
    void SetNext(const CommonTag* next) noexcept { next_ = next; }

    /// Without "@"; the catalogue's spelling, or as written for unknown names.
    const text::SharedString& Name() const noexcept { return name_; }
    void SetName(text::SharedString name) noexcept { name_ = std::move(name); }
    /// The description (for typed tags what `Parse` left over).
    const text::SharedString& Text() const noexcept { return text_; }
    void SetText(text::SharedString text) noexcept { text_ = std::move(text); }

    /// "@" and the name; invalid without a name.
    syntax::Span NameSpan() const noexcept {
        return name_.IsEmpty() ? syntax::Span::Invalid() : syntax::Span(span_.Start(), name_.Length() + 1);
    }

    /// "@name text", or "@name" without text.
    std::u16string ToString() const override;
    /// Reads the tag's own arguments; the base reads nothing.
    virtual void Parse(DocParser& parser);

protected:
    std::u16string CommonForm() const;

private:
    const CommonTag* next_ = nullptr;
    text::SharedString name_;
    text::SharedString text_;
    syntax::Span span_{};
};

/// The tags of one parsed comment, in source order, with the syntax nodes that
/// they hold (method parameters and defaults, trace expressions). Freed flat,
/// so a comment with very many tags never recurses.
class DocTagList {
public:
    DocTagList() = default;
    DocTagList(const DocTagList&) = delete;
    DocTagList& operator=(const DocTagList&) = delete;

    const CommonTag* First() const noexcept { return tags_.empty() ? nullptr : tags_.front().get(); }
    std::size_t Count() const noexcept { return tags_.size(); }
    const CommonTag& operator[](std::size_t i) const noexcept { return *tags_[i]; }
    syntax::ast::NodeArena& Nodes() noexcept { return nodes_; }

    /// Appends a tag and links it after the previous one.
    CommonTag& Add(std::unique_ptr<CommonTag> tag);

private:
    syntax::ast::NodeArena nodes_;
    std::vector<std::unique_ptr<CommonTag>> tags_;
};

} // namespace quorvale::php::doccomments
