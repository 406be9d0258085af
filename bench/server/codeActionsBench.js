'use strict';
// Code actions through the real client, warm on the Laravel framework's
// folder, on its 20 largest files: "textDocument/codeAction" over a 100-line range in the middle of
// the file, with the server's 250 ms wait subtracted, and
// "quorvale/importClassResolve" over the same lines, each as median and 95th
// percentile over QV_BENCH_TRIALS warm trials per file (3 by default).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/codeActionsBench.js
// Goals: codeAction p95 <= 30 ms, importClassResolve p95 <= 20 ms.
const fs = require('node:fs');
const { startWorkspace, waitForLoad } = require('../../tests/e2e/workspace');
const { ms, percentile, largestPhpFiles } = require('./benchSupport');

const TRIALS = Math.max(1, Number(process.env.QV_BENCH_TRIALS) || 3);
const WAIT_MS = 250;
const ROOT = '/usr/share/php/Illuminate';

async function main() {
    const files = largestPhpFiles(ROOT, 20);
    // Warm on the folder: its declarations are the name actions' candidates.
    const session = await startWorkspace([ROOT], { clientFeatures: ['quorvale/loadStatus', 'vantorix.hideDiagnostic'] });
    const times = { codeAction: [], importClassResolve: [] };
    try {
        await waitForLoad(session, 600000);
        for (const [index, file] of files.entries()) {
            const text = fs.readFileSync(file, 'utf8');
            const lines = text.split('\n').length;
            const first = Math.max(0, Math.floor((lines - 100) / 2));
            const range = { start: { line: first, character: 0 }, end: { line: first + 100, character: 0 } };
            const uri = require('node:url').pathToFileURL(file).href;
            session.open(uri, text);
            // The first request parses the file; the measured ones find it parsed.
            await session.connection.sendRequest('textDocument/codeAction',
                { textDocument: { uri }, range, context: { diagnostics: [] } });
            for (let trial = 0; trial < TRIALS; ++trial) {
                let start = process.hrtime.bigint();
                await session.connection.sendRequest('textDocument/codeAction',
                    { textDocument: { uri }, range, context: { diagnostics: [] } });
                times.codeAction.push(Math.max(0, ms(start) - WAIT_MS));
                start = process.hrtime.bigint();
                await session.connection.sendRequest('quorvale/importClassResolve', { document: { uri }, range });
                times.importClassResolve.push(ms(start));
            }
            session.notify('textDocument/didClose', { textDocument: { uri } });
        }
        for (const [name, values] of Object.entries(times))
            console.log(`${name.padEnd(19)} p50 ${percentile(values, 50).toFixed(1)} ms p95 ` +
                `${percentile(values, 95).toFixed(1)} ms (${values.length} requests)`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
