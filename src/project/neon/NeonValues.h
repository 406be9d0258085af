// The value model of a NEON document: blocks of key/value entries, entities
// with arguments, and literals (null, booleans, integers, strings).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorvale::neon::model {

class INeonValue {
public:
    virtual ~INeonValue() = default;
};

using NeonValuePtr = std::shared_ptr<const INeonValue>;
using NeonEntry = std::pair<NeonValuePtr, NeonValuePtr>;

class INeonArray : public INeonValue {
public:
    virtual const std::vector<NeonEntry>& Entries() const noexcept = 0;
};

/// Key/value entries in source order; keys may repeat.
class Block : public INeonArray {
public:
    explicit Block(std::vector<NeonEntry> entries) : entries_(std::move(entries)) {}
    const std::vector<NeonEntry>& Entries() const noexcept override { return entries_; }

private:
    std::vector<NeonEntry> entries_;
};

/// A value followed by parenthesised arguments, possibly chained to a next entity.
class Entity : public INeonValue {
public:
    /// A missing value fails with an argument error naming "value".
    Entity(NeonValuePtr value, std::vector<NeonEntry> arguments);
    const NeonValuePtr& Value() const noexcept { return value_; }
    const std::vector<NeonEntry>& Arguments() const noexcept { return arguments_; }
    const std::shared_ptr<const Entity>& Next() const noexcept { return next_; }
    void SetNext(std::shared_ptr<const Entity> next) { next_ = std::move(next); }

private:
    NeonValuePtr value_;
    std::vector<NeonEntry> arguments_;
    std::shared_ptr<const Entity> next_;
};

class INeonLiteral : public INeonValue {
public:
    /// Nothing, a boolean, a 64-bit integer or a string.
    using Object = std::variant<std::monostate, bool, int64_t, std::u16string>;
    virtual const Object& Value() const noexcept = 0;
    virtual std::u16string ToString() const = 0;
};

class Literal : public INeonLiteral {
public:
    explicit Literal(Object value) : value_(std::move(value)) {}
    const Object& Value() const noexcept override { return value_; }
    bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(value_); }
    /// "null", "true", "false", the integer in decimal, or the string itself.
    std::u16string ToString() const override;

private:
    Object value_;
};

class LiteralFactory {
public:
    static std::shared_ptr<const Literal> CreateString(std::u16string text);
    /// The literal of an unquoted word, taken as given.
    static std::shared_ptr<const Literal> Create(std::u16string_view word);
    static std::shared_ptr<const Literal> Null();
};

} // namespace quorvale::neon::model
