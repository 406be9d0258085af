'use strict';
// Rename latencies through the real client, warm on the Laravel folder (its
// folder loaded, each file opened before its symbol is renamed): 200 symbols,
// classes and methods at their declarations, client-side median and 95th
// percentile, with all cores and with "--parallelism 1".
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/renameBench.js
// Goal: rename p95 <= 300 ms.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const COUNT = 200;
const LOAD_STATUS = 'quorvale/loadStatus';

// One declared name per file (a class, else a method), spread evenly over the folder.
function symbols() {
    const files = phpFiles(ROOT);
    const found = [];
    for (let i = 0; i < files.length; ++i) {
        const text = fs.readFileSync(files[i], 'utf8');
        const lines = text.split('\n');
        const method = i % 2 === 1;
        const pattern = method ? /^\s+(?:public |protected )?(?:static )?function ([a-z]\w*)\s*\(/
            : /^(?:abstract |final )?(?:class|interface|trait) ([A-Z]\w*)/;
        const line = lines.findIndex((l) => pattern.test(l));
        if (line < 0) continue;
        const name = lines[line].match(pattern)[1];
        if (method && name.startsWith('__')) continue;
        found.push({ file: files[i], text, line, character: lines[line].indexOf(name, lines[line].indexOf(method ? 'function' : ' ')) + 1, name });
    }
    return Array.from({ length: Math.min(COUNT, found.length) }, (_, i) => found[Math.floor((i * found.length) / Math.min(COUNT, found.length))]);
}

async function run(args, chosen) {
    const session = new LspSession(['--composerNodes', 'false', ...args]);
    const times = [];
    let edits = 0, failed = 0, most = { count: 0, name: '' };
    try {
        await session.initialize({ clientFeatures: [LOAD_STATUS], 'php.version': '8.2' },
            { workspaceFolders: [{ uri: pathToFileURL(ROOT).href, name: 'Illuminate' }] });
        await session.waitFor((n) => n.method === LOAD_STATUS && n.params.isLoadPending === false &&
            n.params.pendingParse === 0, 300000);
        for (const symbol of chosen) {
            const uri = pathToFileURL(symbol.file).href;
            session.open(uri, symbol.text);
            const params = { textDocument: { uri }, position: { line: symbol.line, character: symbol.character },
                newName: `${symbol.name}Renamed` };
            // The first request parses the opened file; the measured one is warm.
            await session.connection.sendRequest('textDocument/prepareRename', params).catch(() => null);
            const start = process.hrtime.bigint();
            try {
                const edit = await session.connection.sendRequest('textDocument/rename', params);
                times.push(ms(start));
                const count = edit ? edit.documentChanges.reduce((n, c) => n + (c.edits ? c.edits.length : 0), 0) : 0;
                edits += count;
                if (count > most.count) most = { count, name: symbol.name };
            } catch {
                times.push(ms(start));
                ++failed;
            }
        }
        await session.shutdown();
    } finally {
        session.dispose();
    }
    const label = args.length ? args.join(' ') : 'all cores';
    console.log(`rename (${label}) p50 ${percentile(times, 50).toFixed(2)} ms p95 ${percentile(times, 95).toFixed(2)} ms ` +
        `max ${Math.max(...times).toFixed(2)} ms (${times.length} requests, ${edits} edits, most ${most.count} for ${most.name}, ${failed} refused)`);
}

async function main() {
    const chosen = symbols();
    await run([], chosen);
    await run(['--parallelism', '1'], chosen);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
