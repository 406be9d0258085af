'use strict';
// The selection's code actions through the real server: each generation
// command picked from a codeAction answer and run through
// "workspace/executeCommand", with the request it sends the editor; the
// refusals of a spent or stale offer; "Import all ..."; "Override Methods"
// only for a client that runs it; an extraction applied and run under PHP;
// and every request the server advertises answered.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { applyTextEdits, snippetText } = require('./workspaceEdits');
const { sleep } = require('./lspSession');
const { LOAD_STATUS, makeFolder, withSession, waitForLoad, request } = require('./workspace');
const { phpLint, havePhp } = require('./phpLint');

const SNIPPET = 'workspace/applySnippet';
const EXTRACT = 'workspace/applyExtractMethod';
const OVERRIDES = 'vantorix.implementOverrides';
const FEATURES = [LOAD_STATUS, SNIPPET, EXTRACT, OVERRIDES];
const UNEXPECTED = (command) => `Command '${command}' failed. It has been called in an unexpected order.`;

const LIB = '<?php\nnamespace Lib;\nclass Base { public function run() {} }\nfunction helper() { return "h"; }\n';
const APP = [
    '<?php',
    'namespace App;',
    '',
    'class Order extends \\Lib\\Base',
    '{',
    '    private int $count = 0;',
    '    protected $label;',
    '',
    '    public function total(int $a, int $b): int',
    '    {',
    '        $sum = $a + $b;',
    '        $sum = $sum * 2;',
    '        return $sum;',
    '    }',
    '}',
    '',
    '$o = new Order();',
    'echo $o->total(1, 2), "\\n";',
    '',
].join('\n');

const at = (line, character) => ({ line, character });
const lineRange = (line) => ({ start: at(line, 0), end: at(line, 0) });
const apply = applyTextEdits;

// What PHP 8.2 prints running the text with the library loaded before it.
function runPhp(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-run-'));
    try {
        fs.writeFileSync(path.join(dir, 'lib.php'), LIB);
        fs.writeFileSync(path.join(dir, 'app.php'), text);
        const result = spawnSync('php', ['-n', '-d', `auto_prepend_file=${path.join(dir, 'lib.php')}`,
            path.join(dir, 'app.php')], { encoding: 'utf8' });
        return result.stdout + result.stderr;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

async function withApp(body, features = FEATURES, text = APP) {
    const folder = makeFolder({ 'lib/lib.php': LIB, 'app.php': text, 'other.php': '<?php\nclass Other {\n}\n' });
    try {
        await withSession([folder.root], { clientFeatures: features }, async (session) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('app.php');
            session.open(uri, text);
            await body(session, uri, folder);
        });
    } finally {
        folder.dispose();
    }
}

const codeActions = (session, uri, range) =>
    request(session, 'textDocument/codeAction', { textDocument: { uri }, range, context: { diagnostics: [] } });

function pick(actions, title) {
    const found = (actions || []).find((a) => a.title === title);
    assert.ok(found, `no "${title}" in ${JSON.stringify((actions || []).map((a) => a.title))}`);
    return found;
}

// Runs the action's command; the edit requests the server sent the editor
// meanwhile (through the next one of `method`, or after a later round trip).
async function run(session, action, method) {
    const from = session.requests.length;
    const fromNote = session.notifications.length;
    assert.strictEqual(await request(session, 'workspace/executeCommand',
        { command: action.command.command, arguments: action.command.arguments }), null);
    if (method) {
        for (let i = 0; i < 1000 && !session.requests.slice(from).some((r) => r.method === method); ++i) await sleep(20);
    } else {
        // A round trip that the server answers after the command's effects.
        await request(session, 'workspace/executeCommand', { command: 'quorvale:nothing', arguments: [] });
    }
    // Refreshes of lenses and hints may come at any time; the edits are what counts.
    const requests = session.requests.slice(from).filter((r) => r.method.startsWith('workspace/apply'));
    return { requests, notifications: session.notifications.slice(fromNote) };
}

const edits = (params, uri) => params.edit.changes[uri];
const warnings = (notifications) => notifications.filter((n) => n.method === 'window/logMessage' && n.params.type === 2)
    .map((n) => n.params.message);

test('the constructor commands generate code PHP loads, and a second run only warns', { timeout: 120000 },
    async (t) => {
        if (!havePhp(t)) return;
        await withApp(async (session, uri) => {
            const heading = await codeActions(session, uri, lineRange(3));
            assert.deepStrictEqual(heading.map((a) => `${a.title} [${a.kind}]`).sort(), [
                'Add __construct ... [refactor]', 'Add __construct from properties ... [refactor]',
                'Add missing /** ... [refactor]', 'Override Methods [quickfix]']);
            assert.deepStrictEqual(pick(heading, 'Override Methods').command,
                { title: 'Override Methods', command: OVERRIDES, arguments: ['App\\Order'] });
            for (const [title, feature] of [['Add __construct from properties ...', 'ConstructProperties'],
                ['Add __construct ...', 'Construct']]) {
                const action = pick(await codeActions(session, uri, lineRange(3)), title);
                assert.strictEqual(action.command.command, 'quorvale:implementctor');
                assert.strictEqual(action.command.arguments[0], feature);
                const { requests } = await run(session, action, 'workspace/applyEdit');
                assert.deepStrictEqual(requests.map((r) => r.method), ['workspace/applyEdit']);
                const sent = requests[0].params;
                assert.strictEqual(sent.label, 'Implement constructor');
                const result = apply(APP, edits(sent, uri));
                assert.strictEqual(phpLint(result), null, result);
                if (feature === 'ConstructProperties') {
                    assert.match(result, /public function __construct\(int \$count, \$label\) \{\r?\n\s*\$this->count = \$count;/);
                    const probe = result.replace('new Order()', 'new Order(3, "x")');
                    assert.strictEqual(runPhp(probe), '6\n', probe);
                } else {
                    assert.strictEqual(runPhp(result), '6\n', result);
                }
                // The offer is spent.
                const again = await run(session, action);
                assert.deepStrictEqual(again.requests, []);
                assert.deepStrictEqual(warnings(again.notifications), [UNEXPECTED('quorvale:implementctor')]);
            }
        });
    });

test('the getter and setter commands, each variant, generate accessors that work', { timeout: 120000 },
    async (t) => {
        if (!havePhp(t)) return;
        await withApp(async (session, uri) => {
            const titles = (await codeActions(session, uri, lineRange(5))).map((a) => a.title);
            assert.deepStrictEqual(titles.filter((x) => /get|set/i.test(x)).sort(),
                ['Add getCount', 'Add getCount and setCount', 'Add setCount']);
            const expected = { 'Add getCount and setCount': ['getCount', 'setCount'], 'Add getCount': ['getCount'],
                'Add setCount': ['setCount'] };
            for (const [title, methods] of Object.entries(expected)) {
                const action = pick(await codeActions(session, uri, lineRange(5)), title);
                const { requests } = await run(session, action, 'workspace/applyEdit');
                const sent = requests.find((r) => r.method === 'workspace/applyEdit').params;
                assert.strictEqual(sent.label, 'Implement getter/setter');
                const result = apply(APP, edits(sent, uri));
                assert.strictEqual(phpLint(result), null, result);
                for (const method of ['getCount', 'setCount'])
                    assert.strictEqual(result.includes(`function ${method}(`), methods.includes(method), result);
                if (methods.length === 2) {
                    const probe = result + '$o->setCount(41);\necho $o->getCount() + 1, "\\n";\n';
                    assert.strictEqual(runPhp(probe), '6\n42\n', probe);
                }
                const again = await run(session, action);
                assert.deepStrictEqual(warnings(again.notifications), [UNEXPECTED('quorvale:implementgettersetter')]);
            }
        });
    });

test('"Add missing /** ..." goes as a snippet to a client that applies snippets', { timeout: 120000 }, async (t) => {
    if (!havePhp(t)) return;
    await withApp(async (session, uri) => {
        const action = pick(await codeActions(session, uri, lineRange(8)), 'Add missing /** ...');
        assert.strictEqual(action.command.command, 'quorvale:adddocblock');
        const { requests } = await run(session, action, SNIPPET);
        assert.deepStrictEqual(requests.map((r) => r.method), [SNIPPET]);
        assert.strictEqual(requests[0].params.label, 'Add missing /** ...');
        const result = apply(APP, edits(requests[0].params, uri).map((e) => ({ ...e, newText: snippetText(e.newText) })));
        assert.match(result, /\/\*\*[^]*@param int \$a[^]*\*\/\r?\n\s*public function total/);
        assert.strictEqual(phpLint(result), null, result);
    });
});

test('a command picked from an older list, after an offer in another document, edits nothing', { timeout: 120000 },
    async () => {
        await withApp(async (session, uri, folder) => {
            const stale = pick(await codeActions(session, uri, lineRange(3)), 'Add __construct ...');
            const staleAccessors = pick(await codeActions(session, uri, lineRange(5)), 'Add getCount');
            const other = folder.uriOf('other.php');
            session.open(other, '<?php\nclass Other {\n    private $x;\n}\n');
            pick(await codeActions(session, other, lineRange(1)), 'Add __construct ...');
            pick(await codeActions(session, other, lineRange(2)), 'Add getX');
            for (const [action, command] of [[stale, 'quorvale:implementctor'],
                [staleAccessors, 'quorvale:implementgettersetter']]) {
                const { requests, notifications } = await run(session, action);
                assert.deepStrictEqual(requests, [], command);
                assert.deepStrictEqual(warnings(notifications), [UNEXPECTED(command)]);
            }
            // An edit of the document after the offer: its parse is another.
            const fresh = pick(await codeActions(session, uri, lineRange(3)), 'Add __construct ...');
            session.change(uri, 2, [{ text: APP + '// edited\n' }]);
            const { requests, notifications } = await run(session, fresh);
            assert.deepStrictEqual(requests, []);
            assert.deepStrictEqual(warnings(notifications), [UNEXPECTED('quorvale:implementctor')]);
        });
    });

test('"Import all ..." inserts each use once and keeps what the file prints', { timeout: 120000 }, async (t) => {
    if (!havePhp(t)) return;
    const text = '<?php\nnamespace App;\n\n$a = new \\Lib\\Base();\n$b = new \\Lib\\Base();\necho \\Lib\\helper(), "\\n";\n';
    await withApp(async (session, uri) => {
        const actions = await codeActions(session, uri, { start: at(3, 0), end: at(5, 30) });
        const all = pick(actions, 'Import all ...');
        assert.strictEqual(all.kind, 'refactor');
        const result = apply(text, edits(all, uri));
        assert.strictEqual(result.match(/^use Lib\\Base;$/mg).length, 1, result);
        assert.strictEqual(result.match(/^use function Lib\\helper;$/mg).length, 1, result);
        assert.ok(!result.includes('\\Lib\\'), result);
        assert.strictEqual(phpLint(result), null, result);
        assert.strictEqual(runPhp(result), runPhp(text));
    }, FEATURES, text);
});

test('"Override Methods" is offered only to a client that runs it', { timeout: 120000 }, async () => {
    await withApp(async (session, uri) => {
        const titles = (await codeActions(session, uri, lineRange(3))).map((a) => a.title);
        assert.ok(!titles.includes('Override Methods'), JSON.stringify(titles));
        assert.ok(titles.includes('Add __construct ...'), JSON.stringify(titles));
    }, [LOAD_STATUS]);
});

test('an extraction of the selection, applied through quorvale:extractfn, prints what the original printed',
    { timeout: 120000 }, async (t) => {
        if (!havePhp(t)) return;
        await withApp(async (session, uri) => {
            const selection = { start: at(10, 8), end: at(11, 24) };
            const action = pick(await codeActions(session, uri, selection), 'Extract function');
            assert.strictEqual(action.command.command, 'quorvale:extractfn');
            assert.deepStrictEqual(action.command.arguments.slice(0, 2), [uri, String(APP.indexOf('$sum = $a'))]);
            const { requests } = await run(session, action, EXTRACT);
            assert.deepStrictEqual(requests.map((r) => r.method), [EXTRACT]);
            const sent = requests[0].params;
            assert.strictEqual(sent.label, 'Extract Function');
            const placed = edits(sent, uri);
            assert.ok(placed.some((e) => e.newText.includes('${1:foo}')), JSON.stringify(placed));
            const result = apply(APP, placed.map((e) => ({ ...e, newText: snippetText(e.newText) })));
            assert.match(result, /private function foo\(/, result);
            assert.strictEqual(phpLint(result), null, result);
            assert.strictEqual(runPhp(result), runPhp(APP));
            assert.strictEqual(runPhp(APP), '6\n');
            // A client that does not apply extractions is offered none.
        });
        await withApp(async (session, uri) => {
            const titles = (await codeActions(session, uri, { start: at(10, 8), end: at(11, 24) })).map((a) => a.title);
            assert.ok(!titles.some((x) => x.startsWith('Extract')), JSON.stringify(titles));
        }, [LOAD_STATUS]);
    });

// [capability, method, params of a document position, the type of the answer].
const isArray = (v) => Array.isArray(v);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const orNull = (check) => (v) => v === null || check(v);
function sweep(uri) {
    const doc = { textDocument: { uri } };
    const pos = { ...doc, position: at(16, 10) };
    const range = { start: at(0, 0), end: at(18, 0) };
    return [
        ['hoverProvider', 'textDocument/hover', pos, orNull(isObject)],
        ['completionProvider', 'textDocument/completion', pos, orNull((v) => isArray(v) || isArray(v.items))],
        ['implementationProvider', 'textDocument/implementation', pos, orNull((v) => isArray(v) || isObject(v))],
        ['referencesProvider', 'textDocument/references', { ...pos, context: { includeDeclaration: true } },
            orNull(isArray)],
        ['definitionProvider', 'textDocument/definition', pos, orNull((v) => isArray(v) || isObject(v))],
        ['typeDefinitionProvider', 'textDocument/typeDefinition', pos, orNull((v) => isArray(v) || isObject(v))],
        ['documentSymbolProvider', 'textDocument/documentSymbol', doc, orNull(isArray)],
        ['workspaceSymbolProvider', 'workspace/symbol', { query: 'Order' }, orNull(isArray)],
        ['codeActionProvider', 'textDocument/codeAction', { ...doc, range, context: { diagnostics: [] } },
            orNull(isArray)],
        ['codeLensProvider', 'textDocument/codeLens', doc, orNull(isArray)],
        ['renameProvider', 'textDocument/rename', { ...pos, newName: 'Renamed' }, orNull(isObject)],
        ['renameProvider', 'textDocument/prepareRename', pos, orNull(isObject)],
        ['documentHighlightProvider', 'textDocument/documentHighlight', pos, orNull(isArray)],
        ['documentRangeFormattingProvider', 'textDocument/rangeFormatting',
            { ...doc, range, options: { tabSize: 4, insertSpaces: true } }, orNull(isArray)],
        ['documentOnTypeFormattingProvider', 'textDocument/onTypeFormatting',
            { ...doc, position: at(16, 17), ch: ';', options: { tabSize: 4, insertSpaces: true } }, orNull(isArray)],
        ['signatureHelpProvider', 'textDocument/signatureHelp', { ...doc, position: at(17, 15) }, orNull(isObject)],
        ['selectionRangeProvider', 'textDocument/selectionRange', { ...doc, positions: [at(16, 10)] },
            orNull(isArray)],
        ['inlayHintProvider', 'textDocument/inlayHint', { ...doc, range }, orNull(isArray)],
        ['linkedEditingRangeProvider', 'textDocument/linkedEditingRange', pos, orNull(isObject)],
        ['semanticTokensProvider', 'textDocument/semanticTokens/full', doc, orNull((v) => isArray(v.data))],
        ['semanticTokensProvider', 'textDocument/semanticTokens/range', { ...doc, range },
            orNull((v) => isArray(v.data))],
        ['foldingRangeProvider', 'textDocument/foldingRange', doc, orNull(isArray)],
    ];
}

test('every request the server advertises is answered with its type, and none goes unhandled', { timeout: 180000 },
    async () => {
        const folder = makeFolder({ 'lib/lib.php': LIB, 'app.php': APP });
        try {
            await withSession([folder.root], { clientFeatures: [...FEATURES, 'quorvale/peekLocations'] },
                async (session) => {
                await waitForLoad(session, 30000);
                const uri = folder.uriOf('app.php');
                session.open(uri, APP);
                const advertised = session.initializeResult.capabilities;
                const rows = sweep(uri);
                const covered = new Set(rows.map(([name]) => name));
                const providers = Object.keys(advertised).filter((k) => k.endsWith('Provider') && advertised[k]);
                assert.deepStrictEqual(providers.filter((p) => !covered.has(p) && p !== 'executeCommandProvider'), []);
                const answers = {};
                for (const [name, method, params, check] of rows) {
                    if (!advertised[name]) continue;
                    const answer = await request(session, method, params);
                    assert.ok(check(answer), `${method}: ${JSON.stringify(answer).slice(0, 300)}`);
                    answers[method] = answer;
                }
                // The resolve requests take what their first requests gave.
                const resolves = [
                    [advertised.completionProvider?.resolveProvider, 'completionItem/resolve',
                        (answers['textDocument/completion']?.items || answers['textDocument/completion'] || [])[0]],
                    [advertised.codeLensProvider?.resolveProvider, 'codeLens/resolve',
                        (answers['textDocument/codeLens'] || [])[0]],
                    [advertised.inlayHintProvider?.resolveProvider, 'inlayHint/resolve',
                        (answers['textDocument/inlayHint'] || [])[0]],
                ];
                for (const [declared, method, item] of resolves) {
                    if (!declared) continue;
                    assert.ok(item, `nothing to resolve through ${method}`);
                    assert.ok(isObject(await request(session, method, item)), method);
                }
                // Every advertised command is known: none answers "method not found".
                for (const command of advertised.executeCommandProvider.commands) {
                    await request(session, 'workspace/executeCommand', { command, arguments: [] }).catch((error) => {
                        assert.notStrictEqual(error.code, -32601, command);
                    });
                }
                const unhandled = session.notifications.filter((n) => /was not handled/.test(JSON.stringify(n.params)));
                assert.deepStrictEqual(unhandled, []);
            });
        } finally {
            folder.dispose();
        }
    });
