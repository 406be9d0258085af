'use strict';
// Workspace commands and code lenses through the real server: each command
// through "workspace/executeCommand" with what it sends the editor, the
// lenses of a fixture with their resolved titles, and the lens refreshes
// after a settings change and after a completed load.
const test = require('node:test');
const assert = require('node:assert');
const { sleep } = require('./lspSession');
const { LOAD_STATUS, fileUri, makeFolder, withSession, waitForLoad, request } = require('./workspace');

const PEEK = 'quorvale/peekLocations';
const SETTINGS = { clientFeatures: [LOAD_STATUS, PEEK] };

const LIB = [
    '<?php',
    'namespace App;',
    'function unused() { return 1; }',
    'class Base { public function run() {} }',
    'final class Child extends Base { public function run() {} }',
    'trait Greets { public function hi() {} }',
    'class Greeter { use Greets; }',
    'enum Mode { case On; }',
    'function go(Base $b) { $b->run(); }',
    '',
].join('\n');
const UGLY = '<?php\nif(1){\n$a=1;}\n';

function files() {
    return makeFolder({ 'lib.php': LIB, 'ugly.php': UGLY });
}

async function execute(session, command, args) {
    return request(session, 'workspace/executeCommand', { command, arguments: args });
}

// The first message of `list` from index `from` on with that method.
async function next(session, list, method, from, timeoutMs = 20000) {
    const deadline = performance.now() + timeoutMs;
    for (;;) {
        const found = session[list].slice(from).find((m) => m.method === method);
        if (found) return found;
        if (performance.now() > deadline)
            throw new Error(`no ${method} within ${timeoutMs} ms: ${JSON.stringify(session[list].slice(from).map((m) => m.method))}`);
        await sleep(20);
    }
}

const range = (line, character, endLine, endCharacter) =>
    ({ start: { line, character }, end: { line: endLine, character: endCharacter } });

// [line, character, kind, node kind, element name, containing type, title
// once resolved]. The counts are those of the definite references.
const LENSES = [
    // Functions first, then the types with their members.
    [2, 0, 1, 8, 'App\\unused', null, '0 references'],
    [8, 0, 1, 8, 'App\\go', null, '0 references'],
    [3, 0, 1, 16, 'App\\Base', null, '2 references'],
    [3, 0, 3, 16, 'App\\Base', null, '1 implementation'],
    // A member of a type of the open document is counted by its counters:
    // the call in go(), which may reach the override as well.
    [3, 13, 1, 520, 'run', 'App\\Base', '1 reference'],
    [3, 13, 3, 520, 'run', 'App\\Base', '1 override'],
    // A final class: no implementations lens; its override's prototype lens comes complete.
    [4, 0, 1, 16, 'App\\Child', null, '0 references'],
    [4, 33, 1, 520, 'run', 'App\\Child', '1 reference'],
    [4, 33, 2, 520, 'run', 'App\\Child', 'prototype'],
    [5, 0, 1, 16, 'App\\Greets', null, '1 reference'],
    [5, 0, 4, 16, 'App\\Greets', null, '1 use'],
    [5, 15, 1, 520, 'hi', 'App\\Greets', '0 references'],
    [5, 15, 3, 520, 'hi', 'App\\Greets', '0 overrides'],
    [6, 0, 1, 16, 'App\\Greeter', null, '0 references'],
    [6, 0, 3, 16, 'App\\Greeter', null, '0 implementations'],
    // An enum: references only, its case a class constant.
    [7, 0, 1, 16, 'App\\Mode', null, '0 references'],
    [7, 12, 1, 544, 'On', 'App\\Mode', '0 references'],
];

test('code lenses of a fixture and their resolved titles', async () => {
    const folder = files();
    try {
        await withSession([folder.root], SETTINGS, async (session) => {
            await waitForLoad(session);
            const lib = fileUri(`${folder.root}/lib.php`);
            session.open(lib, LIB);
            const lenses = await request(session, 'textDocument/codeLens', { textDocument: { uri: lib } });
            assert.deepStrictEqual(lenses[0], {
                range: range(2, 0, 3, 0),
                data: { uri: lib, codeLensCmd: 1, nodeKind: 8, elementName: 'App\\unused' },
            });
            assert.deepStrictEqual(lenses[8].command, {
                title: 'prototype', command: 'quorvale:peekBaseImplementation',
                arguments: [lib, '4:33', 'run', 'App\\Child', '520'],
            });
            const shapes = [];
            for (const lens of lenses) {
                const resolved = await request(session, 'codeLens/resolve', lens);
                assert.deepStrictEqual(resolved.range, lens.range);
                shapes.push([lens.range.start.line, lens.range.start.character, lens.data.codeLensCmd,
                    lens.data.nodeKind, lens.data.elementName, lens.data.containingType ?? null,
                    resolved.command ? resolved.command.title : null]);
            }
            assert.deepStrictEqual(shapes, LENSES);
            // The resolved command opens the peek view of the lens's place.
            const resolved = await request(session, 'codeLens/resolve', lenses[3]);
            assert.deepStrictEqual(resolved.command.arguments, [lib, '3:0', 'App\\Base', '', '16']);
            assert.strictEqual(resolved.command.command, 'quorvale:peekImplementations');
        });
    } finally {
        folder.dispose();
    }
});

test('each command through workspace/executeCommand, with what it sends the editor', async () => {
    const folder = files();
    try {
        await withSession([folder.root], SETTINGS, async (session) => {
            await waitForLoad(session);
            const lib = fileUri(`${folder.root}/lib.php`);
            const ugly = fileUri(`${folder.root}/ugly.php`);
            session.open(lib, LIB);
            session.open(ugly, UGLY);
            const peeks = [
                ['quorvale:peekReferences', [lib, '3:0', 'App\\Base', '', '16'],
                    [{ uri: lib, range: range(4, 26, 4, 30) }, { uri: lib, range: range(8, 12, 8, 16) }]],
                ['quorvale:peekImplementations', [lib, '3:0', 'App\\Base', '', '16'],
                    [{ uri: lib, range: range(4, 12, 4, 17) }]],
                ['quorvale:peekTraitUses', [lib, '5:0', 'App\\Greets', '', '16'],
                    [{ uri: lib, range: range(6, 20, 6, 26) }]],
                ['quorvale:peekBaseImplementation', [lib, '4:33', 'run', 'App\\Child', '520'],
                    [{ uri: lib, range: range(3, 13, 3, 37) }]],
                // A function has no base implementation.
                ['quorvale:peekBaseImplementation', [lib, '2:0', 'App\\unused', '', '8'], []],
            ];
            for (const [command, args, locations] of peeks) {
                const from = session.notifications.length;
                assert.strictEqual(await execute(session, command, args), null);
                const [line, character] = args[1].split(':').map(Number);
                assert.deepStrictEqual((await next(session, 'notifications', PEEK, from)).params,
                    { uri: lib, position: { line, character }, locations }, command);
            }
            let from = session.requests.length;
            assert.strictEqual(await execute(session, 'quorvale:formatCode', [ugly]), null);
            const edit = (await next(session, 'requests', 'workspace/applyEdit', from)).params;
            assert.strictEqual(edit.label, 'Format Code');
            assert.deepStrictEqual(Object.keys(edit.edit.changes), [ugly]);
            assert.deepStrictEqual(edit.edit.changes[ugly][0], { range: range(1, 2, 1, 2), newText: ' ' });
            from = session.notifications.length;
            // Names ignore case.
            assert.strictEqual(await execute(session, 'QUORVALE:SHOWMESSAGE', ['Shown']), null);
            assert.deepStrictEqual((await next(session, 'notifications', 'window/showMessage', from)).params,
                { type: 3, message: 'Shown' });
            assert.deepStrictEqual(await execute(session, 'quorvale:executeBladeSwitchViewClass', []), []);
            assert.strictEqual(await execute(session, 'quorvale:nothing', []), null);
            // A document that is not open fails formatCode.
            await assert.rejects(execute(session, 'quorvale:formatCode', [fileUri(`${folder.root}/closed.php`)]),
                (error) => /not opened/.test(error.message));
        });
    } finally {
        folder.dispose();
    }
});

test('lenses are refreshed after a completed load and a settings change', async () => {
    const folder = files();
    try {
        await withSession([folder.root], SETTINGS, async (session) => {
            await waitForLoad(session);
            // No setting has changed yet: the first refresh is the one of the completed load.
            await next(session, 'requests', 'workspace/codeLens/refresh', 0);
            const from = session.requests.length;
            session.configure({ 'php.codeLens.enabled': false });
            await next(session, 'requests', 'workspace/codeLens/refresh', from);
            const lib = fileUri(`${folder.root}/lib.php`);
            session.open(lib, LIB);
            assert.strictEqual(await request(session, 'textDocument/codeLens', { textDocument: { uri: lib } }), null);
        });
    } finally {
        folder.dispose();
    }
});
