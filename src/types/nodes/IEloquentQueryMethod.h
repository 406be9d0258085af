// The methods the Laravel support adds to Eloquent model classes: the
// where-methods of the columns and the local scopes. Both may be called
// statically on the model as well as on an instance, whatever they declare.
#pragma once

namespace quorvale::php::nodes::tables {

/// A marker: a method node that implements it is one of those methods.
class IEloquentQueryMethod {
public:
    virtual ~IEloquentQueryMethod() = default;
};

} // namespace quorvale::php::nodes::tables
