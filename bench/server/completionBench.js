'use strict';
// Completion through the real client, warm: /usr/share/php/Illuminate is the
// workspace folder, loaded and analysed, and each file is open before its
// positions are asked. Nine contexts, 200 positions each (the line before a
// `return` of a method, or the line after `namespace` for `use `), five
// requests at each: the context's text is typed there as one edit, the
// requests are sent one after another, then the edit is undone. Per context:
// median and 95th percentile of the client-measured latency, the median item
// count, JSON bytes per item, the server's processor time per request (all
// its threads, the edits' parsing included); the 95th percentile of resolving one item per
// position; the server's resident memory after the warm-up and after 2,000,
// 5,000 and 10,000 requests. Each figure is printed beside its goal and the
// figure measured before the list was written in one pass (where measured).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/completionBench.js
// QV_CONTEXT=<name> asks one context only; QV_PERF=<file> records the server
// with `perf record --call-graph dwarf` from the end of the warm-up to the
// end of the requests, so that the profile holds the completions alone.
// Goal: p95 <= 20 ms in every context with the complete list; resolve p95 <= 5 ms;
// at most 100 JSON bytes per item; no memory growth.
const fs = require('node:fs');
const { spawn } = require('node:child_process');
const { startWorkspace, waitForLoad } = require('../../tests/e2e/workspace');
const { ms, percentile, phpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const POSITIONS = Number(process.env.QV_POSITIONS || 200);
const REPEAT = 5;

// Goals, and the figures this benchmark gave before the list was written in
// one pass (p50/p95 ms, items, JSON bytes per item), measured on the same
// machine just before.
const GOAL = { p95: 20, bytes: 100, resolveP95: 5 };
const PREVIOUS = {
    '$this->': [0.40, 2.00, 18, 146.1], '$var->': [0.58, 3.80, 10, 132.0], 'Class::': [0.47, 4.70, 66, 166.1],
    'new ': [15.32, 24.36, 1497, 170.0], 'Illuminate\\Support\\': [2.84, 8.89, 36, 138.6],
    'str_': [33.70, 51.24, 8303, 140.0], 'statement start': [33.70, 45.91, 8302, 140.0], '$': [0.28, 1.98, 12, 74.3],
    'use ': [10.54, 15.79, 1556, 209.3],
};
const PREVIOUS_RESOLVE_P95 = 1.92;
const PREVIOUS_MEMORY = '190.3 MiB at 0, 206.6 at 2000, 228.6 at 5000, 234.6 at 10000 requests';
// QV_PASSES=2 asks every context again: memory that rises in the first pass
// and stays in the second has settled, memory that rises in both grows.
const PASSES = Number(process.env.QV_PASSES || 1);
const CHECKPOINTS = [2000, 5000, 10000, 15000, 20000];

const CONTEXTS = [
    { name: '$this->', text: '$this->', trigger: '>' },
    { name: '$var->', trigger: '>', atVariable: true },
    { name: 'Class::', text: '\\Illuminate\\Support\\Str::', trigger: ':' },
    { name: 'new ', text: 'new ', trigger: ' ' },
    { name: 'Illuminate\\Support\\', text: '\\Illuminate\\Support\\', trigger: '\\' },
    { name: 'str_', text: 'str_' },
    { name: 'statement start', text: '' },
    { name: '$', text: '$', trigger: '$' },
    { name: 'use ', text: 'use ', trigger: ' ', atTop: true },
];

// The server's processor time so far (user and system, all threads), in ms:
// beside the client's latency, which also holds the client's own decoding.
function cpuMs(pid) {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ');
    return (Number(fields[11]) + Number(fields[12])) * 10;
}

function residentMiB(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number((/^VmRSS:\s+(\d+) kB/m.exec(status) || [0, 0])[1]) / 1024;
}

// Lines where a statement may start inside a method, the line after the
// namespace declaration, and a member access on a variable other than $this
// (the caret after its "->", the member's name deleted), spread over the files.
function places(files, count) {
    const body = [];
    const top = [];
    const variables = [];
    for (const file of files) {
        const lines = fs.readFileSync(file, 'utf8').split('\n');
        const namespace = lines.findIndex((l) => /^namespace\s/.test(l));
        if (namespace >= 0) top.push({ file, line: namespace + 1 });
        const returns = lines.map((l, i) => (/^ {8}return\b/.test(l) ? i : -1)).filter((i) => i >= 0);
        if (returns.length) body.push({ file, line: returns[Math.floor(returns.length / 2)] });
        for (const [line, text] of lines.entries()) {
            const match = /^ {8}.*?\$(?!this\b)\w+->(\w+)/.exec(text);
            if (match) {
                variables.push({ file, line, character: match[0].length - match[1].length, length: match[1].length });
                break;
            }
        }
    }
    const spread = (list) => {
        const step = Math.max(1, Math.floor(list.length / count));
        return list.filter((_, i) => i % step === 0).slice(0, count);
    };
    return { body: spread(body), top: spread(top), variables: spread(variables) };
}

// perf attached to the server; resolves once perf has started recording.
function startProfiler(pid, output) {
    const perf = spawn('perf', ['record', '--call-graph', 'dwarf,16384', '-F', '999', '-o', output, '-p', String(pid)],
        { stdio: ['ignore', 'ignore', 'inherit'] });
    return new Promise((resolve) => setTimeout(() => resolve(perf), 1000));
}

function stopProfiler(perf) {
    return new Promise((resolve) => {
        perf.on('exit', resolve);
        perf.kill('SIGINT');
    });
}

async function main() {
    const files = phpFiles(ROOT);
    if (files.length === 0) throw new Error(`no PHP files under ${ROOT}`);
    const { body, top, variables } = places(files, POSITIONS);
    const session = await startWorkspace([ROOT], { 'php.version': '8.2' });
    try {
        await waitForLoad(session, 600000);
        const opened = new Map();
        const open = async (file) => {
            const uri = `file://${file}`;
            if (!opened.has(uri)) {
                session.open(uri, fs.readFileSync(file, 'utf8'));
                opened.set(uri, 1);
                await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
            }
            return uri;
        };
        // Warm-up: every file of the positions is open and asked once.
        for (const place of [...body, ...top, ...variables]) {
            const uri = await open(place.file);
            await session.connection.sendRequest('textDocument/completion',
                { textDocument: { uri }, position: { line: place.line, character: 0 }, context: { triggerKind: 1 } });
        }
        const before = residentMiB(session.child.pid);
        const profiler = process.env.QV_PERF ? await startProfiler(session.child.pid, process.env.QV_PERF) : null;
        const curve = [[0, before]];
        let requests = 0;
        // The resident memory each time the requests pass a checkpoint.
        const counted = () => {
            ++requests;
            if (CHECKPOINTS.includes(requests)) curve.push([requests, residentMiB(session.child.pid)]);
        };
        const resolveTimes = [];
        const asked = CONTEXTS.filter((c) => !process.env.QV_CONTEXT || c.name === process.env.QV_CONTEXT);
        for (const context of Array.from({ length: PASSES }, () => asked).flat()) {
            const times = [];
            const cpuBefore = cpuMs(session.child.pid);
            const counts = [];
            const bytes = [];
            for (const place of context.atVariable ? variables : context.atTop ? top : body) {
                const uri = await open(place.file);
                let version = opened.get(uri);
                const indent = context.atTop ? '' : '        ';
                // The typing, and the edit that undoes it.
                let position, undo;
                if (context.atVariable) {
                    const name = { start: { line: place.line, character: place.character },
                        end: { line: place.line, character: place.character + place.length } };
                    const text = fs.readFileSync(place.file, 'utf8').split('\n')[place.line]
                        .slice(place.character, place.character + place.length);
                    session.change(uri, ++version, [{ range: name, text: '' }]);
                    position = name.start;
                    undo = { range: { start: name.start, end: name.start }, text };
                } else {
                    const at = { line: place.line, character: 0 };
                    session.change(uri, ++version, [{ range: { start: at, end: at }, text: `${indent}${context.text}\n` }]);
                    position = { line: place.line, character: indent.length + context.text.length };
                    undo = { range: { start: at, end: { line: place.line + 1, character: 0 } }, text: '' };
                }
                const params = { textDocument: { uri }, position,
                    context: context.trigger ? { triggerKind: 2, triggerCharacter: context.trigger } : { triggerKind: 1 } };
                let list = null;
                for (let i = 0; i < REPEAT; ++i) {
                    const start = process.hrtime.bigint();
                    list = await session.connection.sendRequest('textDocument/completion', params);
                    times.push(ms(start));
                    counted();
                }
                const items = list ? list.items.length : 0;
                counts.push(items);
                if (items) {
                    bytes.push(JSON.stringify(list.items).length / items);
                    const item = list.items[Math.floor(items / 2)];
                    const start = process.hrtime.bigint();
                    await session.connection.sendRequest('completionItem/resolve', item);
                    resolveTimes.push(ms(start));
                    counted();
                }
                session.change(uri, ++version, [undo]);
                opened.set(uri, version);
            }
            const previous = PREVIOUS[context.name];
            const was = previous ? ` (before ${previous[0]}/${previous[1]} ms, ${previous[2]} items, ` +
                `${previous[3]} bytes)` : '';
            console.log(`${context.name.padEnd(20)} ${times.length} requests, median ${percentile(times, 50).toFixed(2)} ms, ` +
                `p95 ${percentile(times, 95).toFixed(2)} ms (goal <= ${GOAL.p95}), items median ${percentile(counts, 50)} ` +
                `(max ${Math.max(...counts)}), ${percentile(bytes, 50).toFixed(1)} JSON bytes per item ` +
                `(goal <= ${GOAL.bytes})${was}; server CPU ` +
                `${((cpuMs(session.child.pid) - cpuBefore) / times.length).toFixed(2)} ms per request`);
        }
        console.log(`completionItem/resolve: ${resolveTimes.length} requests, median ` +
            `${percentile(resolveTimes, 50).toFixed(2)} ms, p95 ${percentile(resolveTimes, 95).toFixed(2)} ms ` +
            `(goal <= ${GOAL.resolveP95}, before p95 ${PREVIOUS_RESOLVE_P95})`);
        if (profiler) await stopProfiler(profiler);
        const after = residentMiB(session.child.pid);
        if (curve.at(-1)[0] !== requests) curve.push([requests, after]);
        console.log(`resident memory (goal: no growth; before ${PREVIOUS_MEMORY}): ` +
            curve.map(([n, mib]) => `${mib.toFixed(1)} MiB at ${n}`).join(', ') +
            ` requests (${(after / before).toFixed(3)} of the first)`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

process.on('exit', (code) => {
    if (!finished) console.error('the server ended before the benchmark did');
});
let finished = false;

main().then(() => { finished = true; }).catch((error) => {
    console.error(error);
    process.exit(1);
});
