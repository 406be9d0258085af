'use strict';
// The selection's code actions through the real client, warm on the Laravel
// framework's folder, on Illuminate/Database/Query/Builder.php and the 20
// largest files: "textDocument/codeAction" at the first class heading, at the
// first non-public property and over an assignment statement (names,
// accessors, constructor, doc block, extraction), with the server's 250 ms
// wait subtracted; then, for each command those answers offer, the time from
// "workspace/executeCommand" to the edit request the server sends. Medians
// and 95th percentiles over QV_BENCH_TRIALS warm trials per file (3 by
// default).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/selectionActionsBench.js
// Goals: codeAction p95 <= 30 ms; executeCommand to edit request p95 <= 20 ms per command.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { startWorkspace, waitForLoad } = require('../../tests/e2e/workspace');
const { ms, percentile, largestPhpFiles } = require('./benchSupport');

const TRIALS = Math.max(1, Number(process.env.QV_BENCH_TRIALS) || 3);
const WAIT_MS = 250;
const ROOT = '/usr/share/php/Illuminate';
const FEATURES = ['quorvale/loadStatus', 'workspace/applySnippet', 'workspace/applyExtractMethod',
    'vantorix.implementOverrides'];

// The requested ranges of a text: a class heading, a non-public property,
// and an assignment statement in the middle of the file selected whole.
function ranges(text) {
    const lines = text.split('\n');
    const found = [];
    const line = (re, from = 0) => lines.findIndex((l, i) => i >= from && re.test(l));
    const heading = line(/^\s*(abstract |final |readonly )*class \w+/);
    if (heading >= 0) found.push({ start: { line: heading, character: 0 }, end: { line: heading, character: 0 } });
    const property = line(/^\s+(private|protected)( static)?( \??[\w\\|]+)? \$\w+/);
    if (property >= 0) found.push({ start: { line: property, character: 0 }, end: { line: property, character: 0 } });
    const statement = line(/^\s+\$\w+ = [^;]*;\s*$/, Math.floor(lines.length / 2));
    if (statement >= 0) {
        const indent = lines[statement].length - lines[statement].trimStart().length;
        found.push({ start: { line: statement, character: indent },
            end: { line: statement, character: lines[statement].trimEnd().length } });
    }
    return found;
}

async function codeActions(session, uri, range) {
    return session.connection.sendRequest('textDocument/codeAction',
        { textDocument: { uri }, range, context: { diagnostics: [] } });
}

// The time from the command to the first edit request it makes; none when
// the command sends nothing (an answer comes first and no request follows).
async function commandToEdit(session, command) {
    const from = session.requests.length;
    const start = performance.now();
    await session.connection.sendRequest('workspace/executeCommand',
        { command: command.command, arguments: command.arguments });
    for (let i = 0; i < 200; ++i) {
        const sent = session.requests.slice(from).find((r) => r.method.startsWith('workspace/apply'));
        if (sent) return sent.time - start;
        await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return undefined;
}

async function main() {
    const builder = path.join(ROOT, 'Database/Query/Builder.php');
    const files = [...new Set([builder, ...largestPhpFiles(ROOT, 20)])].filter((f) => fs.existsSync(f));
    const session = await startWorkspace([ROOT], { clientFeatures: FEATURES });
    const times = { codeAction: [] };
    try {
        await waitForLoad(session, 600000);
        for (const file of files) {
            const text = fs.readFileSync(file, 'utf8');
            const uri = pathToFileURL(file).href;
            session.open(uri, text);
            const asked = ranges(text);
            // The first request parses the file; the measured ones find it parsed.
            if (asked.length) await codeActions(session, uri, asked[0]);
            for (let trial = 0; trial < TRIALS; ++trial) {
                for (const range of asked) {
                    const start = process.hrtime.bigint();
                    const actions = (await codeActions(session, uri, range)) || [];
                    times.codeAction.push(Math.max(0, ms(start) - WAIT_MS));
                    // Each command spends its offer: the next one is taken from a fresh answer.
                    const commands = [...new Set(actions.filter((a) => a.command &&
                        a.command.command.startsWith('quorvale:') && a.command.command !== 'quorvale:formatCode')
                        .map((a) => a.command.command))];
                    for (const name of commands) {
                        const offered = ((await codeActions(session, uri, range)) || [])
                            .find((a) => a.command && a.command.command === name);
                        if (!offered) continue;
                        const elapsed = await commandToEdit(session, offered.command);
                        if (elapsed !== undefined) (times[name] = times[name] || []).push(elapsed);
                    }
                }
            }
            session.notify('textDocument/didClose', { textDocument: { uri } });
        }
        for (const [name, values] of Object.entries(times))
            console.log(`${name.padEnd(31)} p50 ${percentile(values, 50).toFixed(1)} ms p95 ` +
                `${percentile(values, 95).toFixed(1)} ms (${values.length} runs)`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
