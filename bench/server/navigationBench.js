'use strict';
// Navigation latencies through the real client, warm on the Laravel folder
// (its folder loaded, Builder.php open and asked once): 200 requests per
// kind, client-side median and 95th percentile.
//   documentSymbol   the outline of Database/Query/Builder.php (3,540 lines)
//   workspace/symbol simple names of the folder's classes, "Type::member" and "$property" queries
//   selectionRange   one position per request, spread over Builder.php
//   signatureHelp    just after the "(" or a "," of calls spread over Builder.php
//   definition       names of calls, classes and members, spread over Builder.php
//   hover            the same positions
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/navigationBench.js
// Goals: documentSymbol p95 <= 10 ms, workspace/symbol p95 <= 5 ms, selectionRange p95 <= 5 ms,
// signatureHelp p95 <= 5 ms, hover p95 <= 10 ms, definition p95 <= 5 ms.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const BUILDER = path.join(ROOT, 'Database/Query/Builder.php');
const COUNT = 200;
const LOAD_STATUS = 'quorvale/loadStatus';

async function timed(session, method, params, into) {
    const start = process.hrtime.bigint();
    const answer = await session.connection.sendRequest(method, params);
    into.push(ms(start));
    return answer;
}

async function main() {
    const session = new LspSession(['--composerNodes', 'false']);
    const times = { documentSymbol: [], 'workspace/symbol': [], selectionRange: [], signatureHelp: [],
        definition: [], hover: [] };
    try {
        await session.initialize({ clientFeatures: [LOAD_STATUS], 'php.version': '8.2' },
            { workspaceFolders: [{ uri: pathToFileURL(ROOT).href, name: 'Illuminate' }] });
        await session.waitFor((n) => n.method === LOAD_STATUS && n.params.isLoadPending === false &&
            n.params.pendingParse === 0, 300000);
        const text = fs.readFileSync(BUILDER, 'utf8');
        const uri = pathToFileURL(BUILDER).href;
        session.open(uri, text);
        const textDocument = { uri };
        await session.connection.sendRequest('textDocument/documentSymbol', { textDocument });

        for (let i = 0; i < COUNT; ++i)
            await timed(session, 'textDocument/documentSymbol', { textDocument }, times.documentSymbol);

        // Simple class names, then "Type::member" and "$property" forms.
        const names = phpFiles(ROOT).map((file) => path.basename(file, '.php'));
        const queries = [];
        for (let i = 0; queries.length < COUNT; ++i) {
            const name = names[(i * 37) % names.length];
            queries.push(i % 4 === 1 ? `${name}::get` : i % 4 === 3 ? '$conn' : name);
        }
        for (const query of queries) await timed(session, 'workspace/symbol', { query }, times['workspace/symbol']);

        const lines = text.split('\n');
        for (let i = 0; i < COUNT; ++i) {
            const line = Math.floor((i * lines.length) / COUNT);
            const character = Math.floor(lines[line].length / 2);
            await timed(session, 'textDocument/selectionRange', { textDocument, positions: [{ line, character }] },
                times.selectionRange);
        }
        // Inside the argument lists of calls: after "(" or after a ",".
        const calls = [];
        for (const [line, content] of lines.entries())
            for (const match of content.matchAll(/\w\((?=[^)])|, (?=\S)/g))
                calls.push({ line, character: match.index + match[0].length });
        const step = Math.max(1, Math.floor(calls.length / COUNT));
        let answered = 0;
        for (let i = 0; i < COUNT; ++i) {
            const position = calls[(i * step) % calls.length];
            const help = await timed(session, 'textDocument/signatureHelp', { textDocument, position },
                times.signatureHelp);
            if (help && help.signatures.length > 0) ++answered;
        }
        console.log(`signatureHelp answered with signatures at ${answered} of ${COUNT} positions`);
        // The middle of names that name something: called functions and
        // methods, classes before "::" or after "new", evenly spread.
        const named = [];
        lines.forEach((lineText, line) => {
            for (const match of lineText.matchAll(/(?:->|::|new\s+|\b)([A-Za-z_]\w*)(?=\s*\(|::)/g)) {
                const start = match.index + match[0].length - match[1].length;
                named.push({ line, character: start + Math.floor(match[1].length / 2) });
            }
        });
        const positions = Array.from({ length: COUNT }, (_, i) => named[Math.floor((i * named.length) / COUNT)]);
        let defined = 0, hovered = 0;
        for (const position of positions)
            defined += (await timed(session, 'textDocument/definition', { textDocument, position },
                times.definition)).length > 0;
        for (const position of positions)
            hovered += (await timed(session, 'textDocument/hover', { textDocument, position }, times.hover)) !== null;
        console.log(`answered: definition ${defined}, hover ${hovered} of ${COUNT} positions`);
        for (const [kind, values] of Object.entries(times))
            console.log(`${kind.padEnd(16)} p50 ${percentile(values, 50).toFixed(2)} ms p95 ${percentile(values, 95).toFixed(2)} ms (${values.length} requests)`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
