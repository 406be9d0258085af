// One entry of a built-in declaration's documentation texts: a singly linked
// chain, newest first, so of two entries of one kind the later stored wins.
// Entries live in the arena of the library node that owns the declaration.
#pragma once

#include "text/CompressedString.h"
#include "text/SharedString.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

namespace quorvale::php::syntax::ast {
class NodeArena;
}

namespace quorvale::php::library {

class LibraryNodeText {
public:
    enum class TextKind : uint8_t { Summary = 0, Return = 1, Param = 2, SeeAlso = 3, Throws = 4 };

    virtual ~LibraryNodeText() = default;
    virtual text::SharedString Text() const = 0;
    virtual TextKind Kind() const = 0;
    virtual int32_t ParamIndex() const { return -1; }
    /// The exception type of a throws entry; missing for the other kinds.
    virtual text::SharedString ExceptionType() const { return {}; }

    const LibraryNodeText* Next() const noexcept { return next_; }

    // Each returns the new head; an empty or missing text (for throws: an
    // empty or missing exception type) returns the chain unchanged.
    static const LibraryNodeText* CreateSummary(syntax::ast::NodeArena& arena, text::SharedString text,
                                                const LibraryNodeText* chain, bool doNotCompress);
    static const LibraryNodeText* CreateReturn(syntax::ast::NodeArena& arena, text::SharedString text,
                                               const LibraryNodeText* chain, bool doNotCompress);
    static const LibraryNodeText* CreateSeeAlso(syntax::ast::NodeArena& arena, text::SharedString text,
                                                const LibraryNodeText* chain, bool doNotCompress);
    static const LibraryNodeText* CreateParam(syntax::ast::NodeArena& arena, text::SharedString text, int32_t index,
                                              const LibraryNodeText* chain, bool doNotCompress);
    static const LibraryNodeText* CreateThrows(syntax::ast::NodeArena& arena, text::SharedString exceptionType,
                                               text::SharedString text, const LibraryNodeText* chain,
                                               bool doNotCompress);
    /// Texts the program computes itself, asked on every read. A null getter
    /// fails with an argument error naming "getter".
    static const LibraryNodeText* SummaryTextFunc(syntax::ast::NodeArena& arena,
                                                  std::function<text::SharedString()> getter,
                                                  const LibraryNodeText* chain);
    static const LibraryNodeText* ReturnTextFunc(syntax::ast::NodeArena& arena,
                                                 std::function<text::SharedString()> getter,
                                                 const LibraryNodeText* chain);

    /// The text of the newest entry of the kind; missing when there is none.
    static text::SharedString ResolveSummary(const LibraryNodeText* chain);
    static text::SharedString ResolveReturnSummary(const LibraryNodeText* chain);
    static text::SharedString ResolveSeeAlso(const LibraryNodeText* chain);
    static text::SharedString ResolveParamSummary(const LibraryNodeText* chain, int32_t index);
    /// (exception type, text) of every throws entry, from the head.
    static std::vector<std::pair<text::SharedString, text::SharedString>> ResolveThrows(const LibraryNodeText* chain);

    /// An entry of `kind` exists (a summary may be present and empty only
    /// through a callback).
    static const LibraryNodeText* Find(const LibraryNodeText* chain, TextKind kind, int32_t index = -1);

protected:
    explicit LibraryNodeText(const LibraryNodeText* next) noexcept : next_(next) {}

private:
    const LibraryNodeText* next_;
};

/// A stored text: plain, or raw-deflate bytes decompressed on every read.
class CompressedLibraryNodeText : public LibraryNodeText {
public:
    CompressedLibraryNodeText(const LibraryNodeText* next, TextKind kind, text::SharedString text, bool doNotCompress,
                              int32_t paramIndex = -1, text::SharedString exceptionType = {});

    text::SharedString Text() const override;
    TextKind Kind() const override { return kind_; }
    int32_t ParamIndex() const override { return paramIndex_; }
    text::SharedString ExceptionType() const override { return exceptionType_; }
    bool IsCompressed() const noexcept { return std::holds_alternative<text::compression::CompressedString>(text_); }

private:
    std::variant<text::SharedString, text::compression::CompressedString> text_;
    text::SharedString exceptionType_;
    int32_t paramIndex_;
    TextKind kind_;
};

/// A text computed by a callback on every read.
class FuncLibraryNodeText final : public LibraryNodeText {
public:
    FuncLibraryNodeText(const LibraryNodeText* next, TextKind kind, std::function<text::SharedString()> getter);

    text::SharedString Text() const override { return getter_(); }
    TextKind Kind() const override { return kind_; }

private:
    std::function<text::SharedString()> getter_;
    TextKind kind_;
};

} // namespace quorvale::php::library
