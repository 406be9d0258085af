<?php
// Test oracle for the doc-comment reader.
//
//   php phpdoc_comments.php collect OUTDIR SAMPLE DIR...
//       Writes OUTDIR/comments.txt (every distinct doc comment of the .php
//       files under the directories, one per line), OUTDIR/stan.txt (what
//       PHPStan's phpdoc-parser reads from a sample of them: every comment
//       with an @method tag and every SAMPLE-th other one) and OUTDIR/doc.txt
//       (what phpDocumentor's ReflectionDocBlock reads from the same sample).
//   php phpdoc_comments.php normalize IN OUT
//       Prints each type text of IN (one per line) as PHPStan prints the type
//       it parses, or "<invalid>".
//
// Fields are tab-separated; "\\", tab, CR and LF inside fields are escaped as
// "\\\\", "\\t", "\\r" and "\\n".

declare(strict_types=1);
require_once __DIR__ . '/../../../tools/oracles/corpus_iterator.php';
error_reporting(E_ALL & ~E_DEPRECATED);

foreach (['/usr/share/php/PHPStan/PhpDocParser/autoload.php',
          '/usr/share/php/phpDocumentor/Reflection/DocBlock/autoload.php'] as $autoload) {
    if (!is_file($autoload)) {
        fwrite(STDERR, "$autoload is not installed\n");
        exit(2);
    }
    require_once $autoload;
}

use PHPStan\PhpDocParser\Ast\ConstExpr;
use PHPStan\PhpDocParser\Ast\PhpDoc;
use PHPStan\PhpDocParser\Lexer\Lexer;
use PHPStan\PhpDocParser\Parser\ConstExprParser;
use PHPStan\PhpDocParser\Parser\PhpDocParser;
use PHPStan\PhpDocParser\Parser\TokenIterator;
use PHPStan\PhpDocParser\Parser\TypeParser;

function esc(string $s): string
{
    return strtr($s, ["\\" => "\\\\", "\t" => "\\t", "\r" => "\\r", "\n" => "\\n"]);
}

function line($out, array $fields): void
{
    fwrite($out, implode("\t", array_map('esc', $fields)) . "\n");
}

$lexer = new Lexer();
$constParser = new ConstExprParser();
$typeParser = new TypeParser($constParser);
$phpDocParser = new PhpDocParser($typeParser, $constParser);

function constText(?ConstExpr\ConstExprNode $node): string
{
    if ($node === null) return '';
    if ($node instanceof ConstExpr\ConstExprNullNode) return 'null';
    if ($node instanceof ConstExpr\ConstExprTrueNode) return 'true';
    if ($node instanceof ConstExpr\ConstExprFalseNode) return 'false';
    if ($node instanceof ConstExpr\ConstExprIntegerNode) return 'int:' . $node->value;
    if ($node instanceof ConstExpr\ConstExprFloatNode) return 'float:' . (string)(float)$node->value;
    if ($node instanceof ConstExpr\ConstExprStringNode) return 'string:' . substr($node->value, 1, -1);
    if ($node instanceof ConstExpr\ConstExprArrayNode) return 'array';
    if ($node instanceof ConstExpr\ConstFetchNode)
        return 'const:' . ($node->className !== '' ? $node->className . '::' : '') . $node->name;
    return 'other';
}

$mode = $argv[1] ?? '';
if ($mode === 'normalize') {
    $in = fopen($argv[2], 'rb');
    $out = fopen($argv[3], 'wb');
    while (($l = fgets($in)) !== false) {
        $text = stripcslashes(rtrim($l, "\n"));
        try {
            $tokens = new TokenIterator($lexer->tokenize($text));
            $type = $typeParser->parse($tokens);
            // A text that PHPStan reads only in part is not the same type.
            line($out, [$tokens->currentTokenType() === Lexer::TOKEN_END ? (string)$type : '<partial>']);
        } catch (\Throwable $e) {
            line($out, ['<invalid>']);
        }
    }
    exit(0);
}
if ($mode !== 'collect' || $argc < 5) {
    fwrite(STDERR, "usage: php phpdoc_comments.php collect OUTDIR SAMPLE DIR... | normalize IN OUT\n");
    exit(2);
}
$outDir = $argv[2];
$sample = max(1, (int)$argv[3]);
$comments = [];
foreach (array_slice($argv, 4) as $dir) {
    if (!is_dir($dir)) continue;
    $it = corpus_iterator($dir);
    $files = [];
    foreach ($it as $file) {
        if ($file->isFile() && substr($file->getFilename(), -4) === '.php') $files[] = $file->getPathname();
    }
    sort($files);
    foreach ($files as $path) {
        $code = @file_get_contents($path);
        if ($code === false || strlen($code) > 2000000) continue;
        foreach (@token_get_all($code) as $token) {
            if (is_array($token) && $token[0] === T_DOC_COMMENT && strlen($token[1]) <= 20000)
                $comments[$token[1]] = true;
        }
    }
}
$comments = array_keys($comments);

$fc = fopen("$outDir/comments.txt", 'wb');
$fs = fopen("$outDir/stan.txt", 'wb');
$fd = fopen("$outDir/doc.txt", 'wb');
$docFactory = \phpDocumentor\Reflection\DocBlockFactory::createInstance();
$n = 0;
foreach ($comments as $index => $comment) {
    if (!mb_check_encoding($comment, 'UTF-8')) continue;
    line($fc, [(string)$index, $comment]);
    $hasMethod = preg_match('~(^|\s)@method\s~', $comment) === 1;
    if (!$hasMethod && ($n++ % $sample) !== 0) continue;

    try {
        $node = $phpDocParser->parse(new TokenIterator($lexer->tokenize($comment)));
        line($fs, ['C', (string)$index]);
        foreach ($node->getTags() as $tag) {
            $v = $tag->value;
            $name = substr($tag->name, 1);
            if ($v instanceof PhpDoc\ParamTagValueNode) {
                line($fs, ['T', $name, 'param', (string)$v->type, substr($v->parameterName, 1), $v->description,
                           $v->isVariadic ? '1' : '0', $v->isReference ? '1' : '0']);
            } elseif ($v instanceof PhpDoc\TypelessParamTagValueNode) {
                line($fs, ['T', $name, 'param', '', substr($v->parameterName, 1), $v->description,
                           $v->isVariadic ? '1' : '0', $v->isReference ? '1' : '0']);
            } elseif ($v instanceof PhpDoc\VarTagValueNode) {
                line($fs, ['T', $name, 'var', (string)$v->type, substr($v->variableName, 1), $v->description, '0']);
            } elseif ($v instanceof PhpDoc\ReturnTagValueNode) {
                line($fs, ['T', $name, 'return', (string)$v->type, '', $v->description, '0']);
            } elseif ($v instanceof PhpDoc\PropertyTagValueNode) {
                line($fs, ['T', $name, 'property', (string)$v->type, substr($v->propertyName, 1), $v->description, '0']);
            } elseif ($v instanceof PhpDoc\ThrowsTagValueNode) {
                line($fs, ['T', $name, 'throws', (string)$v->type, '', $v->description, '0']);
            } elseif ($v instanceof PhpDoc\MethodTagValueNode) {
                line($fs, ['M', $name, $v->isStatic ? '1' : '0', $v->returnType === null ? '' : (string)$v->returnType,
                           $v->methodName, (string)count($v->parameters)]);
                foreach ($v->parameters as $p) {
                    line($fs, ['P', $p->type === null ? '' : (string)$p->type, substr($p->parameterName, 1),
                               $p->isVariadic ? '1' : '0', $p->isReference ? '1' : '0', constText($p->defaultValue)]);
                }
            } elseif ($v instanceof PhpDoc\TemplateTagValueNode) {
                line($fs, ['T', $name, 'template', $v->bound === null ? '' : (string)$v->bound, $v->name, $v->description, '0']);
            } elseif ($v instanceof PhpDoc\InvalidTagValueNode) {
                line($fs, ['I', $name]);
            } else {
                line($fs, ['G', $name]);
            }
        }
    } catch (\Throwable $e) {
        line($fs, ['X', (string)$index]);
    }

    try {
        $block = $docFactory->create($comment);
        line($fd, ['D', (string)$index, $block->getSummary(), (string)$block->getDescription()]);
        foreach ($block->getTags() as $tag) {
            $var = method_exists($tag, 'getVariableName') ? (string)$tag->getVariableName() : '';
            line($fd, ['G', $tag->getName(), $var]);
        }
    } catch (\Throwable $e) {
        line($fd, ['X', (string)$index]);
    }
}
