'use strict';
// Semantic tokens through the real client, warm: "textDocument/semanticTokens/full"
// on the 20 largest files of the Laravel framework (/usr/share/php/Illuminate),
// each asked 20 times after a first unmeasured answer, and ".../range" over
// every 100-line window of the same files. Median and 95th percentile of the
// client-measured latency, and Builder.php's own figures.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/semanticTokensBench.js
// Goal: full p95 <= 15 ms (Builder.php <= 10 ms), a 100-line range <= 5 ms.
const fs = require('node:fs');
const path = require('node:path');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, largestPhpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const FILES = 20;
const ROUNDS = 20;
const WINDOW = 100;

function report(name, times) {
    console.log(`${name}: ${times.length} requests, median ${percentile(times, 50).toFixed(3)} ms, ` +
        `p95 ${percentile(times, 95).toFixed(3)} ms, max ${Math.max(...times).toFixed(1)} ms`);
}

async function main() {
    const files = largestPhpFiles(ROOT, FILES);
    if (files.length === 0) throw new Error(`no PHP files under ${ROOT}`);
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const full = [];
        const builder = [];
        const ranges = [];
        let tokens = 0;
        for (const [index, file] of files.entries()) {
            const text = fs.readFileSync(file, 'utf8');
            const uri = `file:///bench/tokens/${index}/${path.basename(file)}`;
            session.open(uri, text);
            // The first answer waits for the open's parse; it is not measured.
            const first = await session.connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri } });
            tokens += first.data.length / 5;
            for (let round = 0; round < ROUNDS; ++round) {
                const start = process.hrtime.bigint();
                await session.connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri } });
                const took = ms(start);
                full.push(took);
                if (path.basename(file) === 'Builder.php') builder.push(took);
            }
            const lineCount = text.split('\n').length;
            for (let line = 0; line < lineCount; line += WINDOW) {
                const start = process.hrtime.bigint();
                await session.connection.sendRequest('textDocument/semanticTokens/range', {
                    textDocument: { uri }, range: { start: { line, character: 0 }, end: { line: line + WINDOW, character: 0 } },
                });
                ranges.push(ms(start));
            }
        }
        console.log(`${files.length} largest files of ${ROOT}, ${tokens} tokens in all`);
        report('semanticTokens/full', full);
        if (builder.length) report('semanticTokens/full of Builder.php', builder);
        report(`semanticTokens/range of ${WINDOW} lines`, ranges);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
