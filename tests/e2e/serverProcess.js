'use strict';
// Starts the server binary and reads its framed output as it arrives.
const { spawn } = require('node:child_process');

const SERVER = process.env.QV_SERVER;

function frame(message) {
    const body = Buffer.from(typeof message === 'string' ? message : JSON.stringify(message), 'utf8');
    return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`, 'ascii'), body]);
}

class ServerProcess {
    constructor(args = []) {
        this.child = spawn(SERVER, args, { stdio: ['pipe', 'pipe', 'inherit'] });
        this.buffer = Buffer.alloc(0);
        this.bodies = []; // raw body texts, in order
        this.waiters = [];
        this.exited = new Promise((resolve) => this.child.on('exit', (code, signal) => resolve({ code, signal })));
        this.child.stdout.on('data', (chunk) => {
            this.buffer = Buffer.concat([this.buffer, chunk]);
            this.parse();
        });
        this.child.stdin.on('error', () => {});
    }

    parse() {
        while (true) {
            const end = this.buffer.indexOf('\r\n\r\n');
            if (end < 0) return;
            const header = this.buffer.subarray(0, end).toString('ascii');
            const match = /^Content-Length: (\d+)$/.exec(header);
            if (!match) throw new Error(`bad header: ${header}`);
            const length = Number(match[1]);
            if (this.buffer.length < end + 4 + length) return;
            this.bodies.push(this.buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
            this.buffer = this.buffer.subarray(end + 4 + length);
            this.waiters = this.waiters.filter((w) => !w());
        }
    }

    send(message) {
        this.child.stdin.write(frame(message));
    }

    writeRaw(bytes) {
        this.child.stdin.write(bytes);
    }

    /// The first body (raw text) for which `predicate(parsed, raw)` holds.
    waitFor(predicate, timeoutMs = 5000) {
        return new Promise((resolve, reject) => {
            let seen = 0;
            const check = () => {
                for (; seen < this.bodies.length; ++seen) {
                    const raw = this.bodies[seen];
                    if (predicate(JSON.parse(raw), raw)) {
                        clearTimeout(timer);
                        resolve({ message: JSON.parse(raw), raw });
                        return true;
                    }
                }
                return false;
            };
            const timer = setTimeout(() => reject(new Error('no matching message')), timeoutMs);
            if (!check()) this.waiters.push(check);
        });
    }

    messages() {
        return this.bodies.map((b) => JSON.parse(b));
    }

    async exitWithin(ms) {
        let timer;
        const timeout = new Promise((_, reject) => {
            timer = setTimeout(() => reject(new Error(`server still running after ${ms} ms`)), ms);
        });
        try {
            return await Promise.race([this.exited, timeout]);
        } finally {
            clearTimeout(timer);
        }
    }

    kill() {
        this.child.kill('SIGKILL');
    }
}

module.exports = { ServerProcess, frame, SERVER };
