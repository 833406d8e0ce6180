// A library the payload's program needs and the package does not carry.
int PartnerLibraryAnswer()
{
    return 42;
}
