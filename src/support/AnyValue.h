// A member, element or result declared without a schema. Read, it holds the
// raw JSON that arrived; made by the server, it holds a typed value that is
// written by the entry of its run-time type in the declaring catalogue (a
// type the catalogue does not list fails the write).
#pragma once

#include "support/RawJson.h"

#include <memory>
#include <typeinfo>

namespace quorvale::languageserver::jsonrpc {

class AnyValue {
public:
    /// The null value.
    AnyValue() = default;
    explicit AnyValue(RawJson raw) : raw_(std::move(raw)) {}

    template <class T>
    static AnyValue From(T value) {
        AnyValue any;
        any.value_ = std::make_shared<const T>(std::move(value));
        any.type_ = &typeid(T);
        return any;
    }

    bool IsNull() const noexcept { return !value_ && !raw_.IsDefined(); }
    /// The raw JSON of a value that was read, else null.
    const RawJson* Raw() const noexcept { return raw_.IsDefined() ? &raw_ : nullptr; }
    /// The run-time type of a typed value, else null.
    const std::type_info* Type() const noexcept { return type_; }
    const void* Get() const noexcept { return value_.get(); }

    template <class T>
    const T* As() const noexcept {
        return type_ && *type_ == typeid(T) ? static_cast<const T*>(value_.get()) : nullptr;
    }

private:
    RawJson raw_;
    std::shared_ptr<const void> value_;
    const std::type_info* type_ = nullptr;
};

} // namespace quorvale::languageserver::jsonrpc
