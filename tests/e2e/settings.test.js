'use strict';
// Settings edge cases, each sent once in "initializationOptions" and once in
// "workspace/didChangeConfiguration".
const test = require('node:test');
const assert = require('node:assert');
const { LspSession, sleep } = require('./lspSession');

const log = (type, message) => (s) => s.notifications.some(
    (n) => n.method === 'window/logMessage' && n.params.type === type && n.params.message === message);
const shown = (type, message) => (s) => s.notifications.some(
    (n) => n.method === 'window/showMessage' && n.params.type === type && n.params.message === message);
const count = (method) => (s) => s.requests.filter((r) => r.method === method).length;

const CASES = [
    {
        name: 'an unparsable php.version logs the fallback',
        settings: [{ 'php.version': 'eight' }],
        expect: log(1, "Version string 'eight' cannot be parsed. Fallbacks to 8.4.0."),
    },
    {
        name: 'a version with a dash suffix keeps the version and logs nothing',
        settings: [{ 'php.version': '8.2-dev' }],
        expect: (s) => !s.notifications.some((n) => n.method === 'window/logMessage' && n.params.type === 1),
    },
    {
        name: 'php.inlayHints.types.return "NAMED" asks for one refresh; the same value again for none',
        settings: [{ 'php.inlayHints.types.return': 'NAMED' }, { 'php.inlayHints.types.return': 'named' }],
        expect: (s) => count('workspace/inlayHint/refresh')(s) === 1,
    },
    {
        name: 'php.workspace.includePath true warns and changes nothing',
        settings: [{ 'php.workspace.includePath': true }],
        expect: shown(2, "Setting 'php.workspace.includePath' has an unexpected value type: 'True'. Ignored."),
    },
    {
        name: 'php.workspace.includePath drops "." and "/"',
        settings: [{ 'php.workspace.includePath': '/opt/lib; . ;/' }],
        expect: (s) => s.notifications.filter((n) => n.method === 'window/logMessage' &&
            /^Processing include path /.test(n.params.message)).map((n) => n.params.message)
            .join('|') === 'Processing include path /opt/lib ...',
    },
    {
        name: 'files.associations as an array logs its kind',
        settings: [{ 'files.associations': ['*.inc'] }],
        expect: log(1, "The setting 'files.associations' has an unexpected type 'array'. Expecting JSON object."),
    },
    {
        name: 'keys nobody knows and values of the wrong kind are ignored',
        settings: [{ 'php.unknown': 1, 'php.completion.showParameters': 'yes', 'vantorix.heartBeatInterval': 'x' }],
        expect: (s) => !s.notifications.some((n) => n.method === 'telemetry/event'),
    },
];

for (const c of CASES) {
    for (const channel of ['initializationOptions', 'didChangeConfiguration']) {
        test(`${c.name} (${channel})`, async () => {
            const session = new LspSession();
            try {
                if (channel === 'initializationOptions') {
                    await session.initialize(c.settings[0]);
                    for (const more of c.settings.slice(1)) session.configure(more);
                } else {
                    await session.initialize();
                    for (const settings of c.settings) session.configure(settings);
                }
                // Messages are handled in order: after this answer every setting is applied.
                await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri: 'file:///none.php' } });
                await sleep(100);
                assert.ok(c.expect(session), JSON.stringify(session.notifications.concat(session.requests)));
                assert.strictEqual(await session.shutdown(), 0);
            } finally {
                session.dispose();
            }
        });
    }
}
