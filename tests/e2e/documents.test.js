'use strict';
// The open-document notifications in the real server, driven by a real client.
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const rpc = require('vscode-languageserver-protocol/node');
const { SERVER } = require('./serverProcess');

test('didOpen, didChange and didClose are handled; a failing edit is reported once', async () => {
    const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const connection = rpc.createProtocolConnection(
        new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
    const telemetry = [];
    const logs = [];
    connection.onNotification(rpc.TelemetryEventNotification.type, (params) => telemetry.push(params));
    connection.onNotification(rpc.LogMessageNotification.type, (params) => logs.push(params.message));
    connection.onRequest(rpc.RegistrationRequest.type, () => null);
    connection.listen();
    try {
        await connection.sendRequest(rpc.InitializeRequest.type, {
            processId: process.pid, rootUri: null, capabilities: {},
        });
        await connection.sendNotification(rpc.InitializedNotification.type, {});
        const uri = 'file:///e2e/a.php';
        const at = (line, character) => ({ line, character });
        await connection.sendNotification(rpc.DidOpenTextDocumentNotification.type, {
            textDocument: { uri, languageId: 'php', version: 1, text: '<?php\r\necho 1;\r\n' },
        });
        await connection.sendNotification(rpc.DidChangeTextDocumentNotification.type, {
            textDocument: { uri, version: 2 },
            contentChanges: [{ range: { start: at(1, 5), end: at(1, 6) }, text: '"😀"' }, { text: '<?php\n' }],
        });
        // The second edit ends before it starts: the first stays applied and
        // the failure becomes telemetry.
        await connection.sendNotification(rpc.DidChangeTextDocumentNotification.type, {
            textDocument: { uri, version: 3 },
            contentChanges: [
                { range: { start: at(1, 0), end: at(1, 0) }, text: 'echo 2;' },
                { range: { start: at(1, 4), end: at(1, 1) }, text: '' },
            ],
        });
        // Documents that are not open are ignored.
        const other = 'file:///e2e/other.php';
        await connection.sendNotification(rpc.DidChangeTextDocumentNotification.type, {
            textDocument: { uri: other, version: 2 },
            contentChanges: [{ range: { start: at(0, 0), end: at(0, 0) }, text: 'x' }],
        });
        await connection.sendNotification(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri: other } });
        await connection.sendNotification(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
        // Messages are handled in order, so the answer comes after all of the above.
        assert.strictEqual(await connection.sendRequest(rpc.ShutdownRequest.type), null);
        assert.deepStrictEqual(logs.filter((m) => /was not handled/.test(m)), []);
        assert.strictEqual(telemetry.length, 1, JSON.stringify(telemetry));
        assert.strictEqual(telemetry[0].event, 'exception');
        assert.strictEqual(telemetry[0].exception, 'ArgumentOutOfRangeException');
        // The server may end right after "shutdown"; the client then throws
        // at once instead of returning a rejected promise.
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
