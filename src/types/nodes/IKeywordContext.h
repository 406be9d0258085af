// What the keyword rules read of the caret: the kind of scope around it and
// whether it stands inside a class, interface, trait or enum body. The
// caret recognition fills it.
#pragma once

#include <cstdint>

namespace quorvale::php::nodes {

enum class KeywordScopeKind : uint8_t {
    /// No scope is known.
    None,
    /// The file's global code; inside a type body outside any routine.
    GlobalCode,
    Function,
    Method,
    PropertyHook,
    Closure,
    ArrowFunction,
};

class IKeywordContext {
public:
    virtual ~IKeywordContext() = default;
    virtual KeywordScopeKind ScopeKind() const = 0;
    virtual bool HasEnclosingType() const = 0;
};

/// A plain caret context.
class KeywordContext final : public IKeywordContext {
public:
    constexpr KeywordContext(KeywordScopeKind scope, bool enclosingType) noexcept
        : scope_(scope), enclosingType_(enclosingType) {}
    KeywordScopeKind ScopeKind() const override { return scope_; }
    bool HasEnclosingType() const override { return enclosingType_; }

private:
    KeywordScopeKind scope_;
    bool enclosingType_;
};

} // namespace quorvale::php::nodes
