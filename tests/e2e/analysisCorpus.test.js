'use strict';
// A real corpus as the workspace folder with the problems of the whole
// workspace: the server loads and analyses every file, stays up, and what it
// publishes, counted per code over the last list of each file, equals what
// build/bin/php-analyse counts (the same server code in one process, the same
// folder and settings, every file analysed once more directly after its
// queues settled), and what "workspace/diagnostics" answers. No file holds
// more than 100 diagnostics of one code unless the check pass's corpus
// oracle allows it (tests/flow/ChecksCorpusStorms.tsv). The peak resident
// memory of the server is reported.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { fileURLToPath } = require('node:url');
const { startWorkspace, unlessEnded, waitForLoad, waitForPublishQuiet, workspaceDiagnostics } = require('./workspace');

const SETTINGS = { 'php.problems.scope': 'workspace' };
const CROWDED_LIMIT = 100;
// The diagnostics have settled once nothing was published for this long
// after the load (the re-analysis a declaration change starts waits 3 s,
// then 5 s at a time).
const QUIET_MS = 12000;
const ANALYSE = process.env.QV_ANALYSE ||
    path.resolve(path.dirname(process.env.QV_SERVER || ''), '..', '..', 'bin', 'php-analyse');

// The files the check pass's corpus oracle allows above 100 diagnostics of
// one code: "path<TAB>code<TAB>why" rows.
function allowedCrowded() {
    const file = path.join(__dirname, '..', 'flow', 'ChecksCorpusStorms.tsv');
    return fs.readFileSync(file, 'utf8').split('\n').filter((l) => l && !l.startsWith('#'))
        .map((l) => l.split('\t')).map(([file, code]) => ({ file, code }));
}

function countCodes(lists) {
    const totals = {};
    const crowded = [];
    const files = {};
    for (const [uri, diagnostics] of lists) {
        const perFile = {};
        for (const d of diagnostics) perFile[d.code] = (perFile[d.code] || 0) + 1;
        for (const [code, count] of Object.entries(perFile)) {
            totals[code] = (totals[code] || 0) + count;
            if (count > CROWDED_LIMIT) crowded.push([uri, code, count]);
        }
        if (diagnostics.length) files[uri] = perFile;
    }
    return { totals: Object.fromEntries(Object.entries(totals).sort()), crowded, files };
}

// The files whose counts differ, with both sides, for the message of a failure.
function differingFiles(ours, theirs, most = 20) {
    const uris = [...new Set([...Object.keys(ours), ...Object.keys(theirs)])].sort();
    const rows = [];
    for (const uri of uris) {
        const a = ours[uri] || {};
        const b = theirs[uri] || {};
        const codes = [...new Set([...Object.keys(a), ...Object.keys(b)])].sort().filter((c) => a[c] !== b[c]);
        if (codes.length)
            rows.push(`${uri}: ${codes.map((c) => `${c} ${a[c] || 0} (php-analyse ${b[c] || 0})`).join(', ')}`);
    }
    return rows.slice(0, most).join('\n') + (rows.length > most ? `\n... ${rows.length - most} more files` : '');
}

function peakResidentBytes(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const match = /^VmHWM:\s+(\d+) kB$/m.exec(status);
    return match ? Number(match[1]) * 1024 : NaN;
}

for (const root of ['/usr/share/php', '/usr/share/wordpress']) {
    test(`the analysis of ${root} settles on the totals of an in-process run`, { timeout: 1500000 }, async (t) => {
        if (!fs.existsSync(root)) {
            if (process.env.CI === 'true') throw new Error(`${root} is not installed`);
            t.skip(`${root} is not installed`);
            return;
        }
        assert.ok(fs.existsSync(ANALYSE), `${ANALYSE} is not built`);
        const tool = spawnSync(ANALYSE, ['--json', '--quiet-ms', String(QUIET_MS), '--limit', String(CROWDED_LIMIT),
            root], { encoding: 'utf8', maxBuffer: 1 << 26, timeout: 1200000 });
        assert.strictEqual(tool.status, 0, `php-analyse failed (signal ${tool.signal}): ${tool.stderr}`);
        const expected = JSON.parse(tool.stdout);

        const session = await startWorkspace([root], SETTINGS);
        try {
            await unlessEnded(session, waitForLoad(session, 600000));
            const settled = await unlessEnded(session, waitForPublishQuiet(session, QUIET_MS, 1200000));
            const peak = peakResidentBytes(session.child.pid);
            const published = new Map();
            for (const n of session.notifications)
                if (n.method === 'textDocument/publishDiagnostics') published.set(n.params.uri, n.params.diagnostics);
            const fromPublished = countCodes(published);
            const fromRequest = countCodes(await workspaceDiagnostics(session, 600000));
            assert.strictEqual(await session.shutdown(), 0, 'the server ended badly');

            assert.deepStrictEqual(fromPublished.totals, expected.totals, 'published totals against php-analyse; ' +
                `the files that differ:\n${differingFiles(fromPublished.files, expected.perFile)}`);
            assert.deepStrictEqual(fromRequest.totals, expected.totals, '"workspace/diagnostics" against php-analyse');
            const allowed = allowedCrowded();
            const unlisted = fromPublished.crowded.filter(([uri, code]) =>
                !allowed.some((a) => a.code === code && a.file === fileURLToPath(uri)));
            assert.deepStrictEqual(unlisted, [], `files above ${CROWDED_LIMIT} diagnostics of one code`);

            const total = Object.values(fromPublished.totals).reduce((a, b) => a + b, 0);
            t.diagnostic(`${root}: ${published.size} files published, ${total} diagnostics in ` +
                `${Object.keys(fromPublished.totals).length} codes, settled ${Math.round(settled -
                session.initializedAt)} ms after "initialized"; peak resident ${Math.round(peak / 1048576)} MiB ` +
                `(php-analyse: ${Math.round(expected.peakRssBytes / 1048576)} MiB)`);
        } finally {
            session.dispose();
        }
    });
}
