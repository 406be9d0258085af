// A model type that writes itself. With the writing options, a type that
// derives from this interface is written by its own `Serialize` instead of
// its member table (reading still goes by the table).
#pragma once

namespace quorvale::languageserver::jsonrpc {

class JsonWriter;

class IJsonSerializable {
public:
    /// Writes one complete JSON value at the writer's position.
    virtual void Serialize(JsonWriter& writer) const = 0;

protected:
    IJsonSerializable() = default;
    IJsonSerializable(const IJsonSerializable&) = default;
    IJsonSerializable& operator=(const IJsonSerializable&) = default;
    ~IJsonSerializable() = default;
};

} // namespace quorvale::languageserver::jsonrpc
