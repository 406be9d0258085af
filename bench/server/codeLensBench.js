'use strict';
// Code lenses through the real client, warm on the Laravel framework folder:
// the lens collection of 200 of its files (the server's 250 ms wait
// subtracted) and the resolve of 200 lenses taken round-robin from them,
// each as median and 95th percentile, with all cores and, with
// `--parallelism 1` as the script's argument, with one.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/codeLensBench.js [--parallelism 1]
// Goals: collection p95 <= 20 ms after the wait, resolve p95 <= 200 ms.
const fs = require('node:fs');
const { ms, percentile, phpFiles } = require('./benchSupport');
const { LOAD_STATUS, fileUri, startWorkspace, waitForLoad } = require('../../tests/e2e/workspace');

const ROOT = '/usr/share/php/Illuminate';
const COUNT = 200;
const WAIT_MS = 250;

async function main() {
    const args = ['--composerNodes', 'false', ...process.argv.slice(2)];
    const all = phpFiles(ROOT).sort();
    const step = Math.max(1, Math.floor(all.length / COUNT));
    const files = all.filter((_, i) => i % step === 0).slice(0, COUNT);
    const session = await startWorkspace([ROOT], { clientFeatures: [LOAD_STATUS, 'quorvale/peekLocations'] }, args);
    try {
        await waitForLoad(session, 600000);
        const collect = [];
        const lenses = [];
        for (const file of files) {
            const uri = fileUri(file);
            session.open(uri, fs.readFileSync(file, 'utf8'));
            const start = process.hrtime.bigint();
            const found = await session.connection.sendRequest('textDocument/codeLens', { textDocument: { uri } });
            collect.push(Math.max(0, ms(start) - WAIT_MS));
            lenses.push((found || []).filter((l) => !l.command));
        }
        const resolve = [];
        for (let i = 0, round = 0; resolve.length < COUNT && round < 1000; ++round)
            for (const list of lenses) {
                if (resolve.length >= COUNT) break;
                const lens = list[round];
                if (!lens) continue;
                const start = process.hrtime.bigint();
                await session.connection.sendRequest('codeLens/resolve', lens);
                resolve.push(ms(start));
                ++i;
            }
        const line = (name, values) => console.log(`${name.padEnd(10)} n ${values.length} p50 ` +
            `${percentile(values, 50).toFixed(1)} ms p95 ${percentile(values, 95).toFixed(1)} ms`);
        console.log(`code lenses, ${files.length} files of ${ROOT}, args ${args.join(' ')}`);
        line('collect', collect);
        line('resolve', resolve);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
