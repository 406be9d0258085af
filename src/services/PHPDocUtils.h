// Doc-comment text for the editor: its free text as Markdown, declared types
// written as PHPDoc type names, and questions about a parsed doc block.
#pragma once

#include "syntax/IDocBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::languageserver::utils {

class PHPDocUtils {
public:
    PHPDocUtils() = delete;

    /// The doc text with its markup (HTML tags, inline code, code blocks,
    /// links) written as Markdown; a blank text gives "". A link keeps its
    /// target only when `IsSafeLinkTarget` allows it, else shows its text.
    static std::u16string DocCommentTextToMarkdown(std::u16string_view text);
    /// An http, https, file or phpmanual URI, or a relative one: what a hover
    /// may let the editor open. Anything else (a command, a script) is not.
    static bool IsSafeLinkTarget(std::u16string_view target);
    /// The scheme of a URI ("http" of "http://x"); empty for a relative one.
    static std::u16string_view UriScheme(std::u16string_view uri);

    /// The declared type as PHPDoc type text: classes shortened through
    /// `naming`, or with a leading "\" when `fullyQualified` in a namespace;
    /// "|null" after a `nullable` type that does not name null already;
    /// empty for a type without a PHPDoc form.
    static std::u16string ToPHPDocTypeName(const php::syntax::ast::TypeRef* typeRef, bool nullable,
                                           const php::syntax::NamingContext* naming, bool fullyQualified);

    /// The offset lies in the type of a typed tag (both ends included) or in
    /// the imported type of a type-import tag.
    static bool IsInTypeName(const php::ast::docblock::IDocBlock* docBlock, int32_t offset);

    /// The block's first tag of class `T`, or null.
    template <class T>
    static const T* FirstOfType(const php::ast::docblock::IDocBlock* docBlock) {
        if (!docBlock)
            return nullptr;
        for (const php::ast::docblock::IDocEntry* entry = docBlock->GetEntries(); entry; entry = entry->Next())
            if (const T* tag = dynamic_cast<const T*>(entry))
                return tag;
        return nullptr;
    }
};

} // namespace quorvale::languageserver::utils
