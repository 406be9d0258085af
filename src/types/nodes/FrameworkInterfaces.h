// The frameworks detected in a project.
#pragma once

#include "syntax/NodeKind.h"
#include "text/EventSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class StringLiteral;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes::tables {
class ITableFunction;
}

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::nodes::frameworks {

class IPhpFramework;

/// What a framework recognises in a string literal (a route name, a view, a
/// configuration key): the kind of symbol and, when it has one, the syntax
/// element that stands for it.
class IWellKnownSemanticProvider {
public:
    virtual ~IWellKnownSemanticProvider() = default;
    /// False with `kind` Unknown and no symbol when the literal names nothing.
    virtual bool TryResolveSymbol(const syntax::ast::StringLiteral& literal,
                                  ::quorvale::languageserver::protocol::NodeKind& kind,
                                  const syntax::ast::LangElement*& symbol) const = 0;
};

/// The values the frameworks expect for a parameter of a known function or
/// method, and the base folders of path-valued arguments.
class IExpectedArgumentsProvider {
public:
    virtual ~IExpectedArgumentsProvider() = default;
    /// Appends the expected values (expressions carrying their location,
    /// summary and listed callback as properties) for parameter
    /// `parameterIndex` of `callable` called from `routine` (may be null);
    /// `argumentPlace` is where in the argument the caret stands and
    /// `firstArgument` the call's first argument when it is a literal (else
    /// null). `owner` receives what keeps the values alive.
    virtual void GetExpectedArguments(const controlflow::analysis::IRoutine* routine,
                                      const tables::ITableFunction& callable, int32_t parameterIndex,
                                      int32_t argumentPlace, const syntax::ast::Expression* firstArgument,
                                      std::vector<const syntax::ast::Expression*>& values,
                                      std::shared_ptr<const void>& owner) const = 0;
    /// Appends the base folders the frameworks define for paths of `kind`
    /// ("include" for include and require, or a function's name for its path
    /// argument) written in the file `file`.
    virtual void CollectBasePaths(std::u16string_view file, std::vector<std::u16string>& folders,
                                  std::u16string_view kind) const = 0;
};

using FrameworkList = std::vector<std::shared_ptr<const IPhpFramework>>;

class IPhpFramework {
public:
    virtual ~IPhpFramework() = default;
    /// False for null.
    virtual bool Equals(const IPhpFramework* other) const = 0;
    virtual std::size_t GetHashCode() const = 0;
    /// The framework's reading of string literals, or null.
    virtual const IWellKnownSemanticProvider* AsWellKnownSemanticProvider() const { return nullptr; }

    friend bool operator==(const IPhpFramework& a, const IPhpFramework& b) { return a.Equals(&b); }
};

/// A framework is one kind of thing: two framework objects are equal exactly
/// when they are of the same class, whichever projects they belong to.
class BasePhpFramework : public IPhpFramework {
public:
    bool Equals(const IPhpFramework* other) const override;
    std::size_t GetHashCode() const override;
};

/// The new list of frameworks of a project.
class FrameworksChangedEventArgs {
public:
    /// A null list fails with an argument-null error naming "frameworks".
    explicit FrameworksChangedEventArgs(std::shared_ptr<const FrameworkList> frameworks);

    const FrameworkList& Frameworks() const noexcept { return *frameworks_; }
    const std::shared_ptr<const FrameworkList>& SharedFrameworks() const noexcept { return frameworks_; }

private:
    std::shared_ptr<const FrameworkList> frameworks_;
};

class IPhpFrameworkResolver {
public:
    virtual ~IPhpFrameworkResolver() = default;
    virtual FrameworkList ResolveFrameworks(const project::IProject& project) const = 0;
};

class IProjectFrameworks {
public:
    virtual ~IProjectFrameworks() = default;
    /// Never null; empty when no framework was found.
    virtual std::shared_ptr<const FrameworkList> Frameworks() const = 0;
    virtual utils::EventSource<const FrameworksChangedEventArgs&>& FrameworksChanged() const = 0;
};

/// The session of a framework over one project; destroying it ends the
/// session.
class IPhpFrameworkProjectSession {
public:
    virtual ~IPhpFrameworkProjectSession() = default;
};

} // namespace quorvale::php::nodes::frameworks
