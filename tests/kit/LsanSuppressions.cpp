// LeakSanitizer reads these when the kit's tests run under AddressSanitizer.
// fontconfig keeps its per-process configuration for the life of the process
// and frees none of it at exit; nothing of the kit's own is suppressed.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
