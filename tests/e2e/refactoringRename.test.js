'use strict';
// Rename through the real server on a copy of a six-file program: each kind
// of name prepared, renamed, the edits and the file rename applied as the
// editor applies them, the program run by PHP before and after, and renamed
// back to the same bytes. Also the refusals, the names without a range of
// their own, implementations, and the edit form a client announces.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { LspSession } = require('./lspSession');
const { withSession, waitForLoad, request, makeFolder } = require('./workspace');
const { copyWorkspace, applyWorkspaceEdit, syncEditor } = require('./workspaceEdits');
const { phpLint, havePhp } = require('./phpLint');
const { runPrograms } = require('./phpPrograms');

const PROJECT = path.join(__dirname, 'fixtures', 'refactoring', 'project');
const RENAME_FAILED = -32803;

// The position of `text`'s UTF-16 index `at`.
function positionAt(text, at) {
    const before = text.slice(0, at).split('\n');
    return { line: before.length - 1, character: before[before.length - 1].length };
}

function offsetAt(text, position) {
    const lines = text.split('\n');
    return lines.slice(0, position.line).reduce((n, line) => n + line.length + 1, 0) + position.character;
}

// The caret `inside` characters into what follows the first `after` of the text.
function caret(text, after, inside = 1) {
    const at = text.indexOf(after);
    assert.ok(at >= 0, `no ${JSON.stringify(after)} in the fixture`);
    return positionAt(text, at + after.length + inside);
}

const textOf = (text, range) => text.slice(offsetAt(text, range.start), offsetAt(text, range.end));

// Starts a session on a fresh copy of the program with every file open, as
// an editor that shows them all.
async function withProgram(body) {
    const ws = copyWorkspace(PROJECT);
    try {
        await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus'] }, async (session) => {
            await waitForLoad(session, 60000);
            const versions = new Map();
            for (const [relative, text] of Object.entries(ws.texts())) {
                if (!relative.endsWith('.php')) continue;
                ws.files.opened.set(ws.uriOf(relative), text);
                versions.set(ws.uriOf(relative), 1);
                session.open(ws.uriOf(relative), text);
            }
            await body(session, ws, versions);
        });
    } finally {
        ws.dispose();
    }
}

// The same with the client's `capabilities` given to "initialize".
async function withProgramAndClient(capabilities, body) {
    const ws = copyWorkspace(PROJECT);
    const session = new LspSession(['--composerNodes', 'false']);
    try {
        await session.connection.sendRequest('initialize', {
            processId: process.pid, rootUri: null, capabilities,
            initializationOptions: { clientFeatures: ['quorvale/loadStatus'], 'php.version': '8.2' },
            workspaceFolders: [{ uri: ws.uri, name: path.basename(ws.root) }],
        });
        session.notify('initialized', {});
        await waitForLoad(session, 60000);
        for (const [relative, text] of Object.entries(ws.texts())) session.open(ws.uriOf(relative), text);
        await body(session, ws);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
        ws.dispose();
    }
}

// Applies `edit` as the editor does and tells the server at once, as the
// editor does: the next rename follows without a pause.
function applyAndTell(session, ws, edit, versions) {
    const applied = applyWorkspaceEdit(edit, ws.files);
    syncEditor(session, ws.files, applied, versions);
    return applied;
}

// Each renameable kind: the caret is `inside` characters into what follows
// the first `after` of `file`.
const RENAMES = [
    { name: 'a class in its own file', file: 'Registry.php', after: 'class ', old: 'Registry', newName: 'ShapeList',
        moves: ['Registry.php', 'ShapeList.php'] },
    { name: 'an interface method with two implementations', file: 'Shape.php', after: 'function ', old: 'area',
        newName: 'surface', files: ['Circle.php', 'Shape.php', 'Square.php', 'describe.php'] },
    { name: 'a promoted property passed by name', file: 'Circle.php', after: 'private float ', old: '$radius',
        newName: 'size', files: ['Circle.php', 'main.php'] },
    { name: 'a function', file: 'describe.php', after: 'function ', old: 'describe', newName: 'summarize',
        files: ['describe.php', 'main.php'] },
    { name: 'a constant', file: 'describe.php', after: 'const ', old: 'APPROX_PI', newName: 'ROUGH_PI',
        files: ['Circle.php', 'describe.php', 'main.php'] },
    // Two astral characters (four UTF-16 code units) stand before it on its line.
    { name: 'a local variable after characters outside the first plane', file: 'describe.php', after: '*/ ',
        old: '$label', newName: 'text', files: ['describe.php'] },
    { name: 'a global variable', file: 'main.php', after: '\n', old: '$registry', newName: 'catalog',
        files: ['main.php'], at: '\n$registry' },
];

// Program texts (relative path to text) as a folder whose namespace is `ns`,
// so that every variant runs in one PHP process.
function writeVariant(dir, texts, ns) {
    fs.mkdirSync(dir, { recursive: true });
    for (const [relative, text] of Object.entries(texts))
        fs.writeFileSync(path.join(dir, relative), text.replace(/\bNS\b/g, ns));
    return path.join(dir, 'main.php');
}

test('each kind of name renamed through the client keeps what the program prints, and renaming back restores it',
    { timeout: 200000 }, async (t) => {
        if (!havePhp(t)) return;
        const variants = [];
        await withProgram(async (session, ws, versions) => {
            const original = ws.texts();
            variants.push(original);
            for (const rename of RENAMES) {
                const home = ws.uriOf(rename.file);
                const text = ws.files.read(home);
                const position = rename.at ? positionAt(text, text.indexOf(rename.at) + 2) : caret(text, rename.after);
                const at = { textDocument: { uri: home }, position };
                const range = await request(session, 'textDocument/prepareRename', at);
                assert.ok(range, `${rename.name}: nothing to rename`);
                assert.strictEqual(textOf(text, range), rename.old, rename.name);

                const edit = await request(session, 'textDocument/rename', { ...at, newName: rename.newName });
                const applied = applyAndTell(session, ws, edit, versions);
                const renamed = ws.texts();
                variants.push(renamed);
                if (rename.moves) {
                    assert.deepStrictEqual(applied.renamed.map((pair) => pair.map(ws.relativeOf)), [rename.moves],
                        rename.name);
                } else {
                    assert.deepStrictEqual(applied.renamed, [], rename.name);
                    assert.deepStrictEqual(applied.edited.map(ws.relativeOf).sort(), rename.files, rename.name);
                }
                for (const relative of applied.edited.map(ws.relativeOf))
                    assert.strictEqual(phpLint(renamed[relative]), null, `${rename.name}: ${relative}`);

                // Back at the new name, where the old one began.
                const back = rename.moves ? ws.uriOf(rename.moves[1]) : home;
                const backAt = { textDocument: { uri: back }, position: { ...range.start,
                    character: range.start.character + 1 } };
                const newRange = await request(session, 'textDocument/prepareRename', backAt);
                assert.strictEqual(textOf(ws.files.read(back), newRange), rename.old.startsWith('$') ?
                    `$${rename.newName}` : rename.newName, rename.name);
                const undo = await request(session, 'textDocument/rename', { ...backAt, newName: rename.old });
                applyAndTell(session, ws, undo, versions);
                assert.deepStrictEqual(ws.texts(), original, `${rename.name}: renaming back`);
            }
        });

        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-rename-runs-'));
        try {
            const mains = variants.map((texts, v) => writeVariant(path.join(dir, `v${v}`), texts, `Qv${v}`));
            const outputs = runPrograms(mains);
            const plain = outputs.map((output, v) => output && output.replaceAll(`Qv${v}`, 'NS'));
            assert.match(plain[0], /circle 12\.6\\nsquare 9\.0\\n2 shapes\\n3\.14 3\.14 defined\\nfunction\\n24\\n/);
            for (let v = 1; v < variants.length; ++v)
                assert.strictEqual(plain[v], plain[0], `${RENAMES[v - 1].name} changed what the program prints`);
        } finally {
            fs.rmSync(dir, { recursive: true, force: true });
        }
    });

test('refused renames answer the rename error with their reason; names without a range of their own prepare nothing',
    { timeout: 120000 }, async () => {
        await withProgram(async (session, ws) => {
            const texts = ws.texts();
            const at = (file, after, inside = 1) => ({ textDocument: { uri: ws.uriOf(file) },
                position: caret(texts[file], after, inside) });
            const refusals = [
                ['a name that is no identifier', at('Registry.php', 'class '), 'a.b',
                    "The specified name 'a.b' is not a valid identifier."],
                ['a reserved word as a class name', at('Registry.php', 'class '), 'List',
                    "The specified name 'List' is not a valid identifier."],
                ['a magic method name', at('Shape.php', 'function '), '__toString', 'Magic methods cannot be renamed.'],
                ['a magic constant', at('main.php', 'echo __'), 'LINE', 'Magic constants cannot be renamed.'],
                ['a keyword', at('main.php', '\nforeach', -3), 'loop', 'Keywords constants cannot be renamed.'],
                // PHP calls it through its interface by that name: renaming the
                // project's implementation would leave it implementing nothing.
                ['a method implementing PHP\'s interface', at('Registry.php', 'function c'), 'size',
                    'Cannot rename a built-in symbol.'],
                ['PHP\'s function', at('main.php', 'substr($class, s'), 'length', 'Cannot rename a built-in symbol.'],
            ];
            for (const [name, position, newName, message] of refusals) {
                await assert.rejects(request(session, 'textDocument/rename', { ...position, newName }),
                    (error) => {
                        assert.deepStrictEqual({ code: error.code, message: error.message },
                            { code: RENAME_FAILED, message }, name);
                        return true;
                    });
            }
            const nothing = [
                // A doc type's self would map to the file's first characters.
                ['self in a doc type', at('Registry.php', '@return s')],
                ['$this', at('Circle.php', 'APPROX_PI * $t')],
                ['a magic constant', at('main.php', 'echo __')],
                ['a keyword', at('main.php', '\nforeach', -3)],
                // What the rename refuses as PHP's own.
                ['a method implementing PHP\'s interface', at('Registry.php', 'function c')],
                ['PHP\'s function', at('main.php', 'substr($class, s')],
                ['PHP\'s function written fully qualified', at('main.php', 'echo \\c')],
            ];
            for (const [name, position] of nothing)
                assert.strictEqual(await request(session, 'textDocument/prepareRename', position), null, name);
        });
    });

test('a file the editor closes just after a rename edited it is renamed in its new text by the next rename',
    { timeout: 120000 }, async () => {
        await withProgram(async (session, ws, versions) => {
            const renameAt = (file, after, newName) => {
                const uri = ws.uriOf(file);
                return request(session, 'textDocument/rename',
                    { textDocument: { uri }, position: caret(ws.files.read(uri), after), newName });
            };
            applyAndTell(session, ws, await renameAt('Circle.php', 'class ', 'Disc'), versions);
            assert.match(fs.readFileSync(ws.path('Registry.php'), 'utf8'), /@method \\NS\\Disc\|\\NS\\Shape first\(\)/);
            // Saved and closed at once: no request has parsed the edit. The
            // tag's second name moved when the first became shorter.
            const registry = ws.uriOf('Registry.php');
            ws.files.opened.delete(registry);
            session.notify('textDocument/didClose', { textDocument: { uri: registry } });
            applyAndTell(session, ws, await renameAt('Shape.php', 'interface ', 'Form'), versions);
            assert.match(fs.readFileSync(ws.path('Registry.php'), 'utf8'), /@method \\NS\\Disc\|\\NS\\Form first\(\)/);
        });
    });

test('a document outside every workspace folder prepares its name as one of the workspace project', { timeout: 60000 },
    async () => {
        const outside = makeFolder({ 'Loose.php': '<?php\nfunction loose() {}\nloose();\n' });
        try {
            await withProgram(async (session) => {
                const uri = outside.uriOf('Loose.php');
                session.open(uri, fs.readFileSync(outside.path('Loose.php'), 'utf8'));
                // A file of no folder joins the workspace project, as the files of its folders do.
                assert.deepStrictEqual(await request(session, 'textDocument/prepareRename',
                    { textDocument: { uri }, position: { line: 1, character: 11 } }),
                { start: { line: 1, character: 9 }, end: { line: 1, character: 14 } });
                // A document of no file is no user code.
                const untitled = 'untitled:Untitled-7';
                session.open(untitled, '<?php\nfunction loose() {}\n');
                assert.strictEqual(await request(session, 'textDocument/prepareRename',
                    { textDocument: { uri: untitled }, position: { line: 1, character: 11 } }), null);
            });
        } finally {
            outside.dispose();
        }
    });

test('the implementations of an interface method are its two classes\' methods', { timeout: 60000 }, async () => {
    await withProgram(async (session, ws) => {
        const texts = ws.texts();
        const found = await request(session, 'textDocument/implementation', { textDocument: { uri: ws.uriOf('Shape.php') },
            position: caret(texts['Shape.php'], 'function ') });
        const where = found.map((l) => `${ws.relativeOf(l.uri)} ${textOf(texts[ws.relativeOf(l.uri)], l.range)} ` +
            `${l.range.start.line}`).sort();
        assert.deepStrictEqual(where, ['Circle.php area 9', 'Square.php area 9']);
    });
});

test('a client that announces document changes and annotations gets the rename in that form', { timeout: 60000 },
    async () => {
        const capabilities = { workspace: { workspaceEdit: { documentChanges: true, resourceOperations: ['rename'],
            changeAnnotationSupport: { groupsOnLabel: true } } } };
        await withProgramAndClient(capabilities, async (session, ws) => {
            const texts = ws.texts();
            const edit = await request(session, 'textDocument/rename', { textDocument: { uri: ws.uriOf('Registry.php') },
                position: caret(texts['Registry.php'], 'class '), newName: 'ShapeList' });
            assert.strictEqual(edit.changes, undefined);
            const annotations = Object.keys(edit.changeAnnotations);
            assert.ok(annotations.length > 0, JSON.stringify(edit));
            // Every annotation used is one the edit declares.
            for (const change of edit.documentChanges) {
                const ids = change.kind ? [change.annotationId] : change.edits.map((e) => e.annotationId);
                for (const id of ids.filter((i) => i !== undefined))
                    assert.ok(annotations.includes(id), `${id} is not declared`);
            }
            const rename = edit.documentChanges.find((c) => c.kind === 'rename');
            assert.deepStrictEqual([ws.relativeOf(rename.oldUri), ws.relativeOf(rename.newUri)],
                ['Registry.php', 'ShapeList.php']);
            assert.ok(edit.changeAnnotations[rename.annotationId].needsConfirmation);
        });
    });

// A snippet with its caret ("|") and the ranges a search must find ("«»"),
// the marks removed.
function marked(snippet) {
    const ranges = [];
    let text = '';
    let caretAt = -1;
    let open = -1;
    for (const c of snippet) {
        if (c === '|') caretAt = text.length;
        else if (c === '«') open = text.length;
        else if (c === '»') ranges.push([open, text.length]);
        else text += c;
    }
    const range = ([start, end]) => ({ start: positionAt(text, start), end: positionAt(text, end) });
    return { text, caret: positionAt(text, caretAt), ranges: ranges.map(range) };
}

const rangeText = (r) => `${r.start.line}:${r.start.character}-${r.end.line}:${r.end.character}`;
const sortedRanges = (ranges) => ranges.map(rangeText).sort();

// The keyword groups, a label, and each kind of element the search tells apart.
const SEARCHES = [
    ['break of a loop', '<?php\n«foreach» ([1] as $v) {\n    if ($v) { «bre|ak»; }\n    «continue»;\n    foreach ([2] as $w) { break; }\n}\n'],
    ['break of a switch', '<?php\n«switch» (1) {\n    case 1: «br|eak»;\n    default: «break»;\n}\n'],
    ['return', '<?php\nfunction f($a) {\n    if ($a) { «ret|urn» 1; }\n    $g = function () { return 3; };\n    «return» 2;\n}\n'],
    ['case and default', '<?php\nswitch (1) {\n    «ca|se» 1: break;\n    «default»: break;\n}\n'],
    ['try, catch and finally', '<?php\n«tr|y» {\n} «catch» (Exception $e) {\n} «finally» {\n}\n'],
    ['if chain', '<?php\n«if» (1) {\n} «elseif» (2) {\n} «el|se» {\n}\n'],
    ['yield', '<?php\nfunction g() {\n    «yie|ld» 1;\n    «yield» from [2];\n}\n'],
    ['echo in any case', '<?php\n«ec|ho» 1;\n«ECHO» 2;\nprint 3;\n'],
    ['label', '<?php\nfunction f() {\n    goto «e|nd»;\n    «end»:\n}\n'],
    ['local variable', '<?php\nfunction f() {\n    «$a|b» = 1;\n    return «$ab»;\n}\n$ab = 2;\n'],
    ['global variable', '<?php\n«$g|l» = 1;\necho «$gl»;\nfunction f() { $gl = 2; }\n'],
    ['function', '<?php\nfunction «ma|ke»() {}\n«make»();\n'],
    ['class', '<?php\nclass «B|ox» {}\nnew «Box»();\n'],
    ['constant', '<?php\nconst «LI|MIT» = 1;\necho «LIMIT»;\n'],
    ['property', '<?php\nclass A {\n    public «$wi|dth»;\n    function f() { return $this->«width»; }\n}\n'],
    ['method', '<?php\nclass A {\n    function «op|en»() {}\n    function f() { $this->«open»(); }\n}\n'],
    ['class constant', '<?php\nclass A {\n    const «M|AX» = 1;\n    function f() { return self::«MAX»; }\n}\n'],
    // Columns after characters outside the first plane count UTF-16 units.
    ['after astral characters', '<?php\n/* 𝄞😀 */ «$no|te» = 1; /* 😀 */ echo «$note»;\n'],
];

test('highlights and references find what each search finds, in UTF-16 columns', { timeout: 120000 }, async () => {
    const folder = makeFolder(Object.fromEntries(SEARCHES.map((_, i) => [`search${i}.php`, marked(SEARCHES[i][1]).text])));
    try {
        await withSession([folder.root], { clientFeatures: ['quorvale/loadStatus'] }, async (session) => {
            await waitForLoad(session, 60000);
            for (const [i, [name, snippet]] of SEARCHES.entries()) {
                const { text, caret: position, ranges } = marked(snippet);
                const uri = folder.uriOf(`search${i}.php`);
                session.open(uri, text);
                const at = { textDocument: { uri }, position };
                const highlights = await request(session, 'textDocument/documentHighlight', at);
                assert.deepStrictEqual(sortedRanges((highlights || []).map((h) => h.range)), sortedRanges(ranges),
                    `highlights of ${name}`);
                const references = await request(session, 'textDocument/references',
                    { ...at, context: { includeDeclaration: true } });
                assert.deepStrictEqual(sortedRanges((references || []).filter((l) => l.uri === uri).map((l) => l.range)),
                    sortedRanges(ranges), `references of ${name}`);
            }
        });
    } finally {
        folder.dispose();
    }
});

test('linked editing of a variable a closure uses follows twenty edits and stays its references', { timeout: 120000 },
    async () => {
        const { text, caret: start, ranges: initial } = marked([
            '<?php',
            'function total(array $items)',
            '{',
            '    «$c|ount» = 0;',
            '    $add = function ($n) use («$count») {',
            '        return «$count» + $n;',
            '    };',
            '    return $add(«$count») + count($items);',
            '}',
            '',
        ].join('\n'));
        const folder = makeFolder({ 'linked.php': text });
        try {
            await withSession([folder.root], { clientFeatures: ['quorvale/loadStatus'],
                'php.linkedEditing.variables': true }, async (session) => {
                await waitForLoad(session, 60000);
                const uri = folder.uriOf('linked.php');
                session.open(uri, text);
                let ranges = initial;
                let position = start;
                let current = text;
                // Each edit types or deletes at the same place in every linked
                // range, as the editor does, one change per range, last first.
                const typed = 'abcdefghijklmn';
                const edits = [...typed.split('').map((c) => ({ insert: c })), ...Array(6).fill({ remove: 1 })];
                for (let step = 0; step <= edits.length; ++step) {
                    const at = { textDocument: { uri }, position };
                    const linked = await request(session, 'textDocument/linkedEditingRange', at);
                    assert.ok(linked, `step ${step}: no linked ranges`);
                    assert.deepStrictEqual(sortedRanges(linked.ranges), sortedRanges(ranges), `step ${step}`);
                    const references = await request(session, 'textDocument/references',
                        { ...at, context: { includeDeclaration: true } });
                    assert.deepStrictEqual(sortedRanges(references.map((l) => l.range)), sortedRanges(ranges),
                        `step ${step}`);
                    if (step === edits.length) break;
                    // The edit goes in after the name's "$c", on one line per range.
                    const edit = edits[step];
                    const changes = [...ranges].sort((a, b) => rangeText(b).localeCompare(rangeText(a), 'en',
                        { numeric: true })).map((r) => {
                        const at2 = { line: r.start.line, character: r.start.character + 2 };
                        return edit.insert ? { range: { start: at2, end: at2 }, text: edit.insert } :
                            { range: { start: at2, end: { ...at2, character: at2.character + edit.remove } }, text: '' };
                    });
                    for (const change of changes) {
                        const from = offsetAt(current, change.range.start);
                        current = current.slice(0, from) + change.text + current.slice(offsetAt(current, change.range.end));
                    }
                    session.change(uri, step + 2, changes);
                    // Ranges on one line shift by the edits before them on it.
                    const delta = edit.insert ? edit.insert.length : -edit.remove;
                    ranges = ranges.map((r) => {
                        const before = ranges.filter((o) => o.start.line === r.start.line &&
                            o.start.character < r.start.character).length;
                        const shift = before * delta;
                        return { start: { line: r.start.line, character: r.start.character + shift },
                            end: { line: r.end.line, character: r.end.character + shift + delta } };
                    });
                    position = { line: ranges[0].start.line, character: ranges[0].start.character + 1 };
                }
                assert.strictEqual(phpLint(current), null, current);
                assert.strictEqual((current.match(/\$chgfedcbaount\b/g) || []).length, 4, current);
            });
        } finally {
            folder.dispose();
        }
    });
