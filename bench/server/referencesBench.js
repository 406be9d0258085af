'use strict';
// Search latencies through the real client, warm on the Laravel folder (its
// folder loaded, Builder.php open and asked once): 200 requests per kind,
// client-side median and 95th percentile, once with the server on all cores
// and once with `--parallelism 1`.
//   references         names of calls, classes and members, spread over Database/Query/Builder.php
//   documentHighlight  the same positions
//   implementation     the names of Builder.php's method declarations and of the folder's interfaces
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/referencesBench.js [count]
// Goals: references p95 <= 200 ms, documentHighlight p95 <= 10 ms, implementation p95 <= 100 ms.
// Each kind is one entry of KINDS: a request kind of its own (rename, code
// lenses) adds an entry there.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const BUILDER = path.join(ROOT, 'Database/Query/Builder.php');
const COUNT = Number(process.argv[2]) || 200;
const LOAD_STATUS = 'quorvale/loadStatus';

// `count` items spread evenly over `list`.
const spread = (list, count) => Array.from({ length: count }, (_, i) => list[Math.floor((i * list.length) / count)]);

// The middle of names that name something: called functions and methods,
// classes before "::" or after "new".
function namedPositions(lines) {
    const named = [];
    lines.forEach((lineText, line) => {
        for (const match of lineText.matchAll(/(?:->|::|new\s+|\b)([A-Za-z_]\w*)(?=\s*\(|::)/g)) {
            const start = match.index + match[0].length - match[1].length;
            named.push({ line, character: start + Math.floor(match[1].length / 2) });
        }
    });
    return named;
}

// The middle of the names of declarations matched by `pattern` (its group 1).
function declarationPositions(lines, pattern) {
    const found = [];
    lines.forEach((lineText, line) => {
        const match = pattern.exec(lineText);
        if (match) found.push({ line, character: match.index + match[0].length - Math.ceil(match[1].length / 2) });
    });
    return found;
}

// One entry per request kind: `prepare(context)` gives the requests' params,
// `answered(answer)` whether an answer found something.
const KINDS = {
    references: {
        method: 'textDocument/references',
        prepare: ({ builder }) => spread(namedPositions(builder.lines), COUNT)
            .map((position) => ({ textDocument: builder.document, position, context: { includeDeclaration: true } })),
        answered: (answer) => Array.isArray(answer) && answer.length > 0,
    },
    documentHighlight: {
        method: 'textDocument/documentHighlight',
        prepare: ({ builder }) => spread(namedPositions(builder.lines), COUNT)
            .map((position) => ({ textDocument: builder.document, position })),
        answered: (answer) => Array.isArray(answer) && answer.length > 0,
    },
    implementation: {
        method: 'textDocument/implementation',
        prepare: ({ builder, interfaces }) => {
            const methods = declarationPositions(builder.lines, /function\s+(\w+)\s*\(/);
            const half = Math.floor(COUNT / 2);
            return spread(methods, half).map((position) => ({ textDocument: builder.document, position }))
                .concat(spread(interfaces, COUNT - half));
        },
        answered: (answer) => Array.isArray(answer) && answer.length > 0,
    },
};

async function measure(args) {
    const session = new LspSession(['--composerNodes', 'false', ...args]);
    const results = {};
    try {
        await session.initialize({ clientFeatures: [LOAD_STATUS], 'php.version': '8.2' },
            { workspaceFolders: [{ uri: pathToFileURL(ROOT).href, name: 'Illuminate' }] });
        await session.waitFor((n) => n.method === LOAD_STATUS && n.params.isLoadPending === false &&
            n.params.pendingParse === 0, 300000);
        const text = fs.readFileSync(BUILDER, 'utf8');
        const builder = { document: { uri: pathToFileURL(BUILDER).href }, lines: text.split('\n') };
        session.open(builder.document.uri, text);
        // Interfaces of the folder, their files opened once.
        const interfaces = [];
        for (const file of phpFiles(ROOT)) {
            if (interfaces.length >= COUNT) break;
            const content = fs.readFileSync(file, 'utf8');
            const at = declarationPositions(content.split('\n'), /^interface\s+(\w+)/);
            if (at.length === 0) continue;
            const uri = pathToFileURL(file).href;
            session.open(uri, content);
            interfaces.push({ textDocument: { uri }, position: at[0] });
        }
        await session.connection.sendRequest('textDocument/documentSymbol', { textDocument: builder.document });
        const context = { builder, interfaces };
        for (const [kind, entry] of Object.entries(KINDS)) {
            const requests = entry.prepare(context);
            // Warm: the first request of a kind.
            await session.connection.sendRequest(entry.method, requests[0]);
            const times = [];
            let found = 0;
            for (const params of requests) {
                const start = process.hrtime.bigint();
                const answer = await session.connection.sendRequest(entry.method, params);
                times.push(ms(start));
                found += entry.answered(answer);
            }
            results[kind] = { times, found };
        }
        await session.shutdown();
    } finally {
        session.dispose();
    }
    return results;
}

async function main() {
    for (const [label, args] of [['all cores', []], ['--parallelism 1', ['--parallelism', '1']]]) {
        const results = await measure(args);
        console.log(label);
        for (const [kind, { times, found }] of Object.entries(results))
            console.log(`  ${kind.padEnd(18)} p50 ${percentile(times, 50).toFixed(2)} ms p95 ` +
                `${percentile(times, 95).toFixed(2)} ms max ${Math.max(...times).toFixed(2)} ms ` +
                `(${times.length} requests, ${found} found something)`);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
