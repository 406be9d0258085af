'use strict';
// Phar archives made by PHP's own Phar class inside a temporary workspace:
// "quorvale/pharContent" answers each PHP entry as PHP reads it, until the
// archive is deleted.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { havePhp } = require('./phpLint');
const { sleep } = require('./lspSession');
const { fileUri, makeFolder, withSession, waitForLoad, request, watchedFiles } = require('./workspace');

const NOT_FOUND = 'phar file not found nor not parsed yet';

// PHP entries: a plain one, one in nested folders with CRLF and non-ASCII
// text, and one stored gzip-compressed.
const ENTRIES = {
    'src/A.php': '<?php\nnamespace Lib;\n\nclass A\n{\n}\n',
    'src/Deep/Nested/B.php': "<?php\r\n// Grüße aus 日本 😀\r\nfunction b(): string { return 'ü'; }\r\n",
    'src/Z.php': '<?php\n' + Array.from({ length: 200 }, (_, i) => `function z${i}() { return ${i}; }\n`).join(''),
};
const COMPRESSED = ['src/Z.php'];

function php(args) {
    const result = spawnSync('php', args, { encoding: 'utf8', maxBuffer: 1 << 26 });
    assert.strictEqual(result.status, 0, result.stderr + result.stdout);
    return result.stdout;
}

// An archive written by PHP at `file` (which must end in .phar).
function makePhar(file, entries, compressed) {
    php(['-d', 'phar.readonly=0', '-r', `
        $phar = new Phar($argv[1]);
        foreach (json_decode($argv[2], true) as $name => $text) $phar->addFromString($name, $text);
        $phar->addFromString('README.md', "not PHP\\n");
        foreach (json_decode($argv[3], true) as $name) $phar[$name]->compress(Phar::GZ);
        $phar->setStub($phar->createDefaultStub('src/A.php'));`,
    file, JSON.stringify(entries), JSON.stringify(compressed)]);
}

// PHP's own reading of each entry through the phar stream wrapper.
function phpReads(file, names) {
    return JSON.parse(php(['-r', `
        $texts = [];
        foreach (json_decode($argv[2]) as $name) $texts[$name] = file_get_contents('phar://' . $argv[1] . '/' . $name);
        echo json_encode($texts);`, file, JSON.stringify(names)]));
}

const pharUri = (archive, entry) => `phar://${archive}/${entry}`;
const content = (session, uri) => request(session, 'quorvale/pharContent', { uri }, 20000);

// Asks until `accept` holds for the outcome ({ text } or { error }), for at most `timeoutMs`.
async function pollContent(session, uri, accept, timeoutMs) {
    const until = performance.now() + timeoutMs;
    for (;;) {
        const outcome = await content(session, uri).then((text) => ({ text }), (error) => ({ error: error.message }));
        if (accept(outcome) || performance.now() > until) return outcome;
        await sleep(200);
    }
}

test('quorvale/pharContent answers every PHP entry of a workspace archive as PHP reads it, and fails once the ' +
    'archive is deleted', { timeout: 45000 }, async (t) => {
    if (!havePhp(t)) return;
    const staging = makeFolder();
    const folder = makeFolder({ 'main.php': '<?php\necho 1;\n' });
    try {
        makePhar(staging.path('lib.phar'), ENTRIES, COMPRESSED);
        const expected = phpReads(staging.path('lib.phar'), Object.keys(ENTRIES));
        assert.deepStrictEqual(expected, ENTRIES);
        fs.mkdirSync(folder.path('tools'));
        fs.copyFileSync(staging.path('lib.phar'), folder.path('tools/lib.phar'));
        const archive = folder.path('tools/lib.phar');

        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session, 20000);
            for (const [entry, text] of Object.entries(expected))
                assert.strictEqual(await content(session, pharUri(archive, entry)), text, entry);
            const missing = [pharUri(archive, 'src/Missing.php'), pharUri(folder.path('tools/none.phar'), 'src/A.php')];
            for (const uri of missing)
                await assert.rejects(content(session, uri), (error) => error.message === NOT_FOUND, uri);

            // An archive copied in later is read after its creation event.
            const copy = folder.path(path.join('bin', 'copy.phar'));
            fs.mkdirSync(path.dirname(copy));
            fs.copyFileSync(staging.path('lib.phar'), copy);
            watchedFiles(session, [{ uri: fileUri(copy), type: 1 }]);
            const read = await pollContent(session, pharUri(copy, 'src/Deep/Nested/B.php'), (o) => 'text' in o, 20000);
            assert.deepStrictEqual(read, { text: expected['src/Deep/Nested/B.php'] });

            fs.rmSync(archive);
            watchedFiles(session, [{ uri: fileUri(archive), type: 3 }]);
            for (const entry of Object.keys(expected)) {
                const gone = await pollContent(session, pharUri(archive, entry), (o) => 'error' in o, 10000);
                assert.deepStrictEqual(gone, { error: NOT_FOUND }, entry);
            }
            assert.strictEqual(await content(session, pharUri(copy, 'src/A.php')), expected['src/A.php']);
        });
    } finally {
        staging.dispose();
        folder.dispose();
    }
});
