// Compiled into the engine tests of the sanitizer build only; see lsan.supp.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:suppressions=" PICTAVO_LSAN_SUPPRESSIONS;
}
