// For fuzz targets that hand their input to Qt's JSON parser: Qt 5.15's parser
// loses a few bytes on some objects with repeated keys, such as
// {"l":["1"],"i":"0","l":["R"],"i":"g"} (QJsonDocument::fromJson alone shows
// it), so LeakSanitizer passes over leaks made inside it. Suppressions match
// whole allocation stacks, which the fast unwinder cuts short in Qt's frames.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:QJsonDocument::fromJson\n"; }
