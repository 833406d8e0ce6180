// A library that no system has: the program below needs it.
extern "C" int ProbeLibraryAnswer()
{
    return 42;
}
