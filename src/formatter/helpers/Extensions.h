// Small collection functions of the formatter.
#pragma once

#include "formatter/helpers/SpanUtils.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/LangElement.h"
#include "text/Exceptions.h"

#include <cstdint>
#include <span>

namespace quorvale::php::syntax::ast {
class ArrayEx;
}

namespace quorvale::php::formatter::helpers {

class Extensions {
public:
    Extensions() = delete;

    /// Whether `element` is the key of one of the array's items (the first such item).
    static bool ContainsIndex(const syntax::ast::ArrayEx& array, const syntax::ast::LangElement* element,
                              int32_t& index);

    template <class T, class Pred>
    static bool Any(std::span<T> items, Pred&& predicate) {
        for (auto& item : items)
            if (predicate(item))
                return true;
        return false;
    }
    /// Tested from the last element to the first.
    template <class T, class Pred>
    static int32_t Count(std::span<T> items, Pred&& predicate) {
        int32_t count = 0;
        for (std::size_t i = items.size(); i-- > 0;)
            if (predicate(items[i]))
                ++count;
        return count;
    }
    /// A missing array raises an argument-null error naming "arr".
    template <class T, class Pred>
    static bool All(const T* items, std::size_t size, Pred&& predicate) {
        if (!items && size)
            throw ArgumentNullException("arr");
        for (std::size_t i = 0; i < size; ++i)
            if (!predicate(items[i]))
                return false;
        return true;
    }
    template <class T, class V>
    static int32_t IndexOf(std::span<T> items, const V& value) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == value)
                return static_cast<int32_t>(i);
        return -1;
    }
    template <class T>
    static bool TryGetLastNotNull(std::span<T* const> items, T*& element) {
        for (std::size_t i = items.size(); i-- > 0;)
            if (items[i]) {
                element = items[i];
                return true;
            }
        element = nullptr;
        return false;
    }
    /// Whether some non-null element's span holds `span`.
    template <class T>
    static bool AnyContains(std::span<T* const> list, syntax::Span span) {
        for (T* element : list)
            if (element && SpanUtils::Contains(element->Span(), span))
                return true;
        return false;
    }
};

} // namespace quorvale::php::formatter::helpers
