// The callback interface that the AI completion engine may call on the
// server. It declares no operation, so every request of the engine is
// answered with "Method '…' not found in interface '…'.".
#pragma once

#include "jsonrpc/ipc/IPipeCallback.h"

namespace quorvale::languageserver::ipc {

class IQuillmindClient : public IPipeCallback {
public:
    static const PipeInterfaceInfo& Interface() {
        static const PipeInterfaceInfo info{"Quorvale.LanguageServer.IPC.IQuillmindClient", {}};
        return info;
    }

    PipeValue InvokeOperation(const PipeOperationInfo&, const SerializedPipeRequest&, const IPipeSerializer&) override {
        return {};
    }
};

} // namespace quorvale::languageserver::ipc
