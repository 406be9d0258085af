// The label and the closing indentation of a heredoc or nowdoc.
#pragma once

#include "text/SharedString.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvale::php::syntax {

/// Immutable. `T_START_HEREDOC` carries the label with an empty indentation,
/// `T_END_HEREDOC` the label with the indentation of the closing line. A
/// heredoc that starts inside another heredoc's interpolation keeps the outer
/// one as its enclosing value: the outer label is the one to look for again
/// once the inner heredoc has ended.
class HereDocTokenValue {
public:
    /// A missing label fails naming "label"; a missing indentation is empty.
    HereDocTokenValue(text::SharedString label, text::SharedString indentation = {},
                      std::shared_ptr<const HereDocTokenValue> enclosing = nullptr);

    const text::SharedString& Label() const noexcept { return label_; }
    const text::SharedString& Indentation() const noexcept { return indentation_; }
    /// The heredoc whose interpolation holds this one; none at the outermost level.
    const std::shared_ptr<const HereDocTokenValue>& Enclosing() const noexcept { return enclosing_; }

    /// Labels and indentations compared along the whole enclosing chain.
    bool Equals(const HereDocTokenValue& other) const noexcept;
    friend bool operator==(const HereDocTokenValue& a, const HereDocTokenValue& b) noexcept { return a.Equals(b); }
    int32_t GetHashCode() const noexcept;

    std::shared_ptr<const HereDocTokenValue> Clone() const { return std::make_shared<HereDocTokenValue>(*this); }

    /// `self` when `indentation` equals the current indentation, else a new
    /// value with the same label.
    static std::shared_ptr<const HereDocTokenValue>
    WithIndentation(const std::shared_ptr<const HereDocTokenValue>& self, std::u16string_view indentation);

private:
    text::SharedString label_;
    text::SharedString indentation_;
    std::shared_ptr<const HereDocTokenValue> enclosing_;
};

} // namespace quorvale::php::syntax
