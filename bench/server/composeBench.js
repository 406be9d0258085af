'use strict';
// The inline compose completion and the debugger's inline values through the
// real client, on 50 files of the Laravel framework (/usr/share/php/Illuminate,
// spread over its sorted file list): "quorvale/resolveAutos" with every line
// of each file as the stop, and "quorvale/composeInlineCompletion" at the
// start of every declaration header (after `namespace`, after `class`,
// `interface`, `trait` or `enum` and a space, and at each parameter's "$").
// Each request is awaited before the next; median and 95th percentile of the
// client-measured latency, with the request count; then the server's peak memory.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/composeBench.js
// Goal: p95 <= 2 ms for each request.
const fs = require('node:fs');
const path = require('node:path');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const FILES = 50;

function report(name, times) {
    console.log(`${name}: ${times.length} requests, median ${percentile(times, 50).toFixed(3)} ms, ` +
        `p95 ${percentile(times, 95).toFixed(3)} ms, max ${Math.max(...times).toFixed(1)} ms`);
}

// Where a declaration header starts, as the composers see it being typed.
function composePositions(text) {
    const positions = [];
    const lines = text.split('\n');
    lines.forEach((line, index) => {
        let match = /^\s*namespace(?=\s)/.exec(line);
        if (match) positions.push({ line: index, character: match[0].length });
        match = /\b(class|interface|trait|enum)\s/.exec(line);
        if (match) positions.push({ line: index, character: match.index + match[0].length });
        for (const parameter of line.matchAll(/function\s+&?\w*\s*\([^)]*?\$/g))
            positions.push({ line: index, character: parameter.index + parameter[0].length });
    });
    return positions;
}

async function main() {
    const all = phpFiles(ROOT);
    if (all.length === 0) throw new Error(`no PHP files under ${ROOT}`);
    const step = Math.max(1, Math.floor(all.length / FILES));
    const files = all.filter((_, i) => i % step === 0).slice(0, FILES);
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' }, {
            workspaceFolders: [{ uri: 'file:///bench/compose', name: 'compose' }],
        });
        const autos = [];
        const compose = [];
        let suggestions = 0;
        for (const [index, file] of files.entries()) {
            const text = fs.readFileSync(file, 'utf8');
            const uri = `file:///bench/compose/${index}/${path.basename(file)}`;
            session.open(uri, text);
            // The first request waits for the open's parse; it is not measured.
            await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
            const lineCount = text.split('\n').length;
            for (let line = 0; line < lineCount; ++line) {
                const start = process.hrtime.bigint();
                await session.connection.sendRequest('quorvale/resolveAutos', { uri, position: { line, character: 0 } });
                autos.push(ms(start));
            }
            for (const position of composePositions(text)) {
                const start = process.hrtime.bigint();
                const answer = await session.connection.sendRequest('quorvale/composeInlineCompletion',
                    { textDocument: { uri }, position });
                compose.push(ms(start));
                if (answer) ++suggestions;
            }
        }
        console.log(`${files.length} files of ${ROOT}`);
        report('quorvale/resolveAutos', autos);
        report('quorvale/composeInlineCompletion', compose);
        console.log(`compose answers with a suggestion: ${suggestions}`);
        const status = fs.readFileSync(`/proc/${session.child.pid}/status`, 'utf8');
        console.log(`server peak memory: ${(Number((/^VmHWM:\s+(\d+) kB/m.exec(status) || [0, 0])[1]) / 1024).toFixed(1)} MiB`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
