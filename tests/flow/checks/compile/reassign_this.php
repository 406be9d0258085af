<?php
class C {
    public function f() {
        $this = new C();
    }
}
