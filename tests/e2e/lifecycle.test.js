'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const rpc = require('vscode-languageserver-protocol/node');
const { ServerProcess, SERVER } = require('./serverProcess');

const CAPABILITIES =
    '{"capabilities":{"selfProfiler":false,"textDocumentSync":{"openClose":true,"change":2},"hoverProvider":true,' +
    '"completionProvider":{"triggerCharacters":["\\u003E",":","$","\\\\","@"," ","\\u0027","/","[","\\u003C"],' +
    '"completionItem":{"labelDetailsSupport":true},"resolveProvider":true},"implementationProvider":true,' +
    '"referencesProvider":true,"definitionProvider":true,"typeDefinitionProvider":true,"documentSymbolProvider":true,' +
    '"workspaceSymbolProvider":true,"codeActionProvider":{"codeActionKinds":["","source","source.organizeImports",' +
    '"source.sortImports","source.sortAndRemoveImports","quickfix","refactor"],"resolveProvider":false},' +
    '"codeLensProvider":{"resolveProvider":true},"renameProvider":{"prepareProvider":true},' +
    '"documentHighlightProvider":true,"documentFormattingProvider":false,"documentRangeFormattingProvider":true,' +
    '"documentOnTypeFormattingProvider":{"firstTriggerCharacter":";","moreTriggerCharacter":["}",":"]},' +
    '"signatureHelpProvider":{"triggerCharacters":["(",","]},"selectionRangeProvider":true,' +
    '"inlayHintProvider":{"resolveProvider":true},"linkedEditingRangeProvider":true,' +
    '"semanticTokensProvider":{"legend":{"tokenTypes":["namespace","type","class","enum","interface","struct",' +
    '"typeParameter","parameter","variable","property","enumMember","event","function","method","macro","keyword",' +
    '"modifier","comment","string","number","regexp","operator","decorator"],"tokenModifiers":["declaration",' +
    '"definition","readonly","static","deprecated","abstract","async","modification","documentation",' +
    '"defaultLibrary"]},"range":true,"full":true},"foldingRangeProvider":true,"executeCommandProvider":{"commands":' +
    '["quorvale:implementabstracts","quorvale:implementgettersetter","quorvale:implementctor","quorvale:organizeUses",' +
    '"quorvale:peekReferences","quorvale:peekImplementations","quorvale:peekTraitUses",' +
    '"quorvale:peekBaseImplementation","quorvale:adddocblock","quorvale:formatCode",' +
    '"quorvale:executeBladeSwitchViewClass","quorvale:extractfn","quorvale:showMessage"]},' +
    '"workspace":{"workspaceFolders":{"supported":true,"changeNotifications":true}}}}';

const initialize = (id, extra = {}) => ({
    jsonrpc: '2.0',
    id,
    method: 'initialize',
    params: { processId: null, rootUri: null, capabilities: {}, ...extra },
});

test('initialize answers the capabilities byte for byte after the start-up log', async () => {
    const server = new ServerProcess();
    try {
        server.send({ ...initialize(1), method: 'INITIALIZE' });
        const { raw } = await server.waitFor((m) => m.id === 1);
        assert.strictEqual(raw, '{"jsonrpc":"2.0","id":1,"result":' + CAPABILITIES + '}');
        const logs = server.messages().filter((m) => m.method === 'window/logMessage');
        assert.match(logs[0].params.message, /^Language Server Started \(Build \d\d\/\d\d\/\d{4}\)$/);
        assert.strictEqual(logs[0].params.type, 3);
        assert.strictEqual(logs[1].params.message, `PID: ${server.child.pid}`);

        server.send({ jsonrpc: '2.0', method: 'initialized', params: {} });
        const first = await server.waitFor((m) => m.method === 'client/registerCapability');
        assert.strictEqual(
            first.raw,
            '{"jsonrpc":"2.0","id":4097,"method":"client/registerCapability","params":{"registrations":[{"id":' +
                '"file-watcher-1","method":"workspace/didChangeWatchedFiles","registerOptions":{"watchers":' +
                '[{"globPattern":"**","kind":7}]}}]}}');
        const second = await server.waitFor((m) => m.id === 4098);
        assert.strictEqual(
            second.raw,
            '{"jsonrpc":"2.0","id":4098,"method":"client/registerCapability","params":{"registrations":[{"id":' +
                '"config-watcher-1","method":"workspace/didChangeConfiguration"}]}}');

        // A string id is echoed; an unknown request is answered, not left waiting.
        server.send({ jsonrpc: '2.0', id: 'abc', method: 'shutdown' });
        const shutdown = await server.waitFor((m) => m.id === 'abc');
        assert.strictEqual(shutdown.raw, '{"jsonrpc":"2.0","id":"abc","result":null}');
        assert.deepStrictEqual(await server.exitWithin(5000), { code: 0, signal: null });
    } finally {
        server.kill();
    }
});

test('with --ide VSCode only the file watcher is registered', async () => {
    const server = new ServerProcess(['--ide', 'VSCode']);
    try {
        server.send(initialize(1));
        await server.waitFor((m) => m.id === 1);
        server.send({ jsonrpc: '2.0', method: 'initialized' });
        await server.waitFor((m) => m.id === 4097);
        server.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
        await server.waitFor((m) => m.id === 2);
        await server.exitWithin(5000);
        assert.strictEqual(server.messages().filter((m) => m.method === 'client/registerCapability').length, 1);
    } finally {
        server.kill();
    }
});

test('a real client runs initialize, initialized, shutdown and exit', async () => {
    const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const connection = rpc.createProtocolConnection(
        new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
    const registrations = [];
    connection.onRequest(rpc.RegistrationRequest.type, (params) => {
        registrations.push(...params.registrations.map((r) => r.id));
        return null;
    });
    connection.listen();
    try {
        const result = await connection.sendRequest(rpc.InitializeRequest.type, {
            processId: process.pid, rootUri: null, capabilities: {}, trace: 'verbose',
        });
        assert.strictEqual(result.capabilities.textDocumentSync.change, 2);
        await connection.sendNotification(rpc.InitializedNotification.type, {});
        // An unknown request gets "method not found" instead of silence.
        await assert.rejects(connection.sendRequest('quorvale/noSuchMethod', {}), (e) => e.code === -32601);
        // A cancellation for an id that is not running changes nothing.
        await connection.sendNotification('$/cancelRequest', { id: 12345 });
        assert.strictEqual(await connection.sendRequest(rpc.ShutdownRequest.type), null);
        assert.deepStrictEqual(registrations, ['file-watcher-1', 'config-watcher-1']);
        // The server ends at its next step after "shutdown", so "exit" may
        // find the pipe already closed; the client then throws at once
        // instead of returning a rejected promise.
        try {
            await connection.sendNotification(rpc.ExitNotification.type);
        } catch {
            // already closed
        }
        assert.strictEqual(await exited, 0);
    } finally {
        connection.dispose();
        child.kill('SIGKILL');
    }
});

test('closing standard input ends the server with 0 and no message', async () => {
    const server = new ServerProcess();
    try {
        server.child.stdin.end();
        assert.deepStrictEqual(await server.exitWithin(5000), { code: 0, signal: null });
        assert.deepStrictEqual(server.messages(), []);
    } finally {
        server.kill();
    }
});

for (const [name, header, text] of [
    ['a missing Content-Length', 'Content-Type: x\r\n\r\n{}', 'Unexpected Content-Length: -1'],
    ['a zero Content-Length', 'Content-Length: 0\r\n\r\n', 'Unexpected Content-Length: 0'],
    ['a negative Content-Length', 'Content-Length: -5\r\n\r\n', 'Unexpected Content-Length: -5'],
    ['an oversized Content-Length', 'Content-Length: 99999999999\r\n\r\n{}', 'Unexpected Content-Length: 99999999999'],
    ['a Content-Length beyond 64 bits', 'Content-Length: 99999999999999999999\r\n\r\n', null],
    ['a malformed Content-Length', 'Content-Length: 12abc\r\n\r\n', null],
    ['an overlong header line', 'X-Long: ' + 'a'.repeat(9000) + '\r\n\r\n', null],
]) {
    test(`${name} gives one telemetry event and then exit 0`, async () => {
        const server = new ServerProcess();
        try {
            server.writeRaw(Buffer.from(header, 'ascii'));
            assert.deepStrictEqual(await server.exitWithin(5000), { code: 0, signal: null });
            const messages = server.messages();
            assert.strictEqual(messages.length, 1);
            assert.strictEqual(messages[0].method, 'telemetry/event');
            assert.strictEqual(messages[0].params.event, 'exception');
            if (text) assert.strictEqual(messages[0].params.message, text);
        } finally {
            server.kill();
        }
    });
}

test('the server ends within 3 s once the editor process is gone', async () => {
    const editor = spawn('sleep', ['60']);
    const server = new ServerProcess();
    try {
        server.send(initialize(1, { processId: editor.pid }));
        await server.waitFor((m) => m.id === 1);
        const editorGone = new Promise((resolve) => editor.on('exit', resolve));
        editor.kill('SIGKILL');
        await editorGone;
        assert.deepStrictEqual(await server.exitWithin(3000), { code: 0, signal: null });
    } finally {
        editor.kill('SIGKILL');
        server.kill();
    }
});

test('a body that is JSON null is reported as a crash of the step and the server goes on', async () => {
    const server = new ServerProcess();
    try {
        server.send('null');
        const { message } = await server.waitFor((m) => m.method === 'telemetry/event');
        assert.strictEqual(message.params.data, 'crash');
        assert.strictEqual(message.params.exception, 'ArgumentNullException');
        server.send({ jsonrpc: '2.0', id: 1, method: 'shutdown' });
        await server.waitFor((m) => m.id === 1);
        assert.deepStrictEqual(await server.exitWithin(5000), { code: 0, signal: null });
    } finally {
        server.kill();
    }
});

test('exit without shutdown ends the server with 0', async () => {
    const server = new ServerProcess();
    try {
        server.send({ jsonrpc: '2.0', method: 'exit' });
        assert.deepStrictEqual(await server.exitWithin(5000), { code: 0, signal: null });
    } finally {
        server.kill();
    }
});

test('--version prints the name and version and exits with 0', async () => {
    const child = spawn(SERVER, ['--version'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    const code = await new Promise((resolve) => child.on('exit', resolve));
    assert.strictEqual(code, 0);
    assert.match(out, /^quorvale-php \d+\.\d+\.\d+\n$/);
});
