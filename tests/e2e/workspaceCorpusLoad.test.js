'use strict';
// A real corpus as the workspace folder, composer packages off: the load
// status comes at most once a second and ends with every PHP file counted.
const test = require('node:test');
const { checkCorpusLoad } = require('./workspace');

for (const root of ['/usr/share/php', '/usr/share/wordpress']) {
    test(`the load of ${root} ends with every file that find -L counts`, { timeout: 110000 }, async (t) => {
        await checkCorpusLoad(t, root, 90000);
    });
}
