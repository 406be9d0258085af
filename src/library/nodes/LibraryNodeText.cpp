#include "library/nodes/LibraryNodeText.h"

#include "syntax/ast/NodeArena.h"
#include "text/Exceptions.h"

namespace quorvale::php::library {

using text::SharedString;

CompressedLibraryNodeText::CompressedLibraryNodeText(const LibraryNodeText* next, TextKind kind, SharedString text,
                                                     bool doNotCompress, int32_t paramIndex, SharedString exceptionType)
    : LibraryNodeText(next), exceptionType_(std::move(exceptionType)), paramIndex_(paramIndex), kind_(kind) {
    if (doNotCompress) {
        text_ = std::move(text);
        return;
    }
    text::compression::CompressedString compressed = text::compression::CompressedString::Create(text.ToU16String());
    if (compressed.IsCompressed())
        text_ = std::move(compressed);
    else
        text_ = std::move(text);
}

SharedString CompressedLibraryNodeText::Text() const {
    if (const auto* plain = std::get_if<SharedString>(&text_))
        return plain->IsNull() ? SharedString::EmptyString() : *plain;
    return SharedString::Make(std::get<text::compression::CompressedString>(text_).ToString());
}

FuncLibraryNodeText::FuncLibraryNodeText(const LibraryNodeText* next, TextKind kind,
                                         std::function<SharedString()> getter)
    : LibraryNodeText(next), getter_(std::move(getter)), kind_(kind) {
    if (!getter_)
        throw ArgumentNullException("getter");
}

namespace {

const LibraryNodeText* Push(syntax::ast::NodeArena& arena, LibraryNodeText::TextKind kind, SharedString text,
                            const LibraryNodeText* chain, bool doNotCompress, int32_t index = -1,
                            SharedString exceptionType = {}) {
    if (text.IsEmpty())
        return chain;
    return arena.New<CompressedLibraryNodeText>(chain, kind, std::move(text), doNotCompress, index,
                                                std::move(exceptionType));
}

} // namespace

const LibraryNodeText* LibraryNodeText::CreateSummary(syntax::ast::NodeArena& arena, SharedString text,
                                                      const LibraryNodeText* chain, bool doNotCompress) {
    return Push(arena, TextKind::Summary, std::move(text), chain, doNotCompress);
}

const LibraryNodeText* LibraryNodeText::CreateReturn(syntax::ast::NodeArena& arena, SharedString text,
                                                     const LibraryNodeText* chain, bool doNotCompress) {
    return Push(arena, TextKind::Return, std::move(text), chain, doNotCompress);
}

const LibraryNodeText* LibraryNodeText::CreateSeeAlso(syntax::ast::NodeArena& arena, SharedString text,
                                                      const LibraryNodeText* chain, bool doNotCompress) {
    return Push(arena, TextKind::SeeAlso, std::move(text), chain, doNotCompress);
}

const LibraryNodeText* LibraryNodeText::CreateParam(syntax::ast::NodeArena& arena, SharedString text, int32_t index,
                                                    const LibraryNodeText* chain, bool doNotCompress) {
    return Push(arena, TextKind::Param, std::move(text), chain, doNotCompress, index);
}

const LibraryNodeText* LibraryNodeText::CreateThrows(syntax::ast::NodeArena& arena, SharedString exceptionType,
                                                     SharedString text, const LibraryNodeText* chain,
                                                     bool doNotCompress) {
    if (exceptionType.IsEmpty())
        return chain;
    // A throws entry without description still names its exception.
    if (text.IsEmpty())
        return arena.New<CompressedLibraryNodeText>(chain, TextKind::Throws, SharedString::EmptyString(), true, -1,
                                                    std::move(exceptionType));
    return Push(arena, TextKind::Throws, std::move(text), chain, doNotCompress, -1, std::move(exceptionType));
}

const LibraryNodeText* LibraryNodeText::SummaryTextFunc(syntax::ast::NodeArena& arena,
                                                        std::function<SharedString()> getter,
                                                        const LibraryNodeText* chain) {
    if (!getter)
        throw ArgumentNullException("getter");
    return arena.New<FuncLibraryNodeText>(chain, TextKind::Summary, std::move(getter));
}

const LibraryNodeText* LibraryNodeText::ReturnTextFunc(syntax::ast::NodeArena& arena,
                                                       std::function<SharedString()> getter,
                                                       const LibraryNodeText* chain) {
    if (!getter)
        throw ArgumentNullException("getter");
    return arena.New<FuncLibraryNodeText>(chain, TextKind::Return, std::move(getter));
}

const LibraryNodeText* LibraryNodeText::Find(const LibraryNodeText* chain, TextKind kind, int32_t index) {
    for (const LibraryNodeText* entry = chain; entry; entry = entry->Next())
        if (entry->Kind() == kind && (kind != TextKind::Param || entry->ParamIndex() == index))
            return entry;
    return nullptr;
}

SharedString LibraryNodeText::ResolveSummary(const LibraryNodeText* chain) {
    const LibraryNodeText* entry = Find(chain, TextKind::Summary);
    return entry ? entry->Text() : SharedString();
}

SharedString LibraryNodeText::ResolveReturnSummary(const LibraryNodeText* chain) {
    const LibraryNodeText* entry = Find(chain, TextKind::Return);
    return entry ? entry->Text() : SharedString();
}

SharedString LibraryNodeText::ResolveSeeAlso(const LibraryNodeText* chain) {
    const LibraryNodeText* entry = Find(chain, TextKind::SeeAlso);
    return entry ? entry->Text() : SharedString();
}

SharedString LibraryNodeText::ResolveParamSummary(const LibraryNodeText* chain, int32_t index) {
    const LibraryNodeText* entry = Find(chain, TextKind::Param, index);
    return entry ? entry->Text() : SharedString();
}

std::vector<std::pair<SharedString, SharedString>> LibraryNodeText::ResolveThrows(const LibraryNodeText* chain) {
    std::vector<std::pair<SharedString, SharedString>> result;
    for (const LibraryNodeText* entry = chain; entry; entry = entry->Next())
        if (entry->Kind() == TextKind::Throws)
            result.emplace_back(entry->ExceptionType(), entry->Text());
    return result;
}

} // namespace quorvale::php::library
