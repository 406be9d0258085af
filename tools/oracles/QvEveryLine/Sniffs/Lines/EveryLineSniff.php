<?php
// Reports one warning on the first token of every line of a file.
namespace QvEveryLine\Sniffs\Lines;

use PHP_CodeSniffer\Files\File;
use PHP_CodeSniffer\Sniffs\Sniff;

class EveryLineSniff implements Sniff
{
    public function register()
    {
        return [T_OPEN_TAG];
    }

    public function process(File $phpcsFile, $stackPtr)
    {
        $tokens = $phpcsFile->getTokens();
        $last = 0;
        foreach ($tokens as $i => $token) {
            if ($token['line'] !== $last) {
                $last = $token['line'];
                $phpcsFile->addWarning('line', $i, 'Found');
            }
        }
        // Every line is reported once: skip the remaining open tags.
        return $phpcsFile->numTokens;
    }
}
