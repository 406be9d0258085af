<?php
// Dynamic properties a constructor creates and another method iterates.
namespace Checks\Dynamic;

#[\AllowDynamicProperties]
class Input
{
    public function __construct(array $parameters)
    {
        $this->parameters = $parameters;
    }
    public function parse()
    {
        foreach ($this->parameters as $key => $value) {
            if ('--' === $key) {
                $this->addArgument($key, $value);
            }
        }
    }
    private function addArgument($name, $value)
    {
        $this->arguments[$name] = $value;
    }
}

// run: (new Input(["--" => 1, "a" => 2]))->parse()
