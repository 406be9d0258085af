'use strict';
// Through the real client, on the ten largest corpus files: didOpen to
// publishDiagnostics, and the last keystroke of a typing burst to its publish
// (the pause after typing included), each as median and 95th percentile over
// QV_BENCH_TRIALS trials (20 by default); then the server's peak memory with
// 100 open documents; then the three corpus folders loaded as workspace
// folders (composer packages off), with every core and with --parallelism 1:
// the time from "initialized" to the first load status with "isLoadPending"
// false, and the resident memory per source byte at that moment.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/serverBench.js
// Then the resident memory over three typing sessions of 200 keystrokes on
// the largest corpus file (QV_BENCH_ONLY=typing runs that part alone;
// QV_BENCH_ONLY=keystroke the keystroke figure on that file alone).
// QV_BENCH_ONLY=workspace runs the workspace loads alone; then the resident
// memory per source byte on /usr/share/php, on /usr/share/mediawiki and on
// the three folders together, with the bytes per added source byte between
// the sizes, each beside the figure before the model was made smaller
// (QV_BENCH_ONLY=memory runs that part alone).
// Goals: didOpen -> publish <= 50 ms for a file of 2,000 lines; last
// keystroke -> publish <= 300 ms; a workspace load under 5 s on 8 cores (at
// most 2 s for /usr/share/php and for /usr/share/mediawiki), at
// most 8 bytes of resident memory per source byte on each folder alone, at
// most 6 on the three together, at most 4 per added source byte.
// QV_BENCH_ONLY=analysis runs the analysis figures alone (run the bench under
// `taskset -c 0-7` for the 8-core figure): the three folders with the problems
// of the whole workspace, from "initialized" to the last publish before 12 s
// without one (the analysis queue is empty then, re-analyses included), with
// the resident bytes per source byte above those of the loaded index; and an
// edit of one method body in an open file of 2,000 lines, didChange to its
// publishDiagnostics, median and 95th percentile, less QV_BENCH_PAUSE_MS (the
// typing pause, 250 ms by default). Goals: under 60 s; at most 2 bytes per source
// byte; under 50 ms. QV_BENCH_ONLY=edit runs the edit alone.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { LspSession, sleep, rpc } = require('../../tests/e2e/lspSession');
const { corpusFiles } = require('../../tests/e2e/corpusFiles');
const { countedFiles, startWorkspace, unlessEnded, waitForLoad, waitForPublishQuiet } = require('../../tests/e2e/workspace');
const { keystrokes } = require('../../tests/e2e/typingEdits');
const { ms, percentile } = require('./benchSupport');

const TRIALS = Math.max(20, Number(process.env.QV_BENCH_TRIALS) || 20);

function memory(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status) || [0, 0])[1]);
    return { peakMiB: field('VmHWM') / 1024, rssMiB: field('VmRSS') / 1024 };
}

// Starts the process's peak resident memory again from its present size;
// false where the kernel does not offer it.
function resetPeak(pid) {
    try {
        fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
        return true;
    } catch {
        return false;
    }
}

const lineCount = (text) => text.split('\n').length;

// A syntax error at the end, so that every open gets a publish.
const BROKEN = '\n<?php $qvBench = ;\n';

// Each trial opens the file under a new URI, waits for its publish and closes it.
async function openToPublish(session, index, text) {
    const times = [];
    for (let trial = 0; trial < TRIALS; ++trial) {
        const uri = `file:///bench/open/${index}/${trial}.php`;
        const from = session.notifications.length;
        const start = process.hrtime.bigint();
        session.open(uri, text + BROKEN);
        await session.waitForDiagnostics(uri, () => true, 120000, from);
        times.push(ms(start));
        session.notify(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
    }
    return times;
}

// Typing right after the opening tag, 30 ms between keys: a burst that types
// a broken statement, then one that deletes it key by key, alternately, so
// that each burst changes the file's diagnostics and is published.
async function keystrokeToPublish(session, index, text) {
    const tag = text.indexOf('<?php');
    const uri = `file:///bench/typing/${index}.php`;
    session.open(uri, text);
    await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
    const at = tag + '<?php'.length;
    const line = text.slice(0, at).split('\n').length - 1;
    const character = at - (text.lastIndexOf('\n', at - 1) + 1);
    const typed = ' $qvTyped = 1 +;';
    let version = 2;
    const times = [];
    for (let trial = 0; trial < TRIALS; ++trial) {
        const breaking = trial % 2 === 0;
        for (let k = 0; k < typed.length; ++k) {
            const position = { line, character: character + (breaking ? k : typed.length - k - 1) };
            const end = breaking ? position : { line, character: position.character + 1 };
            session.change(uri, version++, [{ range: { start: position, end }, text: breaking ? typed[k] : '' }]);
            if (k + 1 < typed.length) await sleep(30);
        }
        const from = session.notifications.length;
        const start = process.hrtime.bigint();
        await session.waitForDiagnostics(uri, (p) => (p.diagnostics.length > 0) === breaking, 60000, from);
        times.push(ms(start));
    }
    return times;
}

// The figures of the last two benches on the largest corpus file, printed
// beside the new ones: the keystroke figure measured with the server at
// 7a8329d (the freed tree's heap pages given back right after each parse, so
// the next parse faulted them in again) under `taskset -c 0-7` at a load of
// about 12; the typing memory at 47c5936 at a load of about 40.
const KEYSTROKE_BEFORE = { p50: 296.1, p95: 446.0, mendingP50: 425.3 };
const TYPING_BEFORE = { startMiB: 141.5, endMiB: 155.4 };

// The resident memory of a server over typing sessions on the largest corpus
// file: the session of the typing e2e row (200 keystrokes, 30 ms apart), three
// times, each followed by a folding request (which parses the newest text)
// and a 3 s rest; the growth is measured from the open (after its parse).
async function typingMemory() {
    const all = corpusFiles();
    if (!all.length) {
        console.log('typing memory skipped: no corpus files');
        return;
    }
    const { file } = all.reduce((a, b) => (b.size > a.size ? b : a));
    let text = fs.readFileSync(file, 'utf8');
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const uri = 'file:///bench/typing-memory/' + path.basename(file);
        session.open(uri, text);
        await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        await sleep(2000);
        const start = memory(session.child.pid);
        console.log(`resident memory over typing sessions on ${file} (${text.length} characters):`);
        console.log(`  after the open: ${start.rssMiB.toFixed(1)} MiB (peak ${start.peakMiB.toFixed(1)} MiB)`);
        let version = 2;
        for (let round = 1; round <= 3; ++round) {
            const { edits, final } = keystrokes(text);
            for (const edit of edits) {
                session.change(uri, version++, [edit]);
                await sleep(30);
            }
            text = final;
            await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
            await sleep(3000);
            const m = memory(session.child.pid);
            const before = TYPING_BEFORE.endMiB - TYPING_BEFORE.startMiB;
            console.log(`  after ${round * edits.length} keystrokes: ${m.rssMiB.toFixed(1)} MiB ` +
                `(${(m.rssMiB - start.rssMiB >= 0 ? '+' : '')}${(m.rssMiB - start.rssMiB).toFixed(1)} MiB; ` +
                `peak ${m.peakMiB.toFixed(1)} MiB; goal: within 10 MiB of the open after 200; before +` +
                `${before.toFixed(1)} MiB, ${TYPING_BEFORE.startMiB} -> ${TYPING_BEFORE.endMiB} MiB after 200)`);
        }
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

// One server per load: the folder as its only workspace folder, composer
// packages off; the memory is read as the load is reported done.
async function loadWorkspace(root, args) {
    const session = await startWorkspace([root], {}, ['--composerNodes', 'false', ...args]);
    try {
        await waitForLoad(session, 600000);
        const loadMs = performance.now() - session.initializedAt;
        const m = memory(session.child.pid);
        await session.shutdown();
        return { loadMs, ...m };
    } finally {
        session.dispose();
    }
}

async function workspaceLoads() {
    const idle = await startWorkspace([], {}, ['--composerNodes', 'false']);
    let base;
    try {
        await idle.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri: 'file:///none.php' } });
        base = memory(idle.child.pid);
        await idle.shutdown();
    } finally {
        idle.dispose();
    }
    const cores = os.availableParallelism();
    console.log(`workspace loads, composer packages off, ${cores} cores (goals: under 5 s on 8 cores, ` +
        'at most 2 s for /usr/share/php and /usr/share/mediawiki; ' +
        'at most 8 resident bytes per source byte):');
    console.log(`  (a server without folders: now ${base.rssMiB.toFixed(1)} MiB, peak ${base.peakMiB.toFixed(1)} MiB)`);
    console.log('  parallelism   load ms  RSS MiB  peak MiB  RSS B/B  peak B/B   files  source MiB  folder');
    for (const root of ['/usr/share/php', '/usr/share/wordpress', '/usr/share/mediawiki']) {
        if (!fs.existsSync(root)) continue;
        const files = countedFiles(root);
        const bytes = files.reduce((sum, f) => sum + f.size, 0);
        for (const [label, args] of [[`all (${cores})`, []], ['1', ['--parallelism', '1']]]) {
            const r = await loadWorkspace(root, args);
            const perByte = (mib) => ((mib * 1048576) / bytes).toFixed(2).padStart(8);
            console.log(`  ${label.padEnd(11)} ${r.loadMs.toFixed(1).padStart(9)} ${r.rssMiB.toFixed(1).padStart(8)} ` +
                `${r.peakMiB.toFixed(1).padStart(9)} ${perByte(r.rssMiB)} ${perByte(r.peakMiB)}  ` +
                `${String(files.length).padStart(6)} ${(bytes / 1048576).toFixed(1).padStart(11)}  ${root}`);
        }
    }
}

// Measured once with the server before its trees gave back their arenas'
// tails and its token texts their reserved room (main at 44acb0e, 15 cores):
// resident MiB when the load was reported done (it did not change later).
const MEMORY_BEFORE = {
    '/usr/share/php': 623.5,
    '/usr/share/mediawiki': 549.3,
    'the three together': 1319.3,
};

async function memoryLoads() {
    const cores = os.availableParallelism();
    const loads = [
        ['/usr/share/php', ['/usr/share/php']],
        ['/usr/share/mediawiki', ['/usr/share/mediawiki']],
        ['the three together', ['/usr/share/php', '/usr/share/wordpress', '/usr/share/mediawiki']],
    ].filter(([, roots]) => roots.every((r) => fs.existsSync(r)));
    console.log(`resident memory per source byte 2 s after the load is done, composer packages off, ${cores} cores ` +
        '(goals: at most 8 on each folder alone, 6 on the three together, 4 per added source byte):');
    console.log('  RSS MiB  before  RSS B/B  before   files  source MiB  folders');
    const rows = [];
    for (const [label, roots] of loads) {
        const files = roots.flatMap((r) => countedFiles(r));
        const bytes = files.reduce((sum, f) => sum + f.size, 0);
        const session = await startWorkspace(roots, {}, ['--composerNodes', 'false']);
        let m;
        try {
            await waitForLoad(session, 600000);
            // Read once the load has settled: malloc returns the free pages
            // of the load's temporaries right after the status went out.
            await sleep(2000);
            m = memory(session.child.pid);
            await session.shutdown();
        } finally {
            session.dispose();
        }
        const before = MEMORY_BEFORE[label];
        const perByte = (mib) => ((mib * 1048576) / bytes).toFixed(2).padStart(7);
        console.log(`  ${m.rssMiB.toFixed(1).padStart(7)} ${before.toFixed(1).padStart(7)} ${perByte(m.rssMiB)} ` +
            `${perByte(before)}  ${String(files.length).padStart(6)} ${(bytes / 1048576).toFixed(1).padStart(11)}  ${label}`);
        rows.push({ label, bytes, rss: m.rssMiB, before });
    }
    // The slope between consecutive sizes: resident bytes per added source byte.
    rows.sort((a, b) => a.bytes - b.bytes);
    for (let i = 1; i < rows.length; ++i) {
        const added = rows[i].bytes - rows[i - 1].bytes;
        const slope = (key) => (((rows[i][key] - rows[i - 1][key]) * 1048576) / added).toFixed(2);
        console.log(`  per added source byte from ${rows[i - 1].label} to ${rows[i].label}: ${slope('rss')} ` +
            `(before ${slope('before')})`);
    }
}

const ANALYSIS_QUIET_MS = 12000;

async function workspaceAnalysis() {
    const roots = ['/usr/share/php', '/usr/share/wordpress', '/usr/share/mediawiki'].filter((r) => fs.existsSync(r));
    if (!roots.length) {
        console.log('workspace analysis skipped: no corpus folders');
        return;
    }
    const files = roots.flatMap((r) => countedFiles(r));
    const bytes = files.reduce((sum, f) => sum + f.size, 0);
    const cores = os.availableParallelism();
    const session = await startWorkspace(roots, { 'php.problems.scope': 'workspace' }, ['--composerNodes', 'false']);
    try {
        await unlessEnded(session, waitForLoad(session, 600000));
        const loadMs = performance.now() - session.initializedAt;
        const loaded = memory(session.child.pid);
        // The peak from here on is the analysis pass's own, not the load's.
        const peakReset = resetPeak(session.child.pid);
        const settled = await unlessEnded(session, waitForPublishQuiet(session, ANALYSIS_QUIET_MS, 3600000));
        const analysed = memory(session.child.pid);
        const published = new Set(session.notifications.filter((n) => n.method === 'textDocument/publishDiagnostics')
            .map((n) => n.params.uri));
        const above = (mib) => (((mib - loaded.rssMiB) * 1048576) / bytes).toFixed(2);
        console.log(`workspace analysis, whole-workspace problems, composer packages off, ${cores} cores ` +
            '(goals: under 60 s on 8 cores; at most 2 resident bytes per source byte above the loaded index):');
        console.log(`  ${files.length} files, ${(bytes / 1048576).toFixed(1)} MiB of source; loaded after ` +
            `${(loadMs / 1000).toFixed(1)} s (RSS ${loaded.rssMiB.toFixed(1)} MiB); last publish ` +
            `${((settled - session.initializedAt) / 1000).toFixed(1)} s after "initialized", ${published.size} files ` +
            `published; RSS then ${analysed.rssMiB.toFixed(1)} MiB, peak ${analysed.peakMiB.toFixed(1)} MiB ` +
            `(${peakReset ? `since the load; the load's ${loaded.peakMiB.toFixed(1)} MiB` : 'the load included'}): ` +
            `${above(analysed.rssMiB)} B/B above the loaded index (peak ${above(analysed.peakMiB)})`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

// A class of 2,000 lines: 200 methods of ten lines each.
function twoThousandLines() {
    const lines = ['<?php', 'class QvBenchLarge', '{'];
    for (let m = 0; lines.length < 1990; ++m) {
        lines.push(`    public function m${m}(int $a): int`, '    {', '        $b = $a + 1;', '        $c = $b * 2;',
            '        if ($c > 10) {', '            return $c;', '        }', '        return $b;', '    }', '');
    }
    while (lines.length < 1999) lines.push('');
    lines.push('}');
    return lines.join('\n') + '\n';
}

async function methodEdit() {
    // The server parses an edited document 250 ms after the last edit.
    const pause = process.env.QV_BENCH_PAUSE_MS !== undefined ? Number(process.env.QV_BENCH_PAUSE_MS) : 250;
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-bench-edit-'));
    const file = path.join(root, 'Large.php');
    const text = twoThousandLines();
    fs.writeFileSync(file, text);
    const uri = require('node:url').pathToFileURL(file).href;
    const session = await startWorkspace([root], { 'php.problems.scope': 'workspace' }, ['--composerNodes', 'false']);
    try {
        await waitForLoad(session, 60000);
        session.open(uri, text);
        await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        // Line 5 is "$b = $a + 1;" of m0: the edit reads an undefined variable
        // there, then takes it back, so each edit changes what is published.
        const line = 5;
        const original = '        $b = $a + 1;';
        let version = 2;
        const times = [];
        for (let trial = 0; trial < TRIALS; ++trial) {
            const breaking = trial % 2 === 0;
            const replacement = breaking ? `        $b = $a + $qvUndefined${trial};` : original;
            const from = session.notifications.length;
            const start = process.hrtime.bigint();
            session.change(uri, version++, [{ range: { start: { line, character: 0 },
                end: { line, character: 200 } }, text: replacement }]);
            await session.waitForDiagnostics(uri, (p) => p.diagnostics.some((d) => /qvUndefined/.test(d.message)) ===
                breaking, 60000, from);
            times.push(ms(start) - pause);
        }
        console.log(`one method body edited in an open file of ${lineCount(text) - 1} lines, ${TRIALS} trials ` +
            `(goal: under 50 ms less the typing pause; ${pause} ms taken off): didChange -> publish p50 ` +
            `${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ms`);
        await session.shutdown();
    } finally {
        session.dispose();
        fs.rmSync(root, { recursive: true, force: true });
    }
}

async function documentRuns() {
    const all = corpusFiles().sort((a, b) => b.size - a.size || (a.file < b.file ? -1 : 1));
    if (all.length < 100) {
        console.log('benchmark skipped: fewer than 100 corpus files');
        return;
    }
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const largest = all.filter((f) => fs.readFileSync(f.file, 'utf8').includes('<?php')).slice(0, 10);
        console.log(`ten largest corpus files, ${TRIALS} trials each (ms):`);
        console.log('  didOpen->publish p50     p95 | keystroke->publish p50     p95 |  lines    KiB  file');
        const opens = [];
        const keys = [];
        for (const [index, { file, size }] of largest.entries()) {
            const text = fs.readFileSync(file, 'utf8');
            const open = await openToPublish(session, index, text);
            const key = await keystrokeToPublish(session, index, text);
            opens.push(...open);
            keys.push(...key);
            const f = (v) => v.toFixed(1).padStart(7);
            console.log(`  ${' '.repeat(13)}${f(percentile(open, 50))} ${f(percentile(open, 95))} | ` +
                `${' '.repeat(15)}${f(percentile(key, 50))} ${f(percentile(key, 95))} | ` +
                `${String(lineCount(text)).padStart(6)} ${(size / 1024).toFixed(0).padStart(6)}  ${file}`);
        }
        console.log(`all trials: didOpen -> publish p50 ${percentile(opens, 50).toFixed(1)} ms, ` +
            `p95 ${percentile(opens, 95).toFixed(1)} ms; last keystroke -> publish p50 ` +
            `${percentile(keys, 50).toFixed(1)} ms, p95 ${percentile(keys, 95).toFixed(1)} ms`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
    // A fresh server for the memory figure: 100 files from the upper quarter
    // of the corpus by size.
    const many = new LspSession();
    try {
        await many.initialize({ 'php.version': '8.2' });
        const hundred = all.slice(Math.floor(all.length / 4), Math.floor(all.length / 4) + 100);
        for (const [index, { file }] of hundred.entries())
            many.open(`file:///bench/many/${index}/${path.basename(file)}`, fs.readFileSync(file, 'utf8'));
        await many.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri: 'file:///none.php' } });
        await sleep(2000);
        const m = memory(many.child.pid);
        const bytes = hundred.reduce((sum, f) => sum + f.size, 0);
        console.log(`memory with 100 open documents (${(bytes / 1048576).toFixed(1)} MiB of text): ` +
            `peak ${m.peakMiB.toFixed(1)} MiB, now ${m.rssMiB.toFixed(1)} MiB`);
        console.log('(no peer server is measured: none may be installed here)');
        await many.shutdown();
    } finally {
        many.dispose();
    }
}

// The keystroke figure on the largest corpus file alone (QV_BENCH_ONLY=keystroke).
async function largestKeystrokes() {
    const all = corpusFiles();
    if (!all.length) {
        console.log('keystroke figure skipped: no corpus files');
        return;
    }
    const { file, size } = all.reduce((a, b) => (b.size > a.size ? b : a));
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const times = await keystrokeToPublish(session, 0, fs.readFileSync(file, 'utf8'));
        const odd = (parity) => times.filter((_, i) => i % 2 === parity);
        console.log(`last keystroke -> publish on ${file} (${(size / 1024).toFixed(0)} KiB), ${TRIALS} bursts ` +
            `(goal: p95 <= 300 ms): p50 ${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ` +
            `ms; bursts that break the text p50 ${percentile(odd(0), 50).toFixed(1)} ms, that mend it p50 ` +
            `${percentile(odd(1), 50).toFixed(1)} ms; resident ${memory(session.child.pid).rssMiB.toFixed(1)} MiB ` +
            `(before: p50 ${KEYSTROKE_BEFORE.p50} ms, p95 ${KEYSTROKE_BEFORE.p95} ms, mending p50 ` +
            `${KEYSTROKE_BEFORE.mendingP50} ms; load now ${os.loadavg()[0].toFixed(1)})`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
}

(async () => {
    const only = process.env.QV_BENCH_ONLY;
    if (only === 'keystroke') await largestKeystrokes();
    if (!only) await documentRuns();
    if (!only || only === 'typing') await typingMemory();
    if (!only || only === 'workspace') await workspaceLoads();
    if (!only || only === 'workspace' || only === 'memory') await memoryLoads();
    if (!only || only === 'analysis') await workspaceAnalysis();
    if (!only || only === 'analysis' || only === 'edit') await methodEdit();
})();
