// The PHP runtime environment a project is written for.
#pragma once

#include "types/nodes/PhpEnvironmentId.h"

#include <memory>
#include <utility>

namespace quorvale::php::nodes::environments {

/// The runtime's configuration; its readers give it members.
class IPhpConfiguration {
public:
    virtual ~IPhpConfiguration() = default;
};

/// Immutable: a changed environment is a new object.
class IPhpEnvironment {
public:
    virtual ~IPhpEnvironment() = default;
    virtual const PhpEnvironmentId& EnvironmentId() const = 0;
    /// The configuration, or null when the environment has none.
    virtual std::shared_ptr<const IPhpConfiguration> Configuration() const { return nullptr; }
};

/// An environment that is its identity alone: what overload choice and
/// version checks need when no project environment is at hand.
class PhpEnvironmentOfId final : public IPhpEnvironment {
public:
    explicit PhpEnvironmentOfId(PhpEnvironmentId id) : id_(std::move(id)) {}
    const PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    PhpEnvironmentId id_;
};

/// Raised by a project whose environment was replaced.
struct EnvironmentChangedEventArgs {
    std::shared_ptr<const IPhpEnvironment> Environment;
};

} // namespace quorvale::php::nodes::environments
