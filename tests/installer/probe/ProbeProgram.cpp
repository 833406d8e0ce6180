// A program that needs the probe library, found beside it.
extern "C" int ProbeLibraryAnswer();

int main()
{
    return ProbeLibraryAnswer() == 42 ? 0 : 1;
}
