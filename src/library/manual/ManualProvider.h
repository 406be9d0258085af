// The one door to the manual books carried inside the program.
#pragma once

#include "library/manual/ManualJsonStream.h"
#include "library/manual/model/Content.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::manual {

/// Lists, opens and reads books; keeps no state and caches nothing, so every call decompresses
/// again and any thread may call it.
class ManualProvider {
public:
    /// The names of the book resources: the namespace of the provider.
    static constexpr std::string_view ResourcePrefix = "Quorvale.PHP.Manual";

    /// The lazily produced book names of all book resources, recomputed by each enumeration.
    class BookNames {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = std::u16string;
            using difference_type = std::ptrdiff_t;
            using pointer = const std::u16string*;
            using reference = const std::u16string&;

            iterator() = default;
            reference operator*() const { return current_; }
            pointer operator->() const { return &current_; }
            iterator& operator++() {
                ++index_;
                Settle();
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

        private:
            friend class BookNames;
            explicit iterator(std::size_t index) : index_(index) { Settle(); }
            // Moves to the first resource at or after the index that names a book.
            void Settle();

            std::size_t index_ = 0;
            std::u16string current_;
        };

        iterator begin() const { return iterator(0); }
        iterator end() const;
    };

    /// The decompressed JSON of one book; a missing name means "default". Throws
    /// FileNotFoundException "Resource '<name>' was not found." for a name without a resource
    /// (matched exactly, case-sensitively).
    static std::unique_ptr<ManualJsonStream> GetManualJsonStream(std::optional<std::u16string_view> bookName);

    /// Reads a book strictly into its model; a book whose whole text is null gives no content.
    /// Missing books, corrupt data and invalid JSON throw to the caller.
    static std::optional<model::Content> GetManual(std::optional<std::u16string_view> bookName);

    static BookNames GetBookNames() { return {}; }

    /// The book name within a resource name, or nothing for a resource that is no book.
    static std::optional<std::u16string> BookNameOf(std::string_view resourceName);
};

} // namespace quorvale::php::manual
