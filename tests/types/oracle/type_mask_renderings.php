<?php
// Test oracle for the rendering of type masks as PHPDoc type text.
//
//   php type_mask_renderings.php INPUT OUTPUT
//
// INPUT holds one type text per line. For each, OUTPUT gets a line "1" when
// PHPStan's phpdoc-parser reads the whole text as one type, else "0 " and the
// parser's message (or "trailing" when it stops before the end).

declare(strict_types=1);

$autoload = '/usr/share/php/PHPStan/PhpDocParser/autoload.php';
if (!is_file($autoload)) {
    fwrite(STDERR, "phpstan/phpdoc-parser is not installed\n");
    exit(2);
}
require $autoload;

use PHPStan\PhpDocParser\Lexer\Lexer;
use PHPStan\PhpDocParser\Parser\ConstExprParser;
use PHPStan\PhpDocParser\Parser\TokenIterator;
use PHPStan\PhpDocParser\Parser\TypeParser;

if ($argc !== 3) {
    fwrite(STDERR, "usage: php type_mask_renderings.php INPUT OUTPUT\n");
    exit(2);
}
$lines = file($argv[1], FILE_IGNORE_NEW_LINES);
if ($lines === false) {
    exit(2);
}

$lexer = new Lexer();
$typeParser = new TypeParser(new ConstExprParser());
$out = fopen($argv[2], 'wb');
foreach ($lines as $text) {
    try {
        $iterator = new TokenIterator($lexer->tokenize($text));
        $typeParser->parse($iterator);
        $result = $iterator->isCurrentTokenType(Lexer::TOKEN_END) ? '1' : '0 trailing';
    } catch (\PHPStan\PhpDocParser\Parser\ParserException $e) {
        $result = '0 ' . str_replace("\n", ' ', $e->getMessage());
    }
    fwrite($out, $result . "\n");
}
fclose($out);
