#!/usr/bin/env bash
# Succeeds when clang and its libFuzzer runtime are installed.
command -v clang++ >/dev/null || exit 1
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1
