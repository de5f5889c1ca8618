// Default sanitizer options of the test programs: stop at the first report.
// ZK_DETECT_LEAKS is 0 for programs whose libraries (Qt, Mesa) keep
// process-lifetime allocations. The __tls_get_addr interceptor stays off: up to
// LLVM 16 it takes a dynamic TLS block that happens to start at a certain page
// offset for one with glibc 2.19's header, reads a false range from it, and
// the leak check's tracer then crashes at the program's end.
#define ZK_STR2(x) #x
#define ZK_STR(x) ZK_STR2(x)

extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=0:intercept_tls_get_addr=0:detect_leaks=" ZK_STR(ZK_DETECT_LEAKS);
}

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
