'use strict';
// Real code through the server, on a temporary copy of framework, wiki and
// blog files (every file of the three with QV_REFACTORING_FULL_CORPUS=1):
// every code action of every line, quick fixes included, applied alone by the
// client; the extractions offered for one to three lines of statements
// through "quorvale:extractfn" (an even spread of them, every one with the
// full corpus); renames of each renameable kind there and back. PHP 8.2
// compiles every file an action changed, no action's edits overlap, and
// renaming back restores the bytes. Several servers share the files.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { createHash } = require('node:crypto');
const { TextDocument } = require('vscode-languageserver-textdocument');
const { corpusFiles } = require('./corpusFiles');
const { havePhp, phpCompileFiles } = require('./phpLint');
const { LOAD_STATUS, fileUri, startWorkspace, waitForLoad, request } = require('./workspace');
const { EditedFiles, applyWorkspaceEdit, answerEditRequests, workspaceAt } = require('./workspaceEdits');

const FULL = process.env.QV_REFACTORING_FULL_CORPUS === '1';
const CORPORA = [
    { name: 'illuminate', root: '/usr/share/php/Illuminate', sample: 200 },
    { name: 'mediawiki', root: '/usr/share/mediawiki', sample: 100 },
    { name: 'wordpress', root: '/usr/share/wordpress', sample: 100 },
];
const EXTRACT = 'quorvale:extractfn';
const FORMAT = 'quorvale:formatCode';
const RENAMES = 200;
// Documents opened ahead of the one worked on, whose requests are all in
// flight together.
const OPEN_AT_ONCE = 8;
// How long an opened file's analysis may take to publish before its requests
// go out all the same (see `openAnalysed`).
const SETTLE_MS = 3000;
// Commands that remember only their latest offer are offered again before
// they run, each after the request's pause: the CI subset runs an even
// spread of this many of them.
const MOST_REMEMBERED = 200;
// The extraction remembers the latest offer of each action name, so each is
// offered again before it runs too: the CI subset runs an even spread of this
// many of them.
const MOST_EXTRACTED = 500;
// Those of one file that a server runs in one turn.
const REMEMBERED_PIECE = 8;

// The corpus copy and the compiled variants live in folders of the
// temporary folder with these prefixes. Those of this run go when it exits,
// also when a signal stops it; a run killed outright leaves its folders,
// which a later run removes once they are a day old.
const SCRATCH_PREFIXES = ['qv-corpus-', 'qv-variants-'];
const STALE_MS = 24 * 60 * 60 * 1000;
const liveScratch = new Set();
process.on('exit', () => {
    for (const dir of liveScratch) fs.rmSync(dir, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
    process.once(signal, () => process.exit(128 + os.constants.signals[signal]));

function scratchFolder(prefix) {
    const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
    liveScratch.add(dir);
    return dir;
}

function removeScratch(dir) {
    fs.rmSync(dir, { recursive: true, force: true });
    liveScratch.delete(dir);
}

function removeStaleScratch() {
    const now = Date.now();
    for (const name of fs.readdirSync(os.tmpdir())) {
        if (!SCRATCH_PREFIXES.some((prefix) => name.startsWith(prefix))) continue;
        const dir = path.join(os.tmpdir(), name);
        try {
            if (now - fs.statSync(dir).mtimeMs > STALE_MS) fs.rmSync(dir, { recursive: true, force: true });
        } catch {
            // Gone meanwhile, or another user's.
        }
    }
}
removeStaleScratch();

// `count` files spread evenly over the sorted files of `root`, or all.
function sampleOf(all, { root, sample }) {
    const files = all.filter((f) => f.file.startsWith(root + '/')).map((f) => f.file);
    if (FULL || files.length <= sample) return files;
    return Array.from({ length: sample }, (_, i) => files[Math.floor(i * files.length / sample)]);
}

// The corpora present (all of them in CI), sampled, copied under a temporary
// folder: [{ source, relative, uri, text }] and the copy.
function corpusCopy(t) {
    const present = CORPORA.filter((c) => fs.existsSync(c.root));
    if (present.length < CORPORA.length) {
        const missing = CORPORA.filter((c) => !present.includes(c)).map((c) => c.root).join(', ');
        if (process.env.CI === 'true') assert.fail(`${missing} not installed`);
        t.diagnostic(`not installed: ${missing}`);
    }
    const all = corpusFiles();
    const root = scratchFolder('qv-corpus-');
    const files = [];
    for (const corpus of present) {
        for (const source of sampleOf(all, corpus)) {
            const relative = path.join(corpus.name, path.relative(corpus.root, source));
            const target = path.join(root, relative);
            fs.mkdirSync(path.dirname(target), { recursive: true });
            const text = fs.readFileSync(source, 'utf8');
            fs.writeFileSync(target, text);
            files.push({ source, relative, uri: fileUri(target), text });
        }
    }
    return { root, files, dispose: () => removeScratch(root) };
}

// A session on the copy whose client applies the server's edit requests to
// the `EditedFiles` that `target(uri)` names for the edited document.
async function corpusSession(copy, target) {
    const session = await startWorkspace([copy.root], {
        clientFeatures: [LOAD_STATUS, 'workspace/applySnippet', 'workspace/applyExtractMethod'],
    });
    const routed = new EditedFiles();
    for (const op of ['read', 'write', 'exists', 'rename', 'create', 'remove'])
        routed[op] = (uri, ...rest) => target(uri)[op](uri, ...rest);
    answerEditRequests(session, routed);
    await waitForLoad(session, 600000);
    return session;
}

// The files of the workspace as one action leaves them, kept in memory: the
// copy on disk stays as it was.
class MemoryFiles extends EditedFiles {
    constructor(originals) {
        super();
        this.originals = originals;
        this.texts = new Map();
    }

    read(uri) {
        if (this.texts.has(uri)) {
            if (this.texts.get(uri) === undefined) throw new Error(`${uri} was removed`);
            return this.texts.get(uri);
        }
        if (this.originals.has(uri)) return this.originals.get(uri);
        return fs.readFileSync(fileURLToPath(uri), 'utf8');
    }

    write(uri, text) {
        this.texts.set(uri, text);
    }

    exists(uri) {
        if (this.texts.has(uri)) return this.texts.get(uri) !== undefined;
        return this.originals.has(uri) || fs.existsSync(fileURLToPath(uri));
    }

    rename(oldUri, newUri, options = {}) {
        if (this.exists(newUri) && !options.overwrite) {
            if (options.ignoreIfExists) return false;
            throw new Error(`rename to ${newUri}: the file exists`);
        }
        this.texts.set(newUri, this.read(oldUri));
        this.texts.set(oldUri, undefined);
        return true;
    }

    create(uri, options = {}) {
        if (this.exists(uri) && !options.overwrite) {
            if (options.ignoreIfExists) return false;
            throw new Error(`create ${uri}: the file exists`);
        }
        this.texts.set(uri, '');
        return true;
    }

    remove(uri) {
        this.read(uri);
        this.texts.set(uri, undefined);
        return true;
    }

    // [uri, text] of each file whose text differs from the original.
    changed() {
        return [...this.texts.entries()].filter(([uri, text]) => text !== undefined && text !== this.originals.get(uri));
    }
}

const before = (a, b) => a.line < b.line || (a.line === b.line && a.character < b.character);

// The edits of `edit` that overlap another edit of the same document, as text.
function overlaps(edit) {
    const perUri = new Map();
    const add = (uri, edits) => perUri.set(uri, (perUri.get(uri) || []).concat(edits));
    for (const change of (edit && edit.documentChanges) || [])
        if (change.textDocument) add(change.textDocument.uri, change.edits);
    for (const [uri, edits] of Object.entries((edit && edit.changes) || {})) add(uri, edits);
    const found = [];
    for (const [uri, edits] of perUri) {
        const sorted = [...edits].sort((a, b) => (before(a.range.start, b.range.start) ? -1
            : before(b.range.start, a.range.start) ? 1 : 0));
        for (let i = 1; i < sorted.length; ++i)
            if (before(sorted[i].range.start, sorted[i - 1].range.end))
                found.push(`${path.basename(uri)} ${JSON.stringify(sorted[i - 1].range)} and ${JSON.stringify(sorted[i].range)}`);
    }
    return found;
}

// Each line's range from its first to its last character that is not blank
// (the whole line when it is blank).
function lineRanges(text) {
    const document = TextDocument.create('file:///lines', 'php', 1, text);
    return Array.from({ length: document.lineCount }, (_, line) => {
        const content = document.getText({ start: { line, character: 0 }, end: { line: line + 1, character: 0 } })
            .replace(/\r?\n$|\r$/, '');
        const first = content.search(/\S/);
        const last = content.length - (content.length - content.trimEnd().length);
        return first < 0 ? { start: { line, character: 0 }, end: { line, character: content.length } }
            : { start: { line, character: first }, end: { line, character: last } };
    });
}

const describe = (action) => `"${action.title}" [${action.kind ?? ''}]${action.command ? ` ${action.command.command}` : ''}`;

// Runs `work(item)` over `items`, `width` at a time.
async function eachAtOnce(items, width, work) {
    let next = 0;
    await Promise.all(Array.from({ length: Math.min(width, items.length) }, async () => {
        for (let i; (i = next++) < items.length;) await work(items[i], i);
    }));
}

// Work that goes on beside the main loop, at most `width` at a time.
class Background {
    constructor(width) {
        this.width = width;
        this.running = new Set();
    }

    add(key, promise) {
        const tracked = promise.finally(() => this.running.delete(tracked));
        this.running.add(tracked);
    }

    async room() {
        while (this.running.size >= this.width) await Promise.race(this.running);
    }

    async drain() {
        while (this.running.size) await Promise.race(this.running);
    }
}

// The session's document state: each open document's version, opened and
// closed through here.
class Documents {
    constructor(session) {
        this.session = session;
        this.versions = new Map();
    }

    // Opens the document with `text`, or changes it to `text` when open.
    show(uri, text) {
        const version = (this.versions.get(uri) || 0) + 1;
        this.versions.set(uri, version);
        if (version === 1) this.session.open(uri, text);
        else this.session.change(uri, version, [{ text }]);
    }

    close(uri) {
        if (!this.versions.has(uri)) return;
        this.versions.delete(uri);
        this.session.notify('textDocument/didClose', { textDocument: { uri } });
    }
}

// Opens `file` and waits for its first diagnostics, which come after its
// analysis: the quick fixes of those diagnostics are offered from then on. A
// file whose analysis finds nothing publishes nothing, so the wait ends after
// `SETTLE_MS` too; `late()` then tells whether diagnostics came after all, and
// the requests are made again.
async function openAnalysed(session, documents, file) {
    let seen = session.notifications.length;
    documents.show(file.uri, file.text);
    const published = () => {
        for (; seen < session.notifications.length; ++seen) {
            const n = session.notifications[seen];
            if (n.method === 'textDocument/publishDiagnostics' && n.params.uri === file.uri) return true;
        }
        return false;
    };
    const early = await new Promise((resolve) => {
        const check = () => {
            if (!published()) return false;
            clearTimeout(timer);
            resolve(true);
            return true;
        };
        const timer = setTimeout(() => {
            session.waiters = session.waiters.filter((w) => w !== check);
            resolve(false);
        }, SETTLE_MS);
        if (!check()) session.waiters.push(check);
    });
    return { late: () => !early && published() };
}

const codeActions = (session, uri, range) => request(session, 'textDocument/codeAction',
    { textDocument: { uri }, range, context: { diagnostics: [] } }, 600000);

// Carries out `action` (offered for `range`) on `file` as the editor does:
// its edit, then its command, on files of its own. A command runs on the
// document as the edit left it, which the server is shown while it runs. A
// command that remembers its latest offer (all but the formatting) is
// offered again first, since a later request may have replaced its offer;
// the extraction remembers the latest offer of each action name, so of the
// same title offered twice again the later runs. Answers the edited files
// ([uri, text]) and whether a command sent no edit.
async function applyAction(session, documents, file, range, action, originals, targets) {
    const files = new MemoryFiles(originals);
    if (action.edit) applyWorkspaceEdit(action.edit, files);
    let silent = false;
    if (action.command) {
        let command = action.command;
        if (command.command !== FORMAT) {
            const again = (await codeActions(session, file.uri, range) || []).filter((a) => a.title === action.title &&
                a.command && a.command.command === command.command);
            if (!again.length) throw new Error('not offered again');
            command = again[command.command === EXTRACT ? again.length - 1 : 0].command;
        }
        const edited = files.read(file.uri);
        if (edited !== file.text) documents.show(file.uri, edited);
        targets.set(file.uri, files);
        const from = session.requests.length;
        try {
            await request(session, 'workspace/executeCommand', { command: command.command, arguments: command.arguments },
                600000);
        } finally {
            targets.delete(file.uri);
            if (edited !== file.text) documents.show(file.uri, file.text);
        }
        const sent = session.requests.slice(from).filter((r) => r.method.startsWith('workspace/apply'));
        for (const r of sent)
            if (r.error) throw new Error(`${r.method}: ${r.error.message}`);
        silent = !sent.length;
    }
    return { changed: files.changed(), silent };
}

// Distinct changed files that wait for PHP before a batch of them is compiled.
const COMPILE_BATCH = 1500;

// PHP's verdicts on the variants ({ family, text, what }) of the originals
// (the family is the original's index), each distinct text once. Variants
// are written out as they come and compiled in batches, one batch at a time,
// beside the serving; the originals go first, since a file PHP refuses as it
// is says nothing of an action.
class Compiler {
    constructor(originals) {
        this.dir = scratchFolder('qv-variants-');
        this.seen = new Set();
        this.pending = [];
        this.written = 0;
        this.accepted = [];
        this.failures = [];
        this.compiled = 0;
        this.batch = Promise.resolve();
        this.enqueue(originals.map((o, i) => this.write({ family: i, text: o.text, original: true })));
    }

    write({ text, ...variant }) {
        const file = path.join(this.dir, `v${this.written++}.php`);
        fs.writeFileSync(file, text);
        return { ...variant, file };
    }

    enqueue(list) {
        this.batch = this.batch.then(async () => {
            const verdicts = await phpCompileFiles(list.map((v) => v.file), list.map((v) => v.family));
            list.forEach((v, i) => {
                fs.rmSync(v.file, { force: true });
                if (v.original) this.accepted[v.family] = verdicts[i].accepted;
                else if (!verdicts[i].accepted && this.accepted[v.family])
                    this.failures.push({ family: v.family, what: `${v.what}: PHP refuses line ${verdicts[i].line}: ` +
                        verdicts[i].message });
            });
        });
        // Seen by `done`; a failed batch must not end the process before.
        this.batch.catch(() => {});
    }

    add(variant) {
        const key = createHash('sha256').update(`${variant.family}\n`).update(variant.text).digest('base64');
        if (this.seen.has(key)) return;
        this.seen.add(key);
        ++this.compiled;
        this.pending.push(this.write(variant));
        if (this.pending.length >= COMPILE_BATCH) this.enqueue(this.pending.splice(0));
    }

    // { compiled, refusedOriginals, failures } once every variant added is
    // compiled: the failures in the originals' order, with what produced them.
    async done() {
        try {
            this.enqueue(this.pending.splice(0));
            await this.batch;
            const failures = this.failures.map((f, i) => ({ ...f, i }))
                .sort((a, b) => a.family - b.family || a.i - b.i).map((f) => f.what);
            return { compiled: this.compiled, refusedOriginals: this.accepted.filter((a) => !a).length, failures };
        } finally {
            this.dispose();
        }
    }

    dispose() {
        removeScratch(this.dir);
    }
}

// At most `count` lines of `failures`, and how many there were.
const shown = (failures, count = 40) => `${failures.length} failures:\n${failures.slice(0, count).join('\n')}`;

// Faults this suite found that are not mended yet, each with the failures
// it causes: they are listed as a to-do of the test, so that they stay in
// sight; any other failure fails the test.
const UNMENDED = [
];

// Fails `t` on the failures no unmended fault explains; lists the others
// under a to-do subtest per fault.
async function judge(t, failures) {
    const open = failures.filter((f) => !UNMENDED.some((u) => u.failure.test(f)));
    for (const { fault, failure } of UNMENDED) {
        const caused = failures.filter((f) => failure.test(f));
        if (caused.length)
            await t.test(`not mended yet: ${fault}`, { todo: `${caused.length} failures` }, () => {
                assert.deepStrictEqual(caused, [], shown(caused, 10));
            });
    }
    assert.deepStrictEqual(open, [], shown(open));
}

// The ranges of one to three lines of each line on, from the first character
// of the first line that is not blank to the last of the last: every run of
// statements that fill their lines. A statement neither starts with what
// closes, continues or comments (nor inside a comment), nor ends with what
// opens or continues: those runs are left out.
function runRanges(text) {
    const lines = lineRanges(text);
    const document = TextDocument.create('file:///runs', 'php', 1, text);
    const content = (r) => document.getText(r);
    const starts = (r) => { const c = content(r); return c && !/^(?:[})\]*.,:?#]|\/[/*]|->)/.test(c); };
    const ends = (r) => { const c = content(r); return c && !/[{([,]$/.test(c); };
    const ranges = [];
    for (let i = 0; i < lines.length; ++i) {
        if (!starts(lines[i])) continue;
        for (let k = i; k < Math.min(i + 3, lines.length); ++k)
            if (ends(lines[k])) ranges.push({ start: lines[i].start, end: lines[k].end });
    }
    return ranges;
}

// Servers the actions test runs through at once, each taking the next file
// when it is ready for one; ctest holds as many of its slots for the suite
// (tests/app/CMakeLists.txt).
const SERVERS = Math.max(1, Math.min(Number(process.env.QV_CORPUS_SERVERS) || 4, os.availableParallelism()));

// Work that servers take in turn, the heaviest first, so that the last
// pieces taken are small and the servers end close together.
class WorkQueue {
    constructor(items, weight) {
        this.items = items.map((item, i) => ({ item, i, weight: weight(item) }))
            .sort((a, b) => b.weight - a.weight || a.i - b.i).map(({ item }) => item);
    }

    take() {
        return this.items.shift();
    }
}

// `take()`'s items, each started by `open` up to `width` ahead of the one
// being worked on: yields [item, what `open` answered]. The lead grows by
// one at each step, so that servers starting together share the heaviest.
async function* aheadOf(queue, width, open) {
    const taken = [];
    for (let item; ;) {
        for (let k = 0; k < 2 && taken.length < width && (item = queue.take()); ++k) taken.push([item, open(item)]);
        if (!taken.length) return;
        const [next, opened] = taken.shift();
        yield [next, await opened];
    }
}

function deferred() {
    const settle = {};
    settle.promise = new Promise((resolve, reject) => Object.assign(settle, { resolve, reject }));
    return settle;
}

test('every code action of every line and every extraction of one to three lines of corpus files, applied alone, ' +
    'leaves files PHP compiles', { timeout: FULL ? 36000000 : 1200000 }, async (t) => {
    if (!havePhp(t)) return;
    const copy = corpusCopy(t);
    const compiler = new Compiler(copy.files);
    const originals = new Map(copy.files.map((f) => [f.uri, f.text]));
    const familyOf = new Map(copy.files.map((f, i) => [f.uri, i]));
    const started = performance.now();
    const advertised = ['', 'source', 'quickfix', 'refactor'];
    // What the servers found, by file: its failures, and the commands that
    // remember their latest offer and the extractions offered, to be run
    // after every server's pass.
    const found = copy.files.map(() => ({ failures: [], remembered: [], extractions: [] }));
    const counts = { lines: 0, runs: 0, actions: 0, commands: 0, silent: 0, unchanged: 0, extractions: 0 };
    const byKind = {};
    // Time of each part, summed over the servers.
    const spent = {};
    const record = (file, where, { changed, error }) => {
        if (error) {
            found[familyOf.get(file.uri)].failures.push(`${where}: ${error.message}`);
            return;
        }
        if (!changed.length) ++counts.unchanged;
        for (const [uri, text] of changed)
            compiler.add({ family: familyOf.has(uri) ? familyOf.get(uri) : familyOf.get(file.uri), text,
                what: `${where}${uri === file.uri ? '' : ` (in ${path.relative(copy.root, fileURLToPath(uri))})`}` });
    };
    const check = (file, where, action) => {
        const kind = action.kind ?? '';
        byKind[kind] = (byKind[kind] || 0) + 1;
        const failures = found[familyOf.get(file.uri)].failures;
        if (!advertised.some((k) => kind === k || (k && kind.startsWith(k + '.'))))
            failures.push(`${where}: a kind the server does not advertise`);
        for (const overlap of overlaps(action.edit)) failures.push(`${where}: edits overlap: ${overlap}`);
    };
    const run = async (server, file, { range, action, where }) => {
        const extracting = action.command && action.command.command === EXTRACT;
        if (extracting) ++counts.extractions;
        else if (action.command) ++counts.commands;
        const result = await applyAction(server.session, server.documents, file, range, action, originals,
            server.targets).catch((error) => ({ error }));
        if (result.silent && extracting) result.error = new Error('the extraction sent no edit');
        else if (result.silent) ++counts.silent;
        record(file, where, result);
    };

    // One document at a time on each server, since the commands remember what
    // was offered for the last document asked about; the next ones open ahead,
    // so that their analyses are done when their turn comes.
    const firstPass = async (server, queue) => {
        const { session, documents } = server;
        const background = new Background(OPEN_AT_ONCE);
        let mark = performance.now();
        const lap = (what) => {
            const now = performance.now();
            spent[what] = (spent[what] || 0) + now - mark;
            mark = now;
        };
        const open = ({ file }) => openAnalysed(session, documents, file);
        for await (const [{ file, index }, opened] of aheadOf(queue, OPEN_AT_ONCE, open)) {
            lap('opening');
            const lines = lineRanges(file.text);
            const runs = runRanges(file.text).filter((r) => r.start.line !== r.end.line);
            counts.lines += lines.length;
            counts.runs += runs.length;
            const ask = (ranges) => Promise.all(ranges.map((range) => codeActions(session, file.uri, range)
                .catch((error) => {
                    found[index].failures.push(`${file.relative}:${range.start.line + 1}: codeAction failed: ${error.message}`);
                    return [];
                })));
            let [answers, runAnswers] = await Promise.all([ask(lines), ask(runs)]);
            // Quick fixes of diagnostics that came only now.
            if (opened.late()) [answers, runAnswers] = await Promise.all([ask(lines), ask(runs)]);
            lap('asking');
            const others = [];
            const extraction = (action) => action.command && action.command.command === EXTRACT;
            for (const [line, actions] of answers.entries()) {
                for (const action of actions || []) {
                    ++counts.actions;
                    const where = `${file.relative}:${line + 1} ${describe(action)}`;
                    check(file, where, action);
                    if (extraction(action)) found[index].extractions.push({ file, range: lines[line], action, where });
                    else others.push({ range: lines[line], action, where });
                }
            }
            for (const [r, actions] of runAnswers.entries()) {
                for (const action of (actions || []).filter(extraction)) {
                    const where = `${file.relative}:${runs[r].start.line + 1}-${runs[r].end.line + 1} ${describe(action)}`;
                    check(file, where, action);
                    found[index].extractions.push({ file, range: runs[r], action, where });
                }
            }
            // A command that remembers only its latest offer (an extraction,
            // the latest of its action's name) is offered again before it
            // runs, a pause each: they run after every server's pass. The
            // rest, which only change this document, run beside the next
            // documents' turns.
            const remembering = (a) => a.action.command && a.action.command.command !== FORMAT;
            for (const other of others.filter(remembering)) found[index].remembered.push({ file, ...other });
            const rest = others.filter((a) => !remembering(a));
            background.add(file, (async () => {
                for (const other of rest) await run(server, file, other);
                documents.close(file.uri);
            })());
            await background.room();
            lap('waiting for the formatting');
        }
        await background.drain();
    };

    // The chosen commands that remember their latest offer, by file, each
    // server taking the next file with its commands: one document at a time,
    // the next ones opened ahead.
    const rememberedPass = async (server, queue) => {
        const mark = performance.now();
        // Pieces of one file taken together share its document.
        const holding = new Map();
        const open = ({ file }) => {
            holding.set(file.uri, (holding.get(file.uri) || 0) + 1);
            return holding.get(file.uri) === 1 ? openAnalysed(server.session, server.documents, file) : undefined;
        };
        for await (const [{ file, commands }] of aheadOf(queue, OPEN_AT_ONCE, open)) {
            for (const command of commands) await run(server, file, command);
            holding.set(file.uri, holding.get(file.uri) - 1);
            if (!holding.get(file.uri)) server.documents.close(file.uri);
        }
        spent['offered again and run'] = (spent['offered again and run'] || 0) + performance.now() - mark;
    };

    const files = new WorkQueue(copy.files.map((file, index) => ({ file, index })),
        ({ file }) => file.text.length);
    const passes = Array.from({ length: SERVERS }, () => deferred());
    // An even spread of the commands that remember their latest offer and
    // of the extractions (every one with the full corpus), chosen from all
    // files once every pass is done, by file.
    const chosen = Promise.all(passes.map((p) => p.promise)).then(() => {
        const spreadOf = (all, most) => (FULL || all.length <= most ? all
            : Array.from({ length: most }, (_, k) => all[Math.floor(k * all.length / most)]));
        const remembered = found.flatMap((f) => f.remembered);
        const extractions = found.flatMap((f) => f.extractions);
        counts.remembered = remembered.length;
        counts.extractionsOffered = extractions.length;
        const byFile = new Map(copy.files.map((f) => [f, []]));
        for (const c of spreadOf(remembered, MOST_REMEMBERED).concat(spreadOf(extractions, MOST_EXTRACTED)))
            byFile.get(c.file).push(c);
        const spread = [...byFile.values()].flat();
        // A file's commands in pieces, which servers may take at once.
        const pieces = [];
        let last;
        for (const c of spread) {
            if (!last || last.file !== c.file || last.commands.length === REMEMBERED_PIECE)
                pieces.push((last = { file: c.file, commands: [] }));
            last.commands.push(c);
        }
        return new WorkQueue(pieces, (piece) => piece.commands.length);
    });
    chosen.catch(() => {});
    // When each server had loaded the workspace, ended its pass and ended.
    const timeline = [];
    try {
        await Promise.all(passes.map(async (pass, s) => {
            const server = { targets: new Map() };
            const times = (timeline[s] = []);
            try {
                server.session = await corpusSession(copy, (uri) => {
                    const files = server.targets.get(uri);
                    if (!files) throw new Error(`an edit of ${uri}, where no command runs`);
                    return files;
                });
                server.documents = new Documents(server.session);
                times.push(performance.now() - started);
                await firstPass(server, files);
                times.push(performance.now() - started);
                pass.resolve();
                await rememberedPass(server, await chosen);
                times.push(performance.now() - started);
            } catch (error) {
                pass.reject(error);
                throw error;
            } finally {
                if (server.session) server.session.dispose();
            }
        }));
        const served = performance.now() - started;
        const { compiled, refusedOriginals, failures: refused } = await compiler.done();
        const failures = found.flatMap((f) => f.failures).concat(refused);
        t.diagnostic(`${copy.files.length} files, ${counts.lines} lines and ${counts.runs} runs of lines asked about, ` +
            `${counts.actions} actions on lines (${counts.commands} with commands run, ${counts.silent} of them sending no ` +
            `edit, of ${counts.remembered} remembering their offer ${FULL ? 'all' : `at most ${MOST_REMEMBERED}`} run; ` +
            `${counts.unchanged} changing nothing), ${counts.extractions} extractions of ${counts.extractionsOffered} run; ` +
            `${compiled} distinct ` +
            `changed files compiled, ${refusedOriginals} originals PHP refuses; kinds ${JSON.stringify(byKind)}; ` +
            `served by ${SERVERS} servers in ${Math.round(served)} ms (loaded, passed and done after ` +
            `${timeline.map((times) => times.map((ms) => Math.round(ms / 1000)).join('/')).join(', ')} s; summed over them: ` +
            `${Object.entries(spent).map(([k, v]) => `${k} ${Math.round(v)}`).join(', ')}), compiled ` +
            `${Math.round(performance.now() - started - served)} ms after`);
        await judge(t, failures);
        assert.ok(counts.actions > 0);
    } finally {
        compiler.dispose();
        copy.dispose();
    }
});

// Document symbol kinds of the declarations a rename starts from.
const SYMBOL_KINDS = { 5: 'class', 6: 'method', 7: 'property', 8: 'field', 9: 'constructor', 10: 'enum', 11: 'interface',
    12: 'function', 14: 'constant', 22: 'enum member', 23: 'struct', 13: 'variable' };
const isFunctionLike = (kind) => kind === 6 || kind === 9 || kind === 12;

// The places a rename may start from: each declaration the document symbols
// name (at its name), and each variable, local inside a function's symbol and
// global outside: [{ kind, file, position }].
function renameCandidates(file, symbols) {
    const document = TextDocument.create(file.uri, 'php', 1, file.text);
    const found = [];
    const functions = [];
    const walk = (list) => {
        for (const symbol of list || []) {
            const at = symbol.selectionRange || (symbol.location && symbol.location.range);
            if (at) {
                // A flat symbol's range holds its whole declaration, and the
                // selection of a constant `define`d is the call: the name is in it.
                let position = at.start;
                const name = symbol.name.slice(symbol.name.lastIndexOf('\\') + 1);
                if (document.getText(at) !== name) {
                    const whole = symbol.range || at;
                    const offset = document.getText(whole).indexOf(name);
                    if (offset >= 0) position = document.positionAt(document.offsetAt(whole.start) + offset);
                }
                const kind = SYMBOL_KINDS[symbol.kind] || `symbol kind ${symbol.kind}`;
                if (symbol.kind !== 13) found.push({ kind, file, position });
                if (isFunctionLike(symbol.kind)) functions.push(symbol.range || symbol.location.range);
            }
            walk(symbol.children);
        }
    };
    walk(symbols);
    const inside = (p) => functions.some((r) => !before(p, r.start) && before(p, r.end));
    const lines = file.text.split(/\r\n|\r|\n/);
    lines.forEach((text, line) => {
        for (const m of text.matchAll(/\$[A-Za-z_\u0080-\uffff][\w\u0080-\uffff]*/g)) {
            if (m[0] === '$this') continue;
            const position = { line, character: m.index + 1 };
            found.push({ kind: inside(position) ? 'local variable' : 'global variable', file, position });
        }
    });
    return found;
}

// `offset` of a document's text after `edits` (protocol text edits on it).
function offsetAfter(document, edits, offset) {
    let delta = 0;
    for (const e of edits) {
        const start = document.offsetAt(e.range.start);
        const end = document.offsetAt(e.range.end);
        if (end <= offset) delta += e.newText.length - (end - start);
    }
    return offset + delta;
}

// The rename's text edits that it marks unsafe (a string that reads like the
// name, say) need the user's confirmation: declined here, as a user who
// reviews them declines text that only looks like the name. Answers the
// edit without them and how many there were.
const UNSAFE = 's_NotSafeChangeAnnotation';
function declineUnsafe(edit) {
    let declined = 0;
    const keep = (edits) => edits.filter((e) => (e.annotationId === UNSAFE ? (++declined, false) : true));
    const result = { ...edit };
    if (edit.documentChanges)
        result.documentChanges = edit.documentChanges.map((c) => (c.textDocument ? { ...c, edits: keep(c.edits) } : c));
    if (edit.changes)
        result.changes = Object.fromEntries(Object.entries(edit.changes).map(([uri, edits]) => [uri, keep(edits)]));
    return { edit: result, declined };
}

// Where `text` first differs from `original`: the line in both.
function firstDifference(original, text) {
    const a = original.split('\n');
    const b = text.split('\n');
    let i = 0;
    while (i < a.length && a[i] === b[i]) ++i;
    return `line ${i + 1} was ${JSON.stringify((a[i] ?? '').trim().slice(0, 80))}, ` +
        `is ${JSON.stringify((b[i] ?? '').trim().slice(0, 80))}`;
}

// The text edits of `uri` in a workspace edit.
function editsOf(edit, uri) {
    const own = (edit.documentChanges || []).filter((c) => c.textDocument && c.textDocument.uri === uri)
        .flatMap((c) => c.edits);
    return own.concat((edit.changes && edit.changes[uri]) || []);
}

test('renames of each renameable kind in corpus files compile and renaming back restores the bytes', {
    timeout: FULL ? 36000000 : 1200000,
}, async (t) => {
    if (!havePhp(t)) return;
    const copy = corpusCopy(t);
    const workspace = workspaceAt(copy.root, false);
    const familyOf = new Map(copy.files.map((f, i) => [f.uri, i]));
    const compiler = new Compiler(copy.files);
    const started = performance.now();
    const session = await corpusSession(copy, () => { throw new Error('a rename sends no edit request'); });
    try {
        const documents = new Documents(session);
        const failures = [];
        // The candidates of every file, by kind, then an even spread of each
        // kind, as many of each kind as there are renames for it.
        const byKind = new Map();
        await eachAtOnce(copy.files, OPEN_AT_ONCE, async (file) => {
            documents.show(file.uri, file.text);
            const symbols = await request(session, 'textDocument/documentSymbol', { textDocument: { uri: file.uri } }, 600000);
            documents.close(file.uri);
            for (const c of renameCandidates(file, symbols)) {
                if (!byKind.has(c.kind)) byKind.set(c.kind, []);
                byKind.get(c.kind).push(c);
            }
        });
        const kinds = [...byKind.keys()].sort();
        const done = new Map(kinds.map((k) => [k, 0]));
        const refused = new Map(kinds.map((k) => [k, 0]));
        let renamed = 0;
        let round = 0;
        const refusals = [];
        let declined = 0;
        const sync = (result) => {
            for (const [oldUri, newUri] of result.renamed) {
                documents.close(oldUri);
                session.notify('workspace/didChangeWatchedFiles', { changes: [{ uri: oldUri, type: 3 }, { uri: newUri, type: 1 }] });
            }
            for (const uri of result.edited) documents.show(uri, workspace.files.read(uri));
        };
        // Kinds in turn, each taking its next candidate from an even spread.
        const order = new Map(kinds.map((k) => {
            const list = byKind.get(k);
            const spread = [];
            const step = Math.max(1, Math.floor(list.length / RENAMES));
            for (let offset = 0; offset < step; ++offset)
                for (let i = offset; i < list.length; i += step) spread.push(list[i]);
            return [k, spread];
        }));
        for (let progress = true; renamed < RENAMES && progress;) {
            progress = false;
            for (const kind of kinds) {
                if (renamed >= RENAMES) break;
                const list = order.get(kind);
                while (list.length && renamed < RENAMES) {
                    const { file, position } = list.shift();
                    const where = `${file.relative}:${position.line + 1}:${position.character + 1} ${kind}`;
                    documents.show(file.uri, file.text);
                    const prepared = await request(session, 'textDocument/prepareRename',
                        { textDocument: { uri: file.uri }, position }, 600000).catch(() => null);
                    if (!prepared) {
                        documents.close(file.uri);
                        refused.set(kind, refused.get(kind) + 1);
                        continue;
                    }
                    progress = true;
                    ++renamed;
                    done.set(kind, done.get(kind) + 1);
                    const range = prepared.range || prepared;
                    const document = TextDocument.create(file.uri, 'php', 1, file.text);
                    const oldName = document.getText(range);
                    const fresh = `${oldName.startsWith('$') ? '$' : ''}qvRenamed${++round}`;
                    const touched = new Set([file.uri]);
                    try {
                        const edit = await request(session, 'textDocument/rename',
                            { textDocument: { uri: file.uri }, position, newName: fresh }, 600000).catch((error) => {
                            // The rename's own refusal (a built-in symbol, say) is an answer.
                            if (error.code === -32803) return { refusal: error.message };
                            throw error;
                        });
                        if (edit && edit.refusal) {
                            refusals.push(`${where} '${oldName}': ${edit.refusal}`);
                            --renamed;
                            done.set(kind, done.get(kind) - 1);
                            documents.close(file.uri);
                            continue;
                        }
                        if (!edit) throw new Error('no edit');
                        for (const overlap of overlaps(edit)) failures.push(`${where}: edits overlap: ${overlap}`);
                        const forth = declineUnsafe(edit);
                        declined += forth.declined;
                        const there = applyWorkspaceEdit(forth.edit, workspace.files);
                        sync(there);
                        there.edited.forEach((u) => touched.add(u));
                        const moved = new Map(there.renamed);
                        for (const uri of there.edited) {
                            const origin = [...moved.entries()].find(([, n]) => n === uri);
                            const family = familyOf.get(origin ? origin[0] : uri);
                            compiler.add({ family, text: workspace.files.read(uri),
                                what: `${where} '${oldName}' to '${fresh}' (in ${workspace.relativeOf(uri)})` });
                        }
                        // Back from where the name is now.
                        const startUri = moved.get(file.uri) || file.uri;
                        const offset = offsetAfter(document, editsOf(forth.edit, file.uri), document.offsetAt(range.start));
                        const now = TextDocument.create(startUri, 'php', 1, workspace.files.read(startUri));
                        const back = await request(session, 'textDocument/rename',
                            { textDocument: { uri: startUri }, position: now.positionAt(offset), newName: oldName }, 600000);
                        if (!back) throw new Error('no edit to rename back');
                        const backward = declineUnsafe(back);
                        declined += backward.declined;
                        const returned = applyWorkspaceEdit(backward.edit, workspace.files);
                        sync(returned);
                        returned.edited.forEach((u) => touched.add(u));
                        for (const [oldUri] of there.renamed)
                            if (!fs.existsSync(fileURLToPath(oldUri))) failures.push(`${where}: ${workspace.relativeOf(oldUri)} not renamed back`);
                    } catch (error) {
                        failures.push(`${where} '${oldName}' to '${fresh}': ${error.message}`);
                    }
                    // Every file as it was, whatever failed.
                    for (const f of copy.files) {
                        if (!touched.has(f.uri) && fs.existsSync(fileURLToPath(f.uri))) continue;
                        const text = fs.existsSync(fileURLToPath(f.uri)) ? fs.readFileSync(fileURLToPath(f.uri), 'utf8') : undefined;
                        if (text !== f.text) {
                            failures.push(`${where} '${oldName}' to '${fresh}' and back: ${f.relative} differs` +
                                (text === undefined ? ' (gone)' : `: ${firstDifference(f.text, text)}`));
                            fs.writeFileSync(fileURLToPath(f.uri), f.text);
                        }
                    }
                    for (const uri of touched) {
                        if (!familyOf.has(uri) && fs.existsSync(fileURLToPath(uri))) {
                            failures.push(`${where}: ${workspace.relativeOf(uri)} left behind`);
                            fs.rmSync(fileURLToPath(uri));
                        }
                        documents.close(uri);
                    }
                    break;
                }
            }
        }
        const served = performance.now() - started;
        const { compiled, refusedOriginals, failures: rejected } = await compiler.done();
        failures.push(...rejected);
        t.diagnostic(`${renamed} renames there and back (${kinds.map((k) => `${k} ${done.get(k)}, ` +
            `${refused.get(k)} not renameable`).join('; ')}), ${refusals.length} refused by the rename ` +
            `(${refusals.slice(0, 5).join('; ')}), ${declined} unsafe edits declined, ${compiled} distinct changed files ` +
            `compiled, ` +
            `${refusedOriginals} originals PHP refuses; served in ${Math.round(served)} ms, ` +
            `compiled in ${Math.round(performance.now() - started - served)} ms`);
        await judge(t, failures);
        assert.strictEqual(renamed, RENAMES);
    } finally {
        session.dispose();
        compiler.dispose();
        copy.dispose();
    }
});
