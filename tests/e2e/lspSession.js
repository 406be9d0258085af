'use strict';
// A real LSP client session with the server binary: starts it, records what
// it sends, and offers the few steps the end-to-end tests share.
const { spawn } = require('node:child_process');
const rpc = require('vscode-languageserver-protocol/node');
const { SERVER } = require('./serverProcess');

class LspSession {
    constructor(args = []) {
        this.child = spawn(SERVER, args, { stdio: ['pipe', 'pipe', 'pipe'] });
        this.stderr = '';
        this.child.stderr.on('data', (chunk) => { this.stderr += chunk.toString('utf8'); });
        this.child.stdin.on('error', () => {});
        this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
        this.connection = rpc.createProtocolConnection(
            new rpc.StreamMessageReader(this.child.stdout), new rpc.StreamMessageWriter(this.child.stdin));
        this.notifications = []; // { method, params, time }, in order; time: performance.now() on arrival
        this.requests = []; // requests the server sent: { method, params, time }
        this.waiters = [];
        this.connection.onNotification((method, params) => this.record(this.notifications, method, params));
        this.connection.onRequest((method, params) => {
            this.record(this.requests, method, params);
            return null;
        });
        this.connection.listen();
    }

    record(list, method, params) {
        list.push({ method, params, time: performance.now() });
        this.waiters = this.waiters.filter((w) => !w());
    }

    async initialize(initializationOptions = undefined, extra = {}) {
        const result = await this.connection.sendRequest(rpc.InitializeRequest.type, {
            processId: process.pid, rootUri: null, capabilities: {}, initializationOptions, ...extra,
        });
        this.notify(rpc.InitializedNotification.type, {});
        return result;
    }

    /// The client throws at once, instead of rejecting, once the server has gone.
    notify(type, params) {
        try {
            const sent = this.connection.sendNotification(type, params);
            if (sent && sent.catch) sent.catch(() => {});
            return sent;
        } catch {
            return undefined;
        }
    }

    open(uri, text, version = 1) {
        return this.notify(rpc.DidOpenTextDocumentNotification.type, {
            textDocument: { uri, languageId: 'php', version, text },
        });
    }

    change(uri, version, contentChanges) {
        return this.notify(rpc.DidChangeTextDocumentNotification.type, { textDocument: { uri, version }, contentChanges });
    }

    configure(settings) {
        return this.notify(rpc.DidChangeConfigurationNotification.type, { settings });
    }

    publishes(uri) {
        return this.notifications.filter((n) => n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri)
            .map((n) => n.params);
    }

    /// The first notification from index `from` on for which `predicate` holds.
    waitFor(predicate, timeoutMs = 10000, from = 0) {
        return new Promise((resolve, reject) => {
            let seen = from;
            const check = () => {
                for (; seen < this.notifications.length; ++seen) {
                    if (predicate(this.notifications[seen])) {
                        clearTimeout(timer);
                        resolve(this.notifications[seen].params);
                        return true;
                    }
                }
                return false;
            };
            const timer = setTimeout(() => {
                this.waiters = this.waiters.filter((w) => w !== check);
                reject(new Error('no matching notification'));
            }, timeoutMs);
            if (!check()) this.waiters.push(check);
        });
    }

    waitForDiagnostics(uri, predicate = () => true, timeoutMs = 10000, from = 0) {
        return this.waitFor(
            (n) => n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri && predicate(n.params),
            timeoutMs, from);
    }

    /// "shutdown" then "exit"; the process's exit code.
    async shutdown() {
        await this.connection.sendRequest(rpc.ShutdownRequest.type);
        this.notify(rpc.ExitNotification.type);
        return this.exited;
    }

    dispose() {
        this.connection.dispose();
        this.child.kill('SIGKILL');
    }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = { LspSession, sleep, rpc };
