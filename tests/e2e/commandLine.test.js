'use strict';
// The command line of the real server binary.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const { LspSession } = require('./lspSession');
const { SERVER } = require('./serverProcess');

const run = (args) => spawnSync(SERVER, args, { input: '', encoding: 'utf8', timeout: 20000 });

test('version prints the name and version and exits 0, with or without other options first', () => {
    for (const args of [['--version'], ['-v'], ['--debug', '--version'], ['--unknown', 'x', '-version']]) {
        const result = run(args);
        assert.strictEqual(result.status, 0, args.join(' '));
        assert.match(result.stdout, /^quorvale-php \d+\.\d+\.\d+\n$/, args.join(' '));
        assert.strictEqual(result.stderr, '');
    }
});

test('a bad option value ends the start with a non-zero exit code and the reason on standard error', () => {
    for (const [args, message] of [
        [['--version', 'now'], 'Option version does not expect argument.'],
        [['--composerNodes', 'maybe'], "String 'maybe' was not recognized as a valid Boolean."],
        [['--composerNodes'], "Value cannot be null. (Parameter 'value')"],
        [['--parallelism', 'many'], "The input string 'many' was not in a correct format."],
        [['--parallelism', '4294967296'], 'Value was either too large or too small for an Int32.'],
        [['--ide', 'Emacs'], "Requested value 'Emacs' was not found."],
    ]) {
        const result = run(args);
        assert.notStrictEqual(result.status, 0, args.join(' '));
        assert.strictEqual(result.stderr, message + '\n', args.join(' '));
        assert.strictEqual(result.stdout, '', args.join(' '));
    }
});

test('unknown options are ignored and the server starts', async () => {
    const session = new LspSession(['--unknown', 'value', '-x', 'stray', '--vscode', '--parallelism', '2']);
    try {
        const result = await session.initialize();
        assert.strictEqual(result.capabilities.foldingRangeProvider, true);
        // With the client kind VS Code only the file watcher is registered.
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.strictEqual(await session.shutdown(), 0);
        const ids = session.requests.filter((r) => r.method === 'client/registerCapability')
            .map((r) => r.params.registrations[0].id);
        assert.deepStrictEqual(ids, ['file-watcher-1']);
    } finally {
        session.dispose();
    }
});
