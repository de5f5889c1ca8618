// Default sanitizer options of the test programs: stop at the first report.
// ZK_DETECT_LEAKS is 0 for programs whose libraries (Qt, Mesa) keep
// process-lifetime allocations.
#define ZK_STR2(x) #x
#define ZK_STR(x) ZK_STR2(x)

extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=0:detect_leaks=" ZK_STR(ZK_DETECT_LEAKS);
}

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
