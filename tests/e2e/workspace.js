'use strict';
// Workspace folders for the end-to-end tests: temporary folders of PHP files,
// the files the server should count in a folder, sessions with workspace
// folders and their "quorvale/loadStatus" notifications.
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { spawnSync } = require('node:child_process');
const { LspSession } = require('./lspSession');

// Folder names no workspace ever indexes.
const IGNORED_FOLDERS = ['.git', '.github', '.svn', '.hg', '.DS_Store', '.vs', '.vscode', '.vscode-server', '.history',
    '.idea', 'node_modules', '.', '..', '$Recycle.Bin'];

const LOAD_STATUS = 'quorvale/loadStatus';

const fileUri = (file) => pathToFileURL(file).href;

// A temporary folder holding `files` ({ relative path: text }) and symbolic
// links ({ relative path: target }), made under its canonical path so that
// the URIs the server derives from what it walks are the ones built here.
function makeFolder(files = {}, links = {}) {
    const root = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-ws-')));
    const folder = {
        root,
        uri: fileUri(root),
        name: path.basename(root),
        path: (relative) => path.join(root, relative),
        uriOf: (relative) => fileUri(path.join(root, relative)),
        write(relative, text) {
            fs.mkdirSync(path.dirname(folder.path(relative)), { recursive: true });
            fs.writeFileSync(folder.path(relative), text);
        },
        remove: (relative) => fs.rmSync(folder.path(relative), { recursive: true, force: true }),
        dispose: () => fs.rmSync(root, { recursive: true, force: true }),
    };
    for (const [relative, text] of Object.entries(files)) folder.write(relative, text);
    for (const [relative, target] of Object.entries(links)) {
        fs.mkdirSync(path.dirname(folder.path(relative)), { recursive: true });
        fs.symlinkSync(target, folder.path(relative));
    }
    return folder;
}

// The files a load of `root` must count, as GNU find sees them with links
// followed: non-empty *.php and *.phtml in any letter case, the ignored
// folder names pruned; a file reached through several links counts once (by
// its canonical path). Sorted [{ file, size }].
function countedFiles(root) {
    const names = IGNORED_FOLDERS.filter((n) => n !== '.' && n !== '..')
        .flatMap((n, i) => (i ? ['-o'] : []).concat(['-name', n]));
    const result = spawnSync('find', ['-L', root, '(', '-type', 'd', '(', ...names, ')', '-prune', ')', '-o',
        '(', '-type', 'f', '(', '-iname', '*.php', '-o', '-iname', '*.phtml', ')', '-size', '+0c', '-print0', ')'],
    { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (result.error) throw result.error;
    // find ends with 1 after a link loop, which it reports and does not enter.
    const files = new Map();
    for (const file of result.stdout.split('\0').filter(Boolean)) {
        const real = fs.realpathSync(file);
        if (!files.has(real)) files.set(real, fs.statSync(real).size);
    }
    return [...files.entries()].map(([file, size]) => ({ file, size })).sort((a, b) => (a.file < b.file ? -1 : 1));
}

// A session whose client declares load status, with the given folders as
// its workspace folders; the settings go in "initializationOptions".
async function startWorkspace(folders, settings = {}, args = ['--composerNodes', 'false']) {
    const session = new LspSession(args);
    session.initializeResult = await session.initialize({ clientFeatures: [LOAD_STATUS], 'php.version': '8.2', ...settings }, {
        workspaceFolders: folders.map((f) => ({ uri: f.startsWith('file:') ? f : fileUri(f), name: path.basename(f) })),
    });
    session.initializedAt = performance.now();
    return session;
}

// Runs `body(session)` with a session on `folders`; a function it answers
// runs after the exit, when every notification of the session has come.
async function withSession(folders, settings, body, args = undefined) {
    const session = await startWorkspace(folders, settings, args);
    try {
        const afterExit = await body(session);
        assert.strictEqual(await session.shutdown(), 0);
        if (afterExit) afterExit();
    } finally {
        session.dispose();
    }
}

// The load statuses received from index `from` on: the params with the time of arrival.
function loadStatuses(session, from = 0) {
    return session.notifications.slice(from).filter((n) => n.method === LOAD_STATUS)
        .map((n) => ({ ...n.params, time: n.time }));
}

// Waits as `session.waitFor` does; a timeout names what was awaited and shows
// the last notifications that came.
async function expectNotification(session, predicate, timeoutMs, from, what) {
    try {
        return await session.waitFor(predicate, timeoutMs, from);
    } catch {
        const last = session.notifications.slice(Math.max(from, session.notifications.length - 8))
            .map((n) => JSON.stringify({ method: n.method, params: n.params }).slice(0, 300));
        throw new Error(`no ${what} within ${timeoutMs} ms; last notifications:\n${last.join('\n')}`);
    }
}

// The first load status from index `from` on that reports the load as done.
function waitForLoad(session, timeoutMs = 60000, from = 0) {
    return expectNotification(session,
        (n) => n.method === LOAD_STATUS && n.params.isLoadPending === false && n.params.pendingParse === 0,
        timeoutMs, from, 'load status with "isLoadPending" false');
}

function waitForPublish(session, uri, predicate, timeoutMs, from, what) {
    return expectNotification(session,
        (n) => n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri &&
            predicate(n.params.diagnostics),
        timeoutMs, from, `publish of ${uri} ${what}`);
}

// A request that fails after `timeoutMs` instead of waiting for ever.
async function request(session, method, params, timeoutMs = 60000) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`no answer to ${method} within ${timeoutMs} ms`)), timeoutMs);
    });
    try {
        return await Promise.race([session.connection.sendRequest(method, params), timeout]);
    } finally {
        clearTimeout(timer);
    }
}

// A document of `lines`: "|" marks each position asked about (removed).
function markedText(lines) {
    const marks = [];
    const text = lines.map((line, row) => {
        for (let at = line.indexOf('|'); at >= 0; at = line.indexOf('|')) {
            marks.push({ line: row, character: at });
            line = line.slice(0, at) + line.slice(at + 1);
        }
        return line;
    }).join('\n') + '\n';
    return { text, marks };
}

// "workspace/diagnostics" as a map from uri to its diagnostics.
async function workspaceDiagnostics(session, timeoutMs = 60000) {
    const answer = await request(session, 'workspace/diagnostics', {}, timeoutMs);
    return new Map((answer || []).map((p) => [p.uri, p.diagnostics]));
}

function watchedFiles(session, changes) {
    return session.notify('workspace/didChangeWatchedFiles', { changes });
}

// Loads `root` as the only workspace folder and checks the load statuses:
// at least 0.9 s apart, and, from the first that reports the load done, done
// with every file of `countedFiles` counted. A text that does not parse is no
// node and so not counted; every file of the corpora parses (php -l accepts
// them all).
async function checkCorpusLoad(t, root, timeoutMs) {
    if (!fs.existsSync(root)) {
        if (process.env.CI === 'true') throw new Error(`${root} is not installed`);
        t.skip(`${root} is not installed`);
        return;
    }
    const expected = countedFiles(root).length;
    const session = await startWorkspace([root]);
    try {
        await waitForLoad(session, timeoutMs);
        const loadMs = performance.now() - session.initializedAt;
        // Statuses go on while more than 100 analyses wait; the last one has fewer.
        await expectNotification(session, (n) => n.method === LOAD_STATUS && n.params.isLoadPending === false &&
            n.params.pendingAnalysis <= 100, timeoutMs, 0, 'load status with at most 100 pending analyses');
        // Nothing comes after the exit: these are all the statuses of the session.
        assert.strictEqual(await session.shutdown(), 0);
        const statuses = loadStatuses(session);
        const shown = JSON.stringify(statuses.map(({ time, ...s }) => s));
        for (const s of statuses) assert.ok(s.pendingParse >= 0 && s.pendingParse <= s.totalFiles, shown);
        const end = statuses.findIndex((s) => s.isLoadPending === false && s.pendingParse === 0);
        for (const s of statuses.slice(end)) {
            assert.strictEqual(s.isLoadPending, false, shown);
            assert.strictEqual(s.pendingParse, 0, shown);
            assert.strictEqual(s.totalFiles, expected, `${root}: ${shown}`);
        }
        // The status that ends the load goes out as it ends; the others come
        // at most once a second.
        const gaps = statuses.slice(1).map((s, i) => Math.round(s.time - statuses[i].time));
        assert.ok(gaps.every((gap, i) => gap >= 900 || i + 1 === end), `load statuses less than a second apart: ${gaps}`);
        t.diagnostic(`${root}: ${expected} files, loaded ${Math.round(loadMs)} ms after "initialized", ` +
            `${statuses.length} load statuses`);
    } finally {
        session.dispose();
    }
}

// Waits until no "textDocument/publishDiagnostics" has come for `quietMs`;
// answers the arrival time of the last one ("initialized" when none came).
async function waitForPublishQuiet(session, quietMs, timeoutMs) {
    const end = performance.now() + timeoutMs;
    const last = () => {
        for (let i = session.notifications.length - 1; i >= 0; --i)
            if (session.notifications[i].method === 'textDocument/publishDiagnostics')
                return session.notifications[i].time;
        return session.initializedAt;
    };
    while (performance.now() - last() < quietMs) {
        if (performance.now() > end) throw new Error(`diagnostics still published after ${timeoutMs} ms`);
        await new Promise((resolve) => setTimeout(resolve, 250));
    }
    return last();
}

// `promise`, unless the server's process ends first: then its exit fails the wait.
function unlessEnded(session, promise) {
    const ended = session.exited.then((code) => {
        throw new Error(`the server ended with ${code ?? session.child.signalCode} before the wait was over`);
    });
    return Promise.race([promise, ended]);
}

module.exports = {
    IGNORED_FOLDERS, LOAD_STATUS, fileUri, makeFolder, countedFiles, startWorkspace, withSession, loadStatuses,
    expectNotification, waitForLoad, waitForPublish, request, workspaceDiagnostics, watchedFiles, checkCorpusLoad,
    waitForPublishQuiet, unlessEnded, markedText,
};
