'use strict';
// Abstract and override stubs through the real server: "Implement abstracts"
// picked from the code actions of a class that misses two methods, run
// through "workspace/executeCommand", writes code PHP accepts; the stubs a
// client asks for by class name and range come back as code actions, and a
// name not declared in the range fails the request.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { applyTextEdits } = require('./workspaceEdits');
const { sleep } = require('./lspSession');
const { LOAD_STATUS, makeFolder, withSession, waitForLoad, waitForPublish, request } = require('./workspace');
const { phpLint, havePhp } = require('./phpLint');

const MISSING = 'PHP2414';
const LIB = [
    '<?php',
    'namespace Shapes;',
    'interface Shape {',
    '    public function area(): float;',
    '    public function scaled(float $by, int ...$axes): static;',
    '}',
    'abstract class Named {',
    '    public function name(): string { return static::class; }',
    '    abstract protected function describe(?Shape $other = null): string;',
    '}',
    '',
].join('\n');
const APP = [
    '<?php',
    'namespace App;',
    'use Shapes\\Shape;',
    'use Shapes\\Named;',
    '',
    'class Square extends Named implements Shape',
    '{',
    '    public function area(): float { return 1.0; }',
    '    public function scaled(float $by, int ...$axes): static { return $this; }',
    '    protected function describe(?Shape $other = null): string { return \'\'; }',
    '}',
    '',
    'class Circle extends Named implements Shape',
    '{',
    '    public function area(): float { return 3.0; }',
    '}',
    '',
].join('\n');
const CIRCLE_LINE = 12;

// Runs the text with PHP 8.2: its exit status and what it printed.
function runPhp(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-stubs-'));
    try {
        const file = path.join(dir, 'run.php');
        fs.writeFileSync(file, text);
        const result = spawnSync('php', ['-n', file], { encoding: 'utf8' });
        return { status: result.status, output: (result.stdout + result.stderr).trim() };
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

const apply = applyTextEdits;

async function next(session, method, from) {
    for (;;) {
        const found = session.requests.slice(from).find((m) => m.method === method);
        if (found) return found;
        await sleep(20);
    }
}

async function withApp(body) {
    const folder = makeFolder({ 'lib/Shapes.php': LIB, 'app.php': APP });
    try {
        await withSession([folder.root], { clientFeatures: [LOAD_STATUS] }, async (session) => {
            await waitForLoad(session, 120000);
            const uri = folder.uriOf('app.php');
            const from = session.notifications.length;
            session.open(uri, APP);
            await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === MISSING), 120000, from, MISSING);
            await body(session, uri);
        });
    } finally {
        folder.dispose();
    }
}

const at = (line) => ({ start: { line, character: 0 }, end: { line, character: 0 } });

test('"Implement abstracts" from a code action writes the two missing methods', { timeout: 240000 }, async (t) => {
    if (!havePhp(t)) return;
    await withApp(async (session, uri) => {
        const actions = await request(session, 'textDocument/codeAction',
            { textDocument: { uri }, range: at(CIRCLE_LINE), context: { diagnostics: [] } });
        const implement = (actions || []).filter((a) => a.command && a.command.command === 'quorvale:implementabstracts');
        assert.strictEqual(implement.length, 1, JSON.stringify(actions));
        assert.strictEqual(implement[0].title, 'Implement abstracts');
        assert.deepStrictEqual(implement[0].command.arguments, ['App\\Circle']);
        assert.strictEqual(implement[0].diagnostics[0].code, MISSING);

        let from = session.requests.length;
        assert.strictEqual(await request(session, 'workspace/executeCommand', implement[0].command), null);
        const sent = (await next(session, 'workspace/applyEdit', from)).params;
        assert.strictEqual(sent.label, 'Implement methods');
        assert.deepStrictEqual(Object.keys(sent.edit.changes), [uri]);
        const edits = sent.edit.changes[uri];
        const written = edits.map((e) => /function (\w+)/.exec(e.newText)[1]).sort();
        assert.deepStrictEqual(written, ['describe', 'scaled'], JSON.stringify(edits));
        for (const edit of edits) assert.deepStrictEqual(edit.range, at(CIRCLE_LINE + 3));
        const result = apply(APP, edits);
        assert.strictEqual(phpLint(result), null, result);
        // PHP declares the class with its bases: a missing or wrongly
        // declared method would stop it there.
        const run = runPhp(LIB + result.replace(/^<\?php\n/, '') + 'echo (new Circle())->name();\n');
        assert.deepStrictEqual(run, { status: 0, output: 'App\\Circle' }, result);

        // The offer is spent.
        await assert.rejects(request(session, 'workspace/executeCommand', implement[0].command),
            (error) => /Unexpected; no error to fix\./.test(error.message));
    });
});

test('override stubs are resolved for the one class of the name in the range', { timeout: 240000 }, async (t) => {
    if (!havePhp(t)) return;
    await withApp(async (session, uri) => {
        const params = (range, FQN) => ({ document: { uri }, range, FQN });
        const actions = await request(session, 'quorvale/implementOverridesResolve',
            params(at(CIRCLE_LINE), 'App\\Circle'));
        const titles = actions.map((a) => a.title).sort();
        // Circle declares area itself.
        assert.deepStrictEqual(titles, ['Implement Shapes\\Named::describe', 'Implement Shapes\\Named::name',
            'Implement Shapes\\Shape::scaled']);
        for (const action of actions) {
            assert.deepStrictEqual(Object.keys(action.edit.changes), [uri]);
            const result = apply(APP, action.edit.changes[uri]);
            assert.strictEqual(phpLint(result), null, `${action.title}\n${result}`);
        }
        // A name declared elsewhere in the file, and one declared nowhere.
        for (const [range, name] of [[at(CIRCLE_LINE), 'App\\Square'], [at(5), 'App\\Nothing'], [at(5), 'Square']])
            await assert.rejects(request(session, 'quorvale/implementOverridesResolve', params(range, name)),
                (error) => /not declared exactly once/.test(error.message), name);
    });
});
