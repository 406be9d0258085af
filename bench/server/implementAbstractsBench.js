'use strict';
// "Implement abstracts" through the real client: a class that misses the 30
// methods of its interface is offered the command by "textDocument/codeAction";
// the time measured runs from sending "workspace/executeCommand" to the
// arrival of the server's "workspace/applyEdit", as median and 95th
// percentile over QV_BENCH_TRIALS offers (30 by default).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/implementAbstractsBench.js
// Goal: p95 <= 50 ms.
const { sleep } = require('../../tests/e2e/lspSession');
const { LOAD_STATUS, makeFolder, startWorkspace, waitForLoad, waitForPublish } = require('../../tests/e2e/workspace');
const { percentile } = require('./benchSupport');

const TRIALS = Math.max(1, Number(process.env.QV_BENCH_TRIALS) || 30);
const METHODS = 30;

const methods = Array.from({ length: METHODS }, (_, i) =>
    `    public function method${i}(int $a, ?string $b = null, array ...$rest): ?Wide;`);
const LIB = ['<?php', 'namespace Bench;', 'interface Wide {', ...methods, '}', ''].join('\n');
const APP = ['<?php', 'namespace Bench;', '', 'final class Narrow implements Wide', '{', '}', ''].join('\n');
const RANGE = { start: { line: 3, character: 0 }, end: { line: 3, character: 0 } };

async function main() {
    const folder = makeFolder({ 'Wide.php': LIB, 'Narrow.php': APP });
    const session = await startWorkspace([folder.root], { clientFeatures: [LOAD_STATUS] });
    const times = [];
    try {
        await waitForLoad(session, 120000);
        const uri = folder.uriOf('Narrow.php');
        const from = session.notifications.length;
        session.open(uri, APP);
        await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === 'PHP2414'), 120000, from, 'PHP2414');
        for (let trial = 0; trial <= TRIALS; ++trial) {
            const actions = await session.connection.sendRequest('textDocument/codeAction',
                { textDocument: { uri }, range: RANGE, context: { diagnostics: [] } });
            const offered = (actions || []).find((a) => a.command && a.command.command === 'quorvale:implementabstracts');
            if (!offered) throw new Error(`no "Implement abstracts": ${JSON.stringify(actions)}`);
            const seen = session.requests.length;
            const start = performance.now();
            await session.connection.sendRequest('workspace/executeCommand', offered.command);
            let sent;
            while (!(sent = session.requests.slice(seen).find((m) => m.method === 'workspace/applyEdit')))
                await sleep(1);
            const edits = sent.params.edit.changes[uri];
            if (edits.length !== METHODS) throw new Error(`${edits.length} stubs instead of ${METHODS}`);
            // The first run warms the server's caches.
            if (trial > 0) times.push(sent.time - start);
        }
        console.log(`implementabstracts p50 ${percentile(times, 50).toFixed(1)} ms p95 ` +
            `${percentile(times, 95).toFixed(1)} ms (${times.length} runs, ${METHODS} stubs each; goal p95 <= 50 ms)`);
        await session.shutdown();
    } finally {
        session.dispose();
        folder.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
