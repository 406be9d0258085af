<?php
// Test oracle for the PHPDoc type-expression parser.
//
//   php phpdoc_type_extents.php OUTPUT DIR...
//
// Collects the text after every @param, @return, @var, @property and @method
// tag in the doc comments of the .php files under the given directories (from
// the type to the end of the tag's first line, or further while brackets stay
// open), dedupes it, and runs PHPStan's phpdoc-parser TypeParser over each
// text. Each record written is "END LENGTH\n" + the text's LENGTH bytes + "\n",
// END being the byte offset where PHPStan's type ends (after the leading space
// it skips), or -1 when it rejects the text.

declare(strict_types=1);
require_once __DIR__ . '/../../../tools/oracles/corpus_iterator.php';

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

if ($argc < 3) {
    fwrite(STDERR, "usage: php phpdoc_type_extents.php OUTPUT DIR...\n");
    exit(2);
}
$output = $argv[1];
$dirs = array_slice($argv, 2);

/** The tag texts of one doc comment. */
function tagTexts(string $comment): array
{
    $body = preg_replace('~\*/\s*$~', '', $comment);
    $lines = preg_split('~(?<=\n)~', $body);
    $texts = [];
    $count = count($lines);
    for ($i = 0; $i < $count; $i++) {
        if (!preg_match('~^(?:/\*\*|\s*\*)?\s*@(?:param|return|var|property|method)[ \t]+~', $lines[$i], $m)) {
            continue;
        }
        $text = substr($lines[$i], strlen($m[0]));
        // Open brackets carry the type over the comment's following lines.
        $j = $i + 1;
        while ($j < $count && depth($text) > 0 && !preg_match('~^\s*\*\s*@~', $lines[$j])) {
            $text .= $lines[$j];
            $j++;
        }
        $text = rtrim($text, "\r\n");
        if ($text !== '' && strlen($text) <= 2000) {
            $texts[] = $text;
        }
    }
    return $texts;
}

function depth(string $text): int
{
    $open = preg_match_all('~[(<{\[]~', $text);
    $close = preg_match_all('~[)>}\]]~', $text);
    return $open - $close;
}

$seen = [];
foreach ($dirs as $dir) {
    if (!is_dir($dir)) {
        continue;
    }
    $files = corpus_iterator($dir);
    foreach ($files as $file) {
        if (!$file->isFile() || $file->getExtension() !== 'php') {
            continue;
        }
        $code = @file_get_contents($file->getPathname());
        if ($code === false || strpos($code, '/**') === false) {
            continue;
        }
        foreach (@token_get_all($code) as $token) {
            if (is_array($token) && $token[0] === T_DOC_COMMENT) {
                foreach (tagTexts($token[1]) as $text) {
                    $seen[$text] = true;
                }
            }
        }
    }
}

$lexer = new Lexer();
$typeParser = new TypeParser(new ConstExprParser());
$indexOf = (function () { return $this->index; });

$out = fopen($output, 'wb');
foreach (array_keys($seen) as $text) {
    $text = (string) $text;
    $end = -1;
    try {
        $tokens = $lexer->tokenize($text);
        $iterator = new TokenIterator($tokens);
        $typeParser->parse($iterator);
        // Where the type ends: before the space and line breaks the parser skipped.
        $index = $indexOf->call($iterator);
        while ($index > 0 && in_array($tokens[$index - 1][Lexer::TYPE_OFFSET], [Lexer::TOKEN_HORIZONTAL_WS, Lexer::TOKEN_PHPDOC_EOL], true)) {
            $index--;
        }
        $end = 0;
        for ($i = 0; $i < $index; $i++) {
            $end += strlen($tokens[$i][Lexer::VALUE_OFFSET]);
        }
    } catch (\PHPStan\PhpDocParser\Parser\ParserException $e) {
        $end = -1;
    }
    fwrite($out, $end . ' ' . strlen($text) . "\n" . $text . "\n");
}
fclose($out);
fwrite(STDOUT, count($seen) . " texts\n");
