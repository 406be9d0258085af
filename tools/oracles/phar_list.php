<?php
// Builds phar archives with PHP's own Phar class in the folder given as the
// first argument, then lists each archive named on the command line (and the
// built ones) as PHP reads them:
//   ARCHIVE <path>
//   STUB <crc32 of the stub> <length>
//   ENTRY <name> <size> <crc32 of the content> <compressed: c|s>
//   ERROR <message>
// Built archives that PHP writes in other containers (gzip, zip, tar) are
// listed as BUILT <path> so the caller can check that it refuses them.
$dir = $argv[1];
$files = [
    'src/App.php' => "<?php\nnamespace App;\nclass App { const NAME = 'h\u{e9}llo'; }\n",
    'src/Sub/Deep.php' => str_repeat("<?php // line\n", 200),
    'README.md' => "# readme\n",
    'empty.php' => '',
];

function build(string $path, array $files, callable $tweak): void {
    @unlink($path);
    $p = new Phar($path);
    foreach ($files as $name => $content)
        $p->addFromString($name, $content);
    $tweak($p);
}

$built = [];
build("$dir/stored.phar", $files, function ($p) {});
$built[] = "$dir/stored.phar";
build("$dir/gz.phar", $files, function ($p) { $p->compressFiles(Phar::GZ); });
$built[] = "$dir/gz.phar";
build("$dir/stub.phar", $files, function ($p) {
    $p->setStub("#!/usr/bin/env php\n<?php echo 'run'; __HALT_COMPILER(); ?>");
});
$built[] = "$dir/stub.phar";
build("$dir/default.phar", $files, function ($p) { $p->setDefaultStub('src/App.php'); });
$built[] = "$dir/default.phar";
build("$dir/mixed.phar", $files, function ($p) { $p['src/App.php']->compress(Phar::GZ); });
$built[] = "$dir/mixed.phar";

build("$dir/whole.phar", $files, function ($p) { $p->compress(Phar::GZ); });
echo "BUILT $dir/whole.phar.gz\n";
build("$dir/zipped.phar", $files, function ($p) { $p->convertToData(Phar::ZIP); });
echo "BUILT $dir/zipped.zip\n";
build("$dir/tarred.phar", $files, function ($p) { $p->convertToExecutable(Phar::TAR); });
echo "BUILT $dir/tarred.phar.tar\n";

foreach (array_merge($built, array_slice($argv, 2)) as $path) {
    echo "ARCHIVE $path\n";
    try {
        $p = new Phar($path);
        $stub = $p->getStub();
        echo "STUB ", crc32($stub), " ", strlen($stub), "\n";
        $prefix = "phar://$path/";
        foreach (new RecursiveIteratorIterator($p) as $f) {
            $name = substr($f->getPathname(), strlen($prefix));
            $content = file_get_contents($f->getPathname());
            echo "ENTRY $name ", strlen($content), " ", crc32($content), " ", $f->isCompressed() ? 'c' : 's', "\n";
        }
    } catch (Throwable $e) {
        echo "ERROR ", str_replace("\n", ' ', $e->getMessage()), "\n";
    }
}
