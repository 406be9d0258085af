// Checks JSON written by the server against the editor's own type guards
// (npm vscode-languageserver-types, `X.is(value)`).
// Input (file named by the first argument): [[guardName, jsonText], ...].
// Output on stdout: [true|false|"unknown guard", ...], one per input row.
'use strict';
const fs = require('fs');
const path = require('path');
// Brought by vscode-languageserver-protocol: hoisted, or nested under it.
const types = require(require.resolve('vscode-languageserver-types', {
    paths: [__dirname, path.join(__dirname, 'node_modules', 'vscode-languageserver-protocol')],
}));

const rows = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const results = rows.map(([guard, json]) => {
    const type = types[guard];
    if (!type || typeof type.is !== 'function')
        return 'unknown guard';
    return type.is(JSON.parse(json)) === true;
});
process.stdout.write(JSON.stringify(results));
