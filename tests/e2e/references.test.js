'use strict';
// References, document highlights, implementations and linked editing of the
// real server over a small workspace: files closed in the editor are
// searched, a constructor's references hold the `new` keywords of its class,
// and linked editing answers null once "php.linkedEditing.variables" is off.
const test = require('node:test');
const assert = require('node:assert');
const { makeFolder, markedText, withSession, waitForLoad, request } = require('./workspace');

const SHAPES = [
    '<?php',
    'namespace Geo;',
    'class Square implements Shape {',
    '    public function __construct(public int $side = 1) {}',
    '}',
    'class Cube extends Square {}',
    '',
].join('\n');

const USES = [
    '<?php',
    'use Geo\\Square;',
    '$a = new Square(2);',
    'function twice(Square $s) { return new \\Geo\\Square($s->side * 2); }',
    '',
].join('\n');

const MAIN = markedText([
    '<?php',
    'namespace Geo;',
    'interface Sha|pe {}',
    'function area(Square $s) {',
    '    $si|de = $s->side;',
    '    return $side * $side;',
    '}',
    'new Squ|are();',
]);
const [SHAPE, SIDE, SQUARE] = MAIN.marks;

test('references, highlights, implementations and linked editing through the client', { timeout: 60000 },
    async () => {
        const folder = makeFolder({ 'shapes.php': SHAPES, 'uses.php': USES });
        const main = folder.uriOf('main.php');
        const at = (position) => ({ textDocument: { uri: main }, position });
        const where = (locations) => (locations || []).map((l) =>
            `${l.uri.slice(folder.uri.length + 1)}:${l.range.start.line}:${l.range.start.character}-` +
            `${l.range.end.line}:${l.range.end.character}`).sort();
        try {
            await withSession([folder.root], { 'php.linkedEditing.variables': true }, async (session) => {
                await waitForLoad(session, 30000);
                session.open(main, MAIN.text);

                // The class: its declaration and every use, in closed files too.
                const references = await request(session, 'textDocument/references',
                    { ...at(SQUARE), context: { includeDeclaration: true } });
                assert.deepStrictEqual(where(references), [
                    'main.php:3:14-3:20', 'main.php:7:4-7:10', 'shapes.php:2:6-2:12', 'shapes.php:5:19-5:25',
                    'uses.php:1:4-1:14', 'uses.php:2:9-2:15', 'uses.php:3:15-3:21', 'uses.php:3:39-3:50',
                ]);
                // Every "uri" is a file URI.
                assert.ok(references.every((l) => l.uri.startsWith('file:///')));

                // The constructor, asked in its closed file's place: opened,
                // its references hold each `new` of its class at the keyword.
                session.open(folder.uriOf('shapes.php'), SHAPES);
                const constructor = await request(session, 'textDocument/references', {
                    textDocument: { uri: folder.uriOf('shapes.php') }, position: { line: 3, character: 22 },
                    context: { includeDeclaration: true },
                });
                assert.deepStrictEqual(where(constructor), [
                    'main.php:7:0-7:3', 'shapes.php:3:20-3:31', 'uses.php:2:5-2:8', 'uses.php:3:35-3:38',
                ]);

                // The local variable's places in its document.
                const highlights = await request(session, 'textDocument/documentHighlight', at(SIDE));
                assert.deepStrictEqual(highlights.map((h) => `${h.range.start.line}:${h.range.start.character}`),
                    ['4:4', '5:11', '5:19']);

                // The interface's implementations: its class and that class's subclass.
                const implementations = await request(session, 'textDocument/implementation', at(SHAPE));
                assert.deepStrictEqual(where(implementations), ['shapes.php:2:6-2:12', 'shapes.php:5:6-5:10']);

                // Linked editing of the variable, then none once the setting is off.
                const linked = await request(session, 'textDocument/linkedEditingRange', at(SIDE));
                assert.deepStrictEqual(linked.ranges.map((r) => `${r.start.line}:${r.start.character}`),
                    ['4:4', '5:11', '5:19']);
                session.configure({ 'php.linkedEditing.variables': false });
                assert.strictEqual(await request(session, 'textDocument/linkedEditingRange', at(SIDE)), null);
            });
        } finally {
            folder.dispose();
        }
    });
