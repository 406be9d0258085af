'use strict';
// The server's own small requests through the real client: the tests of a
// PHPUnit configuration in a workspace (a base class of another folder
// followed through the project), the workspace's documents as URIs, and
// expression validation with the parser's message.
const test = require('node:test');
const assert = require('node:assert');
const { makeFolder, withSession, waitForLoad, request } = require('./workspace');

const FILES = {
    'phpunit.xml': `<?xml version="1.0"?>
<phpunit>
  <testsuites>
    <testsuite name="unit"><directory>tests/unit</directory></testsuite>
    <testsuite name="all"><directory>tests</directory></testsuite>
  </testsuites>
</phpunit>
`,
    'lib/Base With Space.php': '<?php\nabstract class BaseCase extends \\PHPUnit\\Framework\\TestCase {\n' +
        '    public function testInherited() {}\n}\n',
    'tests/unit/FooTest.php': '<?php\nnamespace App;\n\nclass FooTest extends \\BaseCase {\n' +
        '    /** @group fast */\n    public function testFoo() {}\n}\n',
    'tests/other/BarTest.php': '<?php\nclass BarTest extends \\PHPUnit\\Framework\\TestCase {\n' +
        '    public function testBar() {}\n}\n',
    'src/closed.php': '<?php\n// TODO: never opened\nfunction f() {}\n',
    'src/open.php': '<?php\n/** @todo on disk */\nfunction g() {}\n',
};

async function withWorkspace(body) {
    const folder = makeFolder(FILES);
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session, 30000);
            await body(session, folder);
        });
    } finally {
        folder.dispose();
    }
}

test('discoverTests, discoverTodos, listDocuments and validateExpression answer over a workspace', { timeout: 60000 }, async () => {
    await withWorkspace(async (session, folder) => {
        const records = await request(session, 'quorvale/discoverTests', { phpunitxml: folder.path('phpunit.xml') });
        const shown = records.map((r) => `${r.suitename} ${r.classname}::${r.fnname}@${r.line}`).sort();
        assert.deepStrictEqual(shown, [
            'all App\\FooTest::testFoo@6',
            'all App\\FooTest::testInherited@3',
            'all BarTest::testBar@3',
            'unit App\\FooTest::testFoo@6',
            'unit App\\FooTest::testInherited@3',
        ], JSON.stringify(records));
        const foo = records.find((r) => r.fnname === 'testFoo');
        assert.strictEqual(foo.file, folder.uriOf('tests/unit/FooTest.php'));
        assert.strictEqual(foo.classfile, folder.uriOf('tests/unit/FooTest.php'));
        assert.deepStrictEqual(foo.groups, ['fast']);
        const inherited = records.find((r) => r.fnname === 'testInherited');
        // The file of an inherited test is the base's, sent as a URI the
        // editor reads back (the space percent-encoded).
        assert.ok(inherited.file.startsWith('file:///') && inherited.file.endsWith('/lib/Base%20With%20Space.php'),
            inherited.file);
        assert.deepStrictEqual(await request(session, 'quorvale/discoverTests', {}), []);

        const documents = (await request(session, 'quorvale/project/listDocuments', null)).map((d) => d.uri).sort();
        assert.deepStrictEqual(documents, Object.keys(FILES).filter((f) => f.endsWith('.php'))
            .map((f) => folder.uriOf(f).replace(/ /g, '%20')).sort());

        // TODOs: an open document as edited, a closed file as on disk.
        const openUri = folder.uriOf('src/open.php');
        session.open(openUri, '<?php\n\n# @todo edited\nfunction g() {}\n');
        const marker = (t) => `${t.location.uri.split('/').pop()}:${t.tagRange.start.line}:` +
            `${t.tagRange.start.character}-${t.tagRange.end.character} ${t.tag} ${t.content}`;
        const inDocument = await request(session, 'quorvale/discoverTodos', { textDocument: { uri: openUri } });
        assert.deepStrictEqual(inDocument.map(marker), ['open.php:2:2-7 @todo edited']);
        const everywhere = (await request(session, 'quorvale/discoverTodos', {})).map(marker).sort();
        assert.deepStrictEqual(everywhere, ['closed.php:1:3-8 TODO never opened', 'open.php:2:2-7 @todo edited']);
        assert.deepStrictEqual(await request(session, 'quorvale/discoverTodos',
            { textDocument: { uri: folder.uriOf('src/closed.php') } }), [], 'a document that is not open has none');

        assert.strictEqual(await request(session, 'quorvale/validateExpression', { expression: '$a + 1' }), '$a + 1');
        await assert.rejects(request(session, 'quorvale/validateExpression', { expression: '$a +' }),
            (error) => /^Syntax error: unexpected/.test(error.message), `the parser's text`);
        await assert.rejects(request(session, 'quorvale/validateExpression', { expression: '  ' }),
            (error) => error.message === "Invalid expression '  '");
    });
});
