// A web-view plugin that exports only the kit's start and end: the binding
// must start it, report every other entry point as missing, and end it.
extern "C" {

int g_initializeCalls = 0;
int g_shutdownCalls = 0;
const void* g_initializeSettings = reinterpret_cast<const void*>(1);

bool wkeInitializeEx(const void* settings)
{
    ++g_initializeCalls;
    g_initializeSettings = settings;
    return true;
}

void wkeShutdown()
{
    ++g_shutdownCalls;
}
}
