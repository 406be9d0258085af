// A stand-in for the AI completion engine in the pipe tests: listens on the
// Unix socket given as the first argument and behaves as the scenario given
// as the second argument says. Frames: varint body length, then the body.
'use strict';

const net = require('net');
const fs = require('fs');

const [socketPath, scenario] = process.argv.slice(2);

function varint(value) {
    const bytes = [];
    while (value >= 0x80) {
        bytes.push((value & 0x7f) | 0x80);
        value >>>= 7;
    }
    bytes.push(value);
    return Buffer.from(bytes);
}

function frame(body) {
    return Buffer.concat([varint(body.length), body]);
}

function response(callId, succeeded, payload) {
    const parts = [Buffer.from([1]), varint(callId), Buffer.from([succeeded ? 1 : 0])];
    if (succeeded) {
        const data = Buffer.from(payload, 'utf8');
        parts.push(varint(data.length), data);
    } else {
        parts.push(Buffer.from(payload, 'utf8'), Buffer.from([0]));
    }
    return frame(Buffer.concat(parts));
}

function request(callId, method) {
    return frame(Buffer.concat([Buffer.from([0]), varint(callId), Buffer.from(method + '\0', 'utf8'), varint(0), varint(0)]));
}

// Splits the incoming bytes into frames: { raw (whole frame), body }.
function frames(onFrame) {
    let pending = Buffer.alloc(0);
    return (chunk) => {
        pending = Buffer.concat([pending, chunk]);
        for (;;) {
            let length = 0, shift = 0, at = 0;
            for (;;) {
                if (at >= pending.length) return;
                const byte = pending[at++];
                length += (byte & 0x7f) * 2 ** shift;
                shift += 7;
                if (!(byte & 0x80)) break;
            }
            if (pending.length < at + length) return;
            const raw = pending.subarray(0, at + length);
            const body = pending.subarray(at, at + length);
            pending = pending.subarray(at + length);
            onFrame(raw, body);
        }
    };
}

function parseRequest(body) {
    let at = 1;
    const readVarint = () => {
        let value = 0, shift = 0;
        for (;;) {
            const byte = body[at++];
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
            if (!(byte & 0x80)) return value;
        }
    };
    const callId = readVarint();
    const end = body.indexOf(0, at);
    const method = body.subarray(at, end).toString('utf8');
    at = end + 1;
    const args = [];
    for (let count = readVarint(); count > 0; count--) {
        const length = readVarint();
        args.push(body.subarray(at, at + length).toString('utf8'));
        at += length;
    }
    return { callId, method, args };
}

const server = net.createServer((socket) => {
    let callbackAnswer = null;
    if (scenario === 'close') {
        socket.end();
        return;
    }
    if (scenario === 'overlongLength') {
        socket.write(Buffer.from([0x80, 0x80, 0x80, 0x80, 0x80, 0x01]));
        return;
    }
    if (scenario === 'hugeLength') {
        socket.write(varint(0x7fffffff));
        return;
    }
    if (scenario === 'unknownType') {
        socket.write(frame(Buffer.from([7, 1])));
        return;
    }
    if (scenario === 'callback') socket.write(request(7, 'Foo'));
    socket.on('data', frames((raw, body) => {
        if (body[0] === 1) {
            callbackAnswer = raw.toString('hex');
            return;
        }
        const { callId, method, args } = parseRequest(body);
        switch (scenario) {
            case 'silent':
                return;
            case 'closeLater':
                setTimeout(() => socket.destroy(), 200);
                return;
            case 'unknownId':
                socket.write(response(callId + 1000, true, 'null'));
                return;
            case 'slow':
                setTimeout(() => socket.write(response(callId, true, JSON.stringify('late'))), 300);
                return;
            case 'callback':
                socket.write(response(callId, true, JSON.stringify(callbackAnswer)));
                return;
        }
        // The echo scenario: the answer tells what arrived.
        if (method === 'Fail') socket.write(response(callId, false, 'engine failed: ' + args.join(',')));
        else if (method === 'ComposeSummary') socket.write(response(callId, true, 'null'));
        else socket.write(response(callId, true, JSON.stringify(raw.toString('hex'))));
    }));
    socket.on('error', () => {});
});

try { fs.unlinkSync(socketPath); } catch (e) {}
server.listen(socketPath);
// The test kills the peer; this only bounds a peer that was left behind.
setTimeout(() => process.exit(0), 60000).unref();
