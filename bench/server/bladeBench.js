'use strict';
// Blade markup latency through the real client: in each of the templates
// under /usr/share/php, at up to 10 directive names (the caret after the
// name) and 10 tag names, completion, hover and definition are asked five
// times each; client-side median and 95th percentile per request.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/bladeBench.js
// Goal: p95 <= 5 ms for each request.
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php';
const PER_KIND = 10;
const REPEAT = 5;

/// Carets after directive names and inside tag names, PER_KIND of each at most.
function carets(text) {
    const lines = text.split('\n');
    const directives = [];
    const tags = [];
    lines.forEach((line, index) => {
        for (const match of line.matchAll(/(?<!@)@([A-Za-z]+)/g))
            directives.push({ line: index, character: match.index + 1 + match[1].length });
        for (const match of line.matchAll(/<([A-Za-z][\w-]*)/g))
            tags.push({ line: index, character: match.index + 1 + Math.ceil(match[1].length / 2) });
    });
    return [...directives.slice(0, PER_KIND), ...tags.slice(0, PER_KIND)];
}

async function main() {
    const session = new LspSession(['--composerNodes', 'false']);
    const times = { completion: [], hover: [], definition: [] };
    let files = 0;
    try {
        await session.initialize({ 'php.version': '8.2' });
        for (const file of phpFiles(ROOT).filter((name) => name.endsWith('.blade.php'))) {
            const text = fs.readFileSync(file, 'utf8');
            const uri = pathToFileURL(file).href;
            session.open(uri, text);
            ++files;
            const textDocument = { uri };
            for (const position of carets(text)) {
                for (let i = 0; i < REPEAT; ++i) {
                    for (const [kind, method, params] of [
                        ['completion', 'textDocument/completion', { textDocument, position, context: { triggerKind: 1 } }],
                        ['hover', 'textDocument/hover', { textDocument, position }],
                        ['definition', 'textDocument/definition', { textDocument, position }],
                    ]) {
                        const start = performance.now();
                        await session.connection.sendRequest(method, params);
                        times[kind].push(performance.now() - start);
                    }
                }
            }
        }
        for (const [kind, values] of Object.entries(times))
            console.log(`${kind}: ${files} templates, ${values.length} requests, p50 ${percentile(values, 50).toFixed(2)} ms, ` +
                `p95 ${percentile(values, 95).toFixed(2)} ms`);
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
