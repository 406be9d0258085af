// PHP of other versions than the system's, through @php-wasm/cli. The CLI
// leaves two folders in its temporary directory at each start; the oracles
// run it through `tools/oracles/php_wasm.sh`, which gives each run a folder of
// its own for them and removes it when the run ends.
#pragma once

#include <filesystem>
#include <string>

namespace quorvale::testing {

/// Whether @php-wasm/cli is installed under tools/node.
inline bool HavePhpWasm() {
    return std::filesystem::exists(QV_SOURCE_DIR "/tools/node/node_modules/@php-wasm/cli/main.js");
}

/// The shell command that runs PHP `version` ("X.Y") through the CLI, its
/// arguments to follow; empty when the CLI is not installed.
inline std::string PhpWasmCommand(const std::string& version) {
    return HavePhpWasm() ? "PHP=" + version + " '" QV_SOURCE_DIR "/tools/oracles/php_wasm.sh'" : std::string();
}

} // namespace quorvale::testing
