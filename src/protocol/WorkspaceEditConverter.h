// Writes a workspace edit: its maps as JSON objects in insertion order and
// its document changes each in its own form. The server never reads one.
#pragma once

#include <type_traits>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::languageserver::protocol {

class WorkspaceEdit;

struct WorkspaceEditConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, WorkspaceEdit>;

    /// Fails the reader: workspace edits travel only to the editor.
    static bool Read(jsonrpc::JsonReader& reader, WorkspaceEdit& value);
    static void Write(jsonrpc::JsonWriter& writer, const WorkspaceEdit& value);
};

} // namespace quorvale::languageserver::protocol
