// The owner of one file's text and syntax tree (what the tree needs of it).
#pragma once

#include <string_view>

namespace quorvale::php::syntax {

class NamingContext;

/// Parsing, line breaks and the arena that owns the tree belong to the
/// concrete units; the tree itself asks only for the file path.
class SourceUnit {
public:
    virtual ~SourceUnit() = default;
    /// The path of the file, as given when the unit was made.
    virtual std::u16string_view FilePath() const = 0;
    /// The naming context of the file's code outside any namespace; null
    /// for a unit that keeps none.
    virtual const NamingContext* GlobalNaming() const { return nullptr; }
};

} // namespace quorvale::php::syntax
