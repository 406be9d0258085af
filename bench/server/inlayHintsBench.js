'use strict';
// Inlay hints through the real client on the 20 largest files of the Laravel
// framework: a 100-line viewport in the middle of the file and the whole
// file, cold (the first request after the file was opened under a new URI)
// and warm (the same request again), each as median and 95th percentile of
// the answer time with the server's 500 ms wait subtracted, over
// QV_BENCH_TRIALS trials per file (3 by default).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/inlayHintsBench.js
// Goals: viewport p95 <= 10 ms warm, whole file p95 <= 40 ms warm, cold at
// most four times warm.
const fs = require('node:fs');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, largestPhpFiles } = require('./benchSupport');

const TRIALS = Math.max(1, Number(process.env.QV_BENCH_TRIALS) || 3);
const WAIT_MS = 500;
const ROOT = '/usr/share/php/Illuminate';

async function main() {
    const files = largestPhpFiles(ROOT, 20);
    const session = new LspSession();
    const times = { viewport: { cold: [], warm: [] }, whole: { cold: [], warm: [] } };
    try {
        await session.initialize({
            'php.version': '8.2', 'php.inlayHints.parameters.enabled': true,
            'php.inlayHints.parameters.byReference': true, 'php.inlayHints.types.variable': true,
            'php.inlayHints.types.return': true, 'php.inlayHints.types.lambdaParameter': true,
        });
        for (const [index, file] of files.entries()) {
            const text = fs.readFileSync(file, 'utf8');
            const lines = text.split('\n').length;
            const first = Math.max(0, Math.floor((lines - 100) / 2));
            const ranges = {
                viewport: { start: { line: first, character: 0 }, end: { line: first + 100, character: 0 } },
                whole: { start: { line: 0, character: 0 }, end: { line: lines, character: 0 } },
            };
            for (const [name, range] of Object.entries(ranges)) {
                for (let trial = 0; trial < TRIALS; ++trial) {
                    const uri = `file:///bench/inlay/${index}/${name}/${trial}.php`;
                    session.open(uri, text);
                    for (const kind of ['cold', 'warm']) {
                        const start = process.hrtime.bigint();
                        await session.connection.sendRequest('textDocument/inlayHint', { textDocument: { uri }, range });
                        times[name][kind].push(Math.max(0, ms(start) - WAIT_MS));
                    }
                    session.notify('textDocument/didClose', { textDocument: { uri } });
                }
            }
        }
        for (const [name, kinds] of Object.entries(times)) {
            const warm95 = percentile(kinds.warm, 95);
            const cold95 = percentile(kinds.cold, 95);
            console.log(`${name.padEnd(9)} warm p50 ${percentile(kinds.warm, 50).toFixed(1)} ms p95 ${warm95.toFixed(1)} ms | ` +
                `cold p50 ${percentile(kinds.cold, 50).toFixed(1)} ms p95 ${cold95.toFixed(1)} ms | ` +
                `cold/warm p95 ${(cold95 / Math.max(warm95, 0.1)).toFixed(1)}x`);
        }
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
