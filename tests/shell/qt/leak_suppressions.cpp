// Under LeakSanitizer: fontconfig keeps its configuration for the life of the process and Qt
// never releases it, which the leak check at exit reports. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
