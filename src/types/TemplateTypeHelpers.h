// The PHPDoc type aliases and template parameters visible at a syntax element.
#pragma once

#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}
namespace quorvale::php::doccomments {
class TypeAliasTag;
}

namespace quorvale::php::controlflow::typeref {

class TemplateTypeHelpers {
public:
    TemplateTypeHelpers() = delete;

    /// An alias or template tag with the declaration whose doc comment holds
    /// it; no owner for a file-level alias.
    struct Entry {
        const doccomments::TypeAliasTag* Tag = nullptr;
        const syntax::ast::LangElement* Owner = nullptr;
    };

    /// Walks from the element up to the root and yields the alias and
    /// template tags of the outermost type declaration, then of the
    /// outermost function or method, then the file-level aliases of the
    /// source unit (`ISourceUnitWithTypeDefs`): a class-level template hides
    /// a routine-level one of the same name. Doc comments are parsed on
    /// first use.
    class TemplateTypesEnumerator {
    public:
        explicit TemplateTypesEnumerator(const syntax::ast::LangElement* element);
        bool MoveNext() noexcept { return ++index_ < entries_.size(); }
        const Entry& Current() const noexcept { return entries_[index_]; }

    private:
        std::vector<Entry> entries_;
        std::size_t index_ = static_cast<std::size_t>(-1);
    };

    /// The first alias or template tag visible at the element whose
    /// identifier is `name` (ignoring case); only names without "\".
    static bool TryGetTemplateVar(const syntax::ast::LangElement* element, std::u16string_view name, Entry& found);
};

} // namespace quorvale::php::controlflow::typeref
