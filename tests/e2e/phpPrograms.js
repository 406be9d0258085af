'use strict';
// Runs many PHP programs in one interpreter process, as the oracle tests do:
// PHP 8.2 of the system, or another version through @php-wasm/cli (each
// start of which costs more than a second). Programs of one list must not
// declare the same names.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');
const RUNNER = path.join(ROOT, 'tools', 'oracles', 'run_programs.php');
const WASM_CLI = path.join(ROOT, 'tools', 'node', 'node_modules', '@php-wasm', 'cli', 'main.js');
// Runs the CLI with its temporary folders in one of the run's own, removed
// afterwards: the CLI itself leaves them behind.
const WASM_RUN = path.join(ROOT, 'tools', 'oracles', 'php_wasm.sh');

// What each program of `files` (paths) printed, its warnings and uncaught
// exception included, as JSON texts in the order of `files`; `version` "8.2"
// runs the system's php, another version @php-wasm/cli; `ini` ({ name:
// value }) sets PHP settings of the system's php. Undefined when the
// interpreter is missing.
function runPrograms(files, version = '8.2', ini = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-programs-'));
    try {
        const list = path.join(dir, 'programs.list');
        fs.writeFileSync(list, files.join('\n') + '\n');
        const wasm = version !== '8.2';
        if (wasm && !fs.existsSync(WASM_CLI)) return undefined;
        const [command, args, env] = wasm
            ? [WASM_RUN, [RUNNER, list], { ...process.env, PHP: version, NODE: process.execPath }]
            : ['php', ['-d', 'memory_limit=-1', ...Object.entries(ini).flatMap(([k, v]) => ['-d', `${k}=${v}`]), RUNNER,
                list], process.env];
        const result = spawnSync(command, args, { encoding: 'utf8', env, maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] });
        if (result.error) return undefined;
        const outputs = new Array(files.length).fill(undefined);
        let current = 0;
        for (const line of result.stdout.split('\n')) {
            if (line.startsWith('@ ')) current = Number(line.slice(2));
            else if (line.startsWith('= ')) outputs[current] = line.slice(2);
        }
        return outputs;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// Writes each text of `programs` to its own file under a fresh folder and
// runs them all in one process; answers the outputs as `runPrograms` does.
function runTexts(programs, version = '8.2', ini = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-texts-'));
    try {
        const files = programs.map((text, i) => {
            const file = path.join(dir, `program${i}.php`);
            fs.writeFileSync(file, text);
            return file;
        });
        return runPrograms(files, version, ini);
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

module.exports = { runPrograms, runTexts };
